// frost-days: reads daily temperatures, from the keyboard or a data file, and writes the day
// with the highest temperature below freezing, with that temperature.
#include <cstdint>
#include <deque>
#include <string>

#include "dialogue.hpp"

using console::out;

namespace {

constexpr std::int32_t kMaxKeyboardDays = 365;

using Temperatures = std::deque<float>;  // grows with the days actually read

Temperatures readKeyboard() {
  out << "Napok szama (1-" << kMaxKeyboardDays << "): ";
  const std::int32_t count = console::askInt();
  if (count < 1) console::fail("Legalabb 1 nap kell!");
  if (count > kMaxKeyboardDays) {
    console::fail("Legfeljebb " + std::to_string(kMaxKeyboardDays) + " nap dolgozhato fel!");
  }
  Temperatures temperatures;
  for (std::int32_t i = 0; i < count; ++i) {
    out << i + 1 << ". napi homerseklet: ";
    temperatures.push_back(console::askFloat());
  }
  return temperatures;
}

Temperatures readDataFile() {
  console::DataFile file = console::askDataFile();
  const std::int32_t count = file.readInt();
  out << "Napok szama: " << count << '\n';
  if (count < 1) console::fail("Hibas adat!");
  Temperatures temperatures;
  for (std::int32_t i = 0; i < count; ++i) {
    temperatures.push_back(file.readFloat());
    out << i + 1 << ". napi homerseklet: " << temperatures.back() << '\n';
  }
  return temperatures;
}

struct FrostDay {
  bool found = false;
  std::int64_t day = 0;  // numbered from 1
  float temperature = 0;
};

// The warmest day strictly below zero; of equal temperatures the later day wins. A NaN is
// never below zero.
FrostDay findWarmestFrostDay(const Temperatures& temperatures) {
  FrostDay warmest;
  std::int64_t day = 0;
  for (const float t : temperatures) {
    ++day;
    if (t < 0 && (!warmest.found || t >= warmest.temperature)) warmest = {true, day, t};
  }
  return warmest;
}

void dialogue() {
  do {
    out << "ADATOK BEOLVASASA\n";
    const Temperatures temperatures = console::chooseDataFile() ? readDataFile() : readKeyboard();
    const FrostDay warmest = findWarmestFrostDay(temperatures);
    if (warmest.found) {
      out << "Legmagasabb, fagypont alatti homerseklet napja: " << warmest.day << ".\n"
          << "Legmagasabb, fagypont alatti homerseklet: " << warmest.temperature << " fok.\n";
    } else {
      out << "Nem volt fagypont alatti homerseklet.\n";
    }
  } while (console::askRestart("Futtassam ujra (I/N)? "));
}

}  // namespace

int main() {
  return console::run(dialogue);
}
