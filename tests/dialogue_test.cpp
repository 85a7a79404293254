// The dialogue steps that complex-array, race-ledger and frost-days share: the source menu, the
// file name, the keyboard's count, the restart question and the end of input at each of them.
// One table, which each program's tests instantiate with what it writes (harness::Dialogue).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "harness.hpp"

namespace harness {

std::vector<DialogueCase> dialogueCases(const Dialogue& d) {
  const std::string start = d.title + d.menu;
  const std::string run = start + d.oneRun;
  const std::string ended = "\nHIBA: Varatlanul veget ert a bemenet!\n";
  const std::string b = "b " + d.one;
  const std::vector<Case> cases = {
      {"MenuRepeatsWithoutTitle", "x FF fajl Fajl b " + d.one + " n",
       d.title + d.menu + d.menu + d.menu + d.menu + d.menu + d.oneRun},
      {"MenuTakesEitherCase", "B " + d.one + " I " + b + " n", run + run},
      {"OnlyNAndnStop",
       b + " I " + b + " i " + b + " Nem " + b + " no " + b + " NO " + b + " nn " + b + " n",
       run + run + run + run + run + run + run},
      {"EndOfInputAtMenu", "", start + ended, 1},
      {"EndOfInputAfterAWrongChoice", "x", start + d.menu + ended, 1},
      {"EndOfInputAtFileName", "f", start + "Fajlnev: " + ended, 1},
      {"EndOfInputAtCount", "b", start + d.count + ended, 1},
      {"CountNotANumber", "b sok", start + d.count + "HIBA: Ervenytelen szam!\n", 1},
      {"CountOutOfRange", "b 2147483648", start + d.count + "HIBA: Ervenytelen szam!\n", 1},
      {"EndOfInputAtRestartEndsCleanly", b, run + "\n"},
      {"MissingFile", "f nincs.txt", start + "Fajlnev: A megadott fajlt nem talalom!\n", 1},
      {"EmptyDataFile",
       "f d.txt",
       start + "Fajlnev: HIBA: Hibas vagy hianyos adatfajl!\n",
       1,
       {{"d.txt", "  \n"}}},
  };
  std::vector<DialogueCase> rows;
  for (const Case& c : cases) rows.push_back({d.program, c});
  return rows;
}

TEST_P(SharedDialogue, Transcript) {
  expectTranscript(program(GetParam().program), GetParam().c);
}

std::string dialogueCaseName(const testing::TestParamInfo<DialogueCase>& info) {
  return info.param.c.name;
}

void PrintTo(const DialogueCase& c, std::ostream* os) {
  *os << c.program << ": " << c.c.name;
}

}  // namespace harness
