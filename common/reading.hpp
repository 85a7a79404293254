// Reading: checked reads of words and numbers with the semantics of formatted stream
// extraction.
//
// Data files of millions of numbers go through here, so the common case takes a short path: a
// number that lies whole in the read buffer is parsed in place. Everything else takes the
// general path, which gives the same result.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "platform.hpp"
#include "processor.hpp"
#include "scan.hpp"
#include "writing.hpp"

namespace console {

enum class Read { ok, end, invalid };

// Blanks, tabs and line ends: ' ' and '\t' to '\r', looked up in a table of the 256 bytes, one
// load where a test of the range and of a bit took six instructions.
inline constexpr auto kSpaces = [] {
  std::array<bool, 256> spaces{};
  for (const char c : {' ', '\t', '\n', '\v', '\f', '\r'})
    spaces[static_cast<unsigned char>(c)] = true;
  return spaces;
}();

inline bool isSpace(char c) {
  return kSpaces[static_cast<unsigned char>(c)];
}

// The scans that the short path of Input::numbers may take for whole numbers: the processor's,
// with its vector unit where it has one (processor::kVectorUnit), or the portable one, eight
// characters to a word, which is the processor's where it has no vector unit. The programs take
// the processor's; a user that holds one against the other, as the tests and the fuzzer do,
// chooses by Input::useScan.
enum class Scan { processor, portable };

// A number read by Input::numbers, with its text as read where that is the text the number
// text writes for it (a copy then writes the same bytes); empty otherwise.
template <typename T>
struct NumberRead {
  T value{};
  ReadText text;
};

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
  // Reads a word as word() does; one that begins with a double or a single quote is read up to
  // the matching quote instead, blanks included, and the quotes are left out. Read::invalid when
  // the line ends before the closing quote, Read::end when the data does. What follows the quote
  // stays for the next read.
  Read quotedWord(std::string& text);
  Read number(std::int32_t& value);
  Read number(float& value);

  // Reads `count` times `N` numbers of type T, as number() reads them, and hands each N of them
  // to `each` as NumberRead<T> values. Stops at the first read that is not ok and returns it.
  // With `kAsReal`, whole numbers count as plain text only where a real's text would be the
  // same. Inline, so that the loop keeps its position in registers.
  template <typename T, std::size_t N, bool kAsReal, typename Each>
  Read numbers(std::int64_t count, Each each);

  // Skips a UTF-8 byte-order mark (EF BB BF) if the data begins with one.
  void skipByteOrderMark();

  // The scan that numbers() takes from its next call on; Scan::processor unless chosen.
  void useScan(Scan scan) { vectorScan_ = processor::kVectorUnit && scan == Scan::processor; }

 private:
  template <bool kAsReal, bool kVector>
  static const char* scanInPlace(const char* p, const char* end, std::int32_t& value, bool& plain) {
    return scan::wholeNumber<kAsReal, kVector>(p, end, value, plain);
  }
  template <bool kAsReal, bool kVector>
  static const char* scanInPlace(const char* p, const char* end, float& value, bool& plain) {
    return scan::decimal(p, end, value, plain);
  }

  // The entries from pos_ on that lie whole in the buffer, in the common short form, handed to
  // `each` in one loop that keeps its place in registers; stops at the start of the first entry
  // that the general reader must take. Returns the count of entries left.
  // With `kVector`, whole numbers are scanned with the processor's vector unit.
  template <typename T, std::size_t N, bool kAsReal, bool kVector, typename Each>
  std::int64_t inBuffer(std::int64_t count, Each& each);

  // The loop of inBuffer, once a buffer. Built into numbers(), but where the engine optimises
  // only the calls that begin once it is ready (platform::kOptimisedOnlyInNewCalls): there it
  // is a function of its own, so that the calls after the first few run optimised.
  template <typename T, std::size_t N, bool kAsReal, bool kVector, typename Each>
  std::int64_t shortPath(std::int64_t count, Each& each) {
    if constexpr (platform::kOptimisedOnlyInNewCalls) {
      return inBufferApart<T, N, kAsReal, kVector>(count, each);
    } else {
      return inBuffer<T, N, kAsReal, kVector>(count, each);
    }
  }
  template <typename T, std::size_t N, bool kAsReal, bool kVector, typename Each>
  [[gnu::noinline]] std::int64_t inBufferApart(std::int64_t count, Each& each) {
    return inBuffer<T, N, kAsReal, kVector>(count, each);
  }

