// What a user meets differently on each platform: the key that ends the input at a console
// (Ctrl+D on a terminal, Ctrl+Z then Enter in a Windows console) and the way a file is named
// (drive letters and backslashes on Windows).
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "harness.hpp"

namespace {

namespace fs = std::filesystem;

const std::string kRaceLedger = harness::program("race-ledger");
const std::string kFrostDays = harness::program("frost-days");

const std::string kMenu = "Fajlbol [F]\nBillentyurol [B]\n";
const std::string kEndOfInput = "HIBA: Varatlanul veget ert a bemenet!\n";

// Enter, and the end-of-input key at the start of a line, as typed at a console.
const std::string kEnter = "\r";
const std::string kEndKey = harness::kUnderWine ? "\x1a\r" : "\x04";

// Each test types the end key, then waits for what it must bring with the input still open:
// closing it would end the input anyway.
TEST(Console, EndKeyAtAPromptEndsTheInput) {
  const harness::Result result = harness::converse(kFrostDays,
                                                   {
                                                       {kMenu, "b" + kEnter},
                                                       {"Napok szama (1-365): ", kEndKey},
                                                       {kEndOfInput, ""},
                                                   },
                                                   {.console = true});
  ASSERT_FALSE(result.timedOut) << result.out;
  EXPECT_EQ(result.out, "ADATOK BEOLVASASA\n" + kMenu + "Napok szama (1-365): \n" + kEndOfInput);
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
  if (harness::kUnderWine) GTEST_SKIP() << "the end key ends no word at a Windows console";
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
  if (harness::kUnderWine) GTEST_SKIP() << "no folder can be standard input on Windows";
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

const std::string kData = "2 -4 -1.5";
const std::string kEcho =
    "Fajlnev: Napok szama: 2\n1. napi homerseklet: -4\n2. napi homerseklet: -1.5\n";

TEST(FileNames, PathWithTheSeparatorOfThePlatform) {
  const std::string name = harness::kUnderWine ? "adatok\\d.txt" : "adatok/d.txt";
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
  const std::string name = harness::kUnderWine ? "C:\\" + folder.filename().string() + "\\d.txt"
                                               : (folder / "d.txt").string();
  const harness::Result result = harness::run(kFrostDays, "f " + name + " n");
  fs::remove_all(folder);
  EXPECT_TRUE(result.out.find(kEcho) != std::string::npos) << result.out;
  EXPECT_EQ(result.status, 0);
}

}  // namespace
