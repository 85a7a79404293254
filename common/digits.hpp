// Eight digits at a time: eight characters are loaded as one 64-bit word, the first in the
// lowest byte, and their digits are found, read and written by word arithmetic instead of one
// at a time. Shared by the reader and the number text.
#pragma once

#include <bit>
#include <cstdint>

#include "processor.hpp"

namespace console::digits {

inline constexpr std::uint64_t kEachByte = 0x0101010101010101;
inline constexpr std::uint64_t kZeros = '0' * kEachByte;  // "00000000"

inline std::uint64_t load8(const char* from) {
  return processor::loadLittleEndian(from);
}

inline void store8(char* to, std::uint64_t word) {
  processor::storeLittleEndian(to, word);
}

// The high bit of each byte of `values` (characters minus '0') that is not a digit.
inline std::uint64_t notDigits(std::uint64_t values) {
  constexpr std::uint64_t kHigh = 0x80 * kEachByte;
  return (((values | kHigh) - 10 * kEachByte) | values) & kHigh;
}

// How many of the eight characters in `word` are digits before the first one that is not
// (0 to 8); `values` gets each character minus '0', which for those digits is their value.
inline int digitRun(std::uint64_t word, std::uint64_t& values) {
  values = word ^ kZeros;  // a digit becomes 0 to 9, every other byte 10 or more
  return std::countr_zero(notDigits(values)) / 8;  // 64 bits when all are digits
}

// The number that eight digit values make, the first the most significant.
inline std::uint64_t eightDigitsValue(std::uint64_t values) {
  values = values * 10 + (values >> 8);  // pairs
  constexpr std::uint64_t kPairs = 0x000000FF000000FF;
  return (((values & kPairs) * (100 + (1'000'000ULL << 32))) +
          (((values >> 16) & kPairs) * (1 + (10'000ULL << 32)))) >>
         32;
}

// The number that the first `count` (1 to 8) digit values make.
inline std::uint64_t digitsValue(std::uint64_t values, int count) {
  return eightDigitsValue(values << (64 - 8 * count));  // the others drop out; zeros lead
}

// The eight digits of a number below 10^8 as byte values 0 to 9, the first digit lowest.
inline std::uint64_t digitValues(std::uint64_t value) {
  const std::uint64_t halves = value / 10'000 | (value % 10'000) << 32;  // 4 digits a lane
  const std::uint64_t hundreds = ((halves * 10'486) >> 20) & 0x0000007F0000007F;
  const std::uint64_t pairs = ((halves - 100 * hundreds) << 16) + hundreds;  // 2 a lane
  const std::uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000F;
  return tens + ((pairs - 10 * tens) << 8);
}

}  // namespace console::digits
