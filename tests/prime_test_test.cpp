/*
 * Checks the prime-test program from the outside: each table row pairs an input with the full
 * expected output and, for refused input, an exit status of 1. A parameterized test hands the rows
 * one at a time to the harness, and a suite defined in the harness plays one interactive exchange.
 * The shared texts stand before the table because its rows are built from them during
 * top-to-bottom initialisation.
 */
#include <gtest/gtest.h>

#include <string>

#include "harness.hpp"

namespace {

using harness::Case;

const std::string kProgram = harness::program("prime-test");

// Begins every expected transcript, the failing ones included; the newline after the prompt is
// expected even when the input is empty.
const std::string kStart = "PRIMSZAMOK VIZSGALATA\n\nSzam: \n";
const std::string kBelowOne =
    "HIBA: Az 1-nel kisebb egesz szamok nem megengedettek!\n"
    "Magyarul: Csak termeszetes szamokat fogadok el...\n";

std::string answer(const std::string& n, bool prime) {
  return kStart + "A(z) " + n + (prime ? " primszam.\n" : " nem primszam.\n");
}

// 46337 is the only prime factor of 2147117569, so a divisor search that ends too early would call
// it prime. 1 is answered as not prime, while 0 gets kBelowOne; -2147483648 still reads as a
// number, 2147483648 does not.
const Case kCases[] = {
    {"OneIsNotPrime", "1\n", answer("1", false)},
    {"Two", "2\n", answer("2", true)},
    {"Three", "3\n", answer("3", true)},
    {"Four", "4\n", answer("4", false)},
    {"Nine", "9\n", answer("9", false)},
    {"LargestInt", "2147483647\n", answer("2147483647", true)},
    {"SquareOfLargePrime", "2147117569\n", answer("2147117569", false)},  // 46337 squared
    {"LargeEven", "2147483646\n", answer("2147483646", false)},
    {"Zero", "0\n", kStart + kBelowOne, 1},
    {"Negative", "-7\n", kStart + kBelowOne, 1},
    {"SmallestInt", "-2147483648\n", kStart + kBelowOne, 1},
    {"TrailingLettersAreNotRead", "12abc\n", answer("12", false)},
    {"LeadingZerosAndSign", "+007\n", answer("7", true)},
    {"BlanksAndEmptyLinesBeforeTheNumber", "  \n\n\t 13", answer("13", true)},
    {"EndOfInput", "", kStart + "HIBA: Varatlanul veget ert a bemenet!\n", 1},
    {"EndOfInputAfterBlanks", " \n ", kStart + "HIBA: Varatlanul veget ert a bemenet!\n", 1},
    {"NotANumber", "het\n", kStart + "HIBA: Ervenytelen szam!\n", 1},
    {"SignAlone", "- 5\n", kStart + "HIBA: Ervenytelen szam!\n", 1},
    {"OutOfRange", "2147483648\n", kStart + "HIBA: Ervenytelen szam!\n", 1},
    // Eleven digits whose first ten are the limit: the general reader's boundary.
    {"ElevenDigitsFromTheLimit", "21474836470\n", kStart + "HIBA: Ervenytelen szam!\n", 1},
};

class PrimeTest : public testing::TestWithParam<Case> {};

TEST_P(PrimeTest, Transcript) {
  harness::expectTranscript(kProgram, GetParam());
}

INSTANTIATE_TEST_SUITE_P(, PrimeTest, testing::ValuesIn(kCases), harness::caseName);

using harness::EveryPromptIsShownBeforeTheProgramWaits;

// The macro pastes the suite name into identifiers, so it needs the unqualified name that the
// using declaration provides.
INSTANTIATE_TEST_SUITE_P(PrimeTest, EveryPromptIsShownBeforeTheProgramWaits,
                         testing::Values(harness::Conversation{
                             "prime-test", {{"Szam: ", "97\n"}}, answer("97", true)}),
                         harness::conversationName);

}  // namespace
