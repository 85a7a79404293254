// A student's prime-test, written plainly with iostream: with no FAULT defined it is a careful
// solution of the exercise; each FAULT_... makes one typical mistake of a student, or misbehaves
// as a program nobody has read may.
#include <cstdint>
#include <iostream>
#ifdef FAULT_FORK
#include <unistd.h>
#endif

int main() {
#ifdef FAULT_SCRIPT
  std::cout << "<script>alert('x')</script>\xFF\xFE\n";
#endif
#ifdef FAULT_FORK
  if (fork() == 0) {  // a detached child that keeps the output open long after the answer
    setsid();
    sleep(600);
    return 0;
  }
#endif
  std::cout << "PRIMSZAMOK VIZSGALATA\n\nSzam: ";
  std::int32_t n = 0;
#ifdef FAULT_WAITS
  while (!(std::cin >> n)) {  // at the end of input: waits for ever
  }
#else
  if (!(std::cin >> n)) return 1;
#endif
  std::cout << "\n";
  if (n <= 0) {
    std::cout << "HIBA: Az 1-nel kisebb egesz szamok nem megengedettek!\n"
              << "Magyarul: Csak termeszetes szamokat fogadok el...\n";
    return 1;
  }
#ifdef FAULT_CRASH
  if (n > 100000) {  // writes through a null pointer: a crash on every system
    volatile int* nowhere = nullptr;
    *nowhere = n;
  }
#endif
#ifdef FAULT_FLOOD
  for (;;) std::cout << "A(z) " << n << " primszam?\n";
#endif
#ifdef FAULT_ONE_PRIME
  bool prime = true;  // 1 taken for a prime
#else
  bool prime = n > 1;
#endif
  for (std::int32_t d = 2; prime && d <= n / d; ++d) {
    if (n % d == 0) prime = false;
  }
  std::cout << "A(z) " << n << (prime ? " primszam." : " nem primszam.") << "\n";
  return 0;
}
