#include "harness.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/personality.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace harness {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void systemError(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

#if defined(WINE)
constexpr const char* kWine = WINE;
constexpr const char* kWinePrefix = WINE_PREFIX;
#else
constexpr const char* kWine = "";
constexpr const char* kWinePrefix = "";
#endif
#if defined(NODE)
constexpr const char* kNode = NODE;
#else
constexpr const char* kNode = "";
#endif
#if defined(EMULATOR)
constexpr const char* kEmulator = EMULATOR;
constexpr const char* kEmulatorRoot = EMULATOR_ROOT;
#else
constexpr const char* kEmulator = "";
constexpr const char* kEmulatorRoot = "";
#endif

// The line ends of `text` as the programs under test write them.
std::string withLineEnds(const std::string& text) {
  if (!kWindows) return text;
  std::string crLf;
  for (const char c : text) {
    if (c == '\n') crLf += '\r';
    crLf += c;
  }
  return crLf;
}

// `text` with each CR LF given as LF; a line end that is not CR LF fails the test.
std::string withLf(const std::string& text, const char* stream) {
  if (!kWindows) return text;
  std::string lf;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' || i + 1 == text.size() || text[i + 1] != '\n') lf += text[i];
  }
  if (withLineEnds(lf) != text) {
    std::string shown;
    for (const char c : text) shown += c == '\r' ? std::string("\\r") : std::string(1, c);
    ADD_FAILURE() << stream << " has a line end that is not CR LF:\n" << shown;
  }
  return lf;
}

// Standard input as a terminal: the master side of a pseudo-terminal, and the side that the
// program reads. Ctrl+Z reaches the program as the byte that a Windows console delivers, not
// as a stop signal, and nothing typed is echoed.
void openTerminal(int& master, int& terminal) {
  master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) systemError("posix_openpt");
  terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal < 0) systemError("open terminal");
  termios mode{};
  if (::tcgetattr(terminal, &mode) != 0) systemError("tcgetattr");
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  mode.c_cc[VSUSP] = _POSIX_VDISABLE;
  if (::tcsetattr(terminal, TCSANOW, &mode) != 0) systemError("tcsetattr");
}

