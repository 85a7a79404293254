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
#include <linux/magic.h>
#include <poll.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statfs.h>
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
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "process-system.hpp"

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
  std::int32_t value = 0;                  // errno, or the status from waitpid
  std::int64_t peakResidentKiB = 0;        // the program's, from wait4
  std::int64_t processorMicroseconds = 0;  // the program's user and system time, from wait4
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

// Sends `signal` to each child of this process that /proc lists, and says whether it could read
// the list.
bool signalChildren(int signal) {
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
        ::kill(static_cast<pid_t>(pid), signal);
        pid = 0;
        inNumber = false;
      }
    }
  }
  if (inNumber) ::kill(static_cast<pid_t>(pid), signal);
  ::close(fd);
  return true;
}

bool killChildren() {
  return signalChildren(SIGKILL);
}

// Whether the environment of the process `pid` (its number as text) holds `marker` as a whole
// entry. A zombie has no environment left to read.
bool environmentHolds(const char* pid, const char* marker, std::size_t length) {
  static char environment[1 << 17];
  char path[40] = "/proc/";
  std::size_t end = 6;
  for (const char* digit = pid; *digit != '\0' && end < 20; ++digit) path[end++] = *digit;
  std::memcpy(path + end, "/environ", sizeof "/environ");
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::size_t size = 0;
  for (ssize_t part = 1; part > 0 && size < sizeof environment;) {
    part = ::read(fd, environment + size, sizeof environment - size);
    if (part > 0) size += static_cast<std::size_t>(part);
  }
  ::close(fd);
  for (std::size_t start = 0; start + length <= size;) {
    if (std::memcmp(environment + start, marker, length) == 0 &&
        (start + length == size || environment[start + length] == '\0')) {
      return true;
    }
    const void* next = std::memchr(environment + start, '\0', size - start);
    if (next == nullptr) break;
    start = static_cast<std::size_t>(static_cast<const char*>(next) - environment) + 1;
  }
  return false;
}

// The number that the name of a folder of /proc is; 0 for any other name.
pid_t processNumber(const char* name) {
  long pid = 0;
  for (; *name >= '0' && *name <= '9'; ++name) pid = pid * 10 + (*name - '0');
  return *name == '\0' ? static_cast<pid_t>(pid) : 0;
}

