// Between process.cpp, what running a program means on every system, and the file of each
// system (process-posix.cpp, process-win32.cpp), which says how.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "process.hpp"

namespace check {

// The command that starts `file` as a class's entry: {file} for a program, the interpreter
// first for a script; empty when the file is neither. In the file of each system.
std::vector<std::string> commandForFile(const std::filesystem::path& file);

// Why a program could not be started, in Hungarian words that name `what`: the command as it
// was given, its folder, or what the system would not give.
enum class Unstarted { empty, notFound, notExecutable, folder, system };
std::string unstartedInWords(Unstarted reason, std::string_view what);

// How a program that was stopped at a limit ended, in Hungarian words; empty for any other
// ending.
std::string limitInWords(Ending ending, const Limits& limits);

}  // namespace check
