// Running one program within limits, as the checker runs a student's: the fixture program
// (process_fixture.cpp) misbehaves in each way a table names, and each run must end as the row
// says, within its limits, with no process of it left and its folder gone.
#include "process.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
// clang-format off
#include <tlhelp32.h>
// clang-format on
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#endif

namespace {

using namespace std::chrono_literals;
using check::Ending;

#ifdef _WIN32
constexpr int kAccessViolation = static_cast<int>(0xC0000005);
constexpr int kDivisionByZero = static_cast<int>(0xC0000094);
constexpr int kStackOverflow = static_cast<int>(0xC00000FD);
#else
constexpr int kAccessViolation = SIGSEGV;
constexpr int kDivisionByZero = SIGFPE;
constexpr int kStackOverflow = SIGSEGV;
#endif

// The command that starts the fixture in `mode`: under qemu-user, through the emulator, as no
// program it runs can start a program of another processor by itself.
std::vector<std::string> fixture(const std::string& mode, const std::string& marker) {
  std::vector<std::string> command;
#ifdef FIXTURE_EMULATOR
  std::istringstream emulator(FIXTURE_EMULATOR);
  for (std::string word; emulator >> word;) command.push_back(word);
#endif
  command.push_back((check::ownFolder() / check::executableName("process-fixture")).string());
  command.push_back(mode);
  command.push_back(marker);
  return command;
}

// A marker of its own for each run, which every process of the run carries in its arguments.
std::string newMarker() {
  static std::atomic<int> count{0};
  return "fixture-marker-" +
         std::to_string(
#ifdef _WIN32
             GetCurrentProcessId()
#else
             getpid()
#endif
                 ) +
         "-" + std::to_string(count++);
}

#ifndef _WIN32
// The command line of the process of a folder of /proc; empty when it has ended (a zombie's is
// empty too) or ends while it is read.
std::string commandLineOf(const std::filesystem::path& process) {
  std::string line;
  const int fd = open((process / "cmdline").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return line;
  char buffer[4096];
  for (ssize_t got = 0; (got = read(fd, buffer, sizeof buffer)) != 0;) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      line.clear();
      break;
    }
    line.append(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
  return line;
}
#endif

// How many processes that carry `marker` are running.
int leftRunning(const std::string& marker) {
  int count = 0;
#ifdef _WIN32
  // Wine gives no other process's command line: any fixture counts.
  (void)marker;
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    if (std::wstring(entry.szExeFile).find(L"process-fixture") != std::wstring::npos) ++count;
  }
  CloseHandle(snapshot);
#else
  // Processes come and go while /proc is read: one that has gone by the time its folder or its
  // command line is read is no leftover, and a listing broken off is read again from its start.
  bool whole = false;
  for (int listing = 0; listing < 100 && !whole; ++listing) {
    count = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator entry("/proc", error), end; !error && entry != end;
         entry.increment(error)) {
      const std::string name = entry->path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      if (commandLineOf(entry->path()).find(marker) != std::string::npos) ++count;
    }
    whole = !error;
  }
  if (!whole) {
    ADD_FAILURE() << "/proc could not be listed whole";
    return std::max(count, 1);
  }
#endif
  return count;
}

// qemu-user (7.2) now and then hangs a child forked while another thread looks up a file: the
// lock of its -L prefix is left held in the child. A test that runs a program while another
// thread works is skipped there.
#ifdef FIXTURE_EMULATOR
#define SKIP_UNDER_EMULATOR() GTEST_SKIP() << "qemu-user cannot fork while other threads run"
#else
#define SKIP_UNDER_EMULATOR() static_cast<void>(0)
#endif

struct Row {
  std::string name;
  std::string mode;
  std::string input;
  check::Limits limits;
  Ending ending;
  int status = 0;
  std::string output;  // the output expected, when the row names it
  std::string why;     // a part of `why`, when the row names it
};

check::Limits limits(std::chrono::milliseconds time, std::uint64_t output = 1 << 20,
                     std::uint64_t memory = std::uint64_t{1} << 30) {
  return {time, output, memory};
}

const std::string kMegabytes(4 << 20, 'z');

