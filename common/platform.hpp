// The operating system's calls that the programs make, and what the browser's engine needs of
// the code, and nothing else. One source file per platform implements them; every other file
// of the project is standard C++.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Whether the engine that runs the program swaps in its optimised code only for the calls that
// begin after that code is ready, never inside a call that is running: a browser's engine runs
// a WebAssembly function first as its quick compiler made it. A long loop in one call then runs
// unoptimised to its end.
#ifdef __EMSCRIPTEN__
inline constexpr bool kOptimisedOnlyInNewCalls = true;
#else
inline constexpr bool kOptimisedOnlyInNewCalls = false;
#endif

inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;
inline constexpr int kStandardError = 2;

// Sets up the process before the dialogue starts.
void prepareProcess();

// Reads at most `size` bytes: the count read, 0 at the end of the data, or -1 on an error
// that retrying cannot mend.
std::ptrdiff_t readSome(int fd, char* buffer, std::size_t size);

// Writes all of `data`; false on an error that retrying cannot mend.
bool writeAll(int fd, const char* data, std::size_t size);

// Opens a file for reading; -1 when it is missing, unreadable or a folder.
int openForReading(const char* name);

void close(int fd);

// Whether the program is alone on a console that it reads from: the console window that a
// double click opens for a program, which closes the moment the program ends. False when other
// processes share the console (a command prompt, a script), when standard input is not the
// console (a pipe or a file), and always where a terminal outlives the programs it runs.
bool consoleOfItsOwn();

// Where the whole description of `program` is, as the last line of its `--help` names it: its
// man page on Linux, the guide OLVASSEL.txt beside the programs on Windows, the web page and the
// README beside the programs of the web page.
std::string whereDescribed(std::string_view program);

}  // namespace platform
