// The WebAssembly side of platform.hpp, for the programs on the web page (built with emscripten,
// run in a browser or under node). The standard streams belong to whoever runs the program
// (platform-web.js): a read waits for bytes typed on the page, through Asyncify, in the program's
// worker; a write hands its bytes over at once, so that every prompt shows before its read.
// Data files are opened by the JavaScript side too: on the page from the page's folder, asked
// for when the program opens one (the open waits as a read does); under node by node, from the
// machine's folders.
#include <cstring>

#include "platform.hpp"

// In platform-web.js.
extern "C" {
int web_read(char* buffer, std::size_t size);
int web_write(int fd, const char* data, std::size_t size);
int web_open(const char* name, std::size_t size);
int web_read_file(int file, char* buffer, std::size_t size);
void web_close(int file);
}

namespace platform {

void prepareProcess() {}

std::ptrdiff_t readSome(int fd, char* buffer, std::size_t size) {
  if (fd == kStandardInput) return web_read(buffer, size);
  return web_read_file(fd, buffer, size);
}

bool writeAll(int fd, const char* data, std::size_t size) {
  return web_write(fd, data, size) != 0;
}

int openForReading(const char* name) {
  return web_open(name, std::strlen(name));
}

void close(int fd) {
  web_close(fd);
}

bool consoleOfItsOwn() {
  return false;
}

std::string whereDescribed(std::string_view /*program*/) {
  // The site holds no man pages: its page explains the programs, and its zip has the README.
  return "az index.html oldal es a README.md, a program mappajaban";
}

}  // namespace platform
