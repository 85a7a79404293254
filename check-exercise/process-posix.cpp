// The Linux side of process.hpp. Each run forks a keeper: a child subreaper that starts the
// program in a process group of its own and becomes the parent of every process the program
// leaves behind, detached ones too. When the program ends, or the checker asks it to stop (time,
// output or memory over its limit, an interrupt) or dies, the keeper kills every process below
// it, reaps them, tells the checker how the program ended and exits. The keeper is a fork of a
// process with many threads, so it makes only system calls, on memory prepared before the fork.
// The checker's side feeds the input and reads both outputs by poll(), and samples the resident
// memory of every process below the keeper.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "process-system.hpp"

extern char** environ;

namespace check {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kErrorsCap = 64 << 10;  // standard error beyond this is read and dropped
constexpr auto kSampleEvery = std::chrono::milliseconds(20);
constexpr int kFirstOwnDescriptor = 10;  // the pipes are kept above the keeper's 0 to 3

// What the keeper tells the checker, in one write on its status pipe.
struct Message {
  enum Tag : std::int32_t { execFailed = 1, ended = 2, stopped = 3 };
  std::int32_t tag = 0;
  std::int32_t value = 0;            // errno, or the status from waitpid
  std::int64_t peakResidentKiB = 0;  // the program's, from wait4
};
static_assert(sizeof(Message) <= PIPE_BUF, "one message is one atomic write");

// The keepers of the runs under way, for an interrupt to stop them all.
constexpr std::size_t kKeeperSlots = 1024;
std::array<std::atomic<pid_t>, kKeeperSlots> runningKeepers{};

// The signals that a keeper waits for: its program's end and the requests to stop.
sigset_t keeperSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : {SIGCHLD, SIGTERM, SIGINT, SIGHUP, SIGQUIT}) sigaddset(&set, signal);
  return set;
}

// ---- The keeper and the program before its exec: system calls only. ----

void writeMessage(int fd, Message message) {
  while (::write(fd, &message, sizeof message) < 0 && errno == EINTR) {
  }
}

void closeFrom(int first) {
#ifdef SYS_close_range
  if (::syscall(SYS_close_range, first, ~0U, 0) == 0) return;
#endif
  struct rlimit files {};
  const rlim_t last = ::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY
                          ? std::min<rlim_t>(files.rlim_cur, 1 << 20)
                          : 1 << 16;
  for (int fd = first; static_cast<rlim_t>(fd) < last; ++fd) ::close(fd);
}

// Sends SIGKILL to each child of the keeper that /proc lists, and says whether it could read
// the list.
bool killChildren() {
  const int fd = ::open("/proc/thread-self/children", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[4096];
  long pid = 0;
  bool inNumber = false;
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    for (ssize_t i = 0; i < got; ++i) {
      const char c = buffer[i];
      if (c >= '0' && c <= '9') {
        pid = pid * 10 + (c - '0');
        inNumber = true;
      } else if (inNumber) {
        ::kill(static_cast<pid_t>(pid), SIGKILL);
        pid = 0;
        inNumber = false;
      }
    }
  }
  if (inNumber) ::kill(static_cast<pid_t>(pid), SIGKILL);
  ::close(fd);
  return true;
}

