// Writing: buffered standard output, and the number text of a stream in its default state.
//
// Output is buffered and flushed before every read from standard input and at every exit, so a
// prompt is always on the screen when the program waits, without a write call per line.
//
// Data files of millions of numbers are echoed through here, so the common cases take short
// paths: a whole or short value is written by integer arithmetic. Everything else takes the
// general path, which gives the same text.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace console {

inline constexpr std::string_view kWriteError = "HIBA: A kimenet nem irhato!";

// The text of a number as a stream in its default state writes it: integers in plain decimal,
// reals in the general format with six significant digits. A float is written as the double of
// the same value. Negative zero is "0"; the non-finite values are "inf", "-inf" and "nan".
// Each writes at `to`, which must have room for kMaxNumberText bytes, and returns the end.
inline constexpr std::size_t kMaxNumberText = 24;
char* putInt(char* to, std::int64_t value);
char* putReal(char* to, double value);
char* putReal(char* to, float value);

// The same text, in `buffer`.
std::string_view formatReal(double value, char (&buffer)[32]);

// The text of a number as the reader found it in its buffer, where that is exactly the text
// that the functions above write for the value read (see Input::numbers); empty otherwise.
// The buffer has room to load 16 bytes from its start.
struct ReadText {
  const char* first = nullptr;
  std::size_t size = 0;
  bool empty() const { return size == 0; }
};

// Copies a text that is not empty; up to 16 bytes at `to` are overwritten.
inline char* putReadText(char* to, ReadText text) {
  std::memcpy(to, text.first, 16);
  return to + text.size;
}

// The number text of a value read: copied where the reader kept its text, written otherwise.
inline char* putNumber(char* to, std::int32_t value, ReadText text) {
  return text.empty() ? putInt(to, value) : putReadText(to, text);
}
inline char* putNumber(char* to, std::floating_point auto value, ReadText text) {
  return text.empty() ? putReal(to, value) : putReadText(to, text);
}

// Copies a fixed text, such as the words of an echo line.
template <std::size_t N>
char* putText(char* to, const char (&text)[N]) {
  std::memcpy(to, text, N - 1);
  return to + N - 1;
}

// A count from 0 upward, kept as its decimal text: numbering millions of lines costs an
// increment of the last digit each, not a conversion.
class LineNumber {
 public:
  static constexpr std::size_t kRoom = 16;  // what put() needs at its target

  void next();
  char* put(char* to) const {
    std::memcpy(to, digits_, kRoom);  // a fixed copy; what lies past the digits is overwritten
    return to + size_;
  }

 private:
  char digits_[kRoom] = {'0'};
  std::size_t size_ = 1;
};

// Buffered standard output. A failed write ends the process with status 1 and kWriteError on
// standard error.
class Printer {
 public:
  Printer& operator<<(std::string_view text);
  Printer& operator<<(char c) { return *this << std::string_view(&c, 1); }
  Printer& operator<<(float value);
  Printer& operator<<(std::int64_t value);
  template <std::integral T>
  requires(!std::same_as<T, char> && !std::same_as<T, bool>) Printer& operator<<(T value) {
    return *this << static_cast<std::int64_t>(value);
  }

  // Writing in place: room for `size` bytes (no more than a few kilobytes) at the returned
  // pointer, then commit() with the end of what was written there.
  char* reserve(std::size_t size) {
    if (kBufferSize - used_ < size) flush();
    return buffer_ + used_;
  }
  void commit(const char* end) { used_ = static_cast<std::size_t>(end - buffer_); }

  void flush();

 private:
  static constexpr std::size_t kBufferSize = 1 << 18;
  char buffer_[kBufferSize];
  std::size_t used_ = 0;
};

extern Printer out;

// The echo lines of a data file: "1" + words + the first value, "2" + words + the second, and
// so on, each on a line of its own, written in one piece.
template <std::size_t N>
class NumberedLines {
 public:
  explicit NumberedLines(const char (&words)[N]) : words_(words) {}

  // A value read, with its text as the reader kept it (see putNumber).
  template <typename T>
  void write(T value, ReadText text) {
    endLine(putNumber(startLine(), value, text));
  }

 private:
  static constexpr std::size_t kMaxLine = LineNumber::kRoom + N + kMaxNumberText + 1;

  char* startLine() {
    number_.next();
    return putText(number_.put(out.reserve(kMaxLine)), words_);
  }
  static void endLine(char* end) {
    *end++ = '\n';
    out.commit(end);
  }

  const char (&words_)[N];
  LineNumber number_;
};

}  // namespace console
