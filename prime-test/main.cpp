// prime-test: reads one whole number and says whether it is a prime.
#include <cstdint>

#include "dialogue.hpp"

using console::out;

namespace {

// Trial division by 2 and the odd numbers up to the square root: at most 23170 divisions for
// any 32-bit number. `d <= n / d` keeps the bound free of overflow.
bool isPrime(std::int32_t n) {
  if (n < 2) return false;
  if (n % 2 == 0) return n == 2;
  for (std::int32_t d = 3; d <= n / d; d += 2) {
    if (n % d == 0) return false;
  }
  return true;
}

void dialogue() {
  out << "PRIMSZAMOK VIZSGALATA\n" << '\n' << "Szam: ";
  std::int32_t n = 0;
  const console::Read read = console::keyboard().number(n);
  out << '\n';
  if (read == console::Read::end) console::fail(console::kEndOfInput);
  if (read == console::Read::invalid) console::fail(console::kInvalidNumber);
  if (n < 1) {
    out << "HIBA: Az 1-nel kisebb egesz szamok nem megengedettek!\n";
    console::fail("Magyarul: Csak termeszetes szamokat fogadok el...");
  }
  out << "A(z) " << n << (isPrime(n) ? " primszam." : " nem primszam.") << '\n';
}

}  // namespace

int main() {
  return console::run(dialogue);
}
