// Checks the number text of the two short paths against the general routine for every value
// they can take: every 32-bit whole number written as a real, and every float from 5e-5 to 2e6
// (the short path's range and some way past both ends), of either sign. Prints the count
// checked and the first differences; exits with 1 if there was one.
//
//   exhaustive-text-check ints|floats
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "reading.hpp"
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
  } else {
    std::fprintf(stderr, "usage: exhaustive-text-check ints|floats\n");
    return 2;
  }
  std::printf("%s: %llu checked, %llu different\n", argv[1],
              static_cast<unsigned long long>(checked),
              static_cast<unsigned long long>(differences));
  return differences == 0 ? 0 : 1;
}
