/*
 * Runs the complex-array program on prepared input and compares its output with texts assembled
 * here from the program's Hungarian prompts and messages. The strings at the top are the building
 * blocks, and the small functions after them join these into the transcript of a complete keyboard
 * or file run. The case table pairs inputs with such transcripts, and one parameterized test goes
 * through it. The suites after it take the same blocks for behaviour described in the harness: the
 * shared dialogue and the showing of prompts before a wait. Strings built from other strings have
 * to stay below them, since a file's globals are initialized from top to bottom.
 */
#include <gtest/gtest.h>

#include <string>

#include "harness.hpp"

namespace {

using harness::Case;

// Passed to the harness where this file's own tests run the program; the shared suites further
// down are given the plain name instead.
const std::string kProgram = harness::program("complex-array");

const std::string kTitle = "KOMPLEX SZAMOK KEPZESE\nFeldolgozas:\n";
const std::string kMenu = "Fajlbol [F]\nBillentyurol [B]\nValasztas: ";
// What the output begins with in every run, a restarted one included, up to the wait for the menu
// choice.
const std::string kStart = kTitle + kMenu;
const std::string kRestart = "Ujrainditas (I/N): ";
const std::string kCount = "Tomb elemszama: ";
// Expected for a count below 1 from the keyboard and from a data file alike. In both cases the
// program ends there with status 1 and does not ask for a restart.
const std::string kTooFew = "HIBA: Legalabb 1 elem kell!\n";
// One message covers data that ends early, a token that is no number and a value beyond 32 bits.
// The elements read whole before the fault are still echoed ahead of it.
const std::string kBadFile = "HIBA: Hibas vagy hianyos adatfajl!\n";

// The questions for `count` elements, two for each, on one unbroken line: what is typed, its line
// ends included, is not part of the output. So prompts(2) also fits a run whose input ends at the
// second imaginary part, while a run that stops at a real part needs that question added by hand,
// as in KeyboardCountIsNotAllocatedUpFront.
std::string prompts(int count) {
  std::string text;
  for (int k = 1; k <= count; ++k) {
    text +=
        std::to_string(k) + ". szam valos resze: " + std::to_string(k) + ". szam kepzetes resze: ";
  }
  return text;
}

// The end of a completed run. It includes the restart question but not the answer, so the
// transcript of a following run can be appended directly, as TwoRunsShareNothing does.
std::string results(const std::string& sum, const std::string& product) {
  return "EREDMENYEK:\nTomb-osszeg: " + sum + "\nTomb-szorzat: " + product + "\n" + kRestart;
}

// Fits a run that completes; the cases that end in an error put their text together from kStart,
// kCount and prompts. For 1+2i and 3-4i the sum is 4-2i and the product is (3+8)+(-4+6)i, which is
// 11+2i.
std::string keyboardRun(int count, const std::string& sum, const std::string& product) {
  return kStart + kCount + prompts(count) + results(sum, product);
}

// `echo` holds a line for each element, with its line end. The first one follows the file name
// question directly, and no count is shown, unlike in a keyboard run.
std::string fileRun(const std::string& echo, const std::string& sum, const std::string& product) {
  return kStart + "Fajlnev: " + echo + results(sum, product);
}

// Builds both the 35-line data file and its echo, so that the two agree in length. Zero times
// gives an empty text.
std::string repeat(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

// 35 elements of -2147483647+0i: the product overflows to -inf at the last one, and inf times
// 0 gives NaN.
const std::string kHuge = "35\n" + repeat("-2147483647 0\n", 35);

// Full-range elements whose product ends in infinities. Each part of a product is rounded after
// every multiplication, addition and subtraction; where the two products of a part are fused
// into one multiply-add, which rounds once, these products come out otherwise: -inf-infi instead
// of nan-infi, and -inf+infi instead of -inf+nani.
const std::string kFusedRealData =
    "34 1362872534 1188801762 -187521078 -23049337 -1770059281 1027997756 -551874217 226253508 "
    "-1350119068 1031267090 -1112688061 -248140329 -854502857 -312068148 "
    "-1425451675 -1048633118 273241966 549137514 -563657070 268855640 1199834006 -1076220479 "
    "1108602170 583668399 1032019402 -913664583 685278174 1273087035 329086357 -1189128983 "
    "-1427978473 -1970230910 -137054029 2099311308 -421571249 1453853015 -1753792455 1495247108 "
    "714923546 1559592296 495932993 -875320463 -1303894972 1427024142 115664226 -1070819822 "
    "48645155 -1364598729 1764998756 -950099733 -1547137996 -226336950 -969498268 867818832 "
    "-581583481 1775301613 617244666 1511974275 181255898 2131253176 1920966386 1774329710 "
    "-503663646 -1283519148 1173735039 1438666982 2070400990 -476977907";
// The 34 elements above as the program echoes them, with six significant digits and no trailing
// zeros: 1764998756 becomes 1.765e+09. A change to the data has to be made here too.
const std::string kFusedRealEcho =
    "1.36287e+09+1.1888e+09i\n-1.87521e+08-2.30493e+07i\n-1.77006e+09+1.028e+09i\n"
    "-5.51874e+08+2.26254e+08i\n-1.35012e+09+1.03127e+09i\n-1.11269e+09-2.4814e+08i\n"
    "-8.54503e+08-3.12068e+08i\n-1.42545e+09-1.04863e+09i\n2.73242e+08+5.49138e+08i\n"
    "-5.63657e+08+2.68856e+08i\n1.19983e+09-1.07622e+09i\n1.1086e+09+5.83668e+08i\n"
    "1.03202e+09-9.13665e+08i\n6.85278e+08+1.27309e+09i\n3.29086e+08-1.18913e+09i\n"
    "-1.42798e+09-1.97023e+09i\n-1.37054e+08+2.09931e+09i\n-4.21571e+08+1.45385e+09i\n"
    "-1.75379e+09+1.49525e+09i\n7.14924e+08+1.55959e+09i\n4.95933e+08-8.7532e+08i\n"
    "-1.30389e+09+1.42702e+09i\n1.15664e+08-1.07082e+09i\n4.86452e+07-1.3646e+09i\n"
    "1.765e+09-9.501e+08i\n-1.54714e+09-2.26337e+08i\n-9.69498e+08+8.67819e+08i\n"
    "-5.81583e+08+1.7753e+09i\n6.17245e+08+1.51197e+09i\n1.81256e+08+2.13125e+09i\n"
    "1.92097e+09+1.77433e+09i\n-5.03664e+08-1.28352e+09i\n1.17374e+09+1.43867e+09i\n"
    "2.0704e+09-4.76978e+08i\n";
// The counterpart of the data above: there a fused multiply-add shows in the real part of the
// product, here in the imaginary part, while the other part is the same infinity either way. The
// digits and their order matter, since the running product is rounded at every step and another
// order may no longer tell the two ways of computing apart.
const std::string kFusedImaginaryData =
    "34 1951099693 -1030367135 -1440440977 1346106713 26565189 -1464230971 "
    "1673767995 -1087071743 -604203613 -1076838153 -1151550660 -1154772813 55278897 -1178560117 "
    "-1808893610 -33718581 1134584766 -1096741282 -2123340493 1344249968 1200067449 572191388 "
    "-1034546700 279483958 -1716172004 1349599198 -1434666997 -1357604095 "
    "-1963574409 1379503012 1795271404 -864343228 1340464148 2064298177 694000691 -709896455 "
    "1034841005 877535886 1056666922 -2043548156 -202507028 1360430206 -279424618 -1978733200 "
    "-2031482753 2074695940 -54731413 103553607 1377375329 -363112210 1529941129 -263578889 "
    "2078888322 691440920 1654272179 30370764 1534882107 -1866165530 -1720173742 317990770 "
    "1252304942 -270789490 -721521504 -834388806 -588071637 -800110563 -1126137913 -1156236357";
// These elements are rounded for display only. The sum expected for them,
// 1.38883e+09-6.83936e+09i, has an imaginary part beyond 32 bits, so adding in 32-bit integers
// would fail the case as well.
const std::string kFusedImaginaryEcho =
    "1.9511e+09-1.03037e+09i\n-1.44044e+09+1.34611e+09i\n2.65652e+07-1.46423e+09i\n"
    "1.67377e+09-1.08707e+09i\n-6.04204e+08-1.07684e+09i\n-1.15155e+09-1.15477e+09i\n"
    "5.52789e+07-1.17856e+09i\n-1.80889e+09-3.37186e+07i\n1.13458e+09-1.09674e+09i\n"
    "-2.12334e+09+1.34425e+09i\n1.20007e+09+5.72191e+08i\n-1.03455e+09+2.79484e+08i\n"
    "-1.71617e+09+1.3496e+09i\n-1.43467e+09-1.3576e+09i\n-1.96357e+09+1.3795e+09i\n"
    "1.79527e+09-8.64343e+08i\n1.34046e+09+2.0643e+09i\n6.94001e+08-7.09896e+08i\n"
    "1.03484e+09+8.77536e+08i\n1.05667e+09-2.04355e+09i\n-2.02507e+08+1.36043e+09i\n"
    "-2.79425e+08-1.97873e+09i\n-2.03148e+09+2.0747e+09i\n-5.47314e+07+1.03554e+08i\n"
    "1.37738e+09-3.63112e+08i\n1.52994e+09-2.63579e+08i\n2.07889e+09+6.91441e+08i\n"
    "1.65427e+09+3.03708e+07i\n1.53488e+09-1.86617e+09i\n-1.72017e+09+3.17991e+08i\n"
    "1.2523e+09-2.70789e+08i\n-7.21522e+08-8.34389e+08i\n-5.88072e+08-8.00111e+08i\n"
    "-1.12614e+09-1.15624e+09i\n";

// A row holds the test's name, the typed input, the expected output and, where needed, the exit
// status, the data files and a limit on address space. Blanks separate answers as well as line
// ends do. In FileNameEndsAtBlank the file is therefore "my", and "data.txt" answers the restart
// question: the program starts again and meets the end of its input at the menu. In
// NegativeZeroRealPartIsZero, 0+0i times -5+3i has the real part 0*-5 - 0*3, a negative zero,
// which must be written as 0.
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
    // 1234575e9 is tied at the sixth digit, which is odd: up to the even one.
    {"ProductTiedAtTheSixthDigit", "b 2 1234575 0 1000000000 0 n",
     keyboardRun(2, "1.00123e+09+0i", "1.23458e+15+0i")},
    {"OneMillionInExponentForm", "b 1 1000000 -1000000 n",
     keyboardRun(1, "1e+06-1e+06i", "1e+06-1e+06i")},
    {"OverflowGivesInfinityAndNan",
     "f huge.txt n",
     fileRun(repeat("-2.14748e+09+0i\n", 35), "-7.51619e+10+0i", "-inf+nani"),
     0,
     {{"huge.txt", kHuge}}},
    {"RealPartOfProductIsNotFused",
     "f d.txt n",
     fileRun(kFusedRealEcho, "-1.36735e+09+1.06546e+10i", "nan-infi"),
     0,
     {{"d.txt", kFusedRealData}}},
    {"ImaginaryPartOfProductIsNotFused",
     "f d.txt n",
     fileRun(kFusedImaginaryEcho, "1.38883e+09-6.83936e+09i", "-inf+nani"),
     0,
     {{"d.txt", kFusedImaginaryData}}},
    {"NumbersAfterTheLastPairAreNotRead",
     "f d.txt n",
     fileRun("1+2i\n3-4i\n", "4-2i", "11+2i"),
     0,
     {{"d.txt", "2 1 2 3 -4 x 99 -1"}}},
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

    // Numbers are read as the stream reads them: signs, leading zeros, and a number ends where
    // its digits end.
    {"SignsAndLeadingZeros", "b +2 007 -0 +1 -01 n", keyboardRun(2, "8-1i", "7-7i")},
    {"NumberEndsAtItsDigits", "b 1 12abc",
     kStart + kCount + prompts(1) + "HIBA: Ervenytelen szam!\n", 1},
    {"FractionIsNotWhole", "b 1 1.5", kStart + kCount + prompts(1) + "HIBA: Ervenytelen szam!\n",
     1},
    {"PartsAtTheLimits", "b 2 -2147483648 2147483647 0 1 n",
     keyboardRun(2, "-2.14748e+09+2.14748e+09i", "-2.14748e+09-2.14748e+09i")},
    {"EndOfInputAtElement", "b 3 1 2 3",
     kStart + kCount + prompts(2) + "\nHIBA: Varatlanul veget ert a bemenet!\n", 1},

    {"ShortDataFile",
     "f d.txt",
     kStart + "Fajlnev: 1+2i\n3+4i\n" + kBadFile,
     1,
     {{"d.txt", "3 1 2 3 4 5"}}},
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
    // Memory follows the elements read: 64 MiB of address space is plenty for the two that the
    // file holds of the two thousand million it claims.
    {"MemoryFollowsTheElementsRead",
     "f d.txt",
     kStart + "Fajlnev: 1+2i\n" + kBadFile,
     1,
     {{"d.txt", "2000000000 1 2"}},
     64 << 20},
};

// Adds nothing to the gtest base; it gives the table's tests a suite name of their own.
class ComplexArray : public testing::TestWithParam<Case> {};

TEST_P(ComplexArray, Transcript) {
  harness::expectTranscript(kProgram, GetParam());
}

// With the prefix left empty, the tests are listed under ComplexArray alone. gtest accepts only
// unique names of letters, digits and underscores here, which a new row's name has to respect.
INSTANTIATE_TEST_SUITE_P(, ComplexArray, testing::ValuesIn(kCases), harness::caseName);

using harness::SharedDialogue;

// The input "1 1 1" is a count of one and the element 1+1i, which is then both the sum and the
// product. The expected text starts at the count question, because the title and the menu are
// handed over separately.
INSTANTIATE_TEST_SUITE_P(
    ComplexArray, SharedDialogue,
    testing::ValuesIn(harness::dialogueCases({"complex-array", kTitle, kMenu, kCount, "1 1 1",
                                              kCount + prompts(1) + results("1+1i", "1+1i")})),
    harness::dialogueCaseName);

using harness::EveryPromptIsShownBeforeTheProgramWaits;

// Pairs each question of a two-element keyboard run with the line that answers it, in the order
// they appear. The questions are spelled out because prompts() joins them into one text. The last
// text is the whole output, the same as in KeyboardWorkedExample.
INSTANTIATE_TEST_SUITE_P(ComplexArray, EveryPromptIsShownBeforeTheProgramWaits,
                         testing::Values(harness::Conversation{
                             "complex-array",
                             {
                                 {"Valasztas: ", "b\n"},
                                 {kCount, "2\n"},
                                 {"1. szam valos resze: ", "1\n"},
                                 {"1. szam kepzetes resze: ", "2\n"},
                                 {"2. szam valos resze: ", "3\n"},
                                 {"2. szam kepzetes resze: ", "-4\n"},
                                 {kRestart, "n\n"},
                             },
                             keyboardRun(2, "4-2i", "11+2i")}),
                         harness::conversationName);

// Kept out of the table because it needs a folder, which is passed through the run options. The
// suite name differs from ComplexArray because gtest does not let tests with different fixture
// classes share a suite.
TEST(ComplexArrayConsole, DirectoryIsNotADataFile) {
  const harness::Result result = harness::run(kProgram, "f mappa", {.folders = {"mappa"}});
  // A folder must be reported as a file not found, not as bad data. On POSIX systems opening a
  // folder for reading can succeed and only the read fails, so a successful open alone does not
  // settle it.
  EXPECT_EQ(result.out, kStart + "Fajlnev: A megadott fajlt nem talalom!\n");
  EXPECT_EQ(result.status, 1);
}

}  // namespace
