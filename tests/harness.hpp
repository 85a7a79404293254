// Runs a built program as a real process: feeds its standard input, collects its standard
// output and error and its exit status. Data files are written into a fresh folder that is the
// program's working directory, so inputs name them plainly.
//
// Built with WINE defined, it runs the Windows programs (PROGRAM_DIR/NAME.exe) through Wine
// instead, and checks that every line end they write is CR LF; the results are given with LF line
// ends, so that the same tests serve both. Built with EMULATOR defined, it runs programs built
// for another processor through qemu-user (EMULATOR), which finds their C library in
// EMULATOR_ROOT. Built with NODE defined, it runs the WebAssembly programs of the web page
// (PROGRAM_DIR/NAME.js) through node.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace harness {

struct File {
  std::string name;
  std::string content;
};

struct Options {
  std::vector<File> files;            // written into the working folder, after the folders
  std::vector<std::string> folders;   // made in the working folder
  bool outputToDevFull = false;       // standard output on /dev/full
  bool outputToClosedPipe = false;    // standard output a pipe whose reader has gone
  std::size_t addressSpaceLimit = 0;  // bytes; 0 for no limit
  std::size_t openFileLimit = 0;      // open files at once; 0 for the runner's own limit
  bool console = false;               // standard input is a terminal; under Wine, a console
  bool inputFromFolder = false;       // standard input is the working folder: reads fail
  bool errorToTerminal = false;       // standard error alone is a terminal (under Wine, a console)
  bool inputLeftOpen = false;         // converse: standard input is not closed after the last
                                      // answer, so the program must end by itself
  std::string locale;  // LANG and LC_ALL for the program (under Wine, its code pages); empty
                       // for the runner's own
  int timeoutSeconds = 30;
  std::vector<std::string> arguments;  // given to the program after its name
  // No standard output at all, as `>&-` in a shell leaves it.
  bool outputClosed = false;
  // Once its output pipe is full, the program is stopped and continued (SIGSTOP, SIGCONT), as
  // Ctrl+Z and fg do to a program that writes into a pager.
  bool stoppedWhileOutputIsFull = false;
};

struct Result {
  std::string out;  // under Wine, with each CR LF written given as LF
  std::string err;
  int status = -1;  // the exit status, or -1 when the process did not exit by itself
  int signal = 0;   // the signal that ended it, if any
  bool timedOut = false;
  bool endedUnanswered = false;  // the program ended before an awaited answer was typed
};

// The path of a program of this project in the build tree.
std::string program(const std::string& name);

// Runs `program` with all of `input` on its standard input, then end of input.
Result run(const std::string& program, const std::string& input, const Options& options = {});

// One turn of a conversation: wait until the output ends with `prompt`, then type `answer`.
// With `awaited`, the program must still be running, waiting for the answer, half a second
// after the prompt; otherwise the result is endedUnanswered.
struct Step {
  std::string prompt;
  std::string answer;
  bool awaited = false;
};

// Runs `program` as a person at the keyboard would: each answer is sent only after its prompt
// has appeared, so a prompt that is not flushed before the program waits makes it time out.
Result converse(const std::string& program, const std::vector<Step>& steps,
                const Options& options = {});

// One row of a transcript table: what is typed, the data files, and what must come back.
struct Case {
  std::string name;
  std::string input;
  std::string out;
  int status = 0;
  std::vector<File> files = {};
};

// Runs the case and checks standard output byte for byte, the exit status, and that standard
// error stays empty.
void expectTranscript(const std::string& program, const Case& c);

// For test names and failure messages.
std::string caseName(const testing::TestParamInfo<Case>& info);
void PrintTo(const Case& c, std::ostream* os);

// Sanitizers reserve large address ranges and slow every process down; tests that limit the
// address space or count on speed check this.
constexpr bool kSanitized =
#if defined(__SANITIZE_ADDRESS__)
    true;
#else
    false;
#endif

// The Windows programs under Wine: a process start costs about a tenth of a second there, and
// Wine itself needs more address space than the tests that limit it allow.
constexpr bool kUnderWine =
#if defined(WINE)
    true;
#else
    false;
#endif

// Programs of another processor under qemu-user: every start emulates the dynamic loader too,
// and the emulator reserves address space of its own.
constexpr bool kEmulated =
#if defined(EMULATOR)
    true;
#else
    false;
#endif

// The WebAssembly programs under node: the file system of such a program is its own, where only
// the working folder is the machine's, and node reserves address space for WebAssembly far
// beyond the limits of the tests.
constexpr bool kUnderNode =
#if defined(NODE)
    true;
#else
    false;
#endif

}  // namespace harness