// Sends SIGKILL to each process whose environment holds `marker` (a whole entry), and says how
// many it found. A zombie has no environment left to read.
int killMarked(const char* marker, std::size_t length) {
  static char entries[1 << 15];  // for getdents64
  static char environment[1 << 17];
  const int proc = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (proc < 0) return 0;
  int found = 0;
  for (;;) {
    const long got = ::syscall(SYS_getdents64, proc, entries, sizeof entries);
    if (got <= 0) break;
    for (long at = 0; at < got;) {
      struct Entry {
        std::uint64_t inode;
        std::int64_t offset;
        unsigned short size;
        unsigned char type;
        char name[1];
      };
      const auto* entry = reinterpret_cast<const Entry*>(entries + at);
      at += entry->size;
      long pid = 0;
      const char* c = entry->name;
      for (; *c >= '0' && *c <= '9'; ++c) pid = pid * 10 + (*c - '0');
      if (*c != '\0' || pid == 0) continue;
      char path[40] = "/proc/";
      std::size_t end = 6;
      for (const char* d = entry->name; *d != '\0'; ++d) path[end++] = *d;
      std::memcpy(path + end, "/environ", sizeof "/environ");
      const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      std::size_t size = 0;
      for (ssize_t part = 1; part > 0 && size < sizeof environment;
           size += static_cast<std::size_t>(part)) {
        part = ::read(fd, environment + size, sizeof environment - size);
        if (part < 0) part = 0;
      }
      ::close(fd);
      for (std::size_t start = 0; start + length <= size;) {
        if (std::memcmp(environment + start, marker, length) == 0 &&
            (start + length == size || environment[start + length] == '\0')) {
          ::kill(static_cast<pid_t>(pid), SIGKILL);
          ++found;
          break;
        }
        const void* next = std::memchr(environment + start, '\0', size - start);
        if (next == nullptr) break;
        start = static_cast<std::size_t>(static_cast<const char*>(next) - environment) + 1;
      }
    }
  }
  ::close(proc);
  return found;
}

// Kills and reaps every process below the keeper. Each one killed hands its own children to
// the keeper as it dies, so rounds of killing the keeper's children reach the whole tree. Where
// the keeper cannot be a subreaper (qemu-user refuses it), the program's descendants go to
// init instead; they are found by the marker in their environment (`marker`, else null).
void endEveryone(pid_t program, const char* marker, std::size_t markerLength) {
  ::kill(-program, SIGKILL);
  if (marker != nullptr) {
    for (;;) {
      const int found = killMarked(marker, markerLength);
      while (::waitpid(-1, nullptr, WNOHANG) > 0) {
      }
      if (found == 0 && ::waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD) return;
      const timespec pause{0, 1000000};
      ::nanosleep(&pause, nullptr);
    }
  }
  for (;;) {
    const bool listed = killChildren();
    int status = 0;
    const pid_t reaped = ::waitpid(-1, &status, listed ? 0 : WNOHANG);
    if (reaped < 0 && errno == EINTR) continue;
    if (reaped < 0 || (!listed && reaped == 0)) return;
  }
}

struct Start {
  const char* path;  // absolute
  char* const* argv;
  char* const* environment;  // the checker's, after the marker of this run
  const char* marker;
  std::size_t markerLength;
  const char* folder;
  int input, output, errors, status;  // the child's ends of the pipes
  pid_t checker;
};

