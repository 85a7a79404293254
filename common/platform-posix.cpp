// The Linux side of platform.hpp: POSIX calls.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform.hpp"

namespace platform {

void prepareProcess() {
  // A closed pipe is a write error like any other, not a reason to die by a signal.
  std::signal(SIGPIPE, SIG_IGN);
#ifdef F_SETPIPE_SZ
  // Output into a pipe (a pager, the next program) goes in large pieces: a pipe that holds a
  // megabyte, as much as an unprivileged process may ask for, lets the reader take several of
  // the printer's buffers at a time instead of waking for every 64 KiB. Where the pipe stays as
  // it is, nothing else changes.
  struct stat status {};
  if (::fstat(kStandardOutput, &status) == 0 && S_ISFIFO(status.st_mode)) {
    (void)::fcntl(kStandardOutput, F_SETPIPE_SZ, 1 << 20);
  }
#endif
}

std::ptrdiff_t readSome(int fd, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd, buffer, size);
    if (got >= 0) return got;
    if (errno != EINTR) return -1;
  }
}

bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// A data file, opened for reading; a folder is no data file.
int openForReading(const char* name) {
  const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat status {};
  if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void close(int fd) {
  ::close(fd);
}

bool consoleOfItsOwn() {
  return false;
}

std::string whereDescribed(std::string_view program) {
  return "man " + std::string(program);
}

}  // namespace platform
