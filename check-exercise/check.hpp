// A whole check: the cases of one exercise run on the model once, then on every submission, all
// in parallel on every core, each case judged, the failing random and size cases shrunk, and the
// size cases' times judged for their growth.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "model.hpp"
#include "process.hpp"

namespace check {

struct Settings {
  std::string program;  // one of kPrograms
  std::uint64_t seed = 0;
  Limits limits;            // the student's; the output cap is set per case from the model's
  unsigned jobs = 0;        // cases run at once; 0 for one per core
  bool wholeClass = false;  // a class's folder, not one command
};

// One submission before it is checked: its name and how it starts, or why it cannot start.
struct Entry {
  std::string name;
  std::vector<std::string> command;
  std::string notStarted;
};

// Checks every entry; the model is the program `settings.program` beside this one. The model's
// own failure to run ends the check with an exception that says why.
Report checkAll(const Settings& settings, const std::vector<Entry>& entries);

// Writes every case of `report` that did not pass as a folder of `into` (one folder per
// submission in class mode): the typed answers in bemenet.txt, the data files, the expected and
// the actual output, and ujrajatszas.txt with the command line that replays it. False when a
// file could not be written.
bool keepFailures(const Report& report, const std::filesystem::path& into, bool classMode);

}  // namespace check
