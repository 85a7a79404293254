// Numbers parsed in place: the reader's short path, inline so that a loop over the numbers of a
// data file keeps its position in a register.
//
// Each function takes a number that begins at `p` (after any whitespace), in a buffer that ends
// at `end` with a stop mark, a byte that is no digit, and has at least 16 defined bytes from
// there on. It returns the end of the number, or nullptr where the general reader must decide:
// the number may go on past the buffer, or is not of the common short form. It sets `plain`
// when the text from `p` to the end is exactly the number text of the value (writing.hpp), so
// that an echo may copy it instead of writing the value again.
//
// Random data makes branches on its sign or its length guess wrong half the time, so the sign,
// the count of digits and the value are found by word arithmetic without branching on them;
// whole numbers branch only on whether they have eight digits or more. Always built into the
// loop that calls them, where they are the most of its work (clang would rather call them).
#pragma once

#include <bit>
#include <cstdint>

#include "digits.hpp"
#include "processor.hpp"

namespace console::scan {

// Whole numbers of one to ten digits with an optional sign. The text is plain without a plus
// sign and without a leading zero, but for "0" itself; for a number written as a real
// (`kAsReal`), only up to six digits, which the real's text shows in full. With `kVector`, the
// digits are counted 16 characters at once by the processor's vector unit (processor.hpp),
// where the portable path tests one word of eight, then the next: the same values and texts.
template <bool kAsReal, bool kVector = false>
[[gnu::always_inline]] inline const char* wholeNumber(const char* p, const char* end,
                                                      std::int32_t& value, bool& plain) {
  const char sign = *p;
  const bool minus = sign == '-';
  const bool plus = sign == '+';
  const char* const first = p + (minus | plus);
  std::uint64_t high = digits::load8(first) ^ digits::kZeros;
  int count = 0;
  bool shortNumber = false;  // up to seven digits: the common case of most data
  if constexpr (kVector) {
    count = std::countr_one(processor::digitBits16(first));
    shortNumber = count < 8;
  } else {
    const std::uint64_t notDigits = digits::notDigits(high);
    count = std::countr_zero(notDigits) / 8;
    shortNumber = notDigits != 0;
  }
  std::uint64_t magnitude = 0;
  if (shortNumber) {
    if (count == 0) return nullptr;
    magnitude = digits::digitsValue(high, count);
  } else {
    // Eight digits and up to two more: the second word does not depend on a count.
    std::uint64_t low = digits::load8(first + 8) ^ digits::kZeros;
    int more = 0;
    if constexpr (kVector) {
      more = count - 8;
    } else {
      more = std::countr_zero(digits::notDigits(low)) / 8;
    }
    if (more > 2) return nullptr;
    count = 8 + more;
    const std::uint64_t pair = (low << (16 - 8 * more)) & 0xFFFF;  // zeros before the digits
    static constexpr std::uint64_t kScales[] = {1, 10, 100};
    magnitude = digits::eightDigitsValue(high) * kScales[more] + (pair & 0xFF) * 10 + (pair >> 8);
    if constexpr (kAsReal) {  // a real shows six digits, so the text is never plain
      const char* const last = first + count;
      if ((last == end) | (magnitude > 2147483647U + minus)) return nullptr;
      value = static_cast<std::int32_t>(
          static_cast<std::uint32_t>((magnitude ^ (0 - std::uint64_t{minus})) + minus));
      plain = false;
      return last;
    }
  }
  const char* const last = first + count;
  if ((last == end) | (magnitude > 2147483647U + minus)) return nullptr;
  value = static_cast<std::int32_t>(
      static_cast<std::uint32_t>((magnitude ^ (0 - std::uint64_t{minus})) + minus));
  const bool shown = kAsReal ? count <= 6 : true;
  plain = (sign != '+') & (((high & 0xFF) != 0) | (last - p == 1)) & shown;  // "0" alone
  return last;
}

// Decimals such as -12.25, 3 or -0.07: digits, then a decimal point and more digits, no more
// than seven characters after the sign, and no exponent. Their value as a whole number and the
// power of ten are both exact floats, so one division rounds correctly.
//
// A float keeps every decimal of six significant digits: the text is plain, as the number text
// writes the float again, when it has no plus sign, no leading zero but a single one before
// the point, no trailing zero after the point, no more than six significant digits, and is not
// below 1e-4 (which the number text writes with an exponent) nor "-0".
[[gnu::always_inline]] inline const char* decimal(const char* p, const char* end, float& value,
                                                  bool& plain) {
  const char sign = *p;
  const bool minus = sign == '-';
  const bool plus = sign == '+';
  const char* const first = p + (minus | plus);
  const std::uint64_t word = digits::load8(first);
  const std::uint64_t values = word ^ digits::kZeros;
  const std::uint64_t notDigits = digits::notDigits(values);
  if (notDigits == 0) return nullptr;  // eight digits or more
  const int whole = std::countr_zero(notDigits) / 8;
  // 0 or 1 as an int, not a bool: with a bool, GCC 12 spilled the values of frost-days' loop
  // in a way that made it take 1.4 times as long.
  const int point = ((word >> (8 * whole)) & 0xFF) == '.' ? 1 : 0;
  // The point does not end the number.
  const std::uint64_t ends = notDigits & (notDigits - static_cast<std::uint64_t>(point));
  if (ends == 0) return nullptr;
  const int length = std::countr_zero(ends) / 8;  // 1 to 7 characters
  const int fraction = length - whole - point;
  const unsigned stop = (word >> (8 * length)) & 0xFF;
  if ((whole == 0) | ((point != 0) & (fraction == 0)) | ((stop | 0x20) == 'e') | (stop == '.') |
      (first + length == end)) {
    return nullptr;
  }
  // The digits joined without the point, in bytes 1 to whole + fraction.
  const std::uint64_t wholeBytes = (std::uint64_t{1} << (8 * whole)) - 1;
  const std::uint64_t fractionBytes =
      ((std::uint64_t{1} << (8 * length)) - 1) & ~(wholeBytes << 8 | 0xFF);
  const std::uint64_t joined = (values & wholeBytes) << 8 | (values & fractionBytes);
  const std::uint64_t mantissa = digits::eightDigitsValue(joined << (56 - 8 * (whole + fraction)));
  static constexpr float kDivisors[] = {1e0F, 1e1F, 1e2F, 1e3F, 1e4F, 1e5F, 1e6F};
  // Through a signed int (the mantissa is below 10^8): a single conversion, where one from an
  // unsigned 64-bit word takes a test and two paths on x86-64 and in WebAssembly engines.
  const float magnitude =
      static_cast<float>(static_cast<std::int32_t>(mantissa)) / kDivisors[fraction];
  value = processor::bitCast<float>(processor::bitCast<std::uint32_t>(magnitude) |
                                    static_cast<std::uint32_t>(minus) << 31);
  // The least mantissa of a value of 1e-4 or more, by the digits after the point.
  static constexpr std::uint64_t kLeast[] = {1, 1, 1, 1, 1, 10, 100};
  const bool trimmed = (point == 0) | (((values >> (8 * (length - 1))) & 0xFF) != 0);
  plain = (sign != '+') & (((values & 0xFF) != 0) | (whole == 1)) & trimmed &
          (mantissa < 1'000'000) &
          ((mantissa >= kLeast[fraction]) | ((mantissa == 0) & (sign != '-')));
  return first + length;
}

}  // namespace console::scan
