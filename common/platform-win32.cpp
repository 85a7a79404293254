// The Windows side of platform.hpp, on the C runtime's file descriptors in binary mode, so that
// the bytes pass through as they are; the one change is that every line end written becomes
// CR LF, as a text-mode stream writes it. Lines read may end with CR LF or LF: to the reader, CR
// is a blank like LF.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <climits>
#include <initializer_list>

#include "platform.hpp"

namespace platform {

namespace {

// Ctrl+Z at the start of a line typed at a console ends the input, as Ctrl+D does on a
// terminal.
constexpr char kConsoleEnd = '\x1a';

bool writeRaw(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const int written = _write(fd, data, size > INT_MAX ? INT_MAX : static_cast<unsigned>(size));
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

void prepareProcess() {
  // In text mode, a Ctrl+Z anywhere in piped input would end it.
  for (const int fd : {kStandardInput, kStandardOutput, kStandardError}) _setmode(fd, _O_BINARY);
}

std::ptrdiff_t readSome(int fd, char* buffer, std::size_t size) {
  const int got = _read(fd, buffer, size > INT_MAX ? INT_MAX : static_cast<unsigned>(size));
  // A console hands over one typed line per read.
  if (got > 0 && buffer[0] == kConsoleEnd && _isatty(fd) != 0) return 0;
  return got < 0 ? -1 : got;
}

bool writeAll(int fd, const char* data, std::size_t size) {
  // Written through a buffer of its own, so that a write error is reported without allocating.
  char buffer[1 << 16];
  std::size_t used = 0;
  for (const char* end = data + size; data != end; ++data) {
    if (used + 2 > sizeof buffer) {
      if (!writeRaw(fd, buffer, used)) return false;
      used = 0;
    }
    if (*data == '\n') buffer[used++] = '\r';
    buffer[used++] = *data;
  }
  return writeRaw(fd, buffer, used);
}

int openForReading(const char* name) {
  const int fd = _open(name, _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) return -1;
  struct _stat64 status {};
  if (_fstat64(fd, &status) != 0 || (status.st_mode & _S_IFMT) == _S_IFDIR) {
    _close(fd);
    return -1;
  }
  return fd;
}

void close(int fd) {
  _close(fd);
}

bool consoleOfItsOwn() {
  // The list holds every process attached to the console, this one included; 0 without a
  // console. Only whether there is a second one matters, so room for two is enough.
  DWORD processes[2];
  DWORD mode = 0;
  return GetConsoleProcessList(processes, 2) == 1 &&
         GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

bool hasManPages() {
  return false;
}

}  // namespace platform
