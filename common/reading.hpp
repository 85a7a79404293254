// Reading: checked reads of words and numbers with the semantics of formatted stream
// extraction.
//
// Data files of millions of numbers go through here, so the common case takes a short path: a
// number that lies whole in the read buffer is parsed in place. Everything else takes the
// general path, which gives the same result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace console {

enum class Read { ok, end, invalid };

// A buffered reader of whitespace-separated words and numbers from a file descriptor. Numbers
// are read as `>>` reads them: leading whitespace skipped, an optional sign, then as many
// characters as make up a number; the rest stays for the next read ("12abc" gives 12, then
// "abc"). A number that does not fit its type is invalid.
class Input {
 public:
  static constexpr std::size_t kDefaultBufferSize = 1 << 18;

  // With `flushOutput`, standard output is flushed whenever the reader has to wait for data.
  Input(int fd, bool flushOutput, std::size_t bufferSize = kDefaultBufferSize);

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
  Read readInt(std::int32_t& value);
  Read readFloat(float& value);
  void takeFloatToken();

  int fd_;
  bool flushOutput_;
  std::size_t bufferSize_;
  static constexpr std::size_t kPadding = 16;  // a stop mark after the data, and room to look
  std::unique_ptr<char[]> buffer_;
  const char* pos_ = nullptr;
  const char* end_ = nullptr;
  bool atEnd_ = false;
  std::string token_;
};

}  // namespace console