// Sends SIGKILL to each process whose environment holds `marker`, and says how many it found.
int killMarked(const char* marker, std::size_t length) {
  struct Entry {  // of getdents64
    std::uint64_t inode;
    std::int64_t offset;
    unsigned short size;
    unsigned char type;
    char name[1];
  };
  static char entries[1 << 15];
  const int proc = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (proc < 0) return 0;
  int found = 0;
  for (long got = 0; (got = ::syscall(SYS_getdents64, proc, entries, sizeof entries)) > 0;) {
    for (long at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const Entry*>(entries + at);
      at += entry->size;
      const pid_t pid = processNumber(entry->name);
      if (pid != 0 && environmentHolds(entry->name, marker, length)) {
        ::kill(pid, SIGKILL);
        ++found;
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
      // Its own children too, as a program may take the mark out of its environment.
      killChildren();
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

// The program's start runs on the keeper's memory and a stack of its own (clone, below), where
// AddressSanitizer's bookkeeping before a call that does not return would warn on the program's
// standard error: not instrumented.
[[noreturn, gnu::no_sanitize_address]] void startProgram(const Start& start) {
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

[[gnu::no_sanitize_address]] int startThere(void* start) {
  startProgram(*static_cast<const Start*>(start));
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

  // The program starts on the keeper's memory, which waits meanwhile, as vfork(2) does: no copy
  // of the keeper's pages for a process that is about to exec.
  alignas(64) static char programStack[1 << 16];
  const pid_t program = ::clone(startThere, programStack + sizeof programStack,
                                CLONE_VM | CLONE_VFORK | SIGCHLD, const_cast<Start*>(&start));
  if (program < 0) {
    writeMessage(3, {Message::execFailed, errno, 0});
    ::_exit(1);
  }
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
        const auto micro = [](const timeval& t) {
          return static_cast<std::int64_t>(t.tv_sec) * 1000000 + t.tv_usec;
        };
        writeMessage(3, {Message::ended, status, usage.ru_maxrss,
                         micro(usage.ru_utime) + micro(usage.ru_stime)});
        ::_exit(0);
      }
    }
  }
}

// ---- The spawners: small processes that fork the keepers. ----
// A keeper forked straight from the checker would share every page of it for as long as its
// case runs, so that each page the checker writes meanwhile is copied: with the model's outputs
// in memory and a case on every core, the checker would spend most of its time there. The
// spawners, one for each processor, are forked once, at the start (endRunsOnInterrupt) or at the
// first run, and each forks keepers from its own small copy; a run that cannot have one forks
// its keeper itself. A spawner ends when the checker does (its socket ends), and its keepers
// with it.

constexpr std::size_t kRequestBytes = 1 << 18;
constexpr int kRequestFiles = 4;  // the program's ends of its pipes and the keeper's report

// A request is zero-ended strings: the program's path, its folder, the marker, the count of its
// arguments, the arguments, then its environment; with the four descriptors of `Start`.
struct Request {
  char bytes[kRequestBytes];
  std::size_t size = 0;
  std::size_t at = 0;  // where the next string begins
  std::array<int, kRequestFiles> files{-1, -1, -1, -1};
  char* argv[1 << 13];
  char* environment[1 << 14];

  // The next string; null when there is none.
  char* next() {
    if (at >= size) return nullptr;
    char* string = bytes + at;
    const void* end = std::memchr(string, '\0', size - at);
    if (end == nullptr) return nullptr;
    at = static_cast<std::size_t>(static_cast<const char*>(end) - bytes) + 1;
    return string;
  }

  // Fills `start` from the request; false when it is not whole.
  bool parse(Start& start) {
    at = 0;
    const char* path = next();
    const char* folder = next();
    const char* marker = next();
    const char* count = next();
    if (count == nullptr || files[kRequestFiles - 1] < 0) return false;
    std::size_t arguments = 0;
    for (const char* digit = count; *digit >= '0' && *digit <= '9'; ++digit) {
      arguments = arguments * 10 + static_cast<std::size_t>(*digit - '0');
    }
    if (arguments >= std::size(argv)) return false;
    for (std::size_t i = 0; i < arguments; ++i) {
      if ((argv[i] = next()) == nullptr) return false;
    }
    argv[arguments] = nullptr;
    std::size_t variables = 0;
    while (variables + 1 < std::size(environment) && (environment[variables] = next()) != nullptr) {
      ++variables;
    }
    environment[variables] = nullptr;
    start = {.path = path,
             .argv = argv,
             .environment = environment,
             .marker = marker,
             .markerLength = std::strlen(marker),
             .folder = folder,
             .input = files[0],
             .output = files[1],
             .errors = files[2],
             .status = files[3],
             .checker = ::getpid()};
    return true;
  }
};

// Waits for the next request; false when the checker has gone.
bool receive(int socket, Request& request) {
  for (;;) {
    iovec part{request.bytes, sizeof request.bytes};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof request.files)];
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t got = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    request.size = static_cast<std::size_t>(got);
    request.files = {-1, -1, -1, -1};
    const cmsghdr* header = CMSG_FIRSTHDR(&message);
    if (header != nullptr && header->cmsg_type == SCM_RIGHTS &&
        header->cmsg_len == CMSG_LEN(sizeof request.files)) {
      std::memcpy(request.files.data(), CMSG_DATA(header), sizeof request.files);
    }
    // Above the descriptors that the keeper moves them to.
    for (int& file : request.files) {
      if (file >= 0 && file < kFirstOwnDescriptor) {
        const int high = ::fcntl(file, F_DUPFD_CLOEXEC, kFirstOwnDescriptor);
        ::close(file);
        file = high;
      }
    }
    return true;
  }
}

