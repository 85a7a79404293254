// The primality test of prime-test, in a header of its own so that the tests can check it
// in-process over millions of numbers.
#pragma once

#include <cstdint>

// Trial division by 2 and the odd numbers up to the square root: at most 23170 divisions for
// any 32-bit number. `d <= n / d` keeps the bound free of overflow.
inline bool isPrime(std::int32_t n) {
  if (n < 2) return false;
  if (n % 2 == 0) return n == 2;
  for (std::int32_t d = 3; d <= n / d; d += 2) {
    if (n % d == 0) return false;
  }
  return true;
}
