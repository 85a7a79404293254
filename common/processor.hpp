// What differs between processors, and nothing else: the order of the bytes in a word, and the
// bits of a value seen as another type. The number text reads and writes eight characters at a
// time as one 64-bit word whose lowest byte is the first character; on a big-endian machine the
// bytes are swapped on the way in and out, so every processor computes the same values and
// writes the same text.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace processor {

// The bits of `from` as a value of type To, of the same size: what std::bit_cast does, which
// not every C++ library that builds these programs has (the WebAssembly one lacks it).
template <typename To, typename From>
requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
         std::is_trivially_copyable_v<From>) inline To bitCast(const From& from) {
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
}

constexpr std::uint64_t byteSwapped(std::uint64_t word) {
  std::uint64_t swapped = 0;
  for (int byte = 0; byte < 8; ++byte) {
    swapped = swapped << 8 | (word & 0xFF);
    word >>= 8;
  }
  return swapped;
}

static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big,
              "a mixed byte order is not supported");

// The eight characters at `from` as one word, the first in the lowest byte.
inline std::uint64_t loadLittleEndian(const char* from) {
  std::uint64_t word = 0;
  std::memcpy(&word, from, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = byteSwapped(word);
  return word;
}

// Writes `word` as eight characters, its lowest byte first.
inline void storeLittleEndian(char* to, std::uint64_t word) {
  if constexpr (std::endian::native == std::endian::big) word = byteSwapped(word);
  std::memcpy(to, &word, sizeof word);
}

}  // namespace processor