[[noreturn]] void startProgram(const Start& start) {
  ::setpgid(0, 0);
  struct sigaction defaultAction {};
  defaultAction.sa_handler = SIG_DFL;
  for (int signal = 1; signal < 32; ++signal) {
    if (signal != SIGKILL && signal != SIGSTOP) ::sigaction(signal, &defaultAction, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::fcntl(3, F_SETFD, FD_CLOEXEC);
  if (::chdir(start.folder) != 0) {
    writeMessage(3, {Message::execFailed, -errno, 0});
    ::_exit(127);
  }
  ::execve(start.path, start.argv, start.environment);
  writeMessage(3, {Message::execFailed, errno, 0});
  ::_exit(127);
}

[[noreturn]] void keep(const Start& start) {
  const sigset_t waited = keeperSignals();
  ::sigprocmask(SIG_BLOCK, &waited, nullptr);
  struct sigaction defaultAction {};
  defaultAction.sa_handler = SIG_DFL;
  ::sigaction(SIGCHLD, &defaultAction, nullptr);
  // The pipes onto 0 to 3, and nothing else open: other runs' pipes must not be held here.
  ::dup2(start.input, 0);
  ::dup2(start.output, 1);
  ::dup2(start.errors, 2);
  ::dup2(start.status, 3);
  closeFrom(4);
  const bool subreaper = ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
  const char* marker = subreaper ? nullptr : start.marker;
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (::getppid() != start.checker) ::_exit(1);

  const pid_t program = ::fork();
  if (program < 0) {
    writeMessage(3, {Message::execFailed, errno, 0});
    ::_exit(1);
  }
  if (program == 0) startProgram(start);
  ::setpgid(program, program);
  for (int fd = 0; fd < 3; ++fd) ::close(fd);

  for (;;) {
    siginfo_t info{};
    const int signal = ::sigwaitinfo(&waited, &info);
    if (signal < 0) continue;
    if (signal != SIGCHLD) {
      endEveryone(program, marker, start.markerLength);
      writeMessage(3, {Message::stopped, 0, 0});
      ::_exit(0);
    }
    for (;;) {
      int status = 0;
      struct rusage usage {};
      const pid_t reaped = ::wait4(-1, &status, WNOHANG, &usage);
      if (reaped <= 0) break;
      if (reaped == program) {
        endEveryone(program, marker, start.markerLength);
        writeMessage(3, {Message::ended, status, usage.ru_maxrss});
        ::_exit(0);
      }
    }
  }
}

// ---- The checker's side. ----

class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { reset(); }
  int get() const { return fd_; }
  bool open() const { return fd_ >= 0; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

// A pipe, both ends close-on-exec and above the descriptors that the keeper moves them to.
bool makePipe(Descriptor& readEnd, Descriptor& writeEnd) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  for (int& end : ends) {
    if (end < kFirstOwnDescriptor) {
      const int high = ::fcntl(end, F_DUPFD_CLOEXEC, kFirstOwnDescriptor);
      ::close(end);
      end = high;
    }
  }
  readEnd.reset(ends[0]);
  writeEnd.reset(ends[1]);
  return readEnd.open() && writeEnd.open();
}

void setNonBlocking(int fd) {
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

bool isExecutableFile(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

// The file that `name` starts, as an absolute path; else why not, in Hungarian.
bool findProgram(const std::string& name, std::string& path, std::string& why) {
  std::error_code error;
  if (name.find('/') != std::string::npos) {
    path = std::filesystem::absolute(name, error).string();
    if (!std::filesystem::exists(path, error)) {
      why = "a parancs nem található: " + name;
      return false;
    }
    if (!isExecutableFile(path)) {
      why = "nem futtatható: " + name;
      return false;
    }
    return true;
  }
  const char* search = std::getenv("PATH");
  std::string_view folders = search ? search : "/usr/local/bin:/usr/bin:/bin";
  bool seen = false;
  while (!name.empty()) {
    const std::size_t colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    std::string candidate(folder.empty() ? "." : folder);
    candidate.append("/").append(name);
    if (isExecutableFile(candidate)) {
      path = std::filesystem::absolute(candidate, error).string();
      return true;
    }
    seen = seen || std::filesystem::exists(candidate, error);
    if (colon == std::string_view::npos) break;
    folders.remove_prefix(colon + 1);
  }
  why = (seen ? "nem futtatható: " : "a parancs nem található: ") + name;
  return false;
}

// A file of /proc, whole; empty when it is gone (its process has ended).
std::string procFile(const std::string& name) {
  std::string text;
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[4096];
  for (ssize_t got = 0; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return text;
}

// The numbers that `text` holds, separated by blanks.
std::vector<std::uint64_t> numbersIn(const std::string& text) {
  std::vector<std::uint64_t> numbers;
  const char* at = text.c_str();
  for (char* end = nullptr;; at = end) {
    const std::uint64_t number = std::strtoull(at, &end, 10);
    if (end == at) break;
    numbers.push_back(number);
  }
  return numbers;
}

// The children of `pid`, from each of its threads' lists in /proc.
std::vector<pid_t> childrenOf(pid_t pid) {
  std::vector<pid_t> children;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* folder = ::opendir(tasks.c_str());
  if (folder == nullptr) return children;
  while (const dirent* entry = ::readdir(folder)) {
    if (entry->d_name[0] == '.') continue;
    for (const std::uint64_t child :
         numbersIn(procFile(tasks + "/" + entry->d_name + "/children"))) {
      children.push_back(static_cast<pid_t>(child));
    }
  }
  ::closedir(folder);
  return children;
}

// The resident memory of every process below the keeper, in bytes.
std::uint64_t residentBelow(pid_t keeper) {
  static const auto pageSize = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  std::uint64_t total = 0;
  std::vector<pid_t> pending = childrenOf(keeper);
  while (!pending.empty()) {
    const pid_t pid = pending.back();
    pending.pop_back();
    // Its size and then its resident size, in pages.
    const std::vector<std::uint64_t> pages =
        numbersIn(procFile("/proc/" + std::to_string(pid) + "/statm"));
    if (pages.size() >= 2) total += pages[1] * pageSize;
    for (const pid_t child : childrenOf(pid)) pending.push_back(child);
  }
  return total;
}

// A signal's ending in Hungarian words.
std::string signalInWords(int signal) {
  switch (signal) {
    case SIGSEGV:
      return "szegmentálási hiba (érvénytelen memóriaelérés)";
    case SIGFPE:
      return "lebegőpontos/aritmetikai hiba (pl. nullával osztás)";
    case SIGABRT:
      return "abort";
    case SIGKILL:
      return "kívülről leállítva (SIGKILL)";
    case SIGTERM:
      return "leállításra kérve (SIGTERM)";
    case SIGBUS:
      return "buszhiba (hibás memóriaelérés)";
    case SIGILL:
      return "érvénytelen utasítás";
    case SIGPIPE:
      return "lezárt csőbe írt (SIGPIPE)";
    default:
      return std::to_string(signal) + ". számú jelzés";
  }
}

// Writing to a pipe whose reader is gone raises SIGPIPE; while a run feeds its program, the
// signal is held back in its thread and taken away after each such write.
class PipeSignalHeld {
 public:
  PipeSignalHeld() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipe_, &before_);
  }
  ~PipeSignalHeld() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  PipeSignalHeld(const PipeSignalHeld&) = delete;
  PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;
  void discard() const {
    const timespec now{};
    while (::sigtimedwait(&pipe_, nullptr, &now) == SIGPIPE) {
    }
  }

 private:
  sigset_t pipe_{};
  sigset_t before_{};
};

class KeeperSlot {
 public:
  explicit KeeperSlot(pid_t keeper) {
    for (auto& slot : runningKeepers) {
      pid_t empty = 0;
      if (slot.compare_exchange_strong(empty, keeper)) {
        slot_ = &slot;
        return;
      }
    }
  }
  ~KeeperSlot() { release(); }
  KeeperSlot(const KeeperSlot&) = delete;
  KeeperSlot& operator=(const KeeperSlot&) = delete;
  void release() {
    if (slot_) slot_->store(0);
    slot_ = nullptr;
  }

 private:
  std::atomic<pid_t>* slot_ = nullptr;
};

void onInterrupt(int) {
  for (auto& slot : runningKeepers) {
    const pid_t keeper = slot.load();
    if (keeper > 0) ::kill(keeper, SIGTERM);
  }
  for (auto& slot : runningKeepers) {
    const pid_t keeper = slot.load();
    if (keeper > 0) ::waitpid(keeper, nullptr, 0);
  }
  ::_exit(130);
}

void makeRemovable(const std::filesystem::path& folder) {
  std::error_code error;
  ::chmod(folder.c_str(), S_IRWXU);
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    if (entry->symlink_status(error).type() == std::filesystem::file_type::directory) {
      makeRemovable(entry->path());
    }
  }
}

}  // namespace

Run run(const std::vector<std::string>& command, const std::filesystem::path& folder,
        std::string_view input, const Limits& limits) {
  Run result;
  std::string path;
  if (command.empty()) {
    result.why = "üres parancs";
    return result;
  }
  if (!findProgram(command[0], path, result.why)) return result;
  std::vector<std::string> arguments(command);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const std::string folderName = folder.string();
  // A mark in the environment that every process of this run inherits.
  static std::atomic<unsigned> runs{0};
  std::string marker =
      "CHECK_EXERCISE_RUN=" + std::to_string(::getpid()) + "-" + std::to_string(runs++);
  std::vector<char*> environment{marker.data()};
  for (char** entry = environ; *entry != nullptr; ++entry) environment.push_back(*entry);
  environment.push_back(nullptr);

  Descriptor inputRead, inputWrite, outputRead, outputWrite, errorsRead, errorsWrite, statusRead,
      statusWrite;
  if (!makePipe(inputRead, inputWrite) || !makePipe(outputRead, outputWrite) ||
      !makePipe(errorsRead, errorsWrite) || !makePipe(statusRead, statusWrite)) {
    result.why = "nem indítható: nincs elég leíró a csövekhez";
    return result;
  }
  const PipeSignalHeld pipeSignal;
  const Start start{.path = path.c_str(),
                    .argv = argv.data(),
                    .environment = environment.data(),
                    .marker = marker.c_str(),
                    .markerLength = marker.size(),
                    .folder = folderName.c_str(),
                    .input = inputRead.get(),
                    .output = outputWrite.get(),
                    .errors = errorsWrite.get(),
                    .status = statusWrite.get(),
                    .checker = ::getpid()};
  const Clock::time_point started = Clock::now();
  const pid_t keeper = ::fork();
  if (keeper < 0) {
    result.why = "nem indítható: a rendszer nem indít több folyamatot";
    return result;
  }
  if (keeper == 0) keep(start);
  KeeperSlot slot(keeper);
  inputRead.reset();
  outputWrite.reset();
  errorsWrite.reset();
  statusWrite.reset();
  for (const Descriptor* end : {&inputWrite, &outputRead, &errorsRead, &statusRead}) {
    setNonBlocking(end->get());
  }
  if (input.empty()) inputWrite.reset();

  const Clock::time_point deadline = started + limits.time;
  Clock::time_point nextSample = started;
  bool stopping = false;
  Ending stoppedFor = Ending::exited;
  const auto stop = [&](Ending ending) {
    if (stopping) return;
    stopping = true;
    stoppedFor = ending;
    result.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
    ::kill(keeper, SIGTERM);
  };
  Message message;
  std::size_t messageBytes = 0;
  std::uint64_t outputSeen = 0;
  char buffer[1 << 16];

  // Reads what `fd` holds now into `kept` up to `cap`, and says how much came.
  const auto readInto = [&](Descriptor& fd, std::string& kept, std::uint64_t cap) {
    std::uint64_t came = 0;
    for (;;) {
      const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got == 0 || (got < 0 && errno != EAGAIN)) fd.reset();
      if (got <= 0) return came;
      came += static_cast<std::uint64_t>(got);
      if (kept.size() < cap) {
        kept.append(buffer, std::min<std::size_t>(static_cast<std::size_t>(got),
                                                  static_cast<std::size_t>(cap - kept.size())));
      }
    }
  };

  while (statusRead.open()) {
    const Clock::time_point now = Clock::now();
    if (!stopping && now >= deadline) stop(Ending::timeLimit);
    if (!stopping && now >= nextSample) {
      const std::uint64_t resident = residentBelow(keeper);
      result.peakMemory = std::max(result.peakMemory, resident);
      if (resident > limits.memoryBytes) stop(Ending::memoryLimit);
      nextSample = now + kSampleEvery;
    }
    std::array<pollfd, 4> watched{};
    nfds_t count = 0;
    for (const Descriptor* fd : {&outputRead, &errorsRead, &statusRead}) {
      if (fd->open()) watched[count++] = {fd->get(), POLLIN, 0};
    }
    if (inputWrite.open()) watched[count++] = {inputWrite.get(), POLLOUT, 0};
    const auto wait = stopping ? std::chrono::milliseconds(-1)
                               : std::chrono::ceil<std::chrono::milliseconds>(
                                     std::min(deadline, nextSample) - Clock::now());
    const int timeout = stopping ? -1 : static_cast<int>(std::max<long long>(wait.count(), 0));
    if (::poll(watched.data(), count, timeout) < 0 && errno != EINTR) break;

    if (inputWrite.open()) {
      const ssize_t written = ::write(inputWrite.get(), input.data(), input.size());
      if (written > 0) input.remove_prefix(static_cast<std::size_t>(written));
      if (written < 0 && errno == EPIPE) pipeSignal.discard();
      if (input.empty() || (written < 0 && errno != EAGAIN && errno != EINTR)) inputWrite.reset();
    }
    if (outputRead.open()) {
      outputSeen += readInto(outputRead, result.output, limits.outputBytes);
      if (outputSeen > limits.outputBytes) stop(Ending::outputLimit);
    }
    if (errorsRead.open()) readInto(errorsRead, result.errors, kErrorsCap);
    for (;;) {
      const ssize_t got = ::read(statusRead.get(), reinterpret_cast<char*>(&message) + messageBytes,
                                 sizeof message - messageBytes);
      if (got < 0 && errno == EINTR) continue;
      if (got == 0 || (got < 0 && errno != EAGAIN)) statusRead.reset();
      if (got <= 0) break;
      messageBytes += static_cast<std::size_t>(got);
      if (messageBytes == sizeof message && message.tag == Message::ended && !stopping) {
        result.elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
      }
    }
  }
  // The keeper has gone, and with it every process that could still write: what is left in the
  // pipes is all there is.
  inputWrite.reset();
  if (outputRead.open()) {
    outputSeen += readInto(outputRead, result.output, limits.outputBytes);
    if (outputSeen > limits.outputBytes && !stopping) stop(Ending::outputLimit);
  }
  if (errorsRead.open()) readInto(errorsRead, result.errors, kErrorsCap);
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(keeper), &info, WEXITED | WNOWAIT) < 0 &&
         errno == EINTR) {
  }
  slot.release();
  while (::waitpid(keeper, nullptr, 0) < 0 && errno == EINTR) {
  }

  const bool complete = messageBytes == sizeof message;
  if (complete) {
    result.peakMemory =
        std::max(result.peakMemory, static_cast<std::uint64_t>(message.peakResidentKiB) << 10);
  }
  if (complete && message.tag == Message::execFailed) {
    result.ending = Ending::notStarted;
    result.why = message.value < 0         ? "nem lehet a mappájában elindítani: " + folderName
                 : message.value == ENOENT ? "a parancs nem található: " + command[0]
                                           : "nem futtatható: " + command[0];
    return result;
  }
  if (stopping) {
    result.ending = stoppedFor;
    result.why = limitInWords(stoppedFor, limits);
    return result;
  }
  if (!complete || message.tag != Message::ended) {
    result.ending = Ending::crashed;
    result.status = SIGKILL;
    result.why = signalInWords(SIGKILL);
    return result;
  }
  if (WIFSIGNALED(message.value)) {
    result.ending = Ending::crashed;
    result.status = WTERMSIG(message.value);
    result.why = signalInWords(result.status);
  } else {
    result.ending = Ending::exited;
    result.status = WEXITSTATUS(message.value);
  }
  return result;
}

TemporaryFolder::TemporaryFolder() {
  std::string name = (std::filesystem::temp_directory_path() / "check-exercise-XXXXXX").string();
  if (::mkdtemp(name.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "mkdtemp");
  }
  path_ = name;
}

TemporaryFolder::~TemporaryFolder() {
  // The program may have taken the rights to its files' folders away: given back, then removed.
  makeRemovable(path_);
  std::error_code error;
  std::filesystem::remove_all(path_, error);
}

void endRunsOnInterrupt() {
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigfillset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

std::filesystem::path ownFolder() {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
}

std::string executableName(std::string_view program) {
  return std::string(program);
}

std::vector<std::string> commandForFile(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return {};
  if (file.extension() == ".py") return {"python3", file.string()};
  if (::access(file.c_str(), X_OK) == 0) return {file.string()};
  return {};
}

bool isTerminal(std::FILE* stream) {
  return ::isatty(::fileno(stream)) == 1;
}

bool writeText(std::FILE* stream, std::string_view utf8) {
  return std::fwrite(utf8.data(), 1, utf8.size(), stream) == utf8.size();
}

}  // namespace check
