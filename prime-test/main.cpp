// prime-test: reads one whole number and says whether it is a prime.
#include <cstdint>

#include "dialogue.hpp"
#include "options.hpp"
#include "prime.hpp"

using console::out;

namespace {

void dialogue() {
  out << "PRIMSZAMOK VIZSGALATA\n" << '\n' << "Szam: ";
  std::int32_t n = 0;
  const console::Read read = console::keyboard().number(n);
  out << '\n';
  // The outcome is judged before n, which holds a typed number only after a successful read. Each
  // check relies on console::fail not returning, or control would run on to the verdict.
  if (read == console::Read::end) console::fail(console::kEndOfInput);
  if (read == console::Read::invalid) console::fail(console::kInvalidNumber);
  // 1 gets past this check and is reported as not a prime, since isPrime returns false below 2; 0
  // and negative numbers stop here.
  if (n < 1) {
    out << "HIBA: Az 1-nel kisebb egesz szamok nem megengedettek!\n";
    console::fail("Magyarul: Csak termeszetes szamokat fogadok el...");
  }
  out << "A(z) " << n << (isPrime(n) ? " primszam." : " nem primszam.") << '\n';
  console::keepLastWords();
}

}  // namespace

constexpr console::About kAbout = {
    .name = "prime-test",
    .description = "Beolvas egy pozitiv egesz szamot, es megmondja, primszam-e.\n",
    .dataFile = {},  // it reads no data file
};

int main(int argc, char* argv[]) {
  return console::run(argc, argv, kAbout, dialogue);
}
