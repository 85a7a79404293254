#include "reading.hpp"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform.hpp"
#include "scan.hpp"
#include "writing.hpp"

namespace console {

namespace {

bool isDigit(int c) {
  return c >= '0' && c <= '9';
}

}  // namespace

Input::Input(int fd, bool flushOutput, std::size_t bufferSize)
    : fd_(fd),
      flushOutput_(flushOutput),
      bufferSize_(bufferSize),
      buffer_(new char[bufferSize + kPadding]) {
  // Empty until the first refill: a stop mark where the data would begin.
  std::memset(buffer_.get(), 0, kPadding);
  pos_ = end_ = buffer_.get();
}

bool Input::refill() {
  if (atEnd_) return false;
  if (flushOutput_) out.flush();
  const std::ptrdiff_t got = platform::readSome(fd_, buffer_.get(), bufferSize_);
  if (got <= 0) {
    atEnd_ = true;  // end of data, or an error that leaves nothing more to read
    return false;
  }
  // The stop mark after the data, and defined bytes past it for the reads of eight at a time.
  std::memset(buffer_.get() + got, 0, kPadding);
  pos_ = buffer_.get();
  end_ = pos_ + got;
  return true;
}

bool Input::readMore() {
  const std::size_t kept = static_cast<std::size_t>(end_ - pos_);
  if (atEnd_ || kept >= bufferSize_) return false;
  char* const start = buffer_.get();
  std::memmove(start, pos_, kept);
  const std::ptrdiff_t got = platform::readSome(fd_, start + kept, bufferSize_ - kept);
  atEnd_ = got <= 0;
  char* const last = start + kept + (atEnd_ ? 0 : got);
  std::memset(last, 0, kPadding);  // the stop mark, as refill() leaves it
  pos_ = start;
  end_ = last;
  return !atEnd_;
}

void Input::skipByteOrderMark() {
  constexpr std::string_view kMark = "\xEF\xBB\xBF";
  const auto held = [&] { return std::string_view(pos_, static_cast<std::size_t>(end_ - pos_)); };
  // A pipe may hand the mark over in pieces: while what has come could be its start, the next
  // piece is read to join it.
  while (peek() != -1 && held().size() < kMark.size() && kMark.starts_with(held()) && readMore()) {
  }
  if (held().starts_with(kMark)) pos_ += kMark.size();
}

bool Input::skipSpace() {
  for (;;) {
    while (pos_ != end_ && isSpace(*pos_)) ++pos_;
    if (pos_ != end_) return true;
    if (!refill()) return false;
  }
}

Read Input::word(std::string& word) {
  if (!skipSpace()) return Read::end;
  word.clear();
  for (int c = peek(); c != -1 && !isSpace(static_cast<char>(c)); c = peek()) {
    word += static_cast<char>(c);
    advance();
  }
  return Read::ok;
}

Read Input::quotedWord(std::string& text) {
  if (!skipSpace()) return Read::end;
  const int quote = peek();
  if (quote != '"' && quote != '\'') return word(text);
  advance();
  text.clear();
  for (int c = peek(); c != quote; c = peek()) {
    if (c == -1) return Read::end;
    if (c == '\n' || c == '\r') return Read::invalid;
    text += static_cast<char>(c);
    advance();
  }
  advance();
  return Read::ok;
}

Read Input::number(std::int32_t& value) {
  if (!skipSpace()) return Read::end;
  bool plain = false;
  if (const char* next = scan::wholeNumber<false>(pos_, end_, value, plain)) {
    pos_ = next;
    return Read::ok;
  }
  return readInt(value);
}

Read Input::number(float& value) {
  if (!skipSpace()) return Read::end;
  bool plain = false;
  if (const char* next = scan::decimal(pos_, end_, value, plain)) {
    pos_ = next;
    return Read::ok;
  }
  return readFloat(value);
}

// The general readers take one character at a time, across refills.

Read Input::readInt(std::int32_t& value) {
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

Read Input::readFloat(float& value) {
  takeFloatToken();
  // The whole token must be a number ("1e" and "." are not). As `>>` does, strtof reads it in
  // the C locale: too large a magnitude is invalid, too small a one reads as what strtof makes
  // of it. The token holds no letters but an exponent's e, so "inf", "nan" and hexadecimal
  // never reach it.
  const char* first = token_.c_str();
  char* end = nullptr;
  value = std::strtof(first, &end);
  if (end == first || end != first + token_.size() || std::isinf(value)) return Read::invalid;
  return Read::ok;
}

}  // namespace console
