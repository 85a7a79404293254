// What a user meets differently on each platform: the key that ends the input at a console
// (Ctrl+D on a terminal, Ctrl+Z then Enter in a Windows console), the way a file is named
// (drive letters and backslashes on Windows), and the end of a program in a console window
// opened for it alone.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "harness.hpp"

namespace {

namespace fs = std::filesystem;

const std::string kComplexArray = harness::program("complex-array");
const std::string kRaceLedger = harness::program("race-ledger");
const std::string kFrostDays = harness::program("frost-days");
const std::string kPrimeTest = harness::program("prime-test");

const std::string kMenu = "Fajlbol [F]\nBillentyurol [B]\n";
const std::string kEndOfInput = "HIBA: Varatlanul veget ert a bemenet!\n";

// Enter, and the end-of-input key at the start of a line, as typed at a console.
const std::string kEnter = "\r";
const std::string kEndKey = harness::kEndKey;

const std::string kPressEnter =
    harness::kOwnConsole ? "Kilepeshez nyomja meg az Enter billentyut!\n" : "";

// Enter typed after the last words: where the program keeps them, it must still be waiting.
harness::Step pressEnterAfter(const std::string& lastWords) {
  return {lastWords + kPressEnter, kEnter, harness::kOwnConsole};
}

// Each test types the end key, then waits for what it must bring with the input still open:
// closing it would end the input anyway.
TEST(Console, EndKeyAtAPromptEndsTheInput) {
  const harness::Result result = harness::converse(kFrostDays,
                                                   {
                                                       {kMenu, "b" + kEnter},
                                                       {"Napok szama (1-365): ", kEndKey},
                                                       pressEnterAfter(kEndOfInput),
                                                   },
                                                   {.console = true});
  ASSERT_FALSE(result.timedOut) << result.out;
  EXPECT_FALSE(result.endedUnanswered);
  EXPECT_EQ(result.out,
            "ADATOK BEOLVASASA\n" + kMenu + "Napok szama (1-365): \n" + kEndOfInput + kPressEnter);
  EXPECT_EQ(result.status, 1);
}

TEST(Console, EndKeyAtTheRestartQuestionEndsCleanly) {
  const std::string restart = "Futtassam ujra (I/N)? ";
  const harness::Result result = harness::converse(kRaceLedger,
                                                   {
                                                       {kMenu, "b" + kEnter},
                                                       {"hetek szama: ", "1" + kEnter},
                                                       {"1. het eredmenye: ", "5" + kEnter},
                                                       {restart, kEndKey},
                                                       {restart + "\n", ""},
                                                   },
                                                   {.console = true});
  ASSERT_FALSE(result.timedOut) << result.out;
  EXPECT_TRUE(result.out.ends_with("Ekkor osszesen 5 Forintunk volt.\n" + restart + "\n"))
      << result.out;
  EXPECT_EQ(result.status, 0);
}

// At a terminal the input may go on after the end key, but the program takes the first end as
// final: "b" and the end key answer the menu (the word ends at the end of the input), and the
// question that follows is not waited for. Typing the key twice ends the word at once: the
// first delivers "b", the second the end. (At a Windows console the end key counts only at
// the start of a line, where no word is left open.)
TEST(Console, EndKeyIsFinal) {
  SKIP_UNLESS(harness::kEndKeyEndsAWord);
  const harness::Result result = harness::converse(kFrostDays,
                                                   {
                                                       {kMenu, "b" + kEndKey + kEndKey},
                                                       {kEndOfInput, ""},
                                                   },
                                                   {.console = true, .timeoutSeconds = 5});
  ASSERT_FALSE(result.timedOut) << result.out;
  EXPECT_EQ(result.out, "ADATOK BEOLVASASA\n" + kMenu + "Napok szama (1-365): \n" + kEndOfInput);
  EXPECT_EQ(result.status, 1);
}

// A read that fails for good (standard input a folder, EISDIR) ends the input as its end does,
// instead of being tried again forever. A Windows console cannot hand a folder to a program.
TEST(ReadErrors, FailedReadEndsTheInput) {
  SKIP_UNLESS(harness::kFolderAsInput);
  const harness::Result result =
      harness::run(kRaceLedger, "", {.inputFromFolder = true, .timeoutSeconds = 5});
  ASSERT_FALSE(result.timedOut) << result.out;
  EXPECT_EQ(result.out, "LOVERSENY-KONYVELES\nAdatok beolvasasa\n" + kMenu + "\n" + kEndOfInput);
  EXPECT_EQ(result.status, 1);
}

// Only a console gives the key its meaning: from a pipe or a file, Ctrl+Z is a byte like any
// other.
TEST(Console, CtrlZFromAPipeIsAByte) {
  const harness::Result result = harness::run(kFrostDays, "b\n\x1a\n");
  EXPECT_TRUE(result.out.ends_with("Napok szama (1-365): HIBA: Ervenytelen szam!\n")) << result.out;
  EXPECT_EQ(result.status, 1);
}

// The last words of a program at a console: after an error message and after prime-test's
// answer it waits where the console is its own; after the answer N it ends at once.
struct Ending {
  std::string name;
  std::string program;
  std::vector<harness::Step> steps;
  std::string out;
  int status = 0;
};

void PrintTo(const Ending& ending, std::ostream* os) {
  *os << ending.name;
}

const std::string kPrimeTitle = "PRIMSZAMOK VIZSGALATA\n\nSzam: \n";
const std::string kBelowOne =
    "HIBA: Az 1-nel kisebb egesz szamok nem megengedettek!\n"
    "Magyarul: Csak termeszetes szamokat fogadok el...\n";

const Ending kEndings[] = {
    {"PrimeTestAnswer",
     kPrimeTest,
     {{"Szam: ", "7" + kEnter}, pressEnterAfter("A(z) 7 primszam.\n")},
     kPrimeTitle + "A(z) 7 primszam.\n" + kPressEnter},
    // The rest of the line typed before is no answer to the question.
    {"TypedAheadIsNoAnswer",
     kPrimeTest,
     {{"Szam: ", "12 abc" + kEnter}, pressEnterAfter("A(z) 12 nem primszam.\n")},
     kPrimeTitle + "A(z) 12 nem primszam.\n" + kPressEnter},
    {"ErrorMessages",
     kPrimeTest,
     {{"Szam: ", "0" + kEnter}, pressEnterAfter(kBelowOne)},
     kPrimeTitle + kBelowOne + kPressEnter,
     1},
    // The end of the input ends the wait too.
    {"EndKeyEndsTheWait",
     kPrimeTest,
     {{"Szam: ", "-3" + kEnter}, {kBelowOne + kPressEnter, kEndKey, harness::kOwnConsole}},
     kPrimeTitle + kBelowOne + kPressEnter,
     1},
    {"CountOutOfRange",
     kFrostDays,
     {{kMenu, "b" + kEnter},
      {"Napok szama (1-365): ", "366" + kEnter},
      pressEnterAfter("Legfeljebb 365 nap dolgozhato fel!\n")},
     "ADATOK BEOLVASASA\n" + kMenu + "Napok szama (1-365): Legfeljebb 365 nap dolgozhato fel!\n" +
         kPressEnter,
     1},
    {"MissingDataFile",
     kComplexArray,
     {{"Valasztas: ", "f" + kEnter},
      {"Fajlnev: ", "nincs.txt" + kEnter},
      pressEnterAfter("A megadott fajlt nem talalom!\n")},
     "KOMPLEX SZAMOK KEPZESE\nFeldolgozas:\n" + kMenu +
         "Valasztas: Fajlnev: A megadott fajlt nem talalom!\n" + kPressEnter,
     1},
    {"AnswerNEndsAtOnce",
     kRaceLedger,
     {{kMenu, "b" + kEnter},
      {"hetek szama: ", "1" + kEnter},
      {"1. het eredmenye: ", "5" + kEnter},
      {"Futtassam ujra (I/N)? ", "n" + kEnter}},
     "LOVERSENY-KONYVELES\nAdatok beolvasasa\n" + kMenu +
         "Konyvelendo hetek szama: 1. het eredmenye: Legjobb anyagi helyzetunk: 1. het;\n"
         "Ekkor osszesen 5 Forintunk volt.\nFuttassam ujra (I/N)? "},
};

class LastWordsAtAConsole : public testing::TestWithParam<Ending> {};

TEST_P(LastWordsAtAConsole, Transcript) {
  const Ending& ending = GetParam();
  // Standard input stays open: a program that waits where it should not does not end.
  const harness::Result result = harness::converse(
      ending.program, ending.steps, {.console = true, .inputLeftOpen = true, .timeoutSeconds = 10});
  ASSERT_FALSE(result.timedOut) << result.out;
  EXPECT_FALSE(result.endedUnanswered) << result.out;
  EXPECT_EQ(result.out, ending.out);
  EXPECT_EQ(result.status, ending.status);
}

std::string endingName(const testing::TestParamInfo<Ending>& info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(, LastWordsAtAConsole, testing::ValuesIn(kEndings), endingName);

// A path of this machine as a Windows program under Wine names it: Wine's own drive Z: is the
// root of this machine.
std::string windowsPath(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return "Z:" + path;
}

// A program started from a command prompt or a shell shares the console with it, and the
// prompt stays open after the program: nothing is added.
TEST(LastWords, NotWhereTheConsoleIsShared) {
  SKIP_UNLESS(harness::kStartFromShell);
  const std::string path = harness::kWindows ? windowsPath(kPrimeTest) : kPrimeTest;
  const harness::Result result = harness::converse(
      harness::kWindows ? "cmd" : "/bin/sh", {{"Szam: ", "0" + kEnter}, {kBelowOne, kEnter}},
      {.console = true, .arguments = {harness::kWindows ? "/c" : "-c", path}});
  ASSERT_FALSE(result.timedOut) << result.out;
  EXPECT_EQ(result.out, kPrimeTitle + kBelowOne);
  EXPECT_EQ(result.status, 1);
}

// A program whose standard input is not the console, such as one that another program starts
// with pipes, though its console be its own (under Wine, standard error alone on a terminal),
// reads nothing after its last words and adds none.
TEST(LastWords, NotWhenInputIsNotTheConsole) {
  const harness::Result result = harness::run(kPrimeTest, "0\n", {.errorToTerminal = true});
  ASSERT_FALSE(result.timedOut) << result.out;
  EXPECT_EQ(result.out, kPrimeTitle + kBelowOne);
  EXPECT_EQ(result.status, 1);
}

const std::string kData = "2 -4 -1.5";
const std::string kEcho =
    "Fajlnev: Napok szama: 2\n1. napi homerseklet: -4\n2. napi homerseklet: -1.5\n";

TEST(FileNames, PathWithTheSeparatorOfThePlatform) {
  const std::string name = std::string("adatok") + harness::kSeparator + "d.txt";
  const harness::Result result = harness::run(
      kFrostDays, "f " + name + " n", {.files = {{"adatok/d.txt", kData}}, .folders = {"adatok"}});
  EXPECT_TRUE(result.out.find(kEcho) != std::string::npos) << result.out;
  EXPECT_EQ(result.status, 0);
}

// A data file outside the working folder, named from the root: "C:\..." on Windows.
TEST(FileNames, AbsolutePath) {
#if defined(WINE_PREFIX)
  const fs::path drive = fs::path(WINE_PREFIX) / "drive_c";  // C: under Wine
#else
  const fs::path drive = fs::temp_directory_path();
#endif
  std::string pattern = (drive / "adatok-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path folder = pattern;
  std::ofstream(folder / "d.txt", std::ios::binary) << kData;
  const std::string name = harness::kWindows ? "C:\\" + folder.filename().string() + "\\d.txt"
                                             : (folder / "d.txt").string();
  const harness::Result result = harness::run(kFrostDays, "f " + name + " n");
  fs::remove_all(folder);
  EXPECT_TRUE(result.out.find(kEcho) != std::string::npos) << result.out;
  EXPECT_EQ(result.status, 0);
}

// A name is resolved a part at a time, each part before a slash a folder that is there: a file
// with a slash after it, "." or ".." after a file or a missing folder, name no file.
struct ResolvedName {
  std::string name;
  std::string answer;
  bool opens;
};

void PrintTo(const ResolvedName& row, std::ostream* os) {
  *os << row.name;
}

const ResolvedName kResolvedNames[] = {
    {"SlashAfterAFile", "d/", false},           {"DotAfterAFile", "d/.", false},
    {"DotDotAfterAFile", "x/../d", false},      {"DotDotAfterAMissingFolder", "nincs/../d", false},
    {"DotDotAfterAFolder", "mappa/../d", true}, {"DotAfterAFolder", "mappa/./../d", true},
};

class FileNamesResolvedPartByPart : public testing::TestWithParam<ResolvedName> {};

TEST_P(FileNamesResolvedPartByPart, Transcript) {
  SKIP_UNLESS(harness::kDotsPartByPart);
  const ResolvedName& row = GetParam();
  const harness::Result result =
      harness::run(kFrostDays, "f " + row.answer + " n",
                   {.files = {{"d", kData}, {"x", kData}}, .folders = {"mappa"}});
  ASSERT_FALSE(result.timedOut) << result.out;
  if (row.opens) {
    EXPECT_TRUE(result.out.find(kEcho) != std::string::npos) << result.out;
    EXPECT_EQ(result.status, 0);
  } else {
    EXPECT_TRUE(result.out.ends_with("Fajlnev: A megadott fajlt nem talalom!\n")) << result.out;
    EXPECT_EQ(result.status, 1);
  }
}

std::string resolvedName(const testing::TestParamInfo<ResolvedName>& info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(, FileNamesResolvedPartByPart, testing::ValuesIn(kResolvedNames),
                         resolvedName);

// A name is bytes: one that is not UTF-8 opens the file of that name.
TEST(FileNames, NameThatIsNotUtf8) {
  SKIP_UNLESS(harness::kNamesAsBytes);
  const harness::Result result =
      harness::run(kFrostDays, "f h\xF5\xFF.txt n", {.files = {{"h\xF5\xFF.txt", kData}}});
  EXPECT_TRUE(result.out.find(kEcho) != std::string::npos) << result.out;
  EXPECT_EQ(result.status, 0);
}

// A file dropped on a terminal or a console window is typed as its path in quotes where it holds
// a blank: in double quotes by Windows' console, in single quotes and with a blank after by
// GNOME's terminal. A quoted name is read up to its closing quote; any other answer is read as
// a word, as before, quotes and all.
struct QuotedName {
  std::string name;
  std::string answer;  // at "Fajlnev: ", up to the answer to the restart question
  bool opens;
  bool endOfInput = false;  // the input ends before the answer does
};

void PrintTo(const QuotedName& row, std::ostream* os) {
  *os << row.name;
}

const std::string kSeparator = harness::kSeparator;

const QuotedName kQuotedNames[] = {
    {"DoubleQuotesWithABlank", "\"munka napok.txt\"\nn\n", true},
    {"SingleQuotesWithABlankAfter", "'munka napok.txt' \nn\n", true},
    {"PathWithBlanksInQuotes", "\"Kis Anna" + kSeparator + "munka napok.txt\"\nn\n", true},
    {"QuotesWithoutABlank", "'d.txt'\nn\n", true},
    // What follows the closing quote is the next answer.
    {"AnswerAfterTheQuote", "\"d.txt\" n\n", true},
    {"EmptyQuotes", "\"\"\nn\n", false},
    // The file named by the answer's first word is not taken for it.
    {"UnclosedQuote", "'munka napok.txt\nn\n", false},
    {"UnclosedQuoteAtTheEndOfInput", "'munka napok.txt", false, true},
    // A quote after the first character is part of the word, and a blank ends the word.
    {"QuoteInsideAWord", "Anna's.txt\nn\n", true},
    {"QuoteInsideAWordEndsAtABlank", "d\"x y\"\nn\n", false},
};

class FileNamesInQuotes : public testing::TestWithParam<QuotedName> {};

TEST_P(FileNamesInQuotes, Transcript) {
  const QuotedName& row = GetParam();
  const harness::Result result = harness::run(kFrostDays, "f\n" + row.answer,
                                              {.files = {{"d.txt", kData},
                                                         {"munka napok.txt", kData},
                                                         {"Kis Anna/munka napok.txt", kData},
                                                         {"'munka", kData},
                                                         {"Anna's.txt", kData},
                                                         {"dx y", kData}},
                                               .folders = {"Kis Anna"}});
  ASSERT_FALSE(result.timedOut) << result.out;
  if (row.opens) {
    EXPECT_TRUE(result.out.find(kEcho) != std::string::npos) << result.out;
    EXPECT_EQ(result.status, 0);
  } else if (row.endOfInput) {
    EXPECT_TRUE(result.out.ends_with("Fajlnev: \n" + kEndOfInput)) << result.out;
    EXPECT_EQ(result.status, 1);
  } else {
    EXPECT_TRUE(result.out.ends_with("Fajlnev: A megadott fajlt nem talalom!\n")) << result.out;
    EXPECT_EQ(result.status, 1);
  }
}

std::string quotedName(const testing::TestParamInfo<QuotedName>& info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(, FileNamesInQuotes, testing::ValuesIn(kQuotedNames), quotedName);

// Names as a Hungarian Windows user types them. A console hands its bytes over in its code page
// (852 on a Hungarian system, and 1250 or 65001 where the user has switched), while Windows
// opens a name given as bytes in the ANSI code page (1250): the programs read what was typed and
// open the file by that name whatever the console's code page. Through a pipe, a name is taken as
// UTF-8 where it is valid UTF-8, else in the ANSI code page. On Linux, names are bytes.
struct HungarianName {
  std::string name;
  std::string codePage;  // the console's, set with chcp; empty for the locale's own (852)
  bool typed;            // at a console in a terminal; otherwise through a pipe
  std::string answer;
};

void PrintTo(const HungarianName& row, std::ostream* os) {
  *os << row.name;
}

const std::string kAccented = "h\u0151m\u00e9rs\u00e9klet.txt";  // in UTF-8
const std::string kAccented1250 = "h\xF5m\xE9rs\xE9klet.txt";

const HungarianName kHungarianNames[] = {
    {"TypedAtTheConsoleOfItsOwn", "", true, kAccented},
    {"TypedInCodePage852", "852", true, kAccented},
    {"TypedInCodePage1250", "1250", true, kAccented},
    {"TypedInCodePage65001", "65001", true, kAccented},
    {"TypedInDoubleQuotesWithABlank", "", true, "\"munka napok.txt\""},
    {"PipedInUtf8", "", false, kAccented},
    {"PipedInCodePage1250", "", false, kAccented1250},
};

class HungarianFileNames : public testing::TestWithParam<HungarianName> {};

TEST_P(HungarianFileNames, Open) {
  SKIP_UNLESS(harness::kNamesInCodePages);
  const HungarianName& row = GetParam();
  harness::Options options = {.files = {{kAccented, kData}, {"munka napok.txt", kData}},
                              .console = row.typed,
                              .locale = "hu_HU.UTF-8",
                              .timeoutSeconds = 15};
  std::string program = kFrostDays;
  if (!row.codePage.empty()) {
    program = "cmd";
    options.arguments = {"/c", "chcp", row.codePage, ">nul", "&", windowsPath(kFrostDays)};
  }
  harness::Result result;
  if (row.typed) {
    result = harness::converse(program,
                               {{kMenu, "f" + kEnter},
                                {"Fajlnev: ", row.answer + kEnter},
                                {"Futtassam ujra (I/N)? ", "n" + kEnter}},
                               options);
  } else {
    result = harness::run(program, "f " + row.answer + " n", options);
  }
  ASSERT_FALSE(result.timedOut) << result.out;
  EXPECT_TRUE(result.out.find(kEcho) != std::string::npos) << result.out;
  EXPECT_EQ(result.status, 0);
}

std::string hungarianName(const testing::TestParamInfo<HungarianName>& info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(, HungarianFileNames, testing::ValuesIn(kHungarianNames), hungarianName);

// A data file that is a named pipe may bring its byte-order mark in pieces.
TEST(FileNames, ByteOrderMarkInPiecesFromANamedPipe) {
  SKIP_UNLESS(harness::kNamedPipes);
  std::string pattern = (fs::temp_directory_path() / "adatok-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path pipe = fs::path(pattern) / "napok";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::thread writer([&] {
    const int fd = ::open(pipe.c_str(), O_WRONLY | O_CLOEXEC);  // waits for the program
    if (fd < 0) return;
    (void)!::write(fd, "\xEF", 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    (void)!::write(fd,
                   "\xBB\xBF"
                   "2 -4 -1.5\n",
                   12);
    ::close(fd);
  });
  const harness::Result result = harness::run(kFrostDays, "f " + pipe.string() + " n");
  // Lets the writer go if the program never opened the pipe.
  ::close(::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  writer.join();
  fs::remove_all(pattern);
  EXPECT_TRUE(result.out.find(kEcho) != std::string::npos) << result.out;
  EXPECT_EQ(result.status, 0);
}

// Out of memory, a program says so and ends with status 1, not by a signal. Nothing is kept per
// entry of a data file, so it takes a word longer than the memory left: a file name.
class OutOfMemory : public testing::TestWithParam<std::string> {};

TEST_P(OutOfMemory, IsReported) {
  SKIP_UNLESS(harness::kLimitAddressSpace);
  const harness::Result result =
      harness::run(harness::program(GetParam()), "f " + std::string(60 << 20, 'x'),
                   {.addressSpaceLimit = 40 << 20});
  EXPECT_TRUE(result.out.ends_with(kMenu + "Fajlnev: HIBA: Nincs eleg memoria!\n") ||
              result.out.ends_with(kMenu + "Valasztas: Fajlnev: HIBA: Nincs eleg memoria!\n"))
      << result.out;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.signal, 0);
}

std::string programName(const testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  for (char& c : name) c = c == '-' ? '_' : c;  // test names allow no hyphen
  return name;
}

INSTANTIATE_TEST_SUITE_P(, OutOfMemory,
                         testing::Values("complex-array", "race-ledger", "frost-days"),
                         programName);

}  // namespace
