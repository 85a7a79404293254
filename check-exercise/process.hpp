// Runs one program that nobody has read, as one case of a check: in a folder of its own, with
// its input given and then ended, within limits of time, output and memory, and ends it and
// every process it started when the case is over. What differs between Linux and Windows is in
// process-posix.cpp and process-win32.cpp, and only there.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace check {

struct Limits {
  std::chrono::milliseconds time{10000};
  std::uint64_t outputBytes = 1 << 20;  // standard output beyond this ends the case
  std::uint64_t memoryBytes = std::uint64_t{1} << 30;
  // The output expected, where it is known: as long as the program writes the same bytes, they
  // are only compared, not kept, and a run that wrote exactly these keeps none of its output but
  // says so (`Run::outputAsExpected`). Where it is not used (on Windows), the output is kept.
  std::optional<std::string_view> expected;
};

enum class Ending {
  exited,       // by itself: `status` holds its exit status
  crashed,      // by a signal or a Windows exception: `status` holds its number
  timeLimit,    // still running at the time limit
  outputLimit,  // wrote more than the output cap
  memoryLimit,  // used more memory than the limit
  notStarted,   // could not be started: `why` says why
};

struct Run {
  Ending ending = Ending::notStarted;
  int status = 0;
  std::string why;                // in Hungarian: why it did not start, or how it crashed, in words
  std::string output;             // standard output, at most the output cap
  bool outputAsExpected = false;  // the output was `Limits::expected`, byte for byte: not kept
  std::string errors;             // standard error, at most a cap of its own
  std::uint64_t peakMemory = 0;   // bytes, the largest seen; 0 when it could not be measured
  std::chrono::milliseconds elapsed{0};
  // The processor time, user and system, of a program that ended by itself (with the children
  // it waited for); 0 when it could not be measured. Unlike `elapsed`, a busy machine barely
  // moves it.
  std::chrono::milliseconds processorTime{0};
};

// Runs `command` (the program and its arguments; a bare name is looked up on PATH) with
// `folder` as its current folder and `input` on its standard input, which is then closed. It
// returns when the program and every process it started have ended, none left behind. Safe to
// call from several threads at once.
Run run(const std::vector<std::string>& command, const std::filesystem::path& folder,
        std::string_view input, const Limits& limits);

// A fresh, empty folder of its own under the system's temporary folder, removed with whatever
// was left in it when this goes. On Linux it lies in this process's own folder there, which a
// small process forked with it removes when this process ends, a kill or a crash included.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// From now on, an interrupt (Ctrl+C, SIGTERM, closing the console) ends every program that
// `run` is running, with all they started, and then this process, with status 130.
void endRunsOnInterrupt();

// The folder that holds this program's executable, where the model answers are installed.
std::filesystem::path ownFolder();

// The file name of an executable: "frost-days" on Linux, "frost-days.exe" on Windows.
std::string executableName(std::string_view program);

// How a class's entry is started: an executable, a .py file by the system's Python (python3;
// py -3 or python on Windows), an .exe, or a folder holding one of these. Empty when the entry
// is none of these.
std::vector<std::string> commandFor(const std::filesystem::path& entry);

// Whether `stream` is a terminal (a console on Windows), where colour may be used.
bool isTerminal(std::FILE* stream);

// Writes UTF-8 text to `stream`: on a Windows console through its wide-character interface, so
// that any code page shows the accented letters; elsewhere the bytes as they are. False when it
// could not all be written.
bool writeText(std::FILE* stream, std::string_view utf8);

}  // namespace check
