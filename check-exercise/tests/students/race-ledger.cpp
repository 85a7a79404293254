// A student's race-ledger, written plainly with iostream: with no FAULT defined it is a careful
// solution of the exercise; each FAULT_... makes one typical mistake of a student.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#ifdef FAULT_WRAP
using Balance = std::int32_t;  // the sum of 32-bit results, in 32 bits
Balance add(Balance a, std::int32_t b) {
  return static_cast<Balance>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
#else
using Balance = std::int64_t;
Balance add(Balance a, std::int32_t b) {
  return a + b;
}
#endif

#ifdef FAULT_ACCENTS
const char* const kBest = "Legjobb anyagi helyzetünk: ";
#else
const char* const kBest = "Legjobb anyagi helyzetunk: ";
#endif

#ifdef FAULT_NO_BLANK
const char* const kFileName = "Fajlnev:";
#else
const char* const kFileName = "Fajlnev: ";
#endif

int main() {
  std::string answer;
  do {
    std::cout << "LOVERSENY-KONYVELES\nAdatok beolvasasa\n";
    std::string choice;
    do {
      std::cout << "Fajlbol [F]\nBillentyurol [B]\n";
#ifdef FAULT_REPEATS
      std::cin >> choice;  // at the end of input: the menu again, for ever
#else
      if (!(std::cin >> choice)) return 1;
#endif
    } while (choice != "F" && choice != "f" && choice != "B" && choice != "b");
    std::vector<std::int32_t> weeks;
    std::int32_t count = 0;
    if (choice == "F" || choice == "f") {
      std::cout << kFileName;
      std::string name;
      std::cin >> name;
      std::ifstream file(name);
      if (!file) {
        std::cout << "A megadott fajlt nem talalom!\n";
        return 1;
      }
      file >> count;
      std::cout << "Hetek szama: " << count << "\n";
      if (count <= 0) {
        std::cout << "Hibas adat!\n";
        return 1;
      }
      weeks.resize(static_cast<std::size_t>(count));
      for (std::int32_t i = 0; i < count; ++i) {
        file >> weeks[static_cast<std::size_t>(i)];
        std::cout << i + 1 << ". het eredmenye: " << weeks[static_cast<std::size_t>(i)] << "\n";
      }
#ifdef FAULT_DELETES
      file.close();
      std::filesystem::remove(name);  // and leaves a read-only folder behind
      std::filesystem::create_directory("szemet");
      std::ofstream("szemet/fajl.txt") << "x";
      std::filesystem::permissions(
          "szemet", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
#endif
    } else {
      std::cout << "Konyvelendo hetek szama: ";
      std::cin >> count;
      if (count <= 0) {
        std::cout << "HIBA: Legalabb 1 napnak lennie kell!\n";
        return 1;
      }
      if (count > 100) {
        std::cout << "HIBA: Maximum 100 db het kezelheto!\n";
        return 1;
      }
      weeks.resize(static_cast<std::size_t>(count));
      for (std::int32_t i = 0; i < count; ++i) {
        std::cout << i + 1 << ". het eredmenye: ";
        std::cin >> weeks[static_cast<std::size_t>(i)];
      }
    }
    std::int32_t best = 0;
    Balance bestBalance = 0;
    Balance balance = 0;
    for (std::int32_t i = 0; i < count; ++i) {
#ifdef FAULT_SQUARE
      balance = 0;  // each week summed again from week 1
      for (std::int32_t k = 0; k <= i; ++k)
        balance = add(balance, weeks[static_cast<std::size_t>(k)]);
#else
      balance = add(balance, weeks[static_cast<std::size_t>(i)]);
#endif
#ifdef FAULT_LATEST
      if (i == 0 || balance >= bestBalance) {
#else
      if (i == 0 || balance > bestBalance) {
#endif
        best = i;
        bestBalance = balance;
      }
    }
    std::cout << kBest << best + 1 << ". het;\n";
    std::cout << "Ekkor osszesen " << bestBalance << " Forintunk volt.\n";
    std::cout << "Futtassam ujra (I/N)? ";
    if (!(std::cin >> answer)) {
      std::cout << "\n";
      return 0;
    }
  } while (answer != "N" && answer != "n");
  return 0;
}
