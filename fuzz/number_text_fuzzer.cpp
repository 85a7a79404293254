// Differential fuzz target for the number reader and the number text: arbitrary bytes are read
// by console::Input and by std::istringstream side by side, and numbers taken from the same
// bytes are written by the console toolkit and by std::ostringstream. The same bytes are read
// too as a data file is, in entries of one or two numbers, where a number's text is handed on
// to be copied when it is what the number text writes. The first difference stops the run:
// the outcome of a read (a value, end of input, invalid), the value bit for bit, the unread
// rest, a character of number text, or a text handed on that the number text would not write.
//
// The first byte picks the reader's buffer size (a few bytes, so that numbers cross refills,
// or the full size), the second the sequence of reads; the rest is the text. The first eight
// bytes make a long decimal near the midpoint between two floats too, read both ways.
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "processor.hpp"
#include "reading.hpp"
#include "writing.hpp"

namespace {

[[noreturn]] void differ(const char* what, const std::string& detail) {
  std::fprintf(stderr, "difference in %s: %s\n", what, detail.c_str());
  std::abort();
}

bool allSpace(const std::string& text) {
  return text.find_first_not_of(" \t\n\v\f\r") == std::string::npos;
}

std::string streamText(double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

// The console toolkit writes negative zero as "0" and every NaN as "nan".
std::string expectedText(double value) {
  if (std::isnan(value)) return "nan";
  if (value == 0) return "0";
  return streamText(value);
}

void checkText(double value) {
  char buffer[32];
  const std::string_view text = console::formatReal(value, buffer);
  if (text != expectedText(value)) differ("double text", std::string(text));
}

void checkText(float value) {
  char buffer[console::kMaxNumberText];
  const std::string text(buffer, console::putReal(buffer, value));
  if (text != expectedText(static_cast<double>(value))) differ("float text", text);
}

void checkText(std::int64_t value) {
  char buffer[console::kMaxNumberText];
  const std::string text(buffer, console::putInt(buffer, value));
  if (text != std::to_string(value)) differ("integer text", text);
  checkText(static_cast<double>(value));  // a whole real
}

template <typename T>
bool same(T a, T b) {
  if constexpr (std::is_same_v<T, float>) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
  } else {
    return a == b;
  }
}

// One read both ways; false once the reads have failed, as a program stops there.
template <typename T>
bool readBoth(std::istringstream& stream, console::Input& input, const std::string& text) {
  T expected{};
  const std::streampos before = stream.tellg();
  stream >> expected;
  T value{};
  const console::Read read = input.number(value);
  if (stream.fail()) {
    const std::string left = before < 0 ? "" : text.substr(static_cast<std::size_t>(before));
    const console::Read wanted = allSpace(left) ? console::Read::end : console::Read::invalid;
    if (read != wanted) differ("outcome of a failed read", left.substr(0, 40));
    return false;
  }
  if (read != console::Read::ok) differ("outcome of a read", "not ok");
  if (!same(value, expected)) differ("value", std::to_string(value));
  return true;
}

bool readWordBoth(std::istringstream& stream, console::Input& input) {
  std::string expected;
  std::string word;
  const bool streamOk = static_cast<bool>(stream >> expected);
  const console::Read read = input.word(word);
  if (streamOk != (read == console::Read::ok)) differ("outcome of a word", expected);
  if (streamOk && word != expected) differ("word", word);
  return streamOk;
}

// A pipe that holds `text`, to be read from the returned descriptor.
int pipeWith(const std::string& text) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) std::abort();
  if (::write(pipeFds[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    std::abort();  // the pipe holds more than the longest input
  }
  ::close(pipeFds[1]);
  return pipeFds[0];
}

template <typename T, bool kAsReal>
std::string numberText(T value) {
  char buffer[console::kMaxNumberText];
  if constexpr (std::is_same_v<T, float>) {
    return {buffer, console::putReal(buffer, value)};
  } else if constexpr (kAsReal) {
    return {buffer, console::putReal(buffer, static_cast<double>(value))};
  } else {
    return {buffer, console::putInt(buffer, value)};
  }
}

// The numbers that the stream reads from `text`, in entries of N, as a data file is read.
template <typename T, std::size_t N, bool kAsReal>
void checkDataFile(const std::string& text, std::size_t bufferSize,
                   console::Scan scan = console::Scan::processor) {
  std::istringstream stream(text);
  std::vector<T> expected;
  for (T value{}; stream >> value;) expected.push_back(value);
  const std::size_t entries = expected.size() / N;
  const int fd = pipeWith(text);
  {
    console::Input input(fd, false, bufferSize);
    input.useScan(scan);
    std::size_t i = 0;
    const auto check = [&](const console::NumberRead<T>& number) {
      if (!same(number.value, expected[i])) differ("value in a data file", text.substr(0, 40));
      if (!number.text.empty()) {
        const std::string_view copied(number.text.first, number.text.size);
        if (copied != numberText<T, kAsReal>(number.value)) {
          differ("text handed on", std::string(copied));
        }
      }
      ++i;
    };
    console::Read read = console::Read::invalid;
    if constexpr (N == 1) {
      read = input.numbers<T, 1, kAsReal>(static_cast<std::int64_t>(entries), check);
    } else {
      read = input.numbers<T, 2, kAsReal>(static_cast<std::int64_t>(entries),
                                          [&](const auto& a, const auto& b) {
                                            check(a);
                                            check(b);
                                          });
    }
    if (read != console::Read::ok || i != entries * N) differ("outcome of a data file", "");
  }
  ::close(fd);
}

// A decimal of 20 to 800 significant digits at or beside the midpoint between a float and the
// next one, where only exact arithmetic tells the nearest float: the bits of the float, the
// count of digits and the way the text is made come from `data`. The midpoint's exact digits
// are printed from its double, which holds it.
std::string longDecimalNearAMidpoint(const std::uint8_t* data, std::size_t size) {
  std::uint8_t bytes[8] = {};
  std::memcpy(bytes, data, std::min(size, sizeof bytes));
  std::uint32_t bits = 0;
  std::memcpy(&bits, bytes, sizeof bits);
  // Half of them among the subnormal floats and the least normal ones.
  bits = (bytes[4] & 1) != 0 ? bits % 0x01000000 : bits % 0x7F800000;
  const float value = std::bit_cast<float>(bits);
  const float next = std::nextafter(value, std::numeric_limits<float>::infinity());
  const double midpoint =
      (static_cast<double>(value) + (std::isinf(next) ? 0x1p128 : static_cast<double>(next))) / 2;
  char exact[900];
  std::snprintf(exact, sizeof exact, "%.799e", midpoint);
  std::string digits(exact, std::strchr(exact, 'e'));
  digits.erase(1, 1);  // the point
  int exponent = std::atoi(std::strchr(exact, 'e') + 1);
  const std::size_t count = 20 + (bytes[5] | bytes[6] << 8) % 781;
  switch (bytes[7] % 4) {
    case 0:  // the midpoint, with trailing zeros up to the count
      break;
    case 1:  // just below it
      digits.resize(count);
      break;
    case 2:  // just above it
      digits.resize(count);
      digits += "1";
      break;
    default: {  // a digit of the first `count` changed by one, up or down
      const std::size_t at = (bytes[6] | bytes[5] << 8) % count;
      digits.resize(count);
      digits[at] = static_cast<char>(digits[at] == '9' ? '8' : digits[at] + 1);
      break;
    }
  }
  std::string text = (bytes[4] & 2) != 0 ? "-" : "";
  if ((bytes[4] & 4) != 0 && exponent < 0) {  // every zero written out
    text += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  } else {
    exponent -= (bytes[4] & 8) != 0 ? static_cast<int>(digits.size()) - 1 : 0;  // a whole number
    if ((bytes[4] & 8) == 0) digits.insert(1, ".");
    text += digits + "e" + std::to_string(exponent);
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;

  // Number text for values made of the same bytes.
  std::uint64_t bits = 0;
  std::memcpy(&bits, data, std::min(size, sizeof bits));
  checkText(std::bit_cast<double>(bits));
  checkText(std::bit_cast<float>(static_cast<std::uint32_t>(bits)));
  checkText(static_cast<std::int64_t>(bits));
  checkText(static_cast<std::int64_t>(static_cast<std::int32_t>(bits)));
  checkText(static_cast<float>(static_cast<std::int32_t>(bits % 2'000'000) - 1'000'000) / 100);

  const std::size_t bufferSize =
      data[0] < 192 ? data[0] % 16 + 1 : console::Input::kDefaultBufferSize;
  const unsigned plan = data[1];
  const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);

  {
    const std::string decimal = longDecimalNearAMidpoint(data, size);
    const int fd = pipeWith(decimal + " x");
    console::Input input(fd, false, bufferSize);
    std::istringstream stream(decimal + " x");
    readBoth<float>(stream, input, decimal);
    ::close(fd);
  }

  // Whole numbers of data files with the vector scan, where there is one, and the portable one.
  for (const console::Scan scan : {console::Scan::processor, console::Scan::portable}) {
    checkDataFile<std::int32_t, 1, false>(text, bufferSize, scan);
  }
  checkDataFile<std::int32_t, 2, true>(text, bufferSize);
  checkDataFile<float, 1, true>(text, bufferSize);

  const int fd = pipeWith(text);
  {
    console::Input input(fd, false, bufferSize);
    std::istringstream stream(text);
    // Two bits of the plan a read: whole numbers, floats or words, in turn.
    bool going = true;
    for (int step = 0; going && step < 64; ++step) {
      switch ((plan >> (2 * (step % 4))) & 3) {
        case 0:
        case 1:
          going = readBoth<std::int32_t>(stream, input, text);
          break;
        case 2:
          going = readBoth<float>(stream, input, text);
          break;
        default:
          going = readWordBoth(stream, input);
          break;
      }
    }
    // The unread rest, word by word.
    while (going) going = readWordBoth(stream, input);
  }
  ::close(fd);
  return 0;
}
