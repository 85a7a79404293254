// The command line, answered as GNU programs answer it. The programs hold a dialogue and take
// no arguments; `--help` and `--version` are the only ones they know, and they end the program
// before the dialogue starts.
#pragma once

#include <string_view>

#include "dialogue.hpp"

namespace console {

// What a program tells of itself in its `--help`: each text is whole lines of plain ASCII,
// each ending with a line end, at most 80 columns wide.
struct About {
  std::string_view name;         // as it is typed, and the name of its man page
  std::string_view description;  // what it does
  std::string_view dataFile;     // the format of its data file; empty for none
  CountMessages counts = {};     // its messages for a count out of range; none for no count
};

// The lines after the name and version that `--version` writes, each with its line end.
inline constexpr std::string_view kCopyright =
    "Copyright (c) 2026 data-exercises developers\n"
    "MIT licenc: szabadon hasznalhato, modosithato es terjesztheto, garancia nelkul.\n";

// The exit status after an argument that the program does not know.
inline constexpr int kUsageError = 2;

// Runs a whole program with its command line. Without arguments it runs `dialogue` (see the
// other `run`). Otherwise the first argument decides: `--help` writes the usage text and
// `--version` the name, package and version, both on standard output with status 0; any other
// argument is refused with one line on standard error and kUsageError.
int run(int argc, const char* const argv[], const About& about, void (&dialogue)());

}  // namespace console
