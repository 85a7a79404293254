// What a check is made of and what it finds: the cases of an exercise, the verdict of each case
// on a student's program, and the report over one or more submissions. The checker builds these
// (check.cpp), the reports write them (report.cpp); nothing here runs a program.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace check {

// The three groups of cases: what the exercise states, what the model does beyond it, and data
// files of growing size.
enum class Group { exercise, robustness, size };

enum class Verdict {
  pass,
  format,  // differs only in blanks, line ends, letter case or accents
  differs,
  timeout,
  crashed,
  outputLimit,
  memoryLimit,
  notStarted,
};

// The names that the JSON report and the tests use: "exercise", "output-limit", ...
std::string_view name(Group group);
std::string_view name(Verdict verdict);

// How bad a verdict is, for the worst verdict of a submission: pass is the least.
int severity(Verdict verdict);

struct DataFile {
  std::string name;  // a plain name in the case's folder
  std::string content;
};

struct Case {
  std::string id;  // stable and unique within a program: "exercise/keyboard-example"
  Group group = Group::exercise;
  std::string title;  // a short Hungarian title, UTF-8
  std::string input;  // the answers, one per line, each with its line end; then input ends
  std::vector<DataFile> files;
};

// Where the student's output first parts from the model's. Texts are without their line end;
// an absent line (one output ended first) is nullopt.
struct Difference {
  std::size_t line = 0;  // counted from 1
  std::optional<std::string> expected;
  std::optional<std::string> actual;
};

struct CaseResult {
  Case shown;  // the case as the report shows it: for a shrunk case, the smallest that fails
  Verdict verdict = Verdict::pass;
  int expectedStatus = 0;
  std::optional<int> actualStatus;  // nullopt when the program did not exit by itself
  std::string expectedOutput;
  std::string actualOutput;  // as far as it was kept (an output flood is cut at its cap)
  std::string errors;        // the program's standard error: shown, never compared
  std::optional<Difference> firstDifference;
  std::vector<std::string> hints;  // Hungarian, UTF-8, each one sentence
  std::string ending;  // in Hungarian words, how a crashed or stopped program ended; else empty
  std::uint64_t peakMemory = 0;  // bytes; 0 when it could not be measured
  std::chrono::milliseconds elapsed{0};
};

struct Submission {
  std::string name;                  // the entry's name in class mode; else the command's
  std::vector<std::string> command;  // how it was started
  std::string notStarted;            // why it could not be started at all; empty if it ran
  std::vector<CaseResult> cases;

  std::size_t passed() const;
  Verdict worst() const;
};

struct Report {
  std::string program;  // complex-array, race-ledger, frost-days or prime-test
  std::uint64_t seed = 0;
  bool wholeClass = false;  // checked with --class: the reports list the students first
  std::vector<Submission> submissions;
};

}  // namespace check
