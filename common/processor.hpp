// What differs between processors, and nothing else: the order of the bytes in a word, the
// bits of a value seen as another type, and the vector unit that the reader's scan of whole
// numbers may use (see digitBits16 below). The number text reads and writes eight characters at a
// time as one 64-bit word whose lowest byte is the first character; on a big-endian machine the
// bytes are swapped on the way in and out, so every processor computes the same values and
// writes the same text.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

// The digits among 16 characters at once, with the processor's vector unit where every
// processor of the architecture has one (SSE2 on x86-64): the build stays at the architecture's
// baseline. Elsewhere the reader takes its portable path, eight characters to a word.
#ifdef __SSE2__
inline constexpr bool kVectorUnit = true;

// Bit i set where from[i] is a digit, of the 16 characters at `from`.
inline unsigned digitBits16(const char* from) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  // '0' to '9' become the signed bytes -128 to -119, and no other byte does.
  const __m128i moved = _mm_add_epi8(bytes, _mm_set1_epi8(static_cast<char>(0x80 - '0')));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(moved, _mm_set1_epi8(-118))));
}
#else
inline constexpr bool kVectorUnit = false;

inline unsigned digitBits16(const char*) {  // never called: the portable path is taken
  return 0;
}
#endif

}  // namespace processor
