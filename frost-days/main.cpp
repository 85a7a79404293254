// frost-days: reads daily temperatures, from the keyboard or a data file, and writes the day
// with the highest temperature below freezing, with that temperature.
#include <cstdint>
#include <limits>

#include "dialogue.hpp"
#include "options.hpp"

using console::out;

namespace {

constexpr console::CountMessages kCounts = {.most = 365,
                                            .tooFew = "Legalabb 1 nap kell!",
                                            .tooManyBefore = "Legfeljebb ",
                                            .tooManyAfter = " nap dolgozhato fel!",
                                            .tooFewInFile = "Hibas adat!"};

// The warmest day strictly below zero among the days read so far; of equal temperatures the
// later day wins. A NaN is never below zero. Whether a day is below zero is a coin toss in real
// data, and a branch on it alone would be guessed wrong every other day; a new warmest frost
// day soon becomes rare, so the one branch is on both tests at once.
struct FrostDay {
  std::int64_t days = 0;
  std::int64_t day = 0;                                         // numbered from 1; 0 for none
  float temperature = -std::numeric_limits<float>::infinity();  // below every day's

  bool found() const { return day != 0; }

  void add(float t) {
    ++days;
    if ((t < 0) + (t >= temperature) == 2) {  // both tests, then one branch; && branches twice
      day = days;
      temperature = t;
    }
  }
};

FrostDay readKeyboard() {
  out << "Napok szama (1-" << kCounts.most << "): ";
  const std::int32_t count = console::askCount(kCounts);
  FrostDay warmest;
  for (std::int32_t i = 0; i < count; ++i) {
    out << i + 1 << ". napi homerseklet: ";
    warmest.add(console::askFloat());
  }
  return warmest;
}

// The count and each day read are echoed, a line each.
FrostDay readDataFile() {
  console::DataFile file = console::askDataFile();
  const std::int32_t count = file.readInt();
  out << "Napok szama: " << count << '\n';
  if (count < 1) console::fail(kCounts.tooFewInFile);
  console::NumberedLines echo(". napi homerseklet: ");
  FrostDay warmest;
  file.readEach<float>(count, [&](const console::NumberRead<float>& temperature) {
    echo.write(temperature.value, temperature.text);
    warmest.add(temperature.value);
  });
  // A copy: what the loop adds to is then a local that no write of the echo can reach, which the
  // compiler keeps in registers, where the returned object itself would be the caller's memory.
  return FrostDay(warmest);
}

void dialogue() {
  do {
    out << "ADATOK BEOLVASASA\n";
    const FrostDay warmest = console::chooseDataFile() ? readDataFile() : readKeyboard();
    if (warmest.found()) {
      out << "Legmagasabb, fagypont alatti homerseklet napja: " << warmest.day << ".\n"
          << "Legmagasabb, fagypont alatti homerseklet: " << warmest.temperature << " fok.\n";
    } else {
      out << "Nem volt fagypont alatti homerseklet.\n";
    }
  } while (console::askRestart("Futtassam ujra (I/N)? "));
}

}  // namespace

constexpr console::About kAbout = {
    .name = "frost-days",
    .description =
        "Napi homersekleteket olvas be a billentyuzetrol vagy egy adatfajlbol, es kiirja\n"
        "a legmelegebb fagypont alatti napot a homersekletevel.\n",
    .dataFile =
        "Adatfajl: egyszeru szoveg, a szamokat barmilyen ures hely valasztja el. Elol\n"
        "a napok szama (legalabb 1), utana minden nap homerseklete tizedes szamkent,\n"
        "tizedesponttal, peldaul -3.5.\n",
    .counts = kCounts,
};

int main(int argc, char* argv[]) {
  return console::run(argc, argv, kAbout, dialogue);
}