std::vector<Row> rows() {
  return {
      {"Echo", "echo", "abc\n", limits(2min), Ending::exited, 3, "abc\n"},
      {"Loop", "loop", "", limits(1s), Ending::timeLimit},
      {"Sleep", "sleep", "", limits(1s), Ending::timeLimit},
      {"Flood", "flood", "", limits(2min, 1 << 16), Ending::outputLimit},
      {"Segfault", "segfault", "", limits(2min), Ending::crashed, kAccessViolation, "",
       "memóriaelérés"},
      {"DivisionByZero", "divide", "", limits(2min), Ending::crashed, kDivisionByZero, "",
       "nullával osztás"},
      {"StackOverflow", "recursion", "", limits(2min), Ending::crashed, kStackOverflow},
      {"Children", "children", "", limits(2min), Ending::exited, 0, "elindultak\n"},
      {"Detached", "detached", "", limits(2min), Ending::exited, 0, "elindultak\n"},
      {"Files", "files", "", limits(2min), Ending::exited, 0, "kesz\n"},
      {"Memory", "memory", "", limits(60s, 1 << 20, 256 << 20), Ending::memoryLimit},
      {"WritesBeforeItReads", "write-first", kMegabytes, limits(2min, 8 << 20), Ending::exited, 0,
       std::string(1023, 'y') + "\n"},
      {"NeverReads", "no-read", kMegabytes, limits(2min), Ending::exited, 0, "nem olvasok\n"},
      {"StopsReading", "one-line", "elso\n" + kMegabytes, limits(2min), Ending::exited, 0,
       "elso\n"},
  };
}

void PrintTo(const Row& row, std::ostream* out) {
  *out << row.name;
}

class Fixture : public testing::TestWithParam<Row> {};

// Whether this runs under Wine, which gives an exit status of 0 to a program whose stack
// overflowed, and no exception code.
bool underWine() {
#ifdef _WIN32
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
#else
  return false;
#endif
}

TEST_P(Fixture, EndsAsExpectedLeavingNothing) {
  const Row& row = GetParam();
  if (row.status == kStackOverflow && row.ending == Ending::crashed && underWine()) {
    GTEST_SKIP() << "Wine ends a stack overflow with status 0";
  }
  const std::string marker = newMarker();
  std::filesystem::path folder;
  check::Run run;
  {
    const check::TemporaryFolder temporary;
    folder = temporary.path();
    std::ofstream(folder / "adat.txt") << "1 2 3\n";
    run = check::run(fixture(row.mode, marker), folder, row.input, row.limits);
    EXPECT_EQ(leftRunning(marker), 0);
  }
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_EQ(static_cast<int>(run.ending), static_cast<int>(row.ending)) << run.why;
  if (row.ending == Ending::exited || row.ending == Ending::crashed) {
    EXPECT_EQ(run.status, row.status);
    EXPECT_LT(run.elapsed, row.limits.time);
  }
  if (!row.output.empty()) {
    EXPECT_EQ(run.output.substr(0, row.output.size()), row.output);
  }
  if (!row.why.empty()) {
    EXPECT_NE(run.why.find(row.why), std::string::npos) << run.why;
  }
  EXPECT_LE(run.output.size(), row.limits.outputBytes);
  switch (row.ending) {
    case Ending::outputLimit:
      EXPECT_EQ(run.output.size(), row.limits.outputBytes);
      break;
    case Ending::memoryLimit:
      EXPECT_GT(run.peakMemory, row.limits.memoryBytes);
      break;
    case Ending::timeLimit:
      EXPECT_GE(run.elapsed, row.limits.time);
      break;
    default:
      break;
  }
  if (row.mode == "echo") {
    EXPECT_EQ(run.errors.substr(0, 4), "hiba");
  }
}

INSTANTIATE_TEST_SUITE_P(Run, Fixture, testing::ValuesIn(rows()),
                         [](const auto& row) { return row.param.name; });

TEST(Run, ManyAtOnceEachWithItsOwnPipes) {
  SKIP_UNDER_EMULATOR();
  // Were one run's input pipe held open by another's program, that program would wait for the
  // end of its input until its time ran out.
  constexpr int kRuns = 16;
  std::vector<check::Run> runs(kRuns);
  std::vector<std::thread> threads;
  for (int i = 0; i < kRuns; ++i) {
    threads.emplace_back([i, &runs] {
      const check::TemporaryFolder folder;
      runs[static_cast<std::size_t>(i)] = check::run(fixture("echo", newMarker()), folder.path(),
                                                     std::to_string(i) + "\n", limits(60s));
    });
  }
  for (auto& thread : threads) thread.join();
  for (int i = 0; i < kRuns; ++i) {
    const check::Run& run = runs[static_cast<std::size_t>(i)];
    EXPECT_EQ(static_cast<int>(run.ending), static_cast<int>(Ending::exited)) << i;
    EXPECT_EQ(run.output, std::to_string(i) + "\n");
  }
}

