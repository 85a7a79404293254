// race-ledger: reads a bettor's weekly wins and losses, from the keyboard or a data file, and
// writes the week after which the running balance was highest, with that balance.
#include <cstdint>
#include <deque>
#include <string>

#include "dialogue.hpp"

using console::out;

namespace {

constexpr std::int32_t kMaxKeyboardWeeks = 100;

using Results = std::deque<std::int32_t>;  // grows with the weeks actually read

Results readKeyboard() {
  out << "Konyvelendo hetek szama: ";
  const std::int32_t count = console::askInt();
  if (count < 1) console::fail("HIBA: Legalabb 1 napnak lennie kell!");
  if (count > kMaxKeyboardWeeks) {
    console::fail("HIBA: Maximum " + std::to_string(kMaxKeyboardWeeks) + " db het kezelheto!");
  }
  Results results;
  for (std::int32_t i = 0; i < count; ++i) {
    out << i + 1 << ". het eredmenye: ";
    results.push_back(console::askInt());
  }
  return results;
}

Results readDataFile() {
  console::DataFile file = console::askDataFile();
  const std::int32_t count = file.readInt();
  out << "Hetek szama: " << count << '\n';
  if (count < 1) console::fail("Hibas adat!");
  Results results;
  for (std::int32_t i = 0; i < count; ++i) {
    results.push_back(file.readInt());
    out << i + 1 << ". het eredmenye: " << results.back() << '\n';
  }
  return results;
}

struct BestWeek {
  std::int64_t week = 0;     // numbered from 1
  std::int64_t balance = 0;  // 64 bits: a sum of 32-bit results cannot overflow it
};

// The earliest week with the highest running balance. The balance before the first week is
// no candidate, so a run of losses reports week 1.
BestWeek findBestWeek(const Results& results) {
  BestWeek best;
  std::int64_t week = 0;
  std::int64_t balance = 0;
  for (const std::int32_t result : results) {
    ++week;
    balance += result;
    if (week == 1 || balance > best.balance) best = {week, balance};
  }
  return best;
}

void dialogue() {
  do {
    out << "LOVERSENY-KONYVELES\n"
        << "Adatok beolvasasa\n";
    const Results results = console::chooseDataFile() ? readDataFile() : readKeyboard();
    const BestWeek best = findBestWeek(results);
    out << "Legjobb anyagi helyzetunk: " << best.week << ". het;\n"
        << "Ekkor osszesen " << best.balance << " Forintunk volt.\n";
  } while (console::askRestart("Futtassam ujra (I/N)? "));
}

}  // namespace

int main() {
  return console::run(dialogue);
}
