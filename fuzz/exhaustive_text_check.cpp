// Checks the number text of the two short paths against the general routine for every value
// they can take: every 32-bit whole number written as a real, and every float from 5e-5 to 2e6
// (the short path's range and some way past both ends), of either sign. Checks too the texts
// that an echo copies as they were read: every 32-bit whole number in its own text, and every
// decimal of up to seven digits with and without a point, of either sign, leading zeros
// included; each must be read as the general routine reads it, and be copied exactly where its
// text is what the number text writes. Prints the count checked and the first differences;
// exits with 1 if there was one. Last, it reads decimals of 20 to 800 digits near the
// midpoints between floats, as strtof reads them.
//
//   exhaustive-text-check ints|floats|read-ints|read-decimals|read-long
#include <unistd.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "reading.hpp"
#include "scan.hpp"
#include "writing.hpp"

namespace {

std::uint64_t differences = 0;

// The text of the general routine; zero is "0" whatever its sign, as the console writes it.
std::string_view generalText(double value, char (&buffer)[32]) {
  if (value == 0) return "0";
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
  return {buffer, result.ptr};
}

template <typename T>
void check(T value) {
  char ours[console::kMaxNumberText];
  char theirs[32];
  const std::string_view text(ours, console::putReal(ours, value));
  const std::string_view expected = generalText(static_cast<double>(value), theirs);
  if (text != expected && ++differences <= 10) {
    std::printf("%a: %.*s instead of %.*s\n", static_cast<double>(value),
                static_cast<int>(text.size()), text.data(), static_cast<int>(expected.size()),
                expected.data());
  }
}

void report(const std::string& what, std::string_view text, std::string_view detail) {
  if (++differences <= 10) {
    std::printf("%s: \"%.*s\" %.*s\n", what.c_str(), static_cast<int>(text.size()), text.data(),
                static_cast<int>(detail.size()), detail.data());
  }
}

// A number's text at the start of a buffer as the reader holds it: a blank after it, then a
// stop mark and more room to load words.
struct Buffer {
  char bytes[64] = {};
  const char* end = nullptr;
  std::string_view set(std::string_view text) {
    std::memset(bytes, 0, sizeof bytes);
    std::memcpy(bytes, text.data(), text.size());
    bytes[text.size()] = '\n';
    end = bytes + text.size() + 1;
    return {bytes, text.size()};
  }
};

// Every 32-bit whole number in its own text, read as a whole number and as a real's part.
std::uint64_t checkReadInts() {
  std::uint64_t checked = 0;
  Buffer buffer;
  for (std::int64_t value = INT32_MIN; value <= INT32_MAX; ++value, ++checked) {
    char text[console::kMaxNumberText];
    const std::string_view written = buffer.set({text, console::putInt(text, value)});
    std::int32_t read = 0;
    bool plain = false;
    const char* last = console::scan::wholeNumber<false>(buffer.bytes, buffer.end, read, plain);
    if (last != buffer.bytes + written.size() || read != value || !plain) {
      report("read-int", written, "not read whole, or not plain");
    }
    last = console::scan::wholeNumber<true>(buffer.bytes, buffer.end, read, plain);
    char real[console::kMaxNumberText];
    const std::string_view realText(real, console::putReal(real, static_cast<double>(value)));
    if (last != buffer.bytes + written.size() || read != value || plain != (realText == written)) {
      report("read-int as real", written, realText);
    }
  }
  return checked;
}

// Every decimal of one to seven digits, with a point before any of them but the first or
// without one, of either sign: read in place where it is no longer than seven characters after
// the sign (the rest take the general path), to the value that from_chars reads, and copied
// exactly where the text is what the float's number text is.
std::uint64_t checkReadDecimals() {
  std::uint64_t checked = 0;
  Buffer buffer;
  std::uint64_t limit = 1;
  for (int digits = 1; digits <= 7; ++digits) {
    limit *= 10;
    for (std::uint64_t mantissa = 0; mantissa < limit; ++mantissa) {
      char plainDigits[8];
      std::snprintf(plainDigits, sizeof plainDigits, "%0*llu", digits,
                    static_cast<unsigned long long>(mantissa));
      for (int point = 0; point < digits; ++point) {  // digits before the point; 0 for none
        for (const bool minus : {false, true}) {
          std::string text = minus ? "-" : "";
          text.append(plainDigits, static_cast<std::size_t>(point == 0 ? digits : point));
          if (point != 0) text.append(".").append(plainDigits + point);
          const std::string_view held = buffer.set(text);
          float expected = 0;
          std::from_chars(text.data() + minus, text.data() + text.size(), expected);
          if (minus) expected = -expected;
          float read = 0;
          bool plain = false;
          const char* last = console::scan::decimal(buffer.bytes, buffer.end, read, plain);
          checked += last != nullptr;
          if (last == nullptr) continue;  // longer than the short path takes: the general one
          char written[console::kMaxNumberText];
          const std::string_view writtenText(written, console::putReal(written, read));
          if (last != buffer.bytes + held.size() ||
              std::bit_cast<std::uint32_t>(read) != std::bit_cast<std::uint32_t>(expected) ||
              plain != (writtenText == held)) {
            report("read-decimal", held, writtenText);
          }
        }
      }
    }
  }
  return checked;
}

// Decimals of 20 to 800 significant digits at and beside the midpoint above each float of a
// set, read by the reader as a data file's numbers are (through a file) and by strtof: every
// float within 2^16 of the least subnormal, of the least normal float and of the largest float,
// and every 1021st float in between. Each midpoint is written exactly, cut after a count of
// digits that goes from 20 to 800 and back (just below it), and cut with a 1 after the
// digits (just above it), of either sign.
std::uint64_t checkReadLong() {
  std::uint64_t checked = 0;
  std::vector<std::uint32_t> floats;
  constexpr std::uint32_t kWindow = 1 << 16;
  constexpr std::uint32_t kLargest = 0x7F7FFFFF;
  for (std::uint32_t bits = 0; bits <= kLargest; bits += 1021) floats.push_back(bits);
  for (std::uint32_t bits = 0; bits < kWindow; ++bits) {
    floats.push_back(bits);
    floats.push_back(0x00800000 - kWindow / 2 + bits);
    floats.push_back(kLargest - bits);
  }
  std::string texts;
  std::vector<std::string> batch;
  const auto readBatch = [&] {
    char name[] = "/tmp/exhaustive-text-check-XXXXXX";
    const int fd = ::mkstemp(name);
    ::unlink(name);
    if (fd < 0 || ::write(fd, texts.data(), texts.size()) != static_cast<ssize_t>(texts.size())) {
      std::perror("temporary file");
      std::exit(2);
    }
    ::lseek(fd, 0, SEEK_SET);
    console::Input input(fd, false);
    for (const std::string& text : batch) {
      float read = 0;
      const console::Read outcome = input.number(read);
      const float expected = std::strtof(text.c_str(), nullptr);
      const console::Read wanted =
          std::isinf(expected) ? console::Read::invalid : console::Read::ok;
      if (outcome != wanted ||
          (outcome == console::Read::ok &&
           std::bit_cast<std::uint32_t>(read) != std::bit_cast<std::uint32_t>(expected))) {
        report("read-long", text.substr(0, 60), "read otherwise than by strtof");
      }
      ++checked;
      if (outcome != console::Read::ok) break;  // the rest of the batch is not read after it
    }
    ::close(fd);
    texts.clear();
    batch.clear();
  };
  int count = 20;
  int step = 1;
  for (const std::uint32_t bits : floats) {
    const float value = std::bit_cast<float>(bits);
    const double midpoint =
        (static_cast<double>(value) +
         (bits == kLargest ? 0x1p128 : static_cast<double>(std::bit_cast<float>(bits + 1)))) /
        2;
    char exact[900];
    std::snprintf(exact, sizeof exact, "%.799e", midpoint);
    const char* const exponent = std::strchr(exact, 'e');
    const std::string digits(static_cast<const char*>(exact), exponent);
    const std::string cut = digits.substr(0, static_cast<std::size_t>(count) + 1);
    for (const std::string& mantissa : {digits, cut, cut + "1"}) {
      for (const char* sign : {"", "-"}) {
        batch.push_back(sign + mantissa + exponent);
        texts += batch.back() + "\n";
        if (std::isinf(std::strtof(batch.back().c_str(), nullptr))) readBatch();
      }
    }
    if (batch.size() >= 30000) readBatch();
    if (count == 800 || (count == 20 && step < 0)) step = -step;
    count += step;
  }
  readBatch();
  return checked;
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::string_view what = argc > 1 ? argv[1] : "";
  std::uint64_t checked = 0;
  if (what == "ints") {
    for (std::int64_t value = INT32_MIN; value <= INT32_MAX; ++value, ++checked) {
      check(static_cast<double>(value));
    }
  } else if (what == "floats") {
    for (const float sign : {1.0F, -1.0F}) {
      for (float value = 5e-5F; value < 2e6F; value = std::nextafter(value, 3e6F), ++checked) {
        check(sign * value);
      }
    }
  } else if (what == "read-ints") {
    checked = checkReadInts();
  } else if (what == "read-decimals") {
    checked = checkReadDecimals();
  } else if (what == "read-long") {
    checked = checkReadLong();
  } else {
    std::fprintf(stderr,
                 "usage: exhaustive-text-check ints|floats|read-ints|read-decimals|read-long\n");
    return 2;
  }
  std::printf("%s: %llu checked, %llu different\n", argv[1],
              static_cast<unsigned long long>(checked),
              static_cast<unsigned long long>(differences));
  return differences == 0 ? 0 : 1;
}