  int peek() { return pos_ != end_ || refill() ? static_cast<unsigned char>(*pos_) : -1; }
  void advance() { ++pos_; }
  bool refill();
  // Reads more data after the bytes not yet taken, which move to the start of the buffer; false
  // at the end of the data, or when the buffer is full.
  bool readMore();
  bool skipSpace();
  Read readInt(std::int32_t& value);
  Read readFloat(float& value);

  int fd_;
  bool flushOutput_;
  std::size_t bufferSize_;
  static constexpr std::size_t kPadding = 16;  // a stop mark after the data, and room to look
  std::unique_ptr<char[]> buffer_;
  const char* pos_ = nullptr;
  const char* end_ = nullptr;
  bool atEnd_ = false;
  bool vectorScan_ = processor::kVectorUnit;
};

template <typename T, std::size_t N, bool kAsReal, typename Each>
Read Input::numbers(std::int64_t count, Each each) {
  // Whole numbers have a vector scan, which pays where they run to eight digits or more, two
  // words of the portable scan (race-ledger's weeks); for the parts of reals (complex-array),
  // mostly of up to six digits, it took 4% longer than the one word of the portable scan, and
  // they keep that. The loop is built twice where both may run.
  const bool vector =
      processor::kVectorUnit && std::is_same_v<T, std::int32_t> && !kAsReal && vectorScan_;
  while ((count = vector ? shortPath<T, N, kAsReal, true>(count, each)
                         : shortPath<T, N, kAsReal, false>(count, each)) > 0) {
    // An entry that the loop left to the general reader, which may refill the buffer: its
    // numbers are written from their values.
    NumberRead<T> read[N];
    for (NumberRead<T>& number : read) {
      T value{};  // a local of its own: read[] stays in registers
      if (const Read result = this->number(value); result != Read::ok) return result;
      number.value = value;
    }
    [&]<std::size_t... K>(std::index_sequence<K...>) {
      each(read[K]...);
    }
    (std::make_index_sequence<N>());
    --count;
  }
  return Read::ok;
}

template <typename T, std::size_t N, bool kAsReal, bool kVector, typename Each>
std::int64_t Input::inBuffer(std::int64_t count, Each& each) {
  const char* p = pos_;
  const char* const end = end_;
  NumberRead<T> read[N];
  // One number into read[k]; false when it is not of the common short form, or may go on past
  // the buffer.
  const auto readOne = [&](std::size_t k) {
    // Mostly one blank or line end between numbers. Then the next number starts one byte on,
    // which the processor goes on with before the two bytes are tested.
    if (isSpace(p[0]) && !isSpace(p[1])) {  // the stop mark has defined bytes after it
      ++p;
    } else {
      while (isSpace(*p)) ++p;  // the stop mark ends the run
    }
    bool plain = false;
    const char* const next = scanInPlace<kAsReal, kVector>(p, end, read[k].value, plain);
    if (next == nullptr) return false;
    read[k].text = {p, plain ? static_cast<std::size_t>(next - p) : 0};
    p = next;
    return true;
  };
  for (; count > 0; --count) {
    const char* const entry = p;
    const bool whole = [&]<std::size_t... K>(std::index_sequence<K...>) {
      return (readOne(K) && ...);
    }
    (std::make_index_sequence<N>());
    if (!whole) {
      p = entry;  // the general reader takes the whole entry
      break;
    }
    [&]<std::size_t... K>(std::index_sequence<K...>) {
      each(read[K]...);
    }
    (std::make_index_sequence<N>());
  }
  pos_ = p;
  return count;
}

}  // namespace console
