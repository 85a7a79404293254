// The command line of all four programs, as a shell or a script meets it: `--help` and
// `--version` answer on standard output and end at once, any other argument is refused with
// one line on standard error. Without arguments the transcript tables hold.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "harness.hpp"

namespace {

// Where `--help` points for the whole manual, as a user of the platform reads it.
std::string manual(const std::string& name) {
  return "Reszletes leiras: " + harness::whereDescribed(name) + "\n";
}

// What every program's `--help` says of itself as a dialogue, of a data file's name, and of its
// options and exit status, around what each says of its task and its data file.
const std::string kDialogue =
    "Parbeszedes program: argumentum nelkul inditva kerdez, a valaszokat a szabvanyos\n"
    "bemenetrol olvassa, es a szabvanyos kimenetre ir.\n"
    "\n";
const std::string kQuotedName =
    "A fajlnev idezojelek (\"...\" vagy '...') kozott szokozt is tartalmazhat.\n"
    "\n";
// The heading of a program's messages for a count out of range, which its lines follow.
const std::string kCountMessages =
    "Hibauzenetek, ha a darabszam nem megfelelo (kilepesi allapot: 1):\n";
const std::string kOptionsAndStatus =
    "Kapcsolok:\n"
    "  --help     kiirja ezt a sugot, es kilep\n"
    "  --version  kiirja a program nevet, csomagjat es verziojat, es kilep\n"
    "\n"
    "Kilepesi allapot:\n"
    "  0  rendes befejezes\n"
    "  1  hiba, a hibauzenet utan\n"
    "  2  ismeretlen argumentum\n"
    "\n";

// Each program's whole `--help`, as a user reads it.
const std::map<std::string, std::string> kHelp = {
    {"complex-array",
     "Hasznalat: complex-array [--help | --version]\n"
     "Egesz reszu komplex szamok tombjet olvassa be a billentyuzetrol vagy egy\n"
     "adatfajlbol, es kiirja az osszeguket es a szorzatukat a+bi alakban.\n" +
         kDialogue +
         "Adatfajl: egyszeru szoveg, a szamokat barmilyen ures hely valasztja el. Elol\n"
         "az elemek szama (legalabb 1), utana minden elem valos, majd kepzetes resze, mind\n"
         "32 bites egesz szam.\n" +
         kQuotedName + kCountMessages +
         "  begepelve vagy az adatfajlban kevesebb, mint 1: HIBA: Legalabb 1 elem kell!\n"
         "\n" +
         kOptionsAndStatus + manual("complex-array")},
    {"race-ledger",
     "Hasznalat: race-ledger [--help | --version]\n"
     "Egy loversenyfogado heti nyeresegeit es veszteseit olvassa be forintban, a\n"
     "billentyuzetrol vagy egy adatfajlbol, es kiirja, melyik het utan volt a legtobb\n"
     "penze, es mennyi.\n" +
         kDialogue +
         "Adatfajl: egyszeru szoveg, a szamokat barmilyen ures hely valasztja el. Elol\n"
         "a hetek szama (legalabb 1), utana minden het eredmenye, vesztesegnel negativ,\n"
         "mind 32 bites egesz szam.\n" +
         kQuotedName + kCountMessages +
         "  begepelve kevesebb, mint 1: HIBA: Legalabb 1 napnak lennie kell!\n"
         "  begepelve tobb, mint 100: HIBA: Maximum 100 db het kezelheto!\n"
         "  az adatfajlban kevesebb, mint 1: Hibas adat!\n"
         "\n" +
         kOptionsAndStatus + manual("race-ledger")},
    {"frost-days",
     "Hasznalat: frost-days [--help | --version]\n"
     "Napi homersekleteket olvas be a billentyuzetrol vagy egy adatfajlbol, es kiirja\n"
     "a legmelegebb fagypont alatti napot a homersekletevel.\n" +
         kDialogue +
         "Adatfajl: egyszeru szoveg, a szamokat barmilyen ures hely valasztja el. Elol\n"
         "a napok szama (legalabb 1), utana minden nap homerseklete tizedes szamkent,\n"
         "tizedesponttal, peldaul -3.5.\n" +
         kQuotedName + kCountMessages +
         "  begepelve kevesebb, mint 1: Legalabb 1 nap kell!\n"
         "  begepelve tobb, mint 365: Legfeljebb 365 nap dolgozhato fel!\n"
         "  az adatfajlban kevesebb, mint 1: Hibas adat!\n"
         "\n" +
         kOptionsAndStatus + manual("frost-days")},
    {"prime-test",
     "Hasznalat: prime-test [--help | --version]\n"
     "Beolvas egy pozitiv egesz szamot, es megmondja, primszam-e.\n" +
         kDialogue + kOptionsAndStatus + manual("prime-test")},
};

enum class Answer { help, version, refusal };

struct Row {
  std::string name;
  std::vector<std::string> arguments;
  Answer answer;
};

const Row kRows[] = {
    {"Help", {"--help"}, Answer::help},
    {"Version", {"--version"}, Answer::version},
    {"TheFirstArgumentDecides", {"--version", "--help"}, Answer::version},
    {"HelpWhateverFollows", {"--help", "adat.txt"}, Answer::help},
    {"UnknownOption", {"--x"}, Answer::refusal},
    {"UnknownBeforeHelp", {"--x", "--help"}, Answer::refusal},
    {"ShortOption", {"-h"}, Answer::refusal},
    {"CaseMatters", {"--HELP"}, Answer::refusal},
    {"OptionWithAValue", {"--help=igen"}, Answer::refusal},
    {"FileName", {"adat.txt"}, Answer::refusal},
    {"EmptyArgument", {""}, Answer::refusal},
};

void PrintTo(const Row& row, std::ostream* os) {
  *os << row.name;
}

// Plain ASCII lines of at most 80 columns, each with its line end.
void expectPlainLines(const std::string& text) {
  ASSERT_TRUE(text.ends_with('\n')) << text;
  std::size_t column = 0;
  for (const char c : text) {
    column = c == '\n' ? 0 : column + 1;
    EXPECT_TRUE(c == '\n' || (c >= ' ' && c <= '~')) << static_cast<int>(c) << " in\n" << text;
    EXPECT_LE(column, 80U) << text;
  }
}

class CommandLine : public testing::TestWithParam<std::tuple<std::string, Row>> {};

TEST_P(CommandLine, Answer) {
  const auto& [name, row] = GetParam();
  // Input the dialogue would read, so that a program that starts it anyway shows it.
  const harness::Result result =
      harness::run(harness::program(name), "B\n1\n2\n3\nn\n", {.arguments = row.arguments});
  ASSERT_FALSE(result.timedOut) << result.out;
  switch (row.answer) {
    case Answer::help:
      EXPECT_EQ(result.out, kHelp.at(name));
      expectPlainLines(result.out);
      break;
    case Answer::version:
      EXPECT_TRUE(result.out.starts_with(name + " (" PROJECT_NAME ") " PROJECT_VERSION "\n"))
          << result.out;
      expectPlainLines(result.out);
      break;
    case Answer::refusal:
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err, name + ": ismeretlen argumentum: '" + row.arguments.front() +
                                "' (segitseg: " + name + " --help)\n");
      EXPECT_EQ(result.status, 2);
      return;
  }
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
}