// A fresh working folder, removed with everything in it at the end.
class WorkFolder {
 public:
  explicit WorkFolder(const Options& options) {
    std::string pattern = (fs::temp_directory_path() / "transcript-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) systemError("mkdtemp");
    path_ = pattern;
    for (const std::string& folder : options.folders) fs::create_directories(path_ / folder);
    for (const File& file : options.files) {
      std::ofstream(path_ / file.name, std::ios::binary) << file.content;
    }
  }
  ~WorkFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// A started program with pipes on its standard streams.
class Process {
 public:
  Process(const std::string& program, const Options& options)
      : folder_(options), console_(options.console) {
    // A program that stops reading must not take the test runner down with it.
    ::signal(SIGPIPE, SIG_IGN);
    int in[2], out[2], err[2];
    if (options.console) {
      openTerminal(in[1], in[0]);
    } else if (options.inputFromFolder) {
      // A folder opens for reading, but every read from it fails (EISDIR); the write side is a
      // pipe that nobody reads, so that the rest of the harness stays the same.
      int unread[2];
      if (::pipe2(unread, O_CLOEXEC) != 0) systemError("pipe2");
      ::close(unread[0]);
      in[1] = unread[1];
      in[0] = ::open(folder_.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (in[0] < 0) systemError("open folder");
    } else if (::pipe2(in, O_CLOEXEC) != 0) {
      systemError("pipe2");
    }
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) systemError("pipe2");
    if (options.outputToClosedPipe) {
      ::close(out[0]);
      out[0] = -1;
    }
    int errorTerminal = -1;
    if (options.errorToTerminal) openTerminal(errorMaster_, errorTerminal);
    if (kRunner ==
        Runner::kWine) {  // the tests' own Wine folder, and no diagnostics on standard error
      ::setenv("WINEPREFIX", kWinePrefix, 1);
      ::setenv("WINEDEBUG", "-all", 1);
    }
    const int devFull = options.outputToDevFull ? ::open("/dev/full", O_WRONLY | O_CLOEXEC) : -1;
    if (options.outputToDevFull && devFull < 0) systemError("open /dev/full");
    const std::string folder = folder_.path().string();
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    if (kRunner == Runner::kWine) argv.insert(argv.begin(), const_cast<char*>(kWine));
    if (kRunner == Runner::kNode) argv.insert(argv.begin(), const_cast<char*>(kNode));
    if (kRunner == Runner::kQemu) {
      argv.insert(argv.begin(), {const_cast<char*>(kEmulator), const_cast<char*>("-L"),
                                 const_cast<char*>(kEmulatorRoot)});
    }
    for (const std::string& argument : options.arguments) {
      argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) {
      const std::string_view name = *variable;
      const bool ofTheLocale = name.starts_with("LANG=") || name.starts_with("LC_");
      if (options.locale.empty() || !ofTheLocale) variables.emplace_back(name);
    }
    if (!options.locale.empty()) {
      variables.push_back("LANG=" + options.locale);
      variables.push_back("LC_ALL=" + options.locale);
    }
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ < 0) systemError("fork");
    if (pid_ == 0) {               // the child: only async-signal-safe calls from here on
      ::signal(SIGPIPE, SIG_DFL);  // as a shell starts a program, not as the runner ignores it
      ::dup2(in[0], STDIN_FILENO);
      ::dup2(options.outputToDevFull ? devFull : out[1], STDOUT_FILENO);
      if (options.outputClosed) ::close(STDOUT_FILENO);
      ::dup2(options.errorToTerminal ? errorTerminal : err[1], STDERR_FILENO);
      if (::chdir(folder.c_str()) != 0) ::_exit(126);
      if (options.addressSpaceLimit != 0) {
        const rlimit limit{options.addressSpaceLimit, options.addressSpaceLimit};
        ::setrlimit(RLIMIT_AS, &limit);
      }
      if (options.openFileLimit != 0) {
        const rlimit limit{options.openFileLimit, options.openFileLimit};
        ::setrlimit(RLIMIT_NOFILE, &limit);
      }
      // Wine maps a page of its own at a fixed address (0x7FFE0000) as it starts, and the heap of
      // its loader, which the kernel puts anywhere in the gigabyte above the loader, now and then
      // lies there: the program then ends with status 1 before it starts, having written
      // nothing. With the layout left unrandomized, as `setarch -R` leaves it, the heap starts
      // right after the loader, and so it does in the processes that Wine starts for it.
      if (kRunner == Runner::kWine) {
        ::personality(static_cast<unsigned long>(::personality(0xffffffff)) | ADDR_NO_RANDOMIZE);
      }
      ::execve(argv.front(), argv.data(), envp.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    if (devFull >= 0) ::close(devFull);
    if (errorTerminal >= 0) ::close(errorTerminal);
    in_ = in[1];
    out_ = out[0];
    err_ = err[0];
    exit_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    if (exit_ < 0) systemError("pidfd_open");
    ::fcntl(in_, F_SETFL, O_NONBLOCK);
    deadline_ = Clock::now() + std::chrono::seconds(options.timeoutSeconds);
    if (options.console && kRunner == Runner::kWine) awaitConsole();
  }

  ~Process() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    for (int fd : {in_, out_, err_, exit_, errorMaster_}) {
      if (fd >= 0) ::close(fd);
    }
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // Sends `text` (or closes standard input after it, with `close`) while collecting output,
  // until `done` holds for the output so far or the deadline passes. False on the deadline.
  template <typename Done>
  bool pump(const std::string& text, bool close, Done done) {
    std::size_t sent = 0;
    for (;;) {
      if (sent == text.size() && close && in_ >= 0) closeFd(in_);
      if (sent == text.size() && done(result_.out)) return true;
      // The program has ended, or closed its output. (The processes that Wine starts beside a
      // program may hold its output open after it has ended.)
      if (reaped_ || (out_ < 0 && err_ < 0)) return done(result_.out);
      pollfd fds[4] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}, {-1, POLLOUT, 0}, {exit_, POLLIN, 0}};
      if (sent < text.size() && in_ >= 0) fds[2].fd = in_;
      const int left = millisecondsLeft();
      if (left <= 0) return false;
      const int ready = ::poll(fds, 4, left);
      if (ready < 0 && errno != EINTR) systemError("poll");
      if (ready <= 0) continue;
      drain(fds[0], out_, result_.out);
      drain(fds[1], err_, result_.err);
      if ((fds[3].revents & POLLIN) != 0) {
        reap();
        drainRest();
      }
      if (fds[2].fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
        const ssize_t n = ::write(in_, text.data() + sent, text.size() - sent);
        if (n > 0) {
          sent += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
          closeFd(in_);  // the program has stopped reading; what it has read is all it gets
          sent = text.size();
        }
      }
    }
  }

  // Closes standard input, unless told otherwise, and waits for the end of the output and the
  // exit status.
  Result finish(bool closeInput = true) {
    // node restores a terminal's settings on its way out, and aborts if the terminal is gone by
    // then: a terminal stays open there until the program has ended by itself.
    pump("", closeInput && !(kRunner == Runner::kNode && console_),
         [](const std::string&) { return false; });
    if (!reaped_) {  // its output is closed: the process is ending
      pollfd exit{exit_, POLLIN, 0};
      if (::poll(&exit, 1, millisecondsLeft()) <= 0) return timedOut();
      reap();
    }
    return result();
  }

  Result timedOut() {
    result_.timedOut = true;
    return result();
  }

  // Waits until the program has filled its output pipe and waits to write more (what the pipe
  // holds has not grown for a tenth of a second), then stops and continues it: the write that it
  // waits in returns what it has written so far.
  void stopWhileOutputIsFull() {
    int held = 0;
    for (int last = -1, still = 0; still < 5 && millisecondsLeft() > 0 && !reaped_;
         ::usleep(20000)) {
      if (::ioctl(out_, FIONREAD, &held) != 0) break;
      still = held > 0 && held == last ? still + 1 : 0;
      last = held;
    }
    ::kill(pid_, SIGSTOP);
    ::usleep(100000);
    ::kill(pid_, SIGCONT);
  }

  // Notes in the result if the program ends within half a second.
  void expectWaiting() {
    pollfd exit{exit_, POLLIN, 0};
    if (reaped_ || ::poll(&exit, 1, 500) > 0) result_.endedUnanswered = true;
  }

 private:
  using Clock = std::chrono::steady_clock;

  Result result() const {
    Result result = result_;
    result.out = withLf(result_.out, "standard output");
    result.err = withLf(result_.err, "standard error");
    return result;
  }

  int millisecondsLeft() const {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now());
    return std::max(0, static_cast<int>(left.count()));
  }

