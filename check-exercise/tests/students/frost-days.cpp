// A student's frost-days, written plainly with iostream: with no FAULT defined it is a careful
// solution of the exercise; each FAULT_... makes one typical mistake of a student.
#include <cstdint>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

void show(float t) {
#ifdef FAULT_TWO_DECIMALS
  std::cout << std::fixed << std::setprecision(2) << t;  // -3.50 for -3.5
#else
  std::cout << t;
#endif
}

int main() {
  std::string answer;
  do {
    std::cout << "ADATOK BEOLVASASA\n";
    std::string choice;
    do {
      std::cout << "Fajlbol [F]\nBillentyurol [B]\n";
      if (!(std::cin >> choice)) return 1;
    } while (choice != "F" && choice != "f" && choice != "B" && choice != "b");
    std::vector<float> days;
    std::int32_t count = 0;
    if (choice == "F" || choice == "f") {
      std::cout << "Fajlnev: ";
      std::string name;
      std::cin >> name;
      std::ifstream file(name);
      if (!file) {
        std::cout << "A megadott fajlt nem talalom!\n";
        return 1;
      }
      file >> count;
      std::cout << "Napok szama: " << count << "\n";
      if (count <= 0) {
        std::cout << "Hibas adat!\n";
        return 1;
      }
      days.resize(static_cast<std::size_t>(count));
      for (std::int32_t i = 0; i < count; ++i) {
        file >> days[static_cast<std::size_t>(i)];
        std::cout << i + 1 << ". napi homerseklet: ";
        show(days[static_cast<std::size_t>(i)]);
        std::cout << "\n";
      }
    } else {
      std::cout << "Napok szama (1-365): ";
      std::cin >> count;
      if (count <= 0) {
        std::cout << "Legalabb 1 nap kell!\n";
        return 1;
      }
      if (count > 365) {
        std::cout << "Legfeljebb 365 nap dolgozhato fel!\n";
        return 1;
      }
      days.resize(static_cast<std::size_t>(count));
      for (std::int32_t i = 0; i < count; ++i) {
        std::cout << i + 1 << ". napi homerseklet: ";
        std::cin >> days[static_cast<std::size_t>(i)];
      }
    }
    bool found = false;
    std::int32_t best = 0;
    float warmest = 0;
    for (std::int32_t i = 0; i < count; ++i) {
      const float t = days[static_cast<std::size_t>(i)];
#ifdef FAULT_FIRST
      if (t < 0 && (!found || t > warmest)) {  // the first of equal days stays
#else
      if (t < 0 && (!found || t >= warmest)) {
#endif
        found = true;
        best = i;
        warmest = t;
      }
    }
    if (found) {
      std::cout << "Legmagasabb, fagypont alatti homerseklet napja: " << best + 1 << ".\n";
      std::cout << "Legmagasabb, fagypont alatti homerseklet: ";
      show(warmest);
      std::cout << " fok.\n";
    } else {
      std::cout << "Nem volt fagypont alatti homerseklet.\n";
    }
    std::cout << "Futtassam ujra (I/N)? ";
    if (!(std::cin >> answer)) {
      std::cout << "\n";
      return 0;
    }
  } while (answer != "N" && answer != "n");
  return 0;
}
