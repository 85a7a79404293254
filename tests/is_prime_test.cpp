// The primality test of prime-test, checked in-process against a sieve of Eratosthenes over
// every number from 0 to 10,000,000 and over the 100,000 largest 32-bit numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "prime.hpp"

namespace {

struct Range {
  const char* name;
  std::int64_t first;
  std::int64_t last;
};

constexpr std::int64_t kLargest = std::numeric_limits<std::int32_t>::max();
constexpr Range kRanges[] = {
    {"UpToTenMillion", 0, 10'000'000},
    {"LargestHundredThousand", kLargest - 99'999, kLargest},
};

std::size_t offset(Range range, std::int64_t n) {
  return static_cast<std::size_t>(n - range.first);
}

// The primes among first..last: every multiple of every p from 2 up to the square root of
// last, from p * p on, is crossed out. Crossing out the multiples of composite p as well keeps
// the sieve plain; it works on the range alone, so it needs no memory below `first`.
std::vector<bool> sieve(Range range) {
  std::vector<bool> prime(offset(range, range.last) + 1, true);
  for (std::int64_t n = range.first; n < 2; ++n) prime[offset(range, n)] = false;
  for (std::int64_t p = 2; p * p <= range.last; ++p) {
    const std::int64_t start = std::max(p * p, (range.first + p - 1) / p * p);
    for (std::int64_t m = start; m <= range.last; m += p) prime[offset(range, m)] = false;
  }
  return prime;
}

class IsPrime : public testing::TestWithParam<Range> {};

TEST_P(IsPrime, AgreesWithASieve) {
  const Range range = GetParam();
  const std::vector<bool> prime = sieve(range);
  for (std::int64_t n = range.first; n <= range.last; ++n) {
    ASSERT_EQ(isPrime(static_cast<std::int32_t>(n)), prime[offset(range, n)]) << n;
  }
}

void PrintTo(const Range& range, std::ostream* os) {
  *os << range.first << ".." << range.last;
}

std::string rangeName(const testing::TestParamInfo<Range>& info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(, IsPrime, testing::ValuesIn(kRanges), rangeName);

}  // namespace
