#include "text.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform.hpp"

namespace console {

namespace {

constexpr std::size_t kInputBufferSize = 1 << 16;

// Output that cannot be written leaves standard error as the only place to say so.
[[noreturn]] void writeFailed() {
  (void)platform::writeAll(platform::kStandardError, kWriteError.data(), kWriteError.size());
  (void)platform::writeAll(platform::kStandardError, "\n", 1);
  std::_Exit(1);
}

bool isSpace(int c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}
bool isDigit(int c) {
  return c >= '0' && c <= '9';
}

}  // namespace

Printer out;

std::string_view formatReal(double value, char (&buffer)[32]) {
  if (std::isnan(value)) return "nan";
  if (value == 0) return "0";  // either sign
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
  return {buffer, result.ptr};
}

Printer& Printer::operator<<(std::string_view text) {
  if (text.empty()) return *this;
  if (text.size() > kBufferSize - used_) {
    flush();
    if (text.size() > kBufferSize) {
      if (!platform::writeAll(platform::kStandardOutput, text.data(), text.size())) writeFailed();
      return *this;
    }
  }
  std::memcpy(buffer_ + used_, text.data(), text.size());
  used_ += text.size();
  return *this;
}

Printer& Printer::operator<<(double value) {
  char buffer[32];
  return *this << formatReal(value, buffer);
}

Printer& Printer::operator<<(std::int64_t value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return *this << std::string_view(buffer, result.ptr);
}

void Printer::flush() {
  if (used_ == 0) return;
  if (!platform::writeAll(platform::kStandardOutput, buffer_, used_)) writeFailed();
  used_ = 0;
}

Input::Input(int fd, bool flushOutput)
    : fd_(fd), flushOutput_(flushOutput), buffer_(new char[kInputBufferSize]) {}

bool Input::refill() {
  if (atEnd_) return false;
  if (flushOutput_) out.flush();
  const std::ptrdiff_t got = platform::readSome(fd_, buffer_.get(), kInputBufferSize);
  if (got <= 0) {
    atEnd_ = true;  // end of data, or an error that leaves nothing more to read
    return false;
  }
  pos_ = buffer_.get();
  end_ = pos_ + got;
  return true;
}

void Input::skipByteOrderMark() {
  constexpr std::string_view kMark = "\xEF\xBB\xBF";
  if (peek() != -1 &&
      std::string_view(pos_, static_cast<std::size_t>(end_ - pos_)).starts_with(kMark)) {
    pos_ += kMark.size();
  }
}

bool Input::skipSpace() {
  int c = peek();
  while (isSpace(c)) {
    advance();
    c = peek();
  }
  return c != -1;
}

Read Input::word(std::string& word) {
  if (!skipSpace()) return Read::end;
  word.clear();
  for (int c = peek(); c != -1 && !isSpace(c); c = peek()) {
    word += static_cast<char>(c);
    advance();
  }
  return Read::ok;
}

Read Input::number(std::int32_t& value) {
  if (!skipSpace()) return Read::end;
  int c = peek();
  const bool negative = c == '-';
  if (c == '+' || c == '-') {
    advance();
    c = peek();
  }
  if (!isDigit(c)) return Read::invalid;
  // Every digit is taken, as `>>` takes them; past the limit the value only stays too large.
  const std::uint64_t limit = negative ? 2147483648U : 2147483647U;
  std::uint64_t magnitude = 0;
  for (; isDigit(c); c = peek()) {
    if (magnitude <= limit) magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
    advance();
  }
  if (magnitude > limit) return Read::invalid;
  value = static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(magnitude)
                                             : static_cast<std::int64_t>(magnitude));
  return Read::ok;
}

// Takes the characters that `>>` takes for a float into token_: a sign, digits with at most one
// decimal point, then an exponent (e or E, a sign, digits) once a digit has been seen. Leading
// zeros count as one.
void Input::takeFloatToken() {
  token_.clear();
  int c = peek();
  if (c == '+' || c == '-') {
    token_ += static_cast<char>(c);
    advance();
    c = peek();
  }
  bool digits = false;
  while (c == '0') {
    if (!digits) token_ += '0';
    digits = true;
    advance();
    c = peek();
  }
  bool point = false;
  bool exponent = false;
  while (c != -1) {
    if (c == '.' && !point && !exponent) {
      point = true;
    } else if (isDigit(c)) {
      digits = true;
    } else if ((c == 'e' || c == 'E') && !exponent && digits) {
      exponent = true;
      token_ += 'e';
      advance();
      c = peek();
      if (c != '+' && c != '-') continue;
    } else {
      break;
    }
    token_ += static_cast<char>(c);
    advance();
    c = peek();
  }
}

Read Input::number(float& value) {
  if (!skipSpace()) return Read::end;
  takeFloatToken();
  // The whole token must be a number ("1e" and "." are not); too large a magnitude is invalid,
  // too small a one reads as what strtof makes of it, as with `>>`.
  const char* first = token_.data();
  const char* last = first + token_.size();
  if (first != last && *first == '+') ++first;
  const auto [end, error] = std::from_chars(first, last, value);
  if (end != last) return Read::invalid;
  if (error == std::errc::result_out_of_range) {
    value = std::strtof(token_.c_str(), nullptr);
    if (std::isinf(value)) return Read::invalid;
  } else if (error != std::errc()) {
    return Read::invalid;
  }
  return Read::ok;
}

}  // namespace console
