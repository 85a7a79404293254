// A program that misbehaves as asked, for the tests of running one program within limits:
// `process-fixture MODE MARKER...`. The marker only names its processes, for the tests to find
// any that were left running.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "process.hpp"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

// In a build with the sanitizers, its crashes are its own: its code is built without them (see
// process-tests.cmake), and the runtime that the checker's code brings leaves its signals alone.
extern "C" const char* __asan_default_options() {  // NOLINT(bugprone-reserved-identifier)
  return "handle_segv=0:handle_sigfpe=0:detect_leaks=0";
}

namespace {

[[noreturn]] void sleepForever() {
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

// Starts a copy of this program that sleeps: `detached`, in a session of its own, holding the
// standard output open all the same.
void startSleeper(const char* self, const char* marker, bool detached) {
#ifdef _WIN32
  std::wstring line = L"\"" + std::filesystem::path(self).wstring() + L"\" sleep " +
                      std::filesystem::path(marker).wstring();
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  const DWORD flags = detached ? DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP : 0;
  if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr,
                     &startup, &started)) {
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
  }
#else
  (void)self;
  (void)marker;
  if (fork() != 0) return;
  if (detached) {
    setsid();
    if (fork() != 0) _exit(0);
  }
  sleepForever();
#endif
}

// Calls itself until the stack is gone: `stop` is never reached.
unsigned deeper(unsigned depth, unsigned stop) {
  volatile char frame[1024] = {};
  frame[0] = static_cast<char>(depth);
  if (depth == stop) return 0;
  return deeper(depth + 1, stop) + static_cast<unsigned>(frame[0]);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // Its bytes as they are, its line ends LF as on Linux.
  for (FILE* stream : {stdin, stdout}) _setmode(_fileno(stream), _O_BINARY);
#endif
  const std::string mode = argc > 1 ? argv[1] : "";
  const char* marker = argc > 2 ? argv[2] : "";
  if (mode == "checker") {
    // A checker that runs a sleeper, to be interrupted; through the emulator that follows the
    // marker, if one does.
    check::endRunsOnInterrupt();
    std::vector<std::string> command(argv + 3, argv + argc);
    command.insert(command.end(), {argv[0], "sleep", marker});
    const check::TemporaryFolder folder;
    check::Limits limits;
    limits.time = std::chrono::minutes(5);
    check::run(command, folder.path(), "", limits);
    return 0;
  }
  if (mode == "echo") {
    // Its input back, a line on standard error, and status 3.
    std::cout << std::cin.rdbuf() << std::flush;
    std::cerr << "hiba" << std::endl;
    return 3;
  }
  if (mode == "loop") {
    volatile unsigned long turns = 0;
    for (;;) turns = turns + 1;
  }
  if (mode == "sleep") sleepForever();
  if (mode == "until-file") {
    while (!std::filesystem::exists("vege"))
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return 0;
  }
  if (mode == "flood") {
    const std::string line(1000, 'x');
    for (;;) std::cout << line << '\n';
  }
  if (mode == "segfault") {
    int* volatile nowhere = nullptr;
    *nowhere = argc;
    return *nowhere;
  }
  if (mode == "recursion") return static_cast<int>(deeper(0, 0U - static_cast<unsigned>(argc)));
  if (mode == "divide") {
    volatile int zero = 0;
    const int quotient = argc / zero;
#ifndef _WIN32
    // A processor that does not trap it (ARM gives 0) is told by the signal that x86 sends.
    std::raise(SIGFPE);
#endif
    return quotient;
  }
  if (mode == "children" || mode == "detached") {
    for (int i = 0; i < 4; ++i) startSleeper(argv[0], marker, mode == "detached");
    std::cout << "elindultak" << std::endl;
    return 0;
  }
  if (mode == "files") {
    // Leaves behind what is hard to remove: a read-only folder of read-only files.
    std::filesystem::remove("adat.txt");
    std::filesystem::create_directories("zart/belso");
    std::ofstream("zart/belso/fajl.txt") << "x";
    std::ofstream("zart/fajl.txt") << "x";
    using std::filesystem::perms;
    std::filesystem::permissions("zart/belso/fajl.txt", perms::owner_read);
    std::filesystem::permissions("zart/belso", perms::owner_read | perms::owner_exec);
    std::filesystem::permissions("zart", perms::none);
    std::cout << "kesz" << std::endl;
    return 0;
  }
  if (mode == "memory") {
    // 2 GiB, each page touched.
    const std::size_t size = std::size_t{1} << 31;
    std::vector<char*> blocks;
    for (std::size_t done = 0; done < size; done += std::size_t{1} << 26) {
      char* block = static_cast<char*>(std::malloc(std::size_t{1} << 26));
      if (block == nullptr) return 2;
      for (std::size_t i = 0; i < (std::size_t{1} << 26); i += 4096) block[i] = 1;
      blocks.push_back(block);
    }
    return 0;
  }
  if (mode == "write-first") {
    // A megabyte before it reads, then the count of what it read.
    const std::string line(1023, 'y');
    for (int i = 0; i < 1024; ++i) std::cout << line << '\n';
    std::cout.flush();
    std::size_t count = 0;
    for (char c; std::cin.get(c);) ++count;
    std::cout << count << std::endl;
    return 0;
  }
  if (mode == "no-read") {
    std::cout << "nem olvasok" << std::endl;
    return 0;
  }
  if (mode == "one-line") {
    std::string line;
    std::getline(std::cin, line);
    std::cout << line << std::endl;
    return 0;
  }
  std::cerr << "ismeretlen: " << mode << std::endl;
  return 100;
}