// Test names allow no hyphen.
std::string identifier(std::string name) {
  for (char& c : name) c = c == '-' ? '_' : c;
  return name;
}

std::string rowName(const testing::TestParamInfo<CommandLine::ParamType>& info) {
  return identifier(std::get<0>(info.param) + "_" + std::get<1>(info.param).name);
}

std::string programName(const testing::TestParamInfo<std::string>& info) {
  return identifier(info.param);
}

INSTANTIATE_TEST_SUITE_P(, CommandLine,
                         testing::Combine(testing::ValuesIn(harness::kPrograms),
                                          testing::ValuesIn(kRows)),
                         rowName);

// An answer that cannot be written is a write error like any other.
class CommandLineToAFullDisk : public testing::TestWithParam<std::string> {};

TEST_P(CommandLineToAFullDisk, HelpReportsTheWriteError) {
  const harness::Result result = harness::run(harness::program(GetParam()), "",
                                              {.outputToDevFull = true, .arguments = {"--help"}});
  EXPECT_EQ(result.err, "HIBA: A kimenet nem irhato!\n");
  EXPECT_EQ(result.status, 1);
}

INSTANTIATE_TEST_SUITE_P(, CommandLineToAFullDisk, testing::ValuesIn(harness::kPrograms),
                         programName);

// With no standard output at all (`prog --version >&-`), neither the answer nor a dialogue can be
// written: a write error like any other.
class NoStandardOutput : public testing::TestWithParam<std::string> {};

TEST_P(NoStandardOutput, IsAWriteError) {
  for (const auto& [input, arguments] :
       {std::pair<std::string, std::vector<std::string>>{"", {"--version"}},
        {"B\n1\n2\nn\n", {}}}) {
    const harness::Result result = harness::run(harness::program(GetParam()), input,
                                                {.arguments = arguments, .outputClosed = true});
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.err, "HIBA: A kimenet nem irhato!\n");
    EXPECT_EQ(result.status, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(, NoStandardOutput, testing::ValuesIn(harness::kPrograms), programName);

// An argument is bytes: one that is not UTF-8 is named in the refusal as it was given.
TEST(CommandLineBytes, ArgumentThatIsNotUtf8) {
  SKIP_UNLESS(harness::kNamesAsBytes);
  const harness::Result result =
      harness::run(harness::program("frost-days"), "", {.arguments = {"--h\xF5\xFF"}});
  EXPECT_EQ(result.err,
            "frost-days: ismeretlen argumentum: '--h\xF5\xFF' (segitseg: frost-days --help)\n");
  EXPECT_EQ(result.status, 2);
}

// So is an answer into a pipe whose reader has gone (`prog --help | true`): the program must not
// die of the signal that a closed pipe sends, with nothing said.
class CommandLineIntoAClosedPipe : public testing::TestWithParam<std::tuple<std::string, Row>> {};

TEST_P(CommandLineIntoAClosedPipe, ReportsTheWriteError) {
  const auto& [name, row] = GetParam();
  const harness::Result result = harness::run(
      harness::program(name), "", {.outputToClosedPipe = true, .arguments = row.arguments});
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.err, "HIBA: A kimenet nem irhato!\n");
  EXPECT_EQ(result.status, 1);
}

const Row kAnswers[] = {{"Help", {"--help"}, Answer::help},
                        {"Version", {"--version"}, Answer::version}};

INSTANTIATE_TEST_SUITE_P(, CommandLineIntoAClosedPipe,
                         testing::Combine(testing::ValuesIn(harness::kPrograms),
                                          testing::ValuesIn(kAnswers)),
                         rowName);

}  // namespace
