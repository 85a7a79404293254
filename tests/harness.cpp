#include "harness.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace harness {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void systemError(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// A fresh working folder, removed with everything in it at the end.
class WorkFolder {
 public:
  explicit WorkFolder(const Options& options) {
    std::string pattern = (fs::temp_directory_path() / "transcript-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) systemError("mkdtemp");
    path_ = pattern;
    for (const File& file : options.files) {
      std::ofstream(path_ / file.name, std::ios::binary) << file.content;
    }
    for (const std::string& folder : options.folders) fs::create_directories(path_ / folder);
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
  Process(const std::string& program, const Options& options) : folder_(options) {
    // A program that stops reading must not take the test runner down with it.
    ::signal(SIGPIPE, SIG_IGN);
    int in[2], out[2], err[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 ||
        ::pipe2(err, O_CLOEXEC) != 0) {
      systemError("pipe2");
    }
    const int devFull = options.outputToDevFull ? ::open("/dev/full", O_WRONLY | O_CLOEXEC) : -1;
    if (options.outputToDevFull && devFull < 0) systemError("open /dev/full");
    const std::string folder = folder_.path().string();
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : options.arguments) {
      argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ < 0) systemError("fork");
    if (pid_ == 0) {  // the child: only async-signal-safe calls from here on
      ::dup2(in[0], STDIN_FILENO);
      ::dup2(options.outputToDevFull ? devFull : out[1], STDOUT_FILENO);
      ::dup2(err[1], STDERR_FILENO);
      if (::chdir(folder.c_str()) != 0) ::_exit(126);
      if (options.addressSpaceLimit != 0) {
        const rlimit limit{options.addressSpaceLimit, options.addressSpaceLimit};
        ::setrlimit(RLIMIT_AS, &limit);
      }
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    if (devFull >= 0) ::close(devFull);
    in_ = in[1];
    out_ = out[0];
    err_ = err[0];
    ::fcntl(in_, F_SETFL, O_NONBLOCK);
    deadline_ = Clock::now() + std::chrono::seconds(options.timeoutSeconds);
  }

  ~Process() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    for (int fd : {in_, out_, err_}) {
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
      if (out_ < 0 && err_ < 0) return done(result_.out);  // the program has closed its output
      pollfd fds[3] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}, {-1, POLLOUT, 0}};
      if (sent < text.size() && in_ >= 0) fds[2].fd = in_;
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now());
      if (left.count() <= 0) return false;
      const int ready = ::poll(fds, 3, static_cast<int>(left.count()));
      if (ready < 0 && errno != EINTR) systemError("poll");
      if (ready <= 0) continue;
      drain(fds[0], out_, result_.out);
      drain(fds[1], err_, result_.err);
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

  // Closes standard input, waits for the end of the output and the exit status.
  Result finish() {
    pump("", true, [](const std::string&) { return false; });
    if (out_ >= 0 || err_ >= 0) {
      result_.timedOut = true;
      return result_;
    }
    int status = 0;
    for (;;) {
      const pid_t got = ::waitpid(pid_, &status, WNOHANG);
      if (got == pid_) break;
      if (Clock::now() >= deadline_) {
        result_.timedOut = true;
        return result_;
      }
      ::usleep(50);  // its output is closed: the process is ending
    }
    reaped_ = true;
    if (WIFEXITED(status)) result_.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result_.signal = WTERMSIG(status);
    return result_;
  }

  Result timedOut() {
    result_.timedOut = true;
    return result_;
  }

 private:
  using Clock = std::chrono::steady_clock;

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
  pid_t pid_ = -1;
  bool reaped_ = false;
  int in_ = -1, out_ = -1, err_ = -1;
  Clock::time_point deadline_;
  Result result_;
};

}  // namespace

std::string program(const std::string& name) {
  return std::string(PROGRAM_DIR) + "/" + name;
}

Result run(const std::string& program, const std::string& input, const Options& options) {
  Process process(program, options);
  if (!process.pump(input, true, [](const std::string&) { return true; })) {
    return process.timedOut();
  }
  return process.finish();
}

Result converse(const std::string& program, const std::vector<Step>& steps,
                const Options& options) {
  Process process(program, options);
  for (const Step& step : steps) {
    const auto prompted = [&](const std::string& out) { return out.ends_with(step.prompt); };
    if (!process.pump("", false, prompted)) return process.timedOut();
    if (!process.pump(step.answer, false, [](const std::string&) { return true; })) {
      return process.timedOut();
    }
  }
  return process.finish();
}

void expectTranscript(const std::string& program, const Case& c) {
  const Result result = run(program, c.input, {.files = c.files});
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

}  // namespace harness
