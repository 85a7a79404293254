#include "text.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform.hpp"
#include "processor.hpp"

namespace console {

namespace {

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

// ---- Eight digits at a time ----------------------------------------------------------------
// Eight characters are loaded as one 64-bit word, the first in the lowest byte, and their
// digits are found, read and written by word arithmetic instead of one at a time.

constexpr std::uint64_t kEachByte = 0x0101010101010101;
constexpr std::uint64_t kZeros = '0' * kEachByte;  // "00000000"

std::uint64_t load8(const char* from) {
  return processor::loadLittleEndian(from);
}

void store8(char* to, std::uint64_t word) {
  processor::storeLittleEndian(to, word);
}

// How many of the eight characters in `word` are digits before the first one that is not
// (0 to 8); `values` gets each character minus '0', which for those digits is their value.
int digitRun(std::uint64_t word, std::uint64_t& values) {
  values = word ^ kZeros;  // a digit becomes 0 to 9, every other byte 10 or more
  constexpr std::uint64_t kHigh = 0x80 * kEachByte;
  const std::uint64_t notDigit = (((values | kHigh) - 10 * kEachByte) | values) & kHigh;
  return notDigit == 0 ? 8 : std::countr_zero(notDigit) / 8;
}

// The number that eight digit values make, the first the most significant.
std::uint64_t eightDigitsValue(std::uint64_t values) {
  values = values * 10 + (values >> 8);  // pairs
  constexpr std::uint64_t kPairs = 0x000000FF000000FF;
  return (((values & kPairs) * (100 + (1'000'000ULL << 32))) +
          (((values >> 16) & kPairs) * (1 + (10'000ULL << 32)))) >>
         32;
}

// The number that the first `count` (1 to 8) digit values make.
std::uint64_t digitsValue(std::uint64_t values, int count) {
  return eightDigitsValue(values << (64 - 8 * count));  // the others drop out; zeros lead
}

// The eight digits of a number below 10^8 as byte values 0 to 9, the first digit lowest.
std::uint64_t digitValues(std::uint64_t value) {
  const std::uint64_t halves = value / 10'000 | (value % 10'000) << 32;  // 4 digits a lane
  const std::uint64_t hundreds = ((halves * 10'486) >> 20) & 0x0000007F0000007F;
  const std::uint64_t pairs = ((halves - 100 * hundreds) << 16) + hundreds;  // 2 a lane
  const std::uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000F;
  return tens + ((pairs - 10 * tens) << 8);
}

// ---- Number text -------------------------------------------------------------------------

// 10^0 to 10^19: all that a 64-bit unsigned number holds.
constexpr auto kPowersOfTen = [] {
  std::array<std::uint64_t, 20> powers{};
  std::uint64_t power = 1;
  for (std::uint64_t& each : powers) {
    each = power;
    power *= 10;  // wraps after the last one, which is not used
  }
  return powers;
}();

int countDigits(std::uint64_t value) {
  value |= 1;  // 0 has one digit too
  const int estimate = static_cast<int>((std::bit_width(value) * 1233) >> 12);  // log10(2^bits)
  return estimate + 1 - (value < kPowersOfTen[static_cast<std::size_t>(estimate)] ? 1 : 0);
}

// Writes a number below 10^8 without leading zeros; up to 8 bytes in all may be overwritten.
char* putShort(char* to, std::uint64_t value) {
  const std::uint64_t digits = digitValues(value);
  const int leadingZeros = std::min(std::countr_zero(digits) / 8, 7);  // 0 keeps one
  store8(to, (digits + kZeros) >> (8 * leadingZeros));
  return to + 8 - leadingZeros;
}

// Writes all eight digits of a number below 10^8.
char* putEight(char* to, std::uint64_t value) {
  store8(to, digitValues(value) + kZeros);
  return to + 8;
}

char* putUnsigned(char* to, std::uint64_t value) {
  constexpr std::uint64_t kEight = 100'000'000;
  if (value < kEight) return putShort(to, value);
  if (value < kEight * kEight) {
    to = putShort(to, value / kEight);
  } else {
    to = putShort(to, value / (kEight * kEight));
    to = putEight(to, value / kEight % kEight);
  }
  return putEight(to, value % kEight);
}

// Writes a value given by its six significant digits `six` (100000 to 999999) and the decimal
// exponent of the first of them, in the general format: plain notation for exponents from -4
// to 5, d.ddddde+XX otherwise; trailing zeros of a fraction are dropped. Up to 8 bytes past the
// end may be overwritten.
char* putSixDigits(char* to, std::uint64_t six, int exponent) {
  const std::uint64_t digits = digitValues(six) >> 16;       // six bytes, the first digit lowest
  const int kept = 6 - (std::countl_zero(digits) - 16) / 8;  // without trailing zeros
  const std::uint64_t text = digits + (kZeros >> 16);
  const bool plain = exponent >= -4 && exponent <= 5;
  if (plain && exponent < 0) {  // 0.000ddd
    store8(to, load8("0.000000"));
    to += 1 - exponent;
    store8(to, text);
    return to + kept;
  }
  // The first `whole` digits, then a point and the rest, if anything is left.
  const int whole = plain ? exponent + 1 : 1;
  if (kept <= whole) {
    store8(to, text);
    to += whole;
  } else {
    const int shift = 8 * whole;
    const std::uint64_t head = text & ((std::uint64_t{1} << shift) - 1);
    store8(to, head | std::uint64_t{'.'} << shift | (text >> shift) << (shift + 8));
    to += kept + 1;
  }
  if (plain) return to;
  // The exponent, with a sign and two digits: it has no more than two here.
  static constexpr char kDigitPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  to[0] = 'e';
  to[1] = exponent < 0 ? '-' : '+';
  std::memcpy(to + 2, kDigitPairs + 2 * static_cast<std::size_t>(std::abs(exponent)), 2);
  return to + 4;
}

// Rounds to a whole number, to nearest with ties to even, as the general routine rounds: adding
// and taking away 2^52 leaves no bits for a fraction. For 0 <= x < 2^52.
double roundToWhole(double x) {
  return (x + 0x1p52) - 0x1p52;
}

// A whole number (`value`, whose double is `real`) as a real: six significant digits, rounded
// to nearest, ties to even, as the general routine rounds the exact value.
char* putWhole(char* to, std::uint64_t value, double real) {
  if (value < 1'000'000) return putUnsigned(to, value);
  const int digits = countDigits(value);
  std::uint64_t six = 0;
  if (digits <= 15) {
    // The quotient below 10^6 is rounded correctly, so it lies within 2^-34 of the exact one,
    // which is a tie or at least 10^-9 away from one: rounding it rounds the exact one.
    static constexpr double kUnits[] = {1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    six = static_cast<std::uint64_t>(roundToWhole(real / kUnits[digits - 7]));
  } else {
    const std::uint64_t unit = kPowersOfTen[static_cast<std::size_t>(digits - 6)];
    const std::uint64_t rest = value % unit;
    six = value / unit;
    if (rest > unit / 2 || (rest == unit / 2 && (six & 1) != 0)) ++six;
  }
  int exponent = digits - 1;
  if (six == 1'000'000) {
    six = 100'000;
    ++exponent;
  }
  return putSixDigits(to, six, exponent);
}

// ---- Number parsing in place ---------------------------------------------------------------
// These take a number that lies whole in the buffer, which ends with a stop mark that is no
// digit and has room to load eight bytes past it. They return the end of the number, or
// nullptr where the general reader must decide: the number may go on past the buffer, or is
// not of the common short form.

const char* scanInt(const char* p, const char* end, std::int32_t& value) {
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  std::uint64_t values = 0;
  const int count = digitRun(load8(p), values);
  if (count == 0) return nullptr;
  std::uint64_t magnitude = digitsValue(values, count);
  p += count;
  if (count == 8) {  // up to two more digits
    const int more = digitRun(load8(p), values);
    if (more > 2) return nullptr;
    if (more == 1) magnitude = magnitude * 10 + (values & 0xFF);
    if (more == 2) magnitude = magnitude * 100 + (values & 0xFF) * 10 + ((values >> 8) & 0xFF);
    p += more;
  }
  if (p == end || magnitude > (negative ? 2147483648U : 2147483647U)) return nullptr;
  const auto signedMagnitude = static_cast<std::int64_t>(magnitude);
  value = static_cast<std::int32_t>(negative ? -signedMagnitude : signedMagnitude);
  return p;
}

// Decimals such as -12.25: at most seven digits, no exponent. Their value as a whole number
// and the power of ten are both exact floats, so one division rounds correctly. Such numbers
// are short, so their digits are taken one at a time.
const char* scanFloat(const char* p, const char* end, float& value) {
  static constexpr float kDivisors[] = {1e0F, 1e1F, 1e2F, 1e3F, 1e4F, 1e5F, 1e6F, 1e7F};
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  const char* const first = p;
  std::uint32_t mantissa = 0;  // wraps for long numbers, which are refused below
  while (isDigit(*p)) mantissa = mantissa * 10 + static_cast<unsigned>(*p++ - '0');
  std::ptrdiff_t digits = p - first;
  std::ptrdiff_t fraction = 0;
  if (*p == '.') {
    const char* const point = ++p;
    while (isDigit(*p)) mantissa = mantissa * 10 + static_cast<unsigned>(*p++ - '0');
    fraction = p - point;
    digits += fraction;
  }
  if (digits == 0 || digits > 7 || p == end || *p == 'e' || *p == 'E' || *p == '.') {
    return nullptr;
  }
  const float magnitude = static_cast<float>(mantissa) / kDivisors[fraction];
  value = negative ? -magnitude : magnitude;
  return p;
}

}  // namespace

char* putInt(char* to, std::int64_t value) {
  auto magnitude = static_cast<std::uint64_t>(value);
  if (value < 0) {
    *to++ = '-';
    magnitude = 0 - magnitude;
  }
  return putUnsigned(to, magnitude);
}

char* putReal(char* to, double value) {
  const double magnitude = std::fabs(value);
  if (magnitude < 9e18) {  // not NaN, and whole values convert exactly
    const auto whole = static_cast<std::int64_t>(magnitude);
    if (static_cast<double>(whole) == magnitude) {
      if (value < 0) *to++ = '-';  // not for -0
      return putWhole(to, static_cast<std::uint64_t>(whole), magnitude);
    }
  }
  if (std::isnan(value)) return putText(to, "nan");
  return std::to_chars(to, to + kMaxNumberText, value, std::chars_format::general, 6).ptr;
}

char* putReal(char* to, float value) {
  // From 1e-4 up to 1e6 the six digits are the value times a power of ten, rounded to a whole
  // number: a float has 24 bits and 10^9 needs 30, so the product is exact in a double.
  static constexpr double kScales[] = {1e9, 1e8, 1e7, 1e6, 1e5,
                                       1e4, 1e3, 1e2, 1e1, 1e0};  // 10^(5 - exp.)
  static constexpr float kBounds[] = {1e-4F, 1e-3F, 1e-2F, 1e-1F, 1e0F, 1e1F,
                                      1e2F,  1e3F,  1e4F,  1e5F,  1e6F};  // 10^(exponent + 1)
  const float magnitude = std::fabs(value);
  if (magnitude >= 1e-4F && magnitude < 1e6F) {
    const int binaryExponent =
        static_cast<int>(std::bit_cast<std::uint32_t>(magnitude) >> 23) - 127;
    int exponent = (binaryExponent * 1233) >> 12;  // the decimal exponent, or one less
    if (magnitude >= kBounds[exponent + 5]) ++exponent;
    const double scaled = static_cast<double>(magnitude) * kScales[exponent + 4];
    auto six = static_cast<std::uint64_t>(roundToWhole(scaled));
    if (six == 1'000'000) {
      six = 100'000;
      ++exponent;
    }
    if (six >= 100'000 && six < 1'000'000) {
      if (value < 0) *to++ = '-';
      return putSixDigits(to, six, exponent);
    }
  }
  return putReal(to, static_cast<double>(value));
}

std::string_view formatReal(double value, char (&buffer)[32]) {
  return {buffer, putReal(buffer, value)};
}

void LineNumber::next() {
  std::size_t last = size_;
  while (last > 0 && digits_[last - 1] == '9') digits_[--last] = '0';
  if (last > 0) {
    ++digits_[last - 1];
  } else if (size_ < kRoom - 1) {  // 99 becomes 100
    digits_[0] = '1';
    digits_[size_++] = '0';
  }
}

Printer out;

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

Printer& Printer::operator<<(float value) {
  commit(putReal(reserve(kMaxNumberText), value));
  return *this;
}

Printer& Printer::operator<<(std::int64_t value) {
  commit(putInt(reserve(kMaxNumberText), value));
  return *this;
}

void Printer::flush() {
  if (used_ == 0) return;
  if (!platform::writeAll(platform::kStandardOutput, buffer_, used_)) writeFailed();
  used_ = 0;
}

// ---- Reading -------------------------------------------------------------------------------

Input::Input(int fd, bool flushOutput, std::size_t bufferSize)
    : fd_(fd),
      flushOutput_(flushOutput),
      bufferSize_(bufferSize),
      buffer_(new char[bufferSize + kPadding]) {}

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

void Input::skipByteOrderMark() {
  constexpr std::string_view kMark = "\xEF\xBB\xBF";
  if (peek() != -1 &&
      std::string_view(pos_, static_cast<std::size_t>(end_ - pos_)).starts_with(kMark)) {
    pos_ += kMark.size();
  }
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
  for (int c = peek(); c != -1 && !isSpace(c); c = peek()) {
    word += static_cast<char>(c);
    advance();
  }
  return Read::ok;
}

Read Input::number(std::int32_t& value) {
  if (!skipSpace()) return Read::end;
  if (const char* next = scanInt(pos_, end_, value)) {
    pos_ = next;
    return Read::ok;
  }
  return readInt(value);
}

Read Input::number(float& value) {
  if (!skipSpace()) return Read::end;
  if (const char* next = scanFloat(pos_, end_, value)) {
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