[[noreturn]] void serveSpawns(int socket) {
  static Request request;
  while (receive(socket, request)) {
    pid_t keeper = -1;
    Start start{};
    if (request.parse(start)) {
      keeper = ::fork();
      if (keeper == 0) keep(start);
    }
    for (const int file : request.files) {
      if (file >= 0) ::close(file);
    }
    ::send(socket, &keeper, sizeof keeper, MSG_NOSIGNAL);
  }
  // The checker has ended, or is ending on an interrupt and waits for this process: a keeper
  // forked before it could say so ends its program's processes too, and is waited for. (SIGCHLD
  // ignored: wait returns once every child has ended.)
  if (signalChildren(SIGTERM)) {
    while (::wait(nullptr) >= 0 || errno == EINTR) {
    }
  }
  ::_exit(0);
}

// A small process forked from the checker keeps nothing of it: the signals that end the checker
// are given `disposition`, none is blocked; `socket` becomes its descriptor 3, /dev/null 0 to 2,
// and nothing else is open.
void leaveTheChecker(int socket, void (*disposition)(int)) {
  struct sigaction action {};
  action.sa_handler = disposition;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
    ::sigaction(signal, &action, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::dup2(socket, 3);
  const int nothing = ::open("/dev/null", O_RDWR);
  for (int fd = 0; fd < 3; ++fd) {
    if (fd != nothing) ::dup2(nothing, fd);
  }
  closeFrom(4);
}

[[noreturn]] void beSpawner(int socket) {
  // Its keepers are reaped at once.
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  ::sigaction(SIGCHLD, &action, nullptr);
  leaveTheChecker(socket, SIG_DFL);
  serveSpawns(3);
}

// A spawner's process and the checker's end of its socket, as an interrupt reads them.
struct Forked {
  std::atomic<pid_t> process{0};
  std::atomic<int> socket{-1};
};
constexpr long kMostSpawners = 256;
std::array<Forked, kMostSpawners> forkedSpawners{};

// The checker's ends of the spawners' sockets, one spawner for each processor, so that the cases
// running at once do not wait for each other's forks; each thread of the checker asks its own.
// They are started at the first call; a socket is -1 where its spawner cannot be had.
class Spawner {
 public:
  // Has every spawner end once its keepers have, and waits for it. Safe in a signal handler.
  static void endAll() {
    for (const Forked& forked : forkedSpawners) {
      const int socket = forked.socket.load();
      if (socket >= 0) ::shutdown(socket, SHUT_RDWR);
    }
    for (const Forked& forked : forkedSpawners) {
      const pid_t process = forked.process.load();
      if (process <= 0) continue;
      while (::waitpid(process, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
  }

  // The keeper forked for `request` with the four `files`; -1 if the spawner could not.
  pid_t spawn(const std::string& request, const std::array<int, kRequestFiles>& files) {
    start();
    if (channels_.empty()) return -1;
    static std::atomic<std::size_t> threads{0};
    thread_local const std::size_t thread = threads++;
    Channel& channel = *channels_[thread % channels_.size()];
    const std::lock_guard oneAtATime(channel.lock);
    if (channel.socket < 0 || request.size() > kRequestBytes) return -1;
    iovec part{const_cast<char*>(request.data()), request.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof files)] = {};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof files);
    std::memcpy(CMSG_DATA(header), files.data(), sizeof files);
    pid_t keeper = -1;
    if (::sendmsg(channel.socket, &message, MSG_NOSIGNAL) < 0 ||
        ::recv(channel.socket, &keeper, sizeof keeper, 0) != sizeof keeper) {
      channel.forked->socket = -1;
      ::close(channel.socket);
      channel.socket = -1;
      return -1;
    }
    return keeper;
  }

  // Forks the spawners, if they are not there yet: best while this process is small and has one
  // thread (qemu-user can hang a child forked while other threads run).
  void start() {
    const std::lock_guard once(startLock_);
    if (tried_) return;
    tried_ = true;
    const long processors = ::sysconf(_SC_NPROCESSORS_ONLN);
    for (long i = 0; i < std::clamp(processors, 1L, kMostSpawners); ++i) {
      auto channel = std::make_unique<Channel>();
      channel->forked = &forkedSpawners[static_cast<std::size_t>(i)];
      channel->socket = startOne(*channel->forked);
      if (channel->socket < 0) break;
      channels_.push_back(std::move(channel));
    }
  }

 private:
  struct Channel {
    std::mutex lock;
    int socket = -1;
    Forked* forked = nullptr;
  };

  static int startOne(Forked& forked) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return -1;
    const pid_t spawner = ::fork();
    if (spawner == 0) beSpawner(ends[1]);
    ::close(ends[1]);
    if (spawner < 0) {
      ::close(ends[0]);
      return -1;
    }
    forked.process = spawner;
    forked.socket = ends[0];
    return ends[0];
  }

  std::mutex startLock_;
  bool tried_ = false;
  std::vector<std::unique_ptr<Channel>> channels_;  // written only before the first spawn
};

Spawner spawner;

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

// A pipe's end made by makePipe, whose other status flags are none.
void setNonBlocking(int fd) {
  ::fcntl(fd, F_SETFL, O_NONBLOCK);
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
      why = unstartedInWords(Unstarted::notFound, name);
      return false;
    }
    if (!isExecutableFile(path)) {
      why = unstartedInWords(Unstarted::notExecutable, name);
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
  why = unstartedInWords(seen ? Unstarted::notExecutable : Unstarted::notFound, name);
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

// The checker's end of the sweeper's socket (below); -1 while there is none.
std::atomic<int> sweeperSocket{-1};

// Has the sweeper remove this process's temporary folders, and waits until they are gone. Safe
// in a signal handler.
void sweepNow() {
  const int socket = sweeperSocket.load();
  if (socket < 0) return;
  char request = 's';
  if (::send(socket, &request, 1, MSG_NOSIGNAL) != 1) return;
  while (::recv(socket, &request, 1, 0) < 0 && errno == EINTR) {
  }
}

void onInterrupt(int /*signal*/) {
  for (auto& slot : runningKeepers) {
    const pid_t keeper = slot.load();
    if (keeper > 0) ::kill(keeper, SIGTERM);
  }
  // Each is gone once it has ended its tree: reaped here if it is this process's child, else
  // at once by the spawner.
  for (auto& slot : runningKeepers) {
    const pid_t keeper = slot.load();
    if (keeper <= 0) continue;
    ::waitpid(keeper, nullptr, 0);
    for (int wait = 0; wait < 10000 && ::kill(keeper, 0) == 0; ++wait) {
      const timespec pause{0, 1000000};
      ::nanosleep(&pause, nullptr);
    }
  }
  // A keeper whose spawner had not yet told its number is ended by its spawner.
  Spawner::endAll();
  // With every program ended, nothing more is written into the cases' folders.
  sweepNow();
  ::_exit(130);
}

// Gives `folder` and every folder below it back the rights to be emptied, which the program may
// have taken away; symbolic links are not followed.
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

// Removes `folder` with all in it, read-only files and folders too. (The C++ library lists
// folders with the 64-bit calls on a 32-bit system too, where readdir fails on a large offset.)
void removeTree(const std::filesystem::path& folder) {
  makeRemovable(folder);
  std::error_code error;
  std::filesystem::remove_all(folder, error);
}

// Where the cases' folders are made: the folder that TMPDIR (or TMP, TEMP, TEMPDIR) names when
// one is set, else a file system in memory where the system has one (/dev/shm), since a case's
// folder lives for a fraction of a second and many are made and removed at once; else /tmp.
std::filesystem::path temporaryBase() {
  for (const char* variable : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"}) {
    const char* chosen = std::getenv(variable);
    if (chosen != nullptr && *chosen != '\0') return std::filesystem::temp_directory_path();
  }
  static const bool inMemory = [] {
    struct statfs system {};
    return ::statfs("/dev/shm", &system) == 0 && system.f_type == TMPFS_MAGIC &&
           ::access("/dev/shm", W_OK | X_OK) == 0;
  }();
  return inMemory ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
}

// What the program is started with, prepared before the fork, which may touch nothing else.
struct Prepared {
  std::string path;
  std::vector<std::string> arguments;
  std::vector<char*> argv;
  std::string folder;
  std::string marker;  // in the environment of every process of the run
  std::vector<char*> environment;

  Prepared(std::string program, const std::vector<std::string>& command,
           const std::filesystem::path& where)
      : path(std::move(program)), arguments(command), folder(where.string()) {
    static std::atomic<unsigned> runs{0};
    marker = "CHECK_EXERCISE_RUN=" + std::to_string(::getpid()) + "-" + std::to_string(runs++);
    argv.reserve(arguments.size() + 1);
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    environment.push_back(marker.data());
    for (char** entry = environ; *entry != nullptr; ++entry) environment.push_back(*entry);
    environment.push_back(nullptr);
  }

  // The same, as the spawner takes it.
  std::string request() const {
    std::string text;
    for (const std::string& part : {path, folder, marker, std::to_string(arguments.size())}) {
      text.append(part).push_back('\0');
    }
    for (const std::string& argument : arguments) text.append(argument).push_back('\0');
    for (char* const* entry = environment.data(); *entry != nullptr; ++entry) {
      text.append(*entry).push_back('\0');
    }
    return text;
  }
};

// One run seen from the checker: the keeper, the pipes to and from the program, and what has
// come through them.
class Watch {
 public:
  Watch(std::string_view input, const Limits& limits, Run& result)
      : input_(input), limits_(limits), result_(result) {}

  // Forks the keeper; false, with `why` set, if it could not.
  bool start(const Prepared& prepared) {
    Descriptor inputRead;
    Descriptor outputWrite;
    Descriptor errorsWrite;
    Descriptor statusWrite;
    if (!makePipe(inputRead, inputWrite_) || !makePipe(outputRead_, outputWrite) ||
        !makePipe(errorsRead_, errorsWrite) || !makePipe(statusRead_, statusWrite)) {
      result_.why = unstartedInWords(Unstarted::system, "nincs elég leíró a csövekhez");
      return false;
    }
    const Start start{.path = prepared.path.c_str(),
                      .argv = prepared.argv.data(),
                      .environment = prepared.environment.data(),
                      .marker = prepared.marker.c_str(),
                      .markerLength = prepared.marker.size(),
                      .folder = prepared.folder.c_str(),
                      .input = inputRead.get(),
                      .output = outputWrite.get(),
                      .errors = errorsWrite.get(),
                      .status = statusWrite.get(),
                      .checker = ::getpid()};
    started_ = Clock::now();
    keeper_ = spawner.spawn(prepared.request(), {inputRead.get(), outputWrite.get(),
                                                 errorsWrite.get(), statusWrite.get()});
    ownChild_ = keeper_ < 0;
    if (ownChild_) keeper_ = ::fork();
    if (keeper_ < 0) {
      result_.why = unstartedInWords(Unstarted::system, "a rendszer nem indít több folyamatot");
      return false;
    }
    if (keeper_ == 0) keep(start);
    slot_.emplace(keeper_);
    for (const Descriptor* end : {&inputWrite_, &outputRead_, &errorsRead_, &statusRead_}) {
      setNonBlocking(end->get());
    }
    if (input_.empty()) inputWrite_.reset();
    return true;
  }

  // Feeds, reads and watches until the keeper has reported and gone.
  void watch() {
    const Clock::time_point deadline = started_ + limits_.time;
    // The first sample once the program has had time to grow: before that, its peak from wait4
    // says as much.
    Clock::time_point nextSample = started_ + kSampleEvery;
    while (statusRead_.open()) {
      const Clock::time_point now = Clock::now();
      if (now >= deadline) stop(Ending::timeLimit);
      if (!stopping_ && now >= nextSample) {
        sample();
        nextSample = now + kSampleEvery;
      }
      waitForPipes(stopping_ ? Clock::time_point::max() : std::min(deadline, nextSample));
      feed();
      drain();
      readMessage();
    }
    // The keeper has gone, and with it every process that could still write: what is left in
    // the pipes is all there is.
    inputWrite_.reset();
    drain();
    settleOutput();
    if (!ownChild_) {
      // The spawner's child, reaped by it: the end of its report is its end.
      slot_.reset();
      return;
    }
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(keeper_), &info, WEXITED | WNOWAIT) < 0 &&
           errno == EINTR) {
    }
    slot_.reset();
    while (::waitpid(keeper_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }

  // How the program ended, from the keeper's report.
  void conclude(const Prepared& prepared, const std::string& given) {
    const bool complete = report_.has_value();
    const Message message = report_.value_or(Message{});
    if (complete) {
      result_.peakMemory =
          std::max(result_.peakMemory, static_cast<std::uint64_t>(message.peakResidentKiB) << 10);
      result_.processorTime = std::chrono::milliseconds(message.processorMicroseconds / 1000);
    }
    if (complete && message.tag == Message::execFailed) {
      result_.ending = Ending::notStarted;
      result_.why = message.value < 0         ? unstartedInWords(Unstarted::folder, prepared.folder)
                    : message.value == ENOENT ? unstartedInWords(Unstarted::notFound, given)
                                              : unstartedInWords(Unstarted::notExecutable, given);
    } else if (stopping_) {
      result_.ending = stoppedFor_;
      result_.why = limitInWords(stoppedFor_, limits_);
    } else if (!complete || message.tag != Message::ended) {
      // The keeper was killed, and the program with it.
      result_.ending = Ending::crashed;
      result_.status = SIGKILL;
      result_.why = signalInWords(SIGKILL);
    } else if (WIFSIGNALED(message.value)) {
      result_.ending = Ending::crashed;
      result_.status = WTERMSIG(message.value);
      result_.why = signalInWords(result_.status);
    } else {
      result_.ending = Ending::exited;
      result_.status = WEXITSTATUS(message.value);
    }
  }

 private:
  void stop(Ending ending) {
    if (stopping_) return;
    stopping_ = true;
    stoppedFor_ = ending;
    measureTime();
    ::kill(keeper_, SIGTERM);
  }

  void measureTime() {
    result_.elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started_);
  }

  void sample() {
    const std::uint64_t resident = residentBelow(keeper_);
    result_.peakMemory = std::max(result_.peakMemory, resident);
    if (resident > limits_.memoryBytes) stop(Ending::memoryLimit);
  }

  void waitForPipes(Clock::time_point until) {
    std::array<pollfd, 4> watched{};
    nfds_t count = 0;
    for (const Descriptor* fd : {&outputRead_, &errorsRead_, &statusRead_}) {
      if (fd->open()) watched[count++] = {fd->get(), POLLIN, 0};
    }
    if (inputWrite_.open()) watched[count++] = {inputWrite_.get(), POLLOUT, 0};
    int timeout = -1;
    if (until != Clock::time_point::max()) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
      timeout = static_cast<int>(std::clamp<long long>(left.count(), 0, 1 << 30));
    }
    ::poll(watched.data(), count, timeout);
  }

  void feed() {
    if (!inputWrite_.open()) return;
    const ssize_t written = ::write(inputWrite_.get(), input_.data(), input_.size());
    if (written > 0) input_.remove_prefix(static_cast<std::size_t>(written));
    // A program that ends, or closes its input, before it has read it all is no fault here.
    if (written < 0 && errno == EPIPE) pipeSignal_.discard();
    if (input_.empty() || (written < 0 && errno != EAGAIN && errno != EINTR)) inputWrite_.reset();
  }

  void drain() {
    outputSeen_ += readInto(outputRead_, &Watch::keepOutput);
    if (outputSeen_ > limits_.outputBytes) stop(Ending::outputLimit);
    readInto(errorsRead_, &Watch::keepErrors);
  }

  // Reads what `fd` holds now, each part handed to `keep`, and says how much came.
  std::uint64_t readInto(Descriptor& fd, void (Watch::*keep)(std::string_view)) {
    std::uint64_t came = 0;
    while (fd.open()) {
      const ssize_t got = ::read(fd.get(), buffer_.data(), buffer_.size());
      if (got < 0 && errno == EINTR) continue;
      if (got == 0 || (got < 0 && errno != EAGAIN)) fd.reset();
      if (got <= 0) break;
      came += static_cast<std::uint64_t>(got);
      (this->*keep)(std::string_view(buffer_.data(), static_cast<std::size_t>(got)));
    }
    return came;
  }

  static void keepUpTo(std::string& kept, std::string_view part, std::uint64_t cap) {
    const std::size_t room = cap > kept.size() ? static_cast<std::size_t>(cap - kept.size()) : 0;
    kept.append(part.substr(0, room));
  }

  void keepErrors(std::string_view part) { keepUpTo(result_.errors, part, kErrorsCap); }

  // The output as long as it is the expected one is only counted; from its first other byte on
  // it is kept, the same bytes before it taken from the expected output.
  void keepOutput(std::string_view part) {
    if (matching_) {
      const std::string_view expected = *limits_.expected;
      if (expected.substr(matched_, part.size()) == part) {
        matched_ += part.size();
        return;
      }
      matching_ = false;
      result_.output.assign(expected.substr(0, matched_));
    }
    keepUpTo(result_.output, part, limits_.outputBytes);
  }

  // After the last read: the output that was the expected one so far, whole or begun.
  void settleOutput() {
    if (!matching_) return;
    matching_ = false;
    if (matched_ == limits_.expected->size()) {
      result_.outputAsExpected = true;
    } else {
      result_.output.assign(limits_.expected->substr(0, matched_));
    }
  }

  void readMessage() {
    while (statusRead_.open()) {
      const ssize_t got =
          ::read(statusRead_.get(), reinterpret_cast<char*>(&incoming_) + incomingBytes_,
                 sizeof incoming_ - incomingBytes_);
      if (got < 0 && errno == EINTR) continue;
      if (got == 0 || (got < 0 && errno != EAGAIN)) statusRead_.reset();
      if (got <= 0) break;
      incomingBytes_ += static_cast<std::size_t>(got);
      if (incomingBytes_ < sizeof incoming_) continue;
      // A program that could not be started is reported first, then its end.
      if (!report_ || report_->tag != Message::execFailed) report_ = incoming_;
      incomingBytes_ = 0;
      if (!stopping_) measureTime();
    }
  }

  std::string_view input_;
  const Limits& limits_;
  Run& result_;
  const PipeSignalHeld pipeSignal_;
  Descriptor inputWrite_, outputRead_, errorsRead_, statusRead_;
  pid_t keeper_ = -1;
  bool ownChild_ = false;  // forked here, not by the spawner
  std::optional<KeeperSlot> slot_;
  Clock::time_point started_;
  bool stopping_ = false;
  Ending stoppedFor_ = Ending::exited;
  std::optional<Message> report_;
  Message incoming_;
  std::size_t incomingBytes_ = 0;
  std::uint64_t outputSeen_ = 0;
  bool matching_ = limits_.expected.has_value();  // the output so far is the expected one
  std::size_t matched_ = 0;                       // of it
  std::array<char, 1 << 16> buffer_{};
};

}  // namespace

