/*
 * Runs the frost-days program on scripted input and compares its complete output with text put
 * together from the constants and small builders at the top. The builders model one pass through
 * the dialogue, from the title to the restart question, so a session with a restart is simply two
 * passes joined. A table of cases feeds the main parameterized test, and the same constants supply
 * the dialogue tests that other programs share. Two further checks cover a very long echo and the
 * showing of each prompt before its answer is typed. Input is not echoed, so expected prompts
 * follow one another without the answers between them.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "harness.hpp"

namespace {

using harness::Case;

// The full path, with the suffix that the runner needs. The shared suites below take the bare name
// "frost-days" instead, because the harness adds the path itself.
const std::string kProgram = harness::program("frost-days");

// The title stays apart from the menu because a wrong choice repeats only the menu, while a
// restart shows both. These strings are initialized in order of definition, so each must stand
// above the constants and tables built from it.
const std::string kTitle = "ADATOK BEOLVASASA\n";
const std::string kMenu = "Fajlbol [F]\nBillentyurol [B]\n";
const std::string kStart = kTitle + kMenu;
const std::string kCount = "Napok szama (1-365): ";
const std::string kRestart = "Futtassam ujra (I/N)? ";
// Ends with the restart question, as warmest() does, so that the next run's text can be appended
// directly.
const std::string kNoFrost = "Nem volt fagypont alatti homerseklet.\n" + kRestart;
const std::string kBadFile = "HIBA: Hibas vagy hianyos adatfajl!\n";

// The prompts share one line, since no typed line end reaches the output: prompts(2) gives "1.
// napi homerseklet: 2. napi homerseklet: ".
std::string prompts(int count) {
  std::string text;
  for (int k = 1; k <= count; ++k) text += std::to_string(k) + ". napi homerseklet: ";
  return text;
}

// Takes the temperature as the text the program prints, not as a number: an input of -.00001 is
// expected as "-1e-05".
std::string warmest(int day, const std::string& temperature) {
  return "Legmagasabb, fagypont alatti homerseklet napja: " + std::to_string(day) +
         ".\nLegmagasabb, fagypont alatti homerseklet: " + temperature + " fok.\n" + kRestart;
}

std::string keyboardRun(int count, const std::string& result) {
  return kStart + kCount + prompts(count) + result;
}

// The file branch echoes the count and every day as the value stored.
std::string fileEcho(const std::vector<std::string>& days) {
  // The count comes from the list, so this fits only files that are read to the end. Cases that
  // fail partway write out their shorter echo by hand.
  std::string text = kStart + "Fajlnev: Napok szama: " + std::to_string(days.size()) + "\n";
  for (std::size_t i = 0; i < days.size(); ++i) {
    text += std::to_string(i + 1) + ". napi homerseklet: " + days[i] + "\n";
  }
  return text;
}

// The keyboard answers for `count` days: day 1 at -1, every other day at 1.
std::string keyboardDays(int count) {
  // Day 1 is already in the text, so the loop adds count - 1 answers: for 3 the result is "b 3 -1
  // 1 1 n".
  std::string text = "b " + std::to_string(count) + " -1";
  for (int i = 1; i < count; ++i) text += " 1";
  return text + " n";
}

// Every seventh day is negative: -7, -14, up to -994. The warmest day below zero is therefore day
// 7. The count is well above 365, which limits only the keyboard.
std::string thousandDays() {
  std::string text = "1000";
  for (int i = 1; i <= 1000; ++i) text += " " + std::to_string(i % 7 == 0 ? -i : i);
  return text;
}

// Must use the same formula as thousandDays(), as the echo is expected to repeat its numbers.
std::vector<std::string> thousandDaysEcho() {
  std::vector<std::string> days;
  for (int i = 1; i <= 1000; ++i) days.push_back(std::to_string(i % 7 == 0 ? -i : i));
  return days;
}

// Each entry gives a name, the input, the expected output and, where needed, the exit status and
// files. Among equal warmest days the last wins: -3.5, -1, 2, -1 gives day 4. Zero is not frost. A
// count is read only as far as its digits go, so "2.5 -1" means two days, .5 and -1, and day 2
// wins. Input that ends at the restart question adds a line end and still exits with 0, whereas
// the cases that end in an error message exit with 1 and never reach that question.
const Case kCases[] = {
    {"FileWorkedExample",
     "f\nnapok.txt\nn\n",
     fileEcho({"-3.5", "-1", "2", "-1"}) + warmest(4, "-1"),
     0,
     {{"napok.txt", "4\n-3.5\n-1\n2\n-1\n"}}},
    {"ByteOrderMarkAtTheStartIsSkipped",
     "f\nnapok.txt\nn\n",
     fileEcho({"-3.5", "-1", "2", "-1"}) + warmest(4, "-1"),
     0,
     {{"napok.txt",
       "\xEF\xBB\xBF"
       "4\r\n-3.5\r\n-1\r\n2\r\n-1\r\n"}}},
    {"ByteOrderMarkElsewhereIsAStrayByte",
     "f d.txt",
     kStart + "Fajlnev: Napok szama: 2\n" + kBadFile,
     1,
     {{"d.txt", "2 \xEF\xBB\xBF-1 -2"}}},
    {"SecondByteOrderMarkIsAStrayByte",
     "f d.txt",
     kStart + "Fajlnev: " + kBadFile,
     1,
     {{"d.txt",
       "\xEF\xBB\xBF\xEF\xBB\xBF"
       "1 -1"}}},
    {"KeyboardWarmestOfThree", "B 3 -5 -2 -7 N", keyboardRun(3, warmest(2, "-2"))},
    {"LaterOfEqualDaysWins", "b 4 -3.5 -1 2 -1 n", keyboardRun(4, warmest(4, "-1"))},
    {"AllEqualGivesLastDay", "b 3 -1 -1 -1 n", keyboardRun(3, warmest(3, "-1"))},
    {"NoFrost", "b 3 0 3 0.5 n", keyboardRun(3, kNoFrost)},
    {"NegativeZeroIsNoFrost",
     "f d.txt n",
     fileEcho({"0", "0"}) + kNoFrost,
     0,
     {{"d.txt", "2 -0 -1e-50"}}},
    {"SmallMagnitudes", "b 1 -0.001 i b 1 -0.5 i b 1 -.00001 n",
     keyboardRun(1, warmest(1, "-0.001")) + keyboardRun(1, warmest(1, "-0.5")) +
         keyboardRun(1, warmest(1, "-1e-05"))},
    {"SixSignificantDigits",
     "f d.txt n",
     fileEcho({"-0.1", "-123.457", "-12.25", "-1.23457e+06", "3.40282e+38"}) + warmest(1, "-0.1"),
     0,
     {{"d.txt", "5 -0.1 -123.4567 -12.25e0 -1234567 3.4028234e38"}}},
    // An echo copies a number's text where it is what the program writes for the value, and
    // writes the value otherwise: below 1e-4 with an exponent, without a plus sign, leading or
    // trailing zeros, or a minus sign on zero, and with six significant digits.
    {"EchoCopiesOnlyTheTextThatTheProgramWrites",
     "f d.txt n",
     fileEcho({"5e-05", "-5e-05", "0.0001", "-0.0001", "0.0001", "1e-05", "9.9e-05", "9e-05",
               "-9e-05", "0", "0", "0", "0.5", "-0.25", "0.25", "999999", "1e+06", "1.23457e+06"}) +
         warmest(2, "-5e-05"),
     0,
     {{"d.txt",
       "18 0.00005 -0.00005 0.0001 -0.0001 0.00010 0.00001 0.000099 0.00009 -0.00009 0.0 -0.0 -0 "
       "0.5 -000.25 +0.25 999999 1000000 1234567"}}},
    // Long decimals near the least floats, rounded to the nearest float as on Linux: a tie
    // between 0 and the least subnormal float goes to the float, and 1.5 times it to twice it.
    {"LongDecimalJustAboveHalfTheLeastFloat", "B 1 -7.006492321624085354618647916449581e-46 n",
     keyboardRun(1, warmest(1, "-1.4013e-45"))},
    {"LongDecimalAtATieBetweenSubnormals", "b 1 -2.10194769648722560638559437493487420e-45 n",
     keyboardRun(1, warmest(1, "-2.8026e-45"))},
    // The largest subnormal float, and a decimal nearer the least normal one, which is colder.
    {"NeighboursAtTheLeastNormalFloat", "b 2 -1.17549421e-38 -1.1754943e-38 n",
     keyboardRun(2, warmest(1, "-1.17549e-38"))},
    {"LongDecimalsNearTheLeastFloatsInAFile",
     "f d.txt n",
     fileEcho({"-1.4013e-45", "-2.8026e-45"}) + warmest(1, "-1.4013e-45"),
     0,
     {{"d.txt",
       "2 -7.006492321624085354618647916449581e-46 -2.10194769648722560638559437493487420e-45"}}},
    {"KeyboardDayLimit", keyboardDays(365), keyboardRun(365, warmest(1, "-1"))},
    {"FileOfThousandDays",
     "f d.txt n",
     fileEcho(thousandDaysEcho()) + warmest(7, "-7"),
     0,
     {{"d.txt", thousandDays()}}},
    {"NumbersAfterTheLastDayAreNotRead",
     "f d.txt n",
     fileEcho({"-2"}) + warmest(1, "-2"),
     0,
     {{"d.txt", "1 -2 -1 x"}}},
    {"TypeAheadAnswersTheNextPrompts", "b 3\n-5 -2 -7\nn\n", keyboardRun(3, warmest(2, "-2"))},
    {"SecondRunWithoutFrostForgetsTheFirst", "b 1 -1 I b 2 1 2 n",
     keyboardRun(1, warmest(1, "-1")) + keyboardRun(2, kNoFrost)},
    {"SecondRunColderThanTheFirstBest", "b 1 -1 I b 2 5 -9 n",
     keyboardRun(1, warmest(1, "-1")) + keyboardRun(2, warmest(2, "-9"))},

    {"KeyboardCountZero", "b 0", kStart + kCount + "Legalabb 1 nap kell!\n", 1},
    {"KeyboardCountNegative", "b -5", kStart + kCount + "Legalabb 1 nap kell!\n", 1},
    {"KeyboardCountAboveLimit", "b 366", kStart + kCount + "Legfeljebb 365 nap dolgozhato fel!\n",
     1},
    {"FileCountZero",
     "f d.txt",
     kStart + "Fajlnev: Napok szama: 0\nHibas adat!\n",
     1,
     {{"d.txt", "0"}}},

    {"TemperatureOutOfFloatRange", "b 1 1e50",
     kStart + kCount + prompts(1) + "HIBA: Ervenytelen szam!\n", 1},
    {"TemperatureNotANumber", "b 1 hideg",
     kStart + kCount + prompts(1) + "HIBA: Ervenytelen szam!\n", 1},
    {"ExponentWithoutDigits", "b 1 -1e", kStart + kCount + prompts(1) + "HIBA: Ervenytelen szam!\n",
     1},
    {"FractionOfCountIsTheFirstDay", "b 2.5 -1 n", keyboardRun(2, warmest(2, "-1"))},
    {"EndOfInputAtTemperature", "b 2 -1",
     kStart + kCount + prompts(2) + "\nHIBA: Varatlanul veget ert a bemenet!\n", 1},

    {"TemperatureOutOfRangeInFile",
     "f d.txt",
     kStart + "Fajlnev: Napok szama: 2\n1. napi homerseklet: -1\n" + kBadFile,
     1,
     {{"d.txt", "2 -1 -1e39"}}},
    {"ShortFile",
     "f d.txt",
     kStart + "Fajlnev: Napok szama: 3\n1. napi homerseklet: -1\n" + kBadFile,
     1,
     {{"d.txt", "3 -1"}}},
    {"FractionOfFileCountIsTheFirstDay",
     "f d.txt",
     kStart + "Fajlnev: Napok szama: 1\n1. napi homerseklet: 0.5\n" + kNoFrost + "\n",
     0,
     {{"d.txt", "1.5"}}},
};

class FrostDays : public testing::TestWithParam<Case> {};

// Besides the output and status, expectTranscript requires that standard error is empty and that
// no signal ended the program.
TEST_P(FrostDays, Transcript) {
  harness::expectTranscript(kProgram, GetParam());
}

// The names become part of the test names, so they must be unique and free of spaces and hyphens.
INSTANTIATE_TEST_SUITE_P(, FrostDays, testing::ValuesIn(kCases), harness::caseName);

using harness::SharedDialogue;

// The last argument leaves out the title and menu, because dialogueCases puts them in front
// itself; keyboardRun() here would double them. "1 -4" is what follows "b " in the input: one day
// at -4.
INSTANTIATE_TEST_SUITE_P(
    FrostDays, SharedDialogue,
    testing::ValuesIn(harness::dialogueCases({"frost-days", kTitle, kMenu, kCount, "1 -4",
                                              kCount + prompts(1) + warmest(1, "-4")})),
    harness::dialogueCaseName);

// Echo lines of numbers of many lengths, up to the longest text of a float, in random order,
// cross the end of the output buffer again and again: each line must be written whole where it
// falls.
TEST(FrostDaysConsole, LongEchoLinesAcrossTheOutputBuffer) {
  // Each text is already in the form the program writes, so the same strings serve as file data
  // and as expected echo. The entry at index 3 is the closest to zero and so the warmest; the loop
  // below relies on that position.
  const std::string kTexts[] = {"-1.5", "-3.40282e+38", "-12.25", "-1e-05", "-123.456", "-7"};
  // A fixed seed gives the same sequence on every run, so a failure can be repeated.
  std::mt19937 random(28);
  std::vector<std::string> days;
  int last = 0;  // the last of the warmest days, -1e-05
  for (int day = 1; day <= 300000; ++day) {
    const std::size_t pick = random() % std::size(kTexts);
    days.push_back(kTexts[pick]);
    // Overwritten at each occurrence, since the later of equal days wins.
    if (pick == 3) last = day;
  }
  std::string data = std::to_string(days.size());
  for (const std::string& day : days) data += " " + day;
  const harness::Result result = harness::run(kProgram, "f d.txt n", {.files = {{"d.txt", data}}});
  // Stops here on a timeout, as the output would then be incomplete and the comparison below would
  // tell nothing.
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(result.signal, 0);
  // On failure only the size and the last 200 bytes are shown. The size check keeps the unsigned
  // subtraction from wrapping when the output is shorter than that.
  EXPECT_TRUE(result.out == fileEcho(days) + warmest(last, "-1e-05"))  // not printed: megabytes
      << result.out.size() << " bytes, ending "
      << result.out.substr(result.out.size() > 200 ? result.out.size() - 200 : 0);
  EXPECT_EQ(result.status, 0);
}

using harness::EveryPromptIsShownBeforeTheProgramWaits;

// Each answer is sent only once the output so far ends with the step's prompt. The second
// temperature step therefore expects both prompts in a row. The two equal days make day 2 the
// result.
INSTANTIATE_TEST_SUITE_P(FrostDays, EveryPromptIsShownBeforeTheProgramWaits,
                         testing::Values(harness::Conversation{"frost-days",
                                                               {
                                                                   {kMenu, "b\n"},
                                                                   {kCount, "2\n"},
                                                                   {prompts(1), "-2.5\n"},
                                                                   {prompts(2), "-2.5\n"},
                                                                   {kRestart, "n\n"},
                                                               },
                                                               keyboardRun(2, warmest(2, "-2.5"))}),
                         harness::conversationName);

}  // namespace