// An output compared with the one expected as it comes: the same is not kept but said, one that
// parts from it, early, late or by ending short, is kept whole (on Windows, every output is).
TEST(Run, OutputComparedWithTheExpectedAsItComes) {
  std::string written;
  for (int line = 0; written.size() < 300000; ++line) written += std::to_string(line) + "\n";
  const std::string longer = written + "tobb\n";
  std::string early = written;
  early[10] = 'x';
  std::string late = written;
  late[written.size() - 2] = 'x';
  for (const std::string* expected :
       std::vector<const std::string*>{&written, &longer, &early, &late}) {
    const check::TemporaryFolder folder;
    check::Limits given = limits(60s);
    given.expected = *expected;
    const check::Run run = check::run(fixture("echo", newMarker()), folder.path(), written, given);
    EXPECT_EQ(static_cast<int>(run.ending), static_cast<int>(Ending::exited));
    const bool same = expected == &written;
    EXPECT_TRUE(run.outputAsExpected ? same && run.output.empty() : run.output == written)
        << run.output.size();
#ifndef _WIN32
    EXPECT_EQ(run.outputAsExpected, same);
#endif
  }
}

TEST(Run, NotStartedSaysWhy) {
  const check::TemporaryFolder folder;
  const std::filesystem::path text = folder.path() / "szoveg.txt";
  std::ofstream(text) << "nem program\n";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"./nincs-ilyen", "a parancs nem található: ./nincs-ilyen"},
      {"nincs-ilyen-parancs", "a parancs nem található: nincs-ilyen-parancs"},
      {text.string(), "nem futtatható: " + text.string()},
  };
  for (const auto& [command, why] : cases) {
    const check::Run run = check::run({command}, folder.path(), "", limits(2min));
    EXPECT_EQ(static_cast<int>(run.ending), static_cast<int>(Ending::notStarted)) << command;
    EXPECT_EQ(run.why, why);
  }
}

}  // namespace