Run run(const std::vector<std::string>& command, const std::filesystem::path& folder,
        std::string_view input, const Limits& limits) {
  Run result;
  if (command.empty()) {
    result.why = unstartedInWords(Unstarted::empty, "");
    return result;
  }
  std::string path;
  if (!findProgram(command[0], path, result.why)) return result;
  const Prepared prepared(std::move(path), command, folder);
  Watch watch(input, limits, result);
  if (!watch.start(prepared)) return result;
  watch.watch();
  watch.conclude(prepared, command[0]);
  return result;
}

namespace {

// ---- The temporary folders. ----
// Every TemporaryFolder of this process lies in one folder, "check-exercise-XXXXXX" in
// temporaryBase(), made with the first of them. With it the sweeper is forked: a small
// process that waits for this one to end, however it ends (a crash, a kill, an interrupt), and
// then removes that folder with whatever is left in it, so that no case's folder outlives the
// checker. The keepers are ending their programs meanwhile, which may still write there, so it
// tries again until the folder is gone. An interrupt has it sweep before this process exits; a
// normal exit removes the folder here. The sweeper is forked at the checker's start, where it
// has one thread (endRunsOnInterrupt), or at the first temporary folder, and uses the C++
// library after the fork, which glibc's fork allows.

// Removes `folder` as removeTree does, again while something is still being written there, 10 ms
// apart, at most `attempts` times.
void removeAll(const std::filesystem::path& folder, int attempts) {
  for (int attempt = 0; attempt < attempts; ++attempt) {
    removeTree(folder);
    std::error_code error;
    if (!std::filesystem::exists(folder, error) && !error) return;
    const timespec pause{0, 10000000};
    ::nanosleep(&pause, nullptr);
  }
}

// The sweeper: removes `folder` at each request on `socket`, answering when it is gone, and
// once more when the socket ends, which is when the process that made it has ended.
[[noreturn]] void sweep(int socket, const std::filesystem::path& folder) {
  // Out of the checker's session, so that an interrupt or a hang-up of its terminal, or a kill
  // of its process group, leaves it to do its work.
  ::setsid();
  leaveTheChecker(socket, SIG_IGN);
  if (::chdir("/") != 0) ::_exit(1);
  char request = 0;
  for (;;) {
    const ssize_t got = ::recv(3, &request, 1, 0);
    if (got < 0 && errno == EINTR) continue;
    removeAll(folder, 1000);
    if (got <= 0) ::_exit(0);
    ::send(3, &request, 1, MSG_NOSIGNAL);
  }
}

class Sweeper {
 public:
  Sweeper() = default;
  Sweeper(const Sweeper&) = delete;
  Sweeper& operator=(const Sweeper&) = delete;
  // Not in a fork of this process, whose sweeper it is not.
  ~Sweeper() {
    if (owner_ == ::getpid()) removeTree(folder_);
  }

