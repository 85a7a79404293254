// race-ledger: reads a bettor's weekly wins and losses, from the keyboard or a data file, and
// writes the week after which the running balance was highest, with that balance.
#include <cstdint>
#include <limits>

#include "dialogue.hpp"
#include "options.hpp"

using console::out;

namespace {

constexpr console::CountMessages kCounts = {.most = 100,
                                            .tooFew = "HIBA: Legalabb 1 napnak lennie kell!",
                                            .tooManyBefore = "HIBA: Maximum ",
                                            .tooManyAfter = " db het kezelheto!",
                                            .tooFewInFile = "Hibas adat!"};

// The running balance after each week read so far, and the earliest week with the highest of
// them. The balance before the first week is no candidate, so a run of losses reports week 1.
struct Ledger {
  std::int64_t weeks = 0;
  std::int64_t balance = 0;   // 64 bits: a sum of 32-bit results cannot overflow it
  std::int64_t bestWeek = 0;  // numbered from 1
  std::int64_t bestBalance = std::numeric_limits<std::int64_t>::min();  // below any balance

  void add(std::int32_t result) {
    ++weeks;
    balance += result;
    if (balance > bestBalance) {
      bestWeek = weeks;
      bestBalance = balance;
    }
  }
};

Ledger readKeyboard() {
  out << "Konyvelendo hetek szama: ";
  const std::int32_t count = console::askCount(kCounts);
  Ledger ledger;
  for (std::int32_t i = 0; i < count; ++i) {
    out << i + 1 << ". het eredmenye: ";
    ledger.add(console::askInt());
  }
  return ledger;
}

// The count and each week read are echoed, a line each.
Ledger readDataFile() {
  console::DataFile file = console::askDataFile();
  const std::int32_t count = file.readInt();
  out << "Hetek szama: " << count << '\n';
  if (count < 1) console::fail(kCounts.tooFewInFile);
  console::NumberedLines echo(". het eredmenye: ");
  Ledger ledger;
  file.readEach<std::int32_t>(count, [&](const console::NumberRead<std::int32_t>& result) {
    echo.write(result.value, result.text);
    ledger.add(result.value);
  });
  // A copy: what the loop adds to is then a local that no write of the echo can reach, which the
  // compiler keeps in registers, where the returned object itself would be the caller's memory.
  return Ledger(ledger);
}

void dialogue() {
  do {
    out << "LOVERSENY-KONYVELES\n"
        << "Adatok beolvasasa\n";
    const Ledger ledger = console::chooseDataFile() ? readDataFile() : readKeyboard();
    out << "Legjobb anyagi helyzetunk: " << ledger.bestWeek << ". het;\n"
        << "Ekkor osszesen " << ledger.bestBalance << " Forintunk volt.\n";
  } while (console::askRestart("Futtassam ujra (I/N)? "));
}

}  // namespace

constexpr console::About kAbout = {
    .name = "race-ledger",
    .description =
        "Egy loversenyfogado heti nyeresegeit es veszteseit olvassa be forintban, a\n"
        "billentyuzetrol vagy egy adatfajlbol, es kiirja, melyik het utan volt a legtobb\n"
        "penze, es mennyi.\n",
    .dataFile =
        "Adatfajl: egyszeru szoveg, a szamokat barmilyen ures hely valasztja el. Elol\n"
        "a hetek szama (legalabb 1), utana minden het eredmenye, vesztesegnel negativ,\n"
        "mind 32 bites egesz szam.\n",
    .counts = kCounts,
};

int main(int argc, char* argv[]) {
  return console::run(argc, argv, kAbout, dialogue);
}