namespace {

// Waits until `count` says there are none, or a minute has gone; says whether there were none.
template <typename Count>
bool noneLeft(Count count) {
  const auto giveUp = std::chrono::steady_clock::now() + 1min;
  while (count() != 0) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

TEST(Run, TheScanForProcessesLeftSeesOneRunning) {
  SKIP_UNDER_EMULATOR();
  // Else "none left" would prove nothing.
  const std::string marker = newMarker();
  const check::TemporaryFolder folder;
  std::thread running(
      [&] { check::run(fixture("until-file", marker), folder.path(), "", limits(5min)); });
  EXPECT_TRUE(noneLeft([&] { return leftRunning(marker) == 0 ? 1 : 0; }));
  std::ofstream(folder.path() / "vege") << "x";
  running.join();
  EXPECT_EQ(leftRunning(marker), 0);
}

TEST(Run, ScriptsRunByTheirInterpreter) {
  const check::TemporaryFolder scripts;
  const std::filesystem::path script = scripts.path() / "megoldas.py";
  const std::string marker = newMarker();
  std::ofstream(script)
      << "import subprocess, sys\n"
         "subprocess.Popen([sys.executable, '-c', 'import time; time.sleep(1000)',"
         " '"
      << marker
      << "'], start_new_session=True)\n"
         "print('elindult')\n";
  const std::vector<std::string> command = check::commandFor(script);
  ASSERT_GE(command.size(), 2U);
  EXPECT_EQ(command.back(), script.string());
  const check::TemporaryFolder folder;
  const check::Run run = check::run(command, folder.path(), "", limits(60s));
  if (run.ending == Ending::notStarted) GTEST_SKIP() << run.why;
  EXPECT_EQ(static_cast<int>(run.ending), static_cast<int>(Ending::exited)) << run.why;
  EXPECT_EQ(run.output.substr(0, 8), "elindult");
  EXPECT_EQ(leftRunning(marker), 0);
}

TEST(WriteText, IntoAFileTheBytesAsTheyAre) {
  // In a folder of its own: the tmpfile of Windows's C runtime names its file in a folder that
  // all processes share, and under Wine it failed now and then with tests running side by side.
  const check::TemporaryFolder folder;
  std::FILE* file = std::fopen((folder.path() / "szoveg.txt").string().c_str(), "w+b");
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(check::isTerminal(file));
  const std::string text =
      "\xc3\x81rv\xc3\xadzt\xc5\xb1r\xc5\x91 t\xc3\xbck\xc3\xb6rf\xc3\xbar\xc3\xb3g\xc3\xa9p\n";
  EXPECT_TRUE(check::writeText(file, text));
  std::rewind(file);
  std::string back(text.size() + 1, '\0');
  back.resize(std::fread(back.data(), 1, back.size(), file));
  std::fclose(file);
  EXPECT_EQ(back, text);
}

void makeExecutable([[maybe_unused]] const std::filesystem::path& file) {
#ifndef _WIN32
  ::chmod(file.c_str(), 0755);
#endif
}

TEST(CommandFor, TheEntryOfAClass) {
  const std::string program = check::executableName("megoldas");
  struct Entry {
    std::vector<std::string> files;  // made in the entry's folder; the first one is the entry
    std::string started;             // the file that the command starts; empty for none
  };
  const std::vector<Entry> entries = {
      {{program}, program},
      {{"megoldas.py"}, "megoldas.py"},
      {{"megoldas.txt"}, ""},
      {{"mappa/", "mappa/" + program, "mappa/megoldas.cpp"}, "mappa/" + program},
      {{"mappa/", "mappa/megoldas.py", "mappa/olvass.txt"}, "mappa/megoldas.py"},
      {{"mappa/", "mappa/" + program, "mappa/megoldas.py"}, "mappa/" + program},
      {{"mappa/", "mappa/egy.py", "mappa/ketto.py"}, ""},
      {{"mappa/", "mappa/olvass.txt"}, ""},
  };
  for (const Entry& entry : entries) {
    const check::TemporaryFolder folder;
    for (const std::string& name : entry.files) {
      if (name.ends_with("/")) {
        std::filesystem::create_directory(folder.path() / name);
        continue;
      }
      std::ofstream(folder.path() / name) << "x";
      if (name.ends_with(program)) makeExecutable(folder.path() / name);
    }
    std::string first = entry.files.front();
    if (first.ends_with("/")) first.pop_back();
    const std::vector<std::string> command = check::commandFor(folder.path() / first);
    if (entry.started.empty()) {
      EXPECT_TRUE(command.empty()) << first;
    } else {
      ASSERT_FALSE(command.empty()) << first;
      EXPECT_EQ(std::filesystem::path(command.back()),
                (folder.path() / entry.started).make_preferred());
      // A script comes after its interpreter: `python3`, `py -3` or `python`.
      EXPECT_EQ(command.size() > 1, entry.started.ends_with(".py")) << first;
    }
  }
}

#ifdef _WIN32
TEST(Run, NoneLeftWhenTheCheckerIsKilled) {
  // The checker (the fixture in its checker mode) is running a sleeper when it is ended from
  // outside; its job, closed with it, ends the sleeper. (Wine has no way to type Ctrl+C at a
  // console from here.)
  const std::vector<std::string> command = fixture("checker", newMarker());
  std::wstring line;
  for (const std::string& argument : command)
    line += L"\"" + std::filesystem::path(argument).wstring() + L"\" ";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &started));
  // The checker and the sleeper.
  ASSERT_TRUE(noneLeft([&] { return leftRunning("") < 2 ? 1 : 0; }));
  TerminateProcess(started.hProcess, 1);
  WaitForSingleObject(started.hProcess, INFINITE);
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  EXPECT_TRUE(noneLeft([&] { return leftRunning(""); }));
}
#else
TEST(Run, NoneLeftWhenTheCheckerIsInterruptedOrKilled) {
  // The checker (the fixture in its checker mode) is running a sleeper in a case's folder when a
  // signal comes. Its temporary folders are made in one of this test's own.
  const check::TemporaryFolder temporary;
  const std::string variable = "TMPDIR=" + temporary.path().string();
  std::vector<char*> environment{const_cast<char*>(variable.c_str())};
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::string_view(*entry).substr(0, 7) != "TMPDIR=") environment.push_back(*entry);
  }
  environment.push_back(nullptr);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
    const std::string marker = newMarker();
    // The checker is given the emulator, if any, to start its sleeper through.
    std::vector<std::string> command = fixture("checker", marker);
    const std::vector<std::string> emulator(
        command.begin(), std::find(command.begin(), command.end(), "checker") - 1);
    command.insert(command.end(), emulator.begin(), emulator.end());
    std::vector<char*> argv;
    for (std::string& argument : command) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const pid_t checker = fork();
    if (checker == 0) {
      execvpe(argv[0], argv.data(), environment.data());
      _exit(127);
    }
    // Once the sleeper runs: its arguments are "sleep" and the marker.
    const std::string sleeper = std::string("sleep") + '\0' + marker;
    ASSERT_TRUE(noneLeft([&] { return leftRunning(sleeper) == 0 ? 1 : 0; }));
    kill(checker, signal);
    int status = 0;
    waitpid(checker, &status, 0);
    if (signal == SIGKILL) {
      EXPECT_TRUE(WIFSIGNALED(status));
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << status;
      // The programs ended, and the cases' folders went, before the checker did; its spawner
      // and its sweeper follow it.
      EXPECT_EQ(leftRunning(sleeper), 0);
      EXPECT_TRUE(std::filesystem::is_empty(temporary.path())) << signal;
    }
    EXPECT_TRUE(noneLeft([&] { return leftRunning(marker); })) << signal;
    // Killed, the checker leaves its folders to its sweeper, which has ended by now.
    EXPECT_TRUE(std::filesystem::is_empty(temporary.path())) << signal;
  }
}
#endif

}  // namespace
