// Random input streams for every program: whatever is typed, a program ends by itself with
// status 0 or 1, never by a signal, and an exit with 1 comes right after one of its messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "harness.hpp"

namespace {

const std::vector<harness::File> kFiles = {
    {"jo.txt", "3 1 -2 3 4 -5 6"},     {"rovid.txt", "5 1 2"}, {"ures.txt", ""},
    {"szemet.txt", "2 1 x 3"},         {"nulla.txt", "0 1 2"}, {"nagy.txt", "2000000000 1 2 3"},
    {"tort.txt", "2 -1.5 .5e1 -0 1e"},
};

// Words that a user might type, weighted toward what moves a dialogue on.
const std::vector<std::string> kWords = {
    "F",          "f",         "B",        "b",          "x",          "FF",          "Fajl",
    "N",          "n",         "I",        "i",          "nem",        "no",          "0",
    "1",          "2",         "3",        "5",          "-1",         "-7",          "100",
    "101",        "365",       "366",      "2147483647", "2147483648", "-2147483648", "99999999999",
    "12abc",      "+5",        "007",      "-0",         "1.5",        "-2.5",        "1e50",
    "-1e-50",     ".",         "-",        "abc",        "jo.txt",     "rovid.txt",   "ures.txt",
    "szemet.txt", "nulla.txt", "nagy.txt", "tort.txt",   "mappa",      "nincs.txt",
};

std::string randomInput(std::mt19937& random) {
  std::uniform_int_distribution<std::size_t> length(0, 40);
  std::uniform_int_distribution<std::size_t> pick(0, kWords.size() - 1);
  std::uniform_int_distribution<int> separator(0, 9);
  std::string input;
  for (std::size_t n = length(random); n > 0; --n) {
    input += kWords[pick(random)];
    input += separator(random) == 0 ? "\n" : " ";
  }
  return input;
}

// Piped input is not echoed, so a message may share its line with the prompt before it.
bool endsWithMessage(const std::string& out, const std::set<std::string>& messages) {
  return std::any_of(messages.begin(), messages.end(),
                     [&](const std::string& message) { return out.ends_with(message + "\n"); });
}

struct Program {
  std::string name;
  std::set<std::string> messages;  // the lines an exit with status 1 may follow
};

void PrintTo(const Program& program, std::ostream* os) {
  *os << program.name;
}

const std::set<std::string> kShared = {
    "HIBA: Varatlanul veget ert a bemenet!", "HIBA: Ervenytelen szam!",
    "HIBA: Hibas vagy hianyos adatfajl!", "A megadott fajlt nem talalom!"};

std::set<std::string> with(std::set<std::string> own) {
  own.insert(kShared.begin(), kShared.end());
  return own;
}

const Program kPrograms[] = {
    {"complex-array", with({"HIBA: Legalabb 1 elem kell!"})},
    {"race-ledger", with({"Hibas adat!", "HIBA: Legalabb 1 napnak lennie kell!",
                          "HIBA: Maximum 100 db het kezelheto!"})},
    {"frost-days",
     with({"Hibas adat!", "Legalabb 1 nap kell!", "Legfeljebb 365 nap dolgozhato fel!"})},
    {"prime-test", with({"Magyarul: Csak termeszetes szamokat fogadok el..."})},
};

class Stress : public testing::TestWithParam<Program> {};

TEST_P(Stress, AnyInputEndsWithStatusZeroOrAMessage) {
  const Program& program = GetParam();
  const int runs = !harness::kQuickStart ? 50 : harness::kSanitized ? 200 : 1000;
  std::mt19937 random(static_cast<unsigned>(std::hash<std::string>{}(program.name)));
  for (int run = 0; run < runs; ++run) {
    const std::string input = randomInput(random);
    SCOPED_TRACE("input: \"" + input + "\"");
    const harness::Result result =
        harness::run(harness::program(program.name), input,
                     {.files = kFiles, .folders = {"mappa"}, .timeoutSeconds = 10});
    ASSERT_FALSE(result.timedOut);
    ASSERT_EQ(result.signal, 0);
    ASSERT_LT(result.out.size(), 100'000u);
    ASSERT_EQ(result.err, "");
    if (result.status == 1) {
      ASSERT_TRUE(endsWithMessage(result.out, program.messages)) << result.out;
    } else {
      ASSERT_EQ(result.status, 0) << result.out;
    }
  }
}

// Output that cannot be written ends the program with status 1 and a line on standard error.
TEST_P(Stress, FullDiskIsAnError) {
  const harness::Result result = harness::run(harness::program(GetParam().name), "f jo.txt n",
                                              {.files = kFiles, .outputToDevFull = true});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.err, "HIBA: A kimenet nem irhato!\n");
}

INSTANTIATE_TEST_SUITE_P(, Stress, testing::ValuesIn(kPrograms),
                         [](const testing::TestParamInfo<Program>& program) {
                           std::string name = program.param.name;
                           std::erase(name, '-');
                           return name;
                         });

}  // namespace
