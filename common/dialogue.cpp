#include "dialogue.hpp"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform.hpp"

namespace console {

void finish(int status) {
  out.flush();
  std::exit(status);
}

void fail(std::string_view message) {
  out << message << '\n';
  keepLastWords();
  finish(1);
}

void keepLastWords() {
  if (!platform::consoleOfItsOwn()) return;
  out << kPressEnter << '\n';
  out.flush();
  // Straight from the console, past the keyboard's buffer: a console hands over one typed line
  // per read, so the line read here is one typed after the question.
  char line[256];
  for (;;) {
    const std::ptrdiff_t got = platform::readSome(platform::kStandardInput, line, sizeof line);
    if (got <= 0 || std::memchr(line, '\n', static_cast<std::size_t>(got)) != nullptr) return;
  }
}

int run(void (&dialogue)()) {
  platform::prepareProcess();
  // Out of memory is reported where an allocation fails, not caught as an exception: the
  // programs then need no exceptions at all, which on the web page would send every call that
  // may throw through JavaScript.
  std::set_new_handler([] { fail(kOutOfMemory); });
  dialogue();
  out.flush();
  return 0;
}

Input& keyboard() {
  static Input input(platform::kStandardInput, true);
  return input;
}

namespace {

[[noreturn]] void failRead(Read result) {
  if (result == Read::end) {
    out << '\n';
    fail(kEndOfInput);
  }
  fail(kInvalidNumber);
}

template <typename T>
T askNumber() {
  T value{};
  const Read result = keyboard().number(value);
  if (result != Read::ok) failRead(result);
  return value;
}

}  // namespace

std::string askWord() {
  std::string word;
  const Read result = keyboard().word(word);
  if (result != Read::ok) failRead(result);
  return word;
}

std::int32_t askInt() {
  return askNumber<std::int32_t>();
}

float askFloat() {
  return askNumber<float>();
}

std::string CountMessages::tooMany() const {
  // Built by appending: GCC 12 warns wrongly (-Wrestrict) about a literal + std::string on
  // 32-bit targets.
  std::string message(tooManyBefore);
  message += std::to_string(most);
  message += tooManyAfter;
  return message;
}

std::int32_t askCount(const CountMessages& counts) {
  const std::int32_t count = askInt();
  if (count < 1) fail(counts.tooFew);
  if (counts.most > 0 && count > counts.most) fail(counts.tooMany());
  return count;
}

bool chooseDataFile(std::string_view prompt) {
  for (;;) {
    out << "Fajlbol [F]\n"
        << "Billentyurol [B]\n"
        << prompt;
    const std::string choice = askWord();
    if (choice == "F" || choice == "f") return true;
    if (choice == "B" || choice == "b") return false;
  }
}

bool askRestart(std::string_view prompt) {
  out << prompt;
  std::string answer;
  if (keyboard().word(answer) == Read::end) {
    out << '\n';
    return false;
  }
  return answer != "N" && answer != "n";
}

DataFile::DataFile(int fd) : fd_(fd), input_(fd, false) {
  input_.skipByteOrderMark();
}

DataFile::~DataFile() {
  platform::close(fd_);
}

std::int32_t DataFile::readInt() {
  std::int32_t value = 0;
  if (input_.number(value) != Read::ok) fail(kBadDataFile);
  return value;
}

DataFile askDataFile() {
  out << "Fajlnev: ";
  std::string name;
  const Read result = keyboard().quotedWord(name);
  if (result == Read::end) failRead(result);
  // A quote that its line does not close names no file.
  const int fd = result == Read::ok ? platform::openForReading(name.c_str()) : -1;
  if (fd < 0) fail(kFileNotFound);
  return DataFile(fd);
}

}  // namespace console
