// The operating system's calls that the programs make, and what the browser's engine needs of
// the code, and nothing else. One source file per platform implements them; every other file
// of the project is standard C++.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The loop over a data file's entries (Input::inBuffer). Built in, with its place kept in
// registers, but on the web page: there it is a function of its own, called once a buffer. A
// browser runs a WebAssembly function first as its quick compiler made it and swaps in the
// optimised code only for the calls that begin after that is ready, never inside a call that
// is running: a loop over all the entries in one call would run unoptimised to the end.
#ifdef __EMSCRIPTEN__
#define PLATFORM_HOT_LOOP [[gnu::noinline]]
#else
#define PLATFORM_HOT_LOOP
#endif

namespace platform {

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
