// Judging one case: the student's run beside the model's gives a verdict, the first line where
// the two outputs part, and Hungarian hints that name the likely cause. Line ends are compared
// as line ends, CR LF and LF alike.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model.hpp"
#include "process.hpp"

namespace check {

struct Judgement {
  Verdict verdict = Verdict::pass;
  std::optional<Difference> difference;
  std::vector<std::string> hints;
};

Judgement judge(std::string_view program, Group group, const Run& model, const Run& student);

// The time of one size case: how many entries, the processor time it took, and whether it
// ended by itself.
struct Timing {
  std::size_t count = 0;
  double seconds = 0;
  bool finished = true;
};

// Whether the times grow like the square of the count, judged over the widest span of sizes
// whose times stand `above` seconds or more above the program's start. A case stopped at `limit`
// seconds counts as such growth when a growth of the count to the power 1.5 from the largest that
// finished would have stayed within it.
bool growsLikeSquare(std::vector<Timing> timings, double limit, double above);

// The hint that says so.
extern const std::string_view kSquareHint;

}  // namespace check
