/*
 * Runs race-ledger on scripted input and checks the whole of its output, with its exit status,
 * against text put together here. Small builders lay out the transcript of one keyboard run or one
 * file run, and longer sessions are such runs joined end to end. A table of cases drives the main
 * suite; the same builders supply this program's share of the suites that the harness defines. The
 * last tests go to volume: many runs in one process, and echoes far longer than the cases need.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "harness.hpp"

namespace {

using harness::Case;

const std::string kProgram = harness::program("race-ledger");

const std::string kTitle = "LOVERSENY-KONYVELES\nAdatok beolvasasa\n";
const std::string kMenu = "Fajlbol [F]\nBillentyurol [B]\n";
// Built from the two constants above, so it must stay below them: constants in one file are
// initialised from top to bottom. The same holds for the case table, which uses all of these.
const std::string kStart = kTitle + kMenu;
const std::string kCount = "Konyvelendo hetek szama: ";
const std::string kRestart = "Futtassam ujra (I/N)? ";
// Weeks are echoed as they are read, so this message comes after the weeks that were good, not in
// place of them: "3 10 -4" shows two weeks and then this.
const std::string kBadFile = "HIBA: Hibas vagy hianyos adatfajl!\n";

// No line break follows a prompt, because typed answers do not appear in the output: prompts(2) is
// "1. het eredmenye: 2. het eredmenye: ". For input that fails at week k, prompts(k) is what was
// shown up to then.
std::string prompts(int count) {
  std::string text;
  for (int k = 1; k <= count; ++k) text += std::to_string(k) + ". het eredmenye: ";
  return text;
}

// Ends with the restart question and no line break. After N nothing follows it; after a restart
// the next run's title stands right behind it, so the texts of two runs can simply be added.
std::string best(long long week, long long balance) {
  return "Legjobb anyagi helyzetunk: " + std::to_string(week) + ". het;\nEkkor osszesen " +
         std::to_string(balance) + " Forintunk volt.\n" + kRestart;
}

// The best week and its balance are given by the caller, not worked out from the results, so the
// test does not repeat the calculation it checks.
std::string keyboardRun(int count, long long week, long long balance) {
  return kStart + kCount + prompts(count) + best(week, balance);
}

// The file branch echoes the count and every week.
std::string fileRun(const std::vector<long long>& weeks, long long week, long long balance) {
  std::string text = kStart + "Fajlnev: Hetek szama: " + std::to_string(weeks.size()) + "\n";
  for (std::size_t i = 0; i < weeks.size(); ++i) {
    text += std::to_string(i + 1) + ". het eredmenye: " + std::to_string(weeks[i]) + "\n";
  }
  return text + best(week, balance);
}

// Serves both as the contents of a data file and, after "b ", as keyboard input: numbers(3, "-1")
// is "3 -1 -1 -1".
std::string numbers(int count, const std::string& each) {
  std::string text = std::to_string(count);
  for (int i = 0; i < count; ++i) text += " " + each;
  return text;
}

// Each row gives name, input and expected output, then where needed the exit status, the data
// files and a limit on address space. The expected week is the earliest with the highest running
// balance: 10, -4, 4 gives balances 10, 6, 10, so week 1 wins with 10. The search must not start
// from a balance of zero: -5, -3 gives -5, -8, and the answer is week 1 with -5. In "b 1 12abc"
// the number is 12, and "abc" answers the restart question and starts another run, which meets the
// end of the input.
const Case kCases[] = {
    {"KeyboardWorkedExample", "B\n3\n10\n-4\n4\nN\n", keyboardRun(3, 1, 10)},
    {"FileWorkedExample",
     "f\nhetek.txt\nN\n",
     fileRun({10, -4, 4}, 1, 10),
     0,
     {{"hetek.txt", "3\n10\n-4\n4\n"}}},
    {"LinesMayEndWithCrLf",
     "f\r\nhetek.txt\r\nI\r\nB\r\n3\r\n10\r\n-4\r\n4\r\nN\r\n",
     fileRun({10, -4, 4}, 1, 10) + keyboardRun(3, 1, 10),
     0,
     {{"hetek.txt", "3\r\n10\r\n-4\r\n4\r\n"}}},
    {"OneLoss", "B 1 -7 N", keyboardRun(1, 1, -7)},
    {"EarliestOfEqualBalancesWins", "b 3 10 -4 4 n", keyboardRun(3, 1, 10)},
    {"LaterHigherBalanceWins", "b 2 -5 10 n", keyboardRun(2, 2, 5)},
    {"AllLossesGiveWeekOne", "b 2 -5 -3 n", keyboardRun(2, 1, -5)},
    {"AllZero", "b 3 0 0 0 n", keyboardRun(3, 1, 0)},
    {"BalancesBeyond32Bits", "b 2 2000000000 2000000000 n", keyboardRun(2, 2, 4000000000)},
    {"BalanceJustBeyond32Bits", "b 2 2147483647 1 n", keyboardRun(2, 2, 2147483648)},
    {"LowestBalances", "b 2 -2147483648 -2147483648 n", keyboardRun(2, 1, -2147483648)},
    {"KeyboardHundredWeeks", "b " + numbers(100, "1") + " n", keyboardRun(100, 100, 100)},
    {"FileAboveHundredWeeks",
     "f d.txt n",
     fileRun(std::vector<long long>(150, -1), 1, -1),
     0,
     {{"d.txt", numbers(150, "-1")}}},
    {"NumbersAfterTheLastWeekAreNotRead",
     "f d.txt n",
     fileRun({5, 6}, 2, 11),
     0,
     {{"d.txt", "2\n5\n6\n7 x"}}},
    {"LayoutOfTheFileIsFree",
     "f d.txt n",
     fileRun({1, -2, 3}, 3, 2),
     0,
     {{"d.txt", "\t 3 1\n\n-2\t+3"}}},
    {"TypeAheadAnswersTheNextPrompts", "b 3\n10 -4 4\nN\n", keyboardRun(3, 1, 10)},
    {"TwoRunsShareNothing",
     "f d.txt I b 1 -3 n",
     fileRun({7, 8}, 2, 15) + keyboardRun(1, 1, -3),
     0,
     {{"d.txt", "2 7 8"}}},

    {"KeyboardCountZero", "b 0", kStart + kCount + "HIBA: Legalabb 1 napnak lennie kell!\n", 1},
    {"KeyboardCountNegative", "b -3", kStart + kCount + "HIBA: Legalabb 1 napnak lennie kell!\n",
     1},
    {"KeyboardCountAboveHundred", "b 101",
     kStart + kCount + "HIBA: Maximum 100 db het kezelheto!\n", 1},
    {"FileCountZero",
     "f d.txt",
     kStart + "Fajlnev: Hetek szama: 0\nHibas adat!\n",
     1,
     {{"d.txt", "0 5"}}},
    {"FileCountNegative",
     "f d.txt",
     kStart + "Fajlnev: Hetek szama: -2\nHibas adat!\n",
     1,
     {{"d.txt", "-2"}}},

    {"SignsAndLeadingZeros", "b +2 007 -0 n", keyboardRun(2, 1, 7)},
    {"LettersAfterANumberAreTheNextWord", "b 1 12abc",
     keyboardRun(1, 1, 12) + kStart + "\nHIBA: Varatlanul veget ert a bemenet!\n", 1},
    {"WeekNotANumber", "b 2 5 nyert", kStart + kCount + prompts(2) + "HIBA: Ervenytelen szam!\n",
     1},
    {"WeekOutOfRange", "b 1 -2147483649",
     kStart + kCount + prompts(1) + "HIBA: Ervenytelen szam!\n", 1},
    {"EndOfInputAtWeek", "b 2 5",
     kStart + kCount + prompts(2) + "\nHIBA: Varatlanul veget ert a bemenet!\n", 1},

    {"ShortFile",
     "f d.txt",
     kStart + "Fajlnev: Hetek szama: 3\n1. het eredmenye: 10\n2. het eredmenye: -4\n" + kBadFile,
     1,
     {{"d.txt", "3 10 -4"}}},
    {"FileClaimsMoreThanItHolds",
     "f d.txt",
     kStart + "Fajlnev: Hetek szama: 2000000000\n1. het eredmenye: 1\n2. het eredmenye: 2\n" +
         "3. het eredmenye: 3\n" + kBadFile,
     1,
     {{"d.txt", "2000000000 1 2 3"}}},
    // Memory follows the weeks read: 64 MiB of address space is plenty for the three that the
    // file holds of the two thousand million it claims.
    {"MemoryFollowsTheWeeksRead",
     "f d.txt",
     kStart + "Fajlnev: Hetek szama: 2000000000\n1. het eredmenye: 1\n2. het eredmenye: 2\n" +
         "3. het eredmenye: 3\n" + kBadFile,
     1,
     {{"d.txt", "2000000000 1 2 3"}},
     64 << 20},
    {"NineAndTenDigitResultsInFile",
     "f d.txt n",
     fileRun({123456789, -987654321, 999999999, -1000000012, 2147483647, -2147483648, 7}, 5,
             1283286102),
     0,
     {{"d.txt", "7 123456789 -987654321 +999999999 -1000000012 2147483647 -2147483648 07"}}},
    {"ResultAboveTheRangeInFile",
     "f d.txt",
     kStart + "Fajlnev: Hetek szama: 2\n1. het eredmenye: 1\n" + kBadFile,
     1,
     {{"d.txt", "2 1 2147483648 3"}}},
    {"ResultBelowTheRangeInFile",
     "f d.txt",
     kStart + "Fajlnev: Hetek szama: 2\n1. het eredmenye: 1\n" + kBadFile,
     1,
     {{"d.txt", "2 1 -2147483649 3"}}},
    {"ElevenDigitResultFromTheLimitInFile",
     "f d.txt",
     kStart + "Fajlnev: Hetek szama: 2\n1. het eredmenye: 1\n" + kBadFile,
     1,
     {{"d.txt", "2 1 21474836470 3"}}},
    // A number ends where a character that cannot go on with it stands, as `>>` ends it.
    {"NumbersThatTouchInFile", "f d.txt n", fileRun({1, -5}, 1, 1), 0, {{"d.txt", "2 1-5\n"}}},
    {"LetterBetweenNumbersInFile",
     "f d.txt",
     kStart + "Fajlnev: Hetek szama: 3\n1. het eredmenye: 5\n" + kBadFile,
     1,
     {{"d.txt", "3 5x7 9\n"}}},
    {"WordInFile",
     "f d.txt",
     kStart + "Fajlnev: Hetek szama: 2\n1. het eredmenye: 12\n" + kBadFile,
     1,
     {{"d.txt", "2 12abc"}}},
};

class RaceLedger : public testing::TestWithParam<Case> {};

TEST_P(RaceLedger, Transcript) {
  harness::expectTranscript(kProgram, GetParam());
}

// The empty prefix keeps the test names short; a prefix is needed only where several programs
// could instantiate one suite, as below.
INSTANTIATE_TEST_SUITE_P(, RaceLedger, testing::ValuesIn(kCases), harness::caseName);

using harness::SharedDialogue;

// "1 5" answers the count and the single week; the last text is what this must bring after the
// menu, up to and including the restart question.
INSTANTIATE_TEST_SUITE_P(
    RaceLedger, SharedDialogue,
    testing::ValuesIn(harness::dialogueCases({"race-ledger", kTitle, kMenu, kCount, "1 5",
                                              kCount + prompts(1) + best(1, 5)})),
    harness::dialogueCaseName);

using harness::EveryPromptIsShownBeforeTheProgramWaits;

// Each pair is a text to wait for and the answer then sent. The step for the second week waits for
// prompts(2), both questions together, since no echoed answer stands between them. The keyboard
// run has balances -5 and 5, hence week 2 with 5.
INSTANTIATE_TEST_SUITE_P(RaceLedger, EveryPromptIsShownBeforeTheProgramWaits,
                         testing::Values(harness::Conversation{
                             "race-ledger",
                             {
                                 {kMenu, "f\n"},
                                 {"Fajlnev: ", "d.txt\n"},
                                 {kRestart, "i\n"},
                                 {kMenu, "b\n"},
                                 {kCount, "2\n"},
                                 {prompts(1), "-5\n"},
                                 {prompts(2), "10\n"},
                                 {kRestart, "N\n"},
                             },
                             fileRun({3}, 1, 3) + keyboardRun(2, 2, 5),
                             {.files = {{"d.txt", "1 3"}}}}),
                         harness::conversationName);

// Every data file is closed after its run: a thousand runs in one process stay within the usual
// limit of open files.
TEST(RaceLedgerConsole, ManyRunsWithDataFiles) {
  // Must stay above the limit of 1024 open files set below: one file left open per run would use
  // up the limit before the last run.
  const int runs = 1100;
  std::string input;
  std::string expected;
  for (int run = 1; run <= runs; ++run) {
    input += run < runs ? "f d.txt I\n" : "f d.txt N\n";
    expected += fileRun({3}, 1, 3);
  }
  const harness::Result result =
      harness::run(kProgram, input, {.files = {{"d.txt", "1 3"}}, .openFileLimit = 1024});
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(result.out, expected);
  EXPECT_EQ(result.status, 0);
}

// An echo longer than the output buffer, written a line at a time without a read in between.
TEST(RaceLedgerConsole, EchoLongerThanTheOutputBuffer) {
  // With every week at -1 the balance only falls, so week 1 stays best. The echo comes to nearly
  // half a megabyte.
  const std::vector<long long> weeks(20000, -1);
  const harness::Result result =
      harness::run(kProgram, "f d.txt n", {.files = {{"d.txt", numbers(20000, "-1")}}});
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.out, fileRun(weeks, 1, -1));
  EXPECT_EQ(result.status, 0);
}

// Long echo lines, of the longest whole number, cross the end of the output buffer again and
// again: each line must be written whole where it falls. A program stopped and continued while it
// waits to write into a full pipe (a pager, with Ctrl+Z and fg) finds its write cut short: it
// writes the rest after what was written.
struct LongEcho {
  std::string name;
  bool stoppedWhileOutputIsFull;
};

// Makes a failing test show the row's name instead of the raw bytes of the struct.
void PrintTo(const LongEcho& echo, std::ostream* os) {
  *os << echo.name;
}

std::string longEchoName(const testing::TestParamInfo<LongEcho>& info) {
  return info.param.name;
}

class RaceLedgerLongEcho : public testing::TestWithParam<LongEcho> {};

TEST_P(RaceLedgerLongEcho, EveryLineWrittenWhole) {
  const int count = 200000;
  // Lines of up to 35 bytes, close to 7 million in all. The balance falls to about -4.3e14, far
  // outside 32 bits, while the best stays that of week 1.
  const std::vector<long long> weeks(count, -2147483648);
  const harness::Result result =
      harness::run(kProgram, "f d.txt n",
                   {.files = {{"d.txt", numbers(count, "-2147483648")}},
                    .stoppedWhileOutputIsFull = GetParam().stoppedWhileOutputIsFull});
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(result.signal, 0);
  // The length test guards substr: for an output of 50 bytes, 50 - 200 would wrap round to a huge
  // unsigned position and substr would throw.
  EXPECT_TRUE(result.out == fileRun(weeks, 1, -2147483648))  // not printed: megabytes
      << result.out.size() << " bytes, ending "
      << result.out.substr(result.out.size() > 200 ? result.out.size() - 200 : 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
}

// Both rows use the same data and expect the same output; only the stop during a blocked write
// differs, so a failure of the second alone points to how a cut write is resumed.
INSTANTIATE_TEST_SUITE_P(, RaceLedgerLongEcho,
                         testing::Values(LongEcho{"AcrossTheOutputBuffer", false},
                                         LongEcho{"WriteCutShortGoesOnWhereItStopped", true}),
                         longEchoName);

}  // namespace
