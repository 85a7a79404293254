// The console toolkit that every program of this project is built on: buffered standard
// output, checked reads with the semantics of formatted stream extraction, the number text of
// a stream in its default state, and the dialogue steps that the programs share.
//
// Output is buffered and flushed before every read from standard input and at every exit, so a
// prompt is always on the screen when the program waits, without a write call per line.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace console {

// Messages shared by all programs.
inline constexpr std::string_view kEndOfInput = "HIBA: Varatlanul veget ert a bemenet!";
inline constexpr std::string_view kInvalidNumber = "HIBA: Ervenytelen szam!";
inline constexpr std::string_view kBadDataFile = "HIBA: Hibas vagy hianyos adatfajl!";
inline constexpr std::string_view kFileNotFound = "A megadott fajlt nem talalom!";
inline constexpr std::string_view kOutOfMemory = "HIBA: Nincs eleg memoria!";
inline constexpr std::string_view kWriteError = "HIBA: A kimenet nem irhato!";

// The text of a real as a stream in its default state writes it: the general format with six
// significant digits. Negative zero is "0"; the non-finite values are "inf", "-inf" and "nan".
std::string_view formatReal(double value, char (&buffer)[32]);

// Buffered standard output. A failed write ends the process with status 1 and one line on
// standard error.
class Printer {
 public:
  Printer& operator<<(std::string_view text);
  Printer& operator<<(char c) { return *this << std::string_view(&c, 1); }
  Printer& operator<<(double value);
  Printer& operator<<(std::int64_t value);
  template <std::integral T>
  requires(!std::same_as<T, char> && !std::same_as<T, bool>) Printer& operator<<(T value) {
    return *this << static_cast<std::int64_t>(value);
  }
  void flush();

 private:
  static constexpr std::size_t kBufferSize = 1 << 16;
  char buffer_[kBufferSize];
  std::size_t used_ = 0;
};

extern Printer out;

enum class Read { ok, end, invalid };

// A buffered reader of whitespace-separated words and numbers from a file descriptor. Numbers
// are read as `>>` reads them: leading whitespace skipped, an optional sign, then as many
// characters as make up a number; the rest stays for the next read ("12abc" gives 12, then
// "abc"). A number that does not fit its type is invalid.
class Input {
 public:
  // With `flushOutput`, standard output is flushed whenever the reader has to wait for data.
  Input(int fd, bool flushOutput);

  Read word(std::string& word);
  Read number(std::int32_t& value);
  Read number(float& value);

 private:
  int peek() { return pos_ != end_ || refill() ? static_cast<unsigned char>(*pos_) : -1; }
  void advance() { ++pos_; }
  bool refill();
  bool skipSpace();
  void takeFloatToken();

  int fd_;
  bool flushOutput_;
  std::unique_ptr<char[]> buffer_;
  const char* pos_ = nullptr;
  const char* end_ = nullptr;
  bool atEnd_ = false;
  std::string token_;
};

// Ends the process: flushes standard output and exits with `status`.
[[noreturn]] void finish(int status);

// Writes `message` and a line end, then ends the process with status 1.
[[noreturn]] void fail(std::string_view message);

// Runs a whole program: sets up the process, runs `dialogue`, reports running out of memory,
// and flushes the output at the end. Returns the exit status for `main`.
int run(void (&dialogue)());

// Standard input, for a program that checks its reads itself.
Input& keyboard();

// Checked reads from standard input. End of input gives a line end and kEndOfInput, a word
// that is not a number of the type kInvalidNumber; both end the process with status 1.
std::string askWord();
std::int32_t askInt();
float askFloat();

// The source menu: the two menu lines, then `prompt`, then one word; again until the word is
// F, f, B or b. Returns true for the data file (F or f), false for the keyboard.
bool chooseDataFile(std::string_view prompt = {});

// Writes `prompt` and reads one word: false for exactly N or n, true for any other word. End
// of input gives a line end and false.
bool askRestart(std::string_view prompt);

// A data file opened for reading. Every read is checked: a number that is missing, malformed
// or out of range ends the process with kBadDataFile and status 1.
class DataFile {
 public:
  explicit DataFile(int fd) : fd_(fd), input_(fd, false) {}
  ~DataFile();
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;

  std::int32_t readInt();
  float readFloat();

 private:
  int fd_;
  Input input_;
};

// Asks for a file name with the prompt "Fajlnev: " and opens the file; if it cannot be read
// (missing, unreadable, a directory), writes kFileNotFound and ends with status 1.
DataFile askDataFile();

}  // namespace console