  // The folder that holds this process's temporary folders, made with the sweeper at the first
  // call.
  std::filesystem::path folder() {
    const std::lock_guard once(lock_);
    if (folder_.empty()) start();
    return folder_;
  }

 private:
  void start() {
    std::string name = (temporaryBase() / "check-exercise-XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr) {
      throw std::system_error(errno, std::generic_category(), "mkdtemp");
    }
    folder_ = name;
    owner_ = ::getpid();
    // Without a sweeper, the folder goes at a normal exit only.
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return;
    const pid_t sweeper = ::fork();
    if (sweeper == 0) sweep(ends[1], folder_);
    ::close(ends[1]);
    if (sweeper < 0) {
      ::close(ends[0]);
      return;
    }
    sweeperSocket = ends[0];
  }

  std::mutex lock_;
  std::filesystem::path folder_;
  pid_t owner_ = 0;
};

Sweeper sweeper;

}  // namespace

TemporaryFolder::TemporaryFolder() {
  std::string name = (sweeper.folder() / "XXXXXX").string();
  if (::mkdtemp(name.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "mkdtemp");
  }
  path_ = name;
}

TemporaryFolder::~TemporaryFolder() {
  removeTree(path_);
}

void endRunsOnInterrupt() {
  // Called at the start, where the checker is small and has one thread: the sweeper and the
  // spawners are forked now. A temporary folder that cannot be made is said at the first case.
  try {
    sweeper.folder();
  } catch (const std::system_error&) {
  }
  spawner.start();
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
