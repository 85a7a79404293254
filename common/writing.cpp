#include "writing.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "digits.hpp"
#include "platform.hpp"
#include "processor.hpp"

namespace console {

namespace {

using digits::digitValues;
using digits::kZeros;
using digits::load8;
using digits::store8;

// Output that cannot be written leaves standard error as the only place to say so.
[[noreturn]] void writeFailed() {
  (void)platform::writeAll(platform::kStandardError, kWriteError.data(), kWriteError.size());
  (void)platform::writeAll(platform::kStandardError, "\n", 1);
  std::_Exit(1);
}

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

}  // namespace

char* putInt(char* to, std::int64_t value) {
  const bool negative = value < 0;
  const std::uint64_t sign = 0 - static_cast<std::uint64_t>(negative);
  *to = '-';  // kept for a negative value; no branch on the sign
  return putUnsigned(to + negative, (static_cast<std::uint64_t>(value) ^ sign) - sign);
}

char* putReal(char* to, double value) {
  const double magnitude = std::fabs(value);
  if (magnitude < 9e18) {  // not NaN, and whole values convert exactly
    const auto whole = static_cast<std::int64_t>(magnitude);
    if (static_cast<double>(whole) == magnitude) {
      *to = '-';  // kept for a negative value, not for -0; no branch on the sign
      to += value < 0;
      return putWhole(to, static_cast<std::uint64_t>(whole), magnitude);
    }
  }
  if (std::isnan(value)) return putText(to, "nan");
  // The general format with six significant digits, as printf writes it in the C locale
  // (which std::to_chars for reals is defined to match, but not every C++ library has).
  return to + std::snprintf(to, kMaxNumberText, "%.6g", value);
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
        static_cast<int>(processor::bitCast<std::uint32_t>(magnitude) >> 23) - 127;
    int exponent = (binaryExponent * 1233) >> 12;  // the decimal exponent, or one less
    if (magnitude >= kBounds[exponent + 5]) ++exponent;
    const double scaled = static_cast<double>(magnitude) * kScales[exponent + 4];
    auto six = static_cast<std::uint64_t>(roundToWhole(scaled));
    if (six == 1'000'000) {
      six = 100'000;
      ++exponent;
    }
    if (six >= 100'000 && six < 1'000'000) {
      *to = '-';
      to += value < 0;
      return putSixDigits(to, six, exponent);
    }
  }
  return putReal(to, static_cast<double>(value));
}

std::string_view formatReal(double value, char (&buffer)[32]) {
  return {buffer, static_cast<std::size_t>(putReal(buffer, value) - buffer)};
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

}  // namespace console
