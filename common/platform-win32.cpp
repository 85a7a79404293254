// The Windows side of platform.hpp, on the C runtime's file descriptors in binary mode, so that
// the bytes pass through as they are; the one change is that every line end written becomes
// CR LF, as a text-mode stream writes it. Lines read may end with CR LF or LF: to the reader, CR
// is a blank like LF.
//
// Text typed at a console is the exception: a console hands its bytes over in its own code page
// (852 on a Hungarian Windows, or 1250, or 65001), while file names are opened in the ANSI code
// page (1250), so a typed name with accents would name another file. A console is read through
// its wide-character calls instead, as the UTF-16 that was typed, and handed on as UTF-8; files
// are opened by their UTF-16 names. The programs' own words and numbers are ASCII, the same in
// every code page.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <initializer_list>
#include <string>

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

// The console that standard input is, if it is one: a character device (as the NUL device is
// too) whose mode a console call can read. Null for any other file.
HANDLE consoleInput(int fd) {
  if (fd != kStandardInput || _isatty(fd) == 0) return nullptr;
  const HANDLE handle = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0 ? handle : nullptr;
}

// What a console read gave and a reader has not taken yet, as UTF-8: one typed line, or a part
// of a long one. There is one console per process, so one of these is enough.
struct Typed {
  static constexpr DWORD kUnits = 4096;  // UTF-16 units per read
  char bytes[3 * kUnits];                // a unit becomes at most three bytes of UTF-8
  std::size_t first = 0;
  std::size_t last = 0;
  wchar_t highSurrogate = 0;  // the first half of a pair whose second half comes in the next read
};

Typed typed;

std::ptrdiff_t readConsole(HANDLE console, char* buffer, std::size_t size) {
  while (typed.first == typed.last) {
    wchar_t units[Typed::kUnits + 1];
    DWORD count = 0;
    if (typed.highSurrogate != 0) units[count++] = typed.highSurrogate;
    typed.highSurrogate = 0;
    DWORD got = 0;
    if (ReadConsoleW(console, units + count, Typed::kUnits, &got, nullptr) == 0) return -1;
    if (got == 0) return 0;
    count += got;
    if (units[count - 1] >= 0xD800 && units[count - 1] < 0xDC00) {
      typed.highSurrogate = units[--count];
      if (count == 0) continue;
    }
    // A console hands over one typed line per read; Ctrl+Z at its start ends the input, as
    // Ctrl+D does on a terminal.
    if (units[0] == kConsoleEnd) return 0;
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, units, static_cast<int>(count), typed.bytes,
                                          static_cast<int>(sizeof typed.bytes), nullptr, nullptr);
    if (bytes <= 0) return -1;
    typed.first = 0;
    typed.last = static_cast<std::size_t>(bytes);
  }
  const std::size_t given = std::min(size, typed.last - typed.first);
  std::memcpy(buffer, typed.bytes + typed.first, given);
  typed.first += given;
  return static_cast<std::ptrdiff_t>(given);
}

// A file name as UTF-16: from UTF-8 where its bytes are valid UTF-8 (a name typed at a console
// always is, and so are most names that come through a pipe), else from the ANSI code page, as
// a program that knows no UTF-8 writes it. Empty if neither takes it.
std::wstring wideName(const char* name) {
  for (const UINT codePage : {UINT{CP_UTF8}, UINT{CP_ACP}}) {
    const DWORD flags = codePage == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
    const int length = MultiByteToWideChar(codePage, flags, name, -1, nullptr, 0);
    if (length <= 0) continue;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    if (MultiByteToWideChar(codePage, flags, name, -1, wide.data(), length) == length) {
      wide.pop_back();  // the terminating zero, which the string keeps anyway
      return wide;
    }
  }
  return {};
}

}  // namespace

void prepareProcess() {
  // In text mode, a Ctrl+Z anywhere in piped input would end it.
  for (const int fd : {kStandardInput, kStandardOutput, kStandardError}) _setmode(fd, _O_BINARY);
}

std::ptrdiff_t readSome(int fd, char* buffer, std::size_t size) {
  if (const HANDLE console = consoleInput(fd)) return readConsole(console, buffer, size);
  const int got = _read(fd, buffer, size > INT_MAX ? INT_MAX : static_cast<unsigned>(size));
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
  const std::wstring wide = wideName(name);
  if (wide.empty()) return -1;
  const int fd = _wopen(wide.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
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

std::string whereDescribed(std::string_view /*program*/) {
  // Windows has no `man`: the guide comes in the zip.
  return "OLVASSEL.txt, a program mappajaban";
}

}  // namespace platform