  void reap() {
    int status = 0;
    if (::waitpid(pid_, &status, 0) != pid_) systemError("waitpid");
    reaped_ = true;
    if (WIFEXITED(status)) result_.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result_.signal = WTERMSIG(status);
  }

  // Reads what an ended program has left in its pipes.
  void drainRest() {
    for (;;) {
      pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
      if (::poll(fds, 2, 0) <= 0) return;
      drain(fds[0], out_, result_.out);
      drain(fds[1], err_, result_.err);
    }
  }

  // Wine's console host takes the terminal over (out of line mode) some time after the start,
  // and what is typed before is lost.
  void awaitConsole() {
    termios mode{};
    while (::tcgetattr(in_, &mode) == 0 && (mode.c_lflag & ICANON) != 0 && millisecondsLeft() > 0) {
      ::usleep(1000);
    }
  }

  static void closeFd(int& fd) {
    ::close(fd);
    fd = -1;
  }

  static void drain(const pollfd& p, int& fd, std::string& into) {
    if (p.fd < 0 || (p.revents & (POLLIN | POLLHUP | POLLERR)) == 0) return;
    char buffer[65536];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      into.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      closeFd(fd);
    }
  }

  WorkFolder folder_;
  bool console_;  // standard input is a terminal
  pid_t pid_ = -1;
  bool reaped_ = false;
  int in_ = -1, out_ = -1, err_ = -1;
  int exit_ = -1;         // readable once the process has ended
  int errorMaster_ = -1;  // the other side of a terminal on standard error, held open
  Clock::time_point deadline_;
  Result result_;
};

}  // namespace

std::string program(const std::string& name) {
  const char* suffix = kRunner == Runner::kWine ? ".exe" : kRunner == Runner::kNode ? ".js" : "";
  return std::string(PROGRAM_DIR) + "/" + name + suffix;
}

Result run(const std::string& program, const std::string& input, const Options& options) {
  Process process(program, options);
  if (!process.pump(input, true, [](const std::string&) { return true; })) {
    return process.timedOut();
  }
  if (options.stoppedWhileOutputIsFull) process.stopWhileOutputIsFull();
  return process.finish();
}

Result converse(const std::string& program, const std::vector<Step>& steps,
                const Options& options) {
  Process process(program, options);
  for (const Step& step : steps) {
    const std::string prompt = withLineEnds(step.prompt);
    const auto prompted = [&](const std::string& out) { return out.ends_with(prompt); };
    if (!process.pump("", false, prompted)) return process.timedOut();
    if (step.awaited) process.expectWaiting();
    if (!process.pump(step.answer, false, [](const std::string&) { return true; })) {
      return process.timedOut();
    }
  }
  return process.finish(!options.inputLeftOpen);
}

void expectTranscript(const std::string& program, const Case& c) {
  if (c.addressSpaceLimit != 0) SKIP_UNLESS(kLimitAddressSpace);
  const Result result =
      run(program, c.input, {.files = c.files, .addressSpaceLimit = c.addressSpaceLimit});
  ASSERT_FALSE(result.timedOut) << "output so far:\n" << result.out;
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.out, c.out);
  EXPECT_EQ(result.status, c.status);
  EXPECT_EQ(result.err, "");
}

std::string caseName(const testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

// Every program shows each prompt before it waits for the answer: the answers are typed one by
// one, each once its prompt is there, so a prompt left in the output buffer times out.
TEST_P(EveryPromptIsShownBeforeTheProgramWaits, Conversation) {
  const Conversation& c = GetParam();
  const Result result = converse(program(c.program), c.steps, c.options);
  ASSERT_FALSE(result.timedOut) << result.out;
  EXPECT_EQ(result.out, c.out);
  EXPECT_EQ(result.status, 0);
}

std::string conversationName(const testing::TestParamInfo<Conversation>& info) {
  std::string name = info.param.program;
  for (char& ch : name) ch = ch == '-' ? '_' : ch;  // test names allow no hyphen
  return name;
}

void PrintTo(const Conversation& c, std::ostream* os) {
  *os << c.program;
}

}  // namespace harness
