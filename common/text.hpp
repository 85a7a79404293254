// Reading and number text: buffered standard output, checked reads of words and numbers with
// the semantics of formatted stream extraction, and the number text of a stream in its default
// state.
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

inline constexpr std::string_view kWriteError = "HIBA: A kimenet nem irhato!";

// The text of a real as a stream in its default state writes it: the general format with six
// significant digits. Negative zero is "0"; the non-finite values are "inf", "-inf" and "nan".
std::string_view formatReal(double value, char (&buffer)[32]);

// Buffered standard output. A failed write ends the process with status 1 and kWriteError on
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

  // Skips a UTF-8 byte-order mark (EF BB BF) if the data begins with one.
  void skipByteOrderMark();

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

}  // namespace console
