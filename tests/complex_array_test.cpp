#include <gtest/gtest.h>

#include <string>

#include "harness.hpp"

namespace {

using harness::Case;

const std::string kProgram = harness::program("complex-array");

const std::string kTitle = "KOMPLEX SZAMOK KEPZESE\nFeldolgozas:\n";
const std::string kMenu = "Fajlbol [F]\nBillentyurol [B]\nValasztas: ";
const std::string kStart = kTitle + kMenu;
const std::string kRestart = "Ujrainditas (I/N): ";
const std::string kCount = "Tomb elemszama: ";
const std::string kTooFew = "HIBA: Legalabb 1 elem kell!\n";
const std::string kBadFile = "HIBA: Hibas vagy hianyos adatfajl!\n";

std::string prompts(int count) {
  std::string text;
  for (int k = 1; k <= count; ++k) {
    text +=
        std::to_string(k) + ". szam valos resze: " + std::to_string(k) + ". szam kepzetes resze: ";
  }
  return text;
}

std::string results(const std::string& sum, const std::string& product) {
  return "EREDMENYEK:\nTomb-osszeg: " + sum + "\nTomb-szorzat: " + product + "\n" + kRestart;
}

std::string keyboardRun(int count, const std::string& sum, const std::string& product) {
  return kStart + kCount + prompts(count) + results(sum, product);
}

std::string fileRun(const std::string& echo, const std::string& sum, const std::string& product) {
  return kStart + "Fajlnev: " + echo + results(sum, product);
}

std::string repeat(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

// 35 elements of -2147483647+0i: the product overflows to -inf at the last one, and inf times
// 0 gives NaN.
const std::string kHuge = "35\n" + repeat("-2147483647 0\n", 35);

const Case kCases[] = {
    {"KeyboardWorkedExample", "B\n2\n1\n2\n3\n-4\nn\n", keyboardRun(2, "4-2i", "11+2i")},
    {"FileWorkedExample",
     "f\nadat.txt\nn\n",
     fileRun("1+2i\n3-4i\n", "4-2i", "11+2i"),
     0,
     {{"adat.txt", "2\n1 2\n3 -4\n"}}},
    {"OneElementIsSumAndProduct", "b 1 5 -7 N", keyboardRun(1, "5-7i", "5-7i")},
    {"ThreeElements",
     "F szam.txt n",
     fileRun("2+3i\n4+5i\n-1+1i\n", "5+9i", "-15-29i"),
     0,
     {{"szam.txt", "3 2 3 4 5 -1 1"}}},
    {"NegativeZeroImaginaryPartIsZero", "b 2 -3 0 -2 0 n", keyboardRun(2, "-5+0i", "6+0i")},
    {"NegativeZeroRealPartIsZero", "b 2 0 0 -5 3 n", keyboardRun(2, "-5+3i", "0+0i")},
    {"SixSignificantDigits",
     "f d.txt n",
     fileRun("999999+1i\n1.23457e+06+1i\n", "2.23457e+06+2i", "1.23457e+12+2.23457e+06i"),
     0,
     {{"d.txt", "2 999999 1 1234567 1"}}},
    {"OneMillionInExponentForm", "b 1 1000000 -1000000 n",
     keyboardRun(1, "1e+06-1e+06i", "1e+06-1e+06i")},
    {"OverflowGivesInfinityAndNan",
     "f huge.txt n",
     fileRun(repeat("-2.14748e+09+0i\n", 35), "-7.51619e+10+0i", "-inf+nani"),
     0,
     {{"huge.txt", kHuge}}},
    {"NumbersAfterTheLastPairAreNotRead",
     "f d.txt n",
     fileRun("1+2i\n3-4i\n", "4-2i", "11+2i"),
     0,
     {{"d.txt", "2 1 2 3 -4 x 99 -1"}}},
    {"MenuRepeatsWithoutTitle", "x FF bb Fajl b 1 1 1 n",
     kTitle + repeat(kMenu, 5) + kCount + prompts(1) + results("1+1i", "1+1i")},
    {"OnlyNAndnStop", "b 1 1 1 I b 1 2 2 no B 1 3 3 NO b 1 4 4 Nem b 1 5 5 i b 1 6 6 n",
     keyboardRun(1, "1+1i", "1+1i") + keyboardRun(1, "2+2i", "2+2i") +
         keyboardRun(1, "3+3i", "3+3i") + keyboardRun(1, "4+4i", "4+4i") +
         keyboardRun(1, "5+5i", "5+5i") + keyboardRun(1, "6+6i", "6+6i")},
    {"TwoRunsShareNothing",
     "f d.txt I b 1 7 0 n",
     fileRun("1+2i\n3-4i\n", "4-2i", "11+2i") + keyboardRun(1, "7+0i", "7+0i"),
     0,
     {{"d.txt", "2 1 2 3 -4"}}},
    {"FileNameEndsAtBlank",
     "f my data.txt",
     fileRun("1+1i\n", "1+1i", "1+1i") + kStart + "\nHIBA: Varatlanul veget ert a bemenet!\n",
     1,
     {{"my", "1 1 1"}}},

    {"KeyboardCountZero", "b 0", kStart + kCount + kTooFew, 1},
    {"KeyboardCountNegative", "b -5", kStart + kCount + kTooFew, 1},
    {"KeyboardCountIsNotAllocatedUpFront", "b 2000000000 1 2",
     kStart + kCount + prompts(1) +
         "2. szam valos resze: \nHIBA: Varatlanul veget ert a bemenet!\n",
     1},
    {"FileCountZero", "f d.txt", kStart + "Fajlnev: " + kTooFew, 1, {{"d.txt", "0 1 1"}}},
    {"FileCountNegative", "f d.txt", kStart + "Fajlnev: " + kTooFew, 1, {{"d.txt", "-3"}}},
    {"MissingFile", "f nincs.txt", kStart + "Fajlnev: A megadott fajlt nem talalom!\n", 1},

    // Numbers are read as the stream reads them: signs, leading zeros, and a number ends where
    // its digits end.
    {"SignsAndLeadingZeros", "b +2 007 -0 +1 -01 n", keyboardRun(2, "8-1i", "7-7i")},
    {"NumberEndsAtItsDigits", "b 1 12abc",
     kStart + kCount + prompts(1) + "HIBA: Ervenytelen szam!\n", 1},
    {"FractionIsNotWhole", "b 1 1.5", kStart + kCount + prompts(1) + "HIBA: Ervenytelen szam!\n",
     1},
    {"CountNotANumber", "b sok", kStart + kCount + "HIBA: Ervenytelen szam!\n", 1},
    {"CountOutOfRange", "b 2147483648", kStart + kCount + "HIBA: Ervenytelen szam!\n", 1},
    {"PartsAtTheLimits", "b 2 -2147483648 2147483647 0 1 n",
     keyboardRun(2, "-2.14748e+09+2.14748e+09i", "-2.14748e+09-2.14748e+09i")},
    {"EndOfInputAtMenu", "", kStart + "\nHIBA: Varatlanul veget ert a bemenet!\n", 1},
    {"EndOfInputAtElement", "b 3 1 2 3",
     kStart + kCount + prompts(2) + "\nHIBA: Varatlanul veget ert a bemenet!\n", 1},
    {"EndOfInputAtRestartEndsCleanly", "b 1 1 1", keyboardRun(1, "1+1i", "1+1i") + "\n"},

    {"ShortDataFile",
     "f d.txt",
     kStart + "Fajlnev: 1+2i\n3+4i\n" + kBadFile,
     1,
     {{"d.txt", "3 1 2 3 4 5"}}},
    {"EmptyDataFile", "f d.txt", kStart + "Fajlnev: " + kBadFile, 1, {{"d.txt", ""}}},
    {"GarbageInDataFile",
     "f d.txt",
     kStart + "Fajlnev: 1+2i\n" + kBadFile,
     1,
     {{"d.txt", "2 1 2 3 x"}}},
    {"DataFileValueOutOfRange",
     "f d.txt",
     kStart + "Fajlnev: " + kBadFile,
     1,
     {{"d.txt", "1 1 99999999999"}}},
    {"DataFileClaimsMoreThanItHolds",
     "f d.txt",
     kStart + "Fajlnev: 1+2i\n" + kBadFile,
     1,
     {{"d.txt", "2000000000 1 2"}}},
};

class ComplexArray : public testing::TestWithParam<Case> {};

TEST_P(ComplexArray, Transcript) {
  harness::expectTranscript(kProgram, GetParam());
}

INSTANTIATE_TEST_SUITE_P(, ComplexArray, testing::ValuesIn(kCases), harness::caseName);

TEST(ComplexArrayConsole, EveryPromptIsShownBeforeTheProgramWaits) {
  const harness::Result result =
      harness::converse(kProgram, {
                                      {"Valasztas: ", "b\n"},
                                      {kCount, "2\n"},
                                      {"1. szam valos resze: ", "1\n"},
                                      {"1. szam kepzetes resze: ", "2\n"},
                                      {"2. szam valos resze: ", "3\n"},
                                      {"2. szam kepzetes resze: ", "-4\n"},
                                      {kRestart, "n\n"},
                                  });
  ASSERT_FALSE(result.timedOut) << result.out;
  EXPECT_EQ(result.out, keyboardRun(2, "4-2i", "11+2i"));
  EXPECT_EQ(result.status, 0);
}

TEST(ComplexArrayConsole, DirectoryIsNotADataFile) {
  const harness::Result result = harness::run(kProgram, "f mappa", {.folders = {"mappa"}});
  EXPECT_EQ(result.out, kStart + "Fajlnev: A megadott fajlt nem talalom!\n");
  EXPECT_EQ(result.status, 1);
}

TEST(ComplexArrayConsole, MemoryFollowsTheElementsRead) {
  if (harness::kSanitized) GTEST_SKIP() << "sanitizers need the address space";
  if (harness::kUnderWine) GTEST_SKIP() << "Wine needs more address space than the limit";
  // The file claims two thousand million elements; 64 MiB of address space is plenty for two.
  const harness::Result result = harness::run(
      kProgram, "f d.txt", {.files = {{"d.txt", "2000000000 1 2"}}, .addressSpaceLimit = 64 << 20});
  EXPECT_EQ(result.out, kStart + "Fajlnev: 1+2i\n" + kBadFile);
  EXPECT_EQ(result.status, 1);
}

TEST(ComplexArrayConsole, RunningOutOfMemoryIsReported) {
  if (harness::kSanitized) GTEST_SKIP() << "sanitizers need the address space";
  if (harness::kUnderWine) GTEST_SKIP() << "Wine needs more address space than the limit";
  // Nothing is kept per element, so it takes a word longer than the memory left: a file name.
  const harness::Result result =
      harness::run(kProgram, "f " + std::string(60 << 20, 'x'), {.addressSpaceLimit = 40 << 20});
  EXPECT_EQ(result.out, kStart + "Fajlnev: HIBA: Nincs eleg memoria!\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.signal, 0);
}

}  // namespace
