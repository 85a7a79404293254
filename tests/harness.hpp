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

// The names of the programs under test, as the build lists them.
inline const std::vector<std::string> kPrograms = {PROGRAM_NAMES};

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

// One row of a transcript table: what is typed, the data files, and what must come back; with
// an address space limit, a row that needs the program to run within it (kLimitAddressSpace).
struct Case {
  std::string name;
  std::string input;
  std::string out;
  int status = 0;
  std::vector<File> files = {};
  std::size_t addressSpaceLimit = 0;
};

// Runs the case and checks standard output byte for byte, the exit status, and that standard
// error stays empty. A row with an address space limit is skipped where none can be set.
void expectTranscript(const std::string& program, const Case& c);

// For test names and failure messages.
std::string caseName(const testing::TestParamInfo<Case>& info);
void PrintTo(const Case& c, std::ostream* os);

// A row of the table of conversations, which each program's tests add to: a person at the
// keyboard who types each answer only once its prompt is on the screen, and the whole output.
struct Conversation {
  std::string program;  // its name
  std::vector<Step> steps;
  std::string out;
  Options options = {};
};

class EveryPromptIsShownBeforeTheProgramWaits : public testing::TestWithParam<Conversation> {};

std::string conversationName(const testing::TestParamInfo<Conversation>& info);
void PrintTo(const Conversation& c, std::ostream* os);

// What a program with the source menu writes at the steps of the dialogue that such programs
// share (common/dialogue.*), for the one table of those steps (dialogue_test.cpp): each
// program's tests instantiate it with their own.
struct Dialogue {
  std::string program;  // its name
  std::string title;    // written before the first menu of a run
  std::string menu;     // written each time the menu asks
  std::string count;    // the prompt of the count at the keyboard
  std::string one;      // typed after "b" for a keyboard run of one entry
  std::string oneRun;   // written for that run after the menu, up to the restart question
};

// A row of the shared table, for one program.
struct DialogueCase {
  std::string program;
  Case c;
};

// The rows of the shared table for `dialogue`'s program.
std::vector<DialogueCase> dialogueCases(const Dialogue& dialogue);

class SharedDialogue : public testing::TestWithParam<DialogueCase> {};

std::string dialogueCaseName(const testing::TestParamInfo<DialogueCase>& info);
void PrintTo(const DialogueCase& c, std::ostream* os);

// The platform that runs the programs under test. Tests do not ask which one it is: they ask
// below for what they need, and a test that cannot run here is skipped with the reason given
// there.
enum class Runner { kNative, kWine, kQemu, kNode };
constexpr Runner kRunner =
#if defined(WINE)
    Runner::kWine;
#elif defined(EMULATOR)
    Runner::kQemu;
#elif defined(NODE)
    Runner::kNode;
#else
    Runner::kNative;
#endif

// Sanitizers reserve large address ranges and slow every process down.
constexpr bool kSanitized =
#if defined(__SANITIZE_ADDRESS__)
    true;
#else
    false;
#endif

// Something a test needs of the platform: whether it has it, and if not, why.
struct Capability {
  bool has;
  const char* whyNot;
};

// A test that needs `capability` is skipped where the platform lacks it.
#define SKIP_UNLESS(capability) \
  if (!(capability).has) GTEST_SKIP() << (capability).whyNot

// A limit on a program's address space that leaves it tens of megabytes: the sanitizers, Wine,
// qemu-user and node each reserve far more of it for themselves.
constexpr Capability kLimitAddressSpace = {
    kRunner == Runner::kNative && !kSanitized,
    kSanitized                 ? "sanitizers need the address space"
    : kRunner == Runner::kWine ? "Wine needs more address space than the limit"
    : kRunner == Runner::kQemu ? "qemu-user needs more address space than the limit"
    : kRunner == Runner::kNode ? "node needs more address space than the limit"
                               : ""};

// A program started by the platform's shell (/bin/sh, or cmd under Wine) at a console; under
// qemu-user and node the shell itself would run in the emulator or in node.
constexpr Capability kStartFromShell = {kRunner == Runner::kNative || kRunner == Runner::kWine,
                                        kRunner == Runner::kQemu
                                            ? "the emulator would run the shell too"
                                            : "node would run the shell too"};

// A named pipe as a data file.
constexpr Capability kNamedPipes = {kRunner != Runner::kWine,
                                    "Windows has no named pipes in its folders"};

// Arguments and file names that are bytes, whatever they hold.
constexpr Capability kNamesAsBytes = {
    kRunner != Runner::kWine,
    "Windows hands a program its arguments as text and names files in UTF-16"};

// A name with "." and ".." resolved part by part, as POSIX does: "d/.." fails where d is a file.
constexpr Capability kDotsPartByPart = {kRunner != Runner::kWine,
                                        "Windows takes \".\" and \"..\" out of a name first"};

// A folder as standard input, whose reads fail.
constexpr Capability kFolderAsInput = {kRunner != Runner::kWine,
                                       "no folder can be standard input on Windows"};

// The end key at a console ends a word that is open (Ctrl+D); Ctrl+Z at a Windows console counts
// only at the start of a line.
constexpr Capability kEndKeyEndsAWord = {kRunner != Runner::kWine,
                                         "the end key ends no word at a Windows console"};

// File names that are not bytes: typed at a console in a code page, or piped in one.
constexpr Capability kNamesInCodePages = {kRunner == Runner::kWine, "names are bytes on Linux"};

// A process start is cheap here: under Wine it costs about a tenth of a second, and qemu-user
// and node start a whole runtime too.
constexpr bool kQuickStart = kRunner == Runner::kNative;

// What is typed at the platform's console, and how it names files.
constexpr bool kWindows = kRunner == Runner::kWine;  // CR LF line ends, backslashes, drives
constexpr const char* kEndKey = kWindows ? "\x1a\r" : "\x04";  // at the start of a line
constexpr const char* kSeparator = kWindows ? "\\" : "/";

// Where the whole description of `program` is, as its `--help` names it: the man page; on
// Windows, which has no `man`, the guide beside the programs; on the web, where no man page is,
// the page and the README.
inline std::string whereDescribed(const std::string& program) {
  if (kWindows) return "OLVASSEL.txt, a program mappajaban";
  if (kRunner == Runner::kNode) return "az index.html oldal es a README.md, a program mappajaban";
  return "man " + program;
}

// A console window opened for one program alone, as a double click opens it, closes the moment
// the program ends. Wine counts a program started straight in a terminal as the only process on
// its console, so the Windows programs there keep their last words on the screen until Enter is
// pressed; a terminal of Linux stays open, and the programs there end at once.
constexpr bool kOwnConsole = kWindows;

}  // namespace harness
