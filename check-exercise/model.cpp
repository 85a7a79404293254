/*
 * Turns groups and verdicts into their report names and reduces a submission's case results to a
 * pass count and one worst verdict, computed afresh from its fields on each call.
 */
#include "model.hpp"

#include <algorithm>

namespace check {

std::string_view name(Group group) {
  switch (group) {
    case Group::exercise:
      return "exercise";
    case Group::robustness:
      return "robustness";
    case Group::size:
      return "size";
  }
  return "exercise";
}

std::string_view name(Verdict verdict) {
  switch (verdict) {
    case Verdict::pass:
      return "pass";
    case Verdict::format:
      return "format";
    case Verdict::differs:
      return "differs";
    case Verdict::timeout:
      return "timeout";
    case Verdict::crashed:
      return "crashed";
    case Verdict::outputLimit:
      return "output-limit";
    case Verdict::memoryLimit:
      return "memory-limit";
    case Verdict::notStarted:
      return "not-started";
  }
  // Reached only by a value outside the enumerators, since each case above returns.
  return "differs";
}

// The rank is the enumerator's position in Verdict, so reordering that enum changes what worst()
// returns.
int severity(Verdict verdict) {
  return static_cast<int>(verdict);
}

std::size_t Submission::passed() const {
  return static_cast<std::size_t>(std::count_if(
      cases.begin(), cases.end(), [](const CaseResult& c) { return c.verdict == Verdict::pass; }));
}

Verdict Submission::worst() const {
  // notStarted ranks highest (7), so no case can replace it; with no reason and no cases the
  // result is pass.
  Verdict worst = notStarted.empty() ? Verdict::pass : Verdict::notStarted;
  for (const CaseResult& c : cases) {
    // Verdicts format (1), timeout (3), differs (2) give timeout.
    if (severity(c.verdict) > severity(worst)) worst = c.verdict;
  }
  return worst;
}

}  // namespace check
