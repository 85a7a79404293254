// The console toolkit reads numbers as `>>` reads them and writes them as `<<` writes them;
// these tests hold it to the standard streams over awkward and random cases.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#else
#include <unistd.h>
#endif

#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "processor.hpp"
#include "reading.hpp"
#include "writing.hpp"

namespace {

// A new file of this process's own that goes when it is closed. The tmpfile of Windows's C
// runtime names its file in a folder that all processes share, and under Wine it failed now and
// then with tests running side by side: there, a file named by the process in the temporary
// folder ("D": removed when closed).
std::FILE* temporaryFile() {
#ifdef _WIN32
  static std::atomic<unsigned> files{0};
  const std::filesystem::path name =
      std::filesystem::temp_directory_path() /
      ("console-test-" + std::to_string(_getpid()) + "-" + std::to_string(files++) + ".tmp");
  return _wfopen(name.c_str(), L"w+bD");
#else
  return std::tmpfile();
#endif
}

// The bytes of `text` in a temporary file that goes when it is closed, to read from the start
// by its file descriptor, as the reader reads a data file.
class Source {
 public:
  explicit Source(const std::string& text) : file_(temporaryFile()) {
    EXPECT_NE(file_, nullptr);
    EXPECT_EQ(std::fwrite(text.data(), 1, text.size(), file_), text.size());
    EXPECT_EQ(std::fflush(file_), 0);
    std::rewind(file_);
  }
  ~Source() { std::fclose(file_); }
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;
  int fd() const { return fileno(file_); }

 private:
  std::FILE* file_;
};

// A pipe, whose reader gets the bytes written to it as they come.
#ifdef _WIN32
bool makePipe(int fds[2]) {
  return _pipe(fds, 4096, _O_BINARY) == 0;
}
bool writeBytes(int fd, const std::string& bytes) {
  return _write(fd, bytes.data(), static_cast<unsigned>(bytes.size())) ==
         static_cast<int>(bytes.size());
}
void closeFile(int fd) {
  _close(fd);
}
#else
bool makePipe(int fds[2]) {
  return ::pipe(fds) == 0;
}
bool writeBytes(int fd, const std::string& bytes) {
  return ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}
void closeFile(int fd) {
  ::close(fd);
}
#endif

// Whether `>>` of a float is GNU's, whose reading the programs follow. LLVM's libc++ (the
// WebAssembly build's) reads a float otherwise: it takes "0x1A" as hexadecimal and refuses
// "12abc", where GNU's reads 0 and 12.
#ifdef __GLIBCXX__
constexpr bool kGnuFloatStream = true;
#else
constexpr bool kGnuFloatStream = false;
#endif
constexpr const char* kNotGnuFloatStream =
    "this C++ library's >> reads floats otherwise than GNU's, which the programs follow";

// Whether a test may start a thread: WebAssembly without shared memory runs on one.
#ifdef __EMSCRIPTEN__
constexpr bool kThreads = false;
#else
constexpr bool kThreads = true;
#endif

bool allSpace(const std::string& text) {
  return text.find_first_not_of(" \t\n\v\f\r") == std::string::npos;
}

bool same(std::int32_t a, std::int32_t b) {
  return a == b;
}
bool same(float a, float b) {
  return processor::bitCast<std::uint32_t>(a) == processor::bitCast<std::uint32_t>(b);
}

// Reads one number of type T from `text` both ways, then the next word both ways. The reader
// runs with buffers of a few bytes as well, so that numbers cross its refills.
template <typename T>
void expectSameAsStream(const std::string& text) {
  SCOPED_TRACE("input: \"" + text + "\"");
  std::istringstream stream(text);
  T expected{};
  stream >> expected;
  std::string restExpected;
  const bool failed = stream.fail();
  if (!failed) stream >> restExpected;

  for (const std::size_t bufferSize : {console::Input::kDefaultBufferSize, std::size_t{1},
                                       std::size_t{2}, std::size_t{3}, std::size_t{7}}) {
    SCOPED_TRACE("buffer: " + std::to_string(bufferSize));
    Source source(text);
    console::Input input(source.fd(), false, bufferSize);
    T value{};
    const console::Read read = input.number(value);
    if (failed) {
      EXPECT_EQ(read, allSpace(text) ? console::Read::end : console::Read::invalid);
      continue;
    }
    ASSERT_EQ(read, console::Read::ok);
    EXPECT_TRUE(same(value, expected)) << value << " instead of " << expected;
    std::string rest;
    if (input.word(rest) == console::Read::end) rest.clear();
    EXPECT_EQ(rest, restExpected);
  }
}

// Reads `text` as a float through buffers of every size: `expected`, with its sign, and nothing
// after it; an infinity for a number too large to read.
void expectFloat(const std::string& text, float expected) {
  SCOPED_TRACE("input: \"" + text + "\"");
  for (const std::size_t bufferSize : {console::Input::kDefaultBufferSize, std::size_t{1},
                                       std::size_t{2}, std::size_t{3}, std::size_t{7}}) {
    SCOPED_TRACE("buffer: " + std::to_string(bufferSize));
    Source source(text);
    console::Input input(source.fd(), false, bufferSize);
    float value = 0;
    const console::Read read = input.number(value);
    if (std::isinf(expected)) {
      EXPECT_EQ(read, console::Read::invalid);
      continue;
    }
    ASSERT_EQ(read, console::Read::ok);
    EXPECT_TRUE(same(value, expected)) << value << " instead of " << expected;
    std::string rest;
    EXPECT_EQ(input.word(rest), console::Read::end);
  }
}

const std::vector<std::string> kAwkwardTokens = {
    "",
    " ",
    "\n\t\v\f\r ",
    "0",
    "-0",
    "+0",
    "007",
    "+5",
    "-5",
    "12abc",
    "1.5",
    "-",
    "+",
    "+-1",
    "--1",
    "- 1",
    "2147483647",
    "2147483648",
    "-2147483648",
    "-2147483649",
    "99999999999999999999999",
    "000000000000000000000000042",
    "0x1A",
    "1e5",
    "1E+5",
    "1e-5",
    "1e",
    "1e+",
    "1e-x",
    ".",
    ".5",
    "-.5",
    "5.",
    "1.2.3",
    "1e5e6",
    "1e5.5",
    ".e5",
    "0e",
    "inf",
    "nan",
    "-inf",
    "1e39",
    "-1e39",
    "3.4028235e38",
    "3.4028236e38",
    "3.40282357e38",
    "1e-38",
    "1.17549421e-38",  // the largest subnormal float
    "1.1754943e-38",   // nearer the least normal float, 1.17549435e-38
    "-1.1754943e-38",
    "1e-45",
    "1e-46",
    "-1e-50",
    "1e-400",
    "0.000000000000000000000000000000000000000000001",
    "123456789012345678901234567890",
    "1,5",
    "\n  -12\n",
    "\t+.25e+2x",
    "abc",
    "E5",
    "0.1f",
};

TEST(ConsoleInput, IntsReadLikeTheStreamOnAwkwardTokens) {
  for (const std::string& token : kAwkwardTokens) expectSameAsStream<std::int32_t>(token);
}

TEST(ConsoleInput, FloatsReadLikeTheStreamOnAwkwardTokens) {
  if (!kGnuFloatStream) GTEST_SKIP() << kNotGnuFloatStream;
  for (const std::string& token : kAwkwardTokens) expectSameAsStream<float>(token);
}

// Random strings over the characters that matter to a number.
TEST(ConsoleInput, NumbersReadLikeTheStreamOnRandomTokens) {
  std::mt19937 random(20261215);
  const std::string alphabet = "0123456789000+-..eE x\n";
  std::uniform_int_distribution<std::size_t> length(0, 14);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  for (int i = 0; i < 20000; ++i) {
    std::string token;
    for (std::size_t n = length(random); n > 0; --n) token += alphabet[pick(random)];
    expectSameAsStream<std::int32_t>(token);
    if (kGnuFloatStream) expectSameAsStream<float>(token);
  }
  if (!kGnuFloatStream) GTEST_SKIP() << kNotGnuFloatStream << " (whole numbers were checked)";
}

// Random values written in many ways, over the whole range of each type.
TEST(ConsoleInput, NumbersReadLikeTheStreamOnRandomValues) {
  std::mt19937 random(42);
  std::uniform_int_distribution<std::int64_t> whole(-3'000'000'000, 3'000'000'000);
  std::uniform_int_distribution<std::uint32_t> bits;
  std::uniform_int_distribution<int> digits(1, 12);
  for (int i = 0; i < 20000; ++i) {
    expectSameAsStream<std::int32_t>(std::to_string(whole(random)));
    const float f = processor::bitCast<float>(bits(random));
    std::ostringstream text;
    text.precision(digits(random));
    text << (i % 2 ? std::scientific : std::defaultfloat) << static_cast<double>(f) * 1.0000001;
    // Elsewhere the C library's strtof, exact on every platform here, gives the nearest float.
    if (kGnuFloatStream) {
      expectSameAsStream<float>(text.str());
    } else if (std::isfinite(f)) {  // "inf" and "nan" are no numbers to the reader
      expectFloat(text.str(), std::strtof(text.str().c_str(), nullptr));
    }
  }
}

// Nine and ten digits take a branch of their own in the scan: both signs, the limits of the
// type and one past them. A number at the very end of the data takes the general path, so
// each is also read with more after it.
TEST(ConsoleInput, NineAndTenDigitIntsReadLikeTheStream) {
  for (const char* token :
       {"100000000",    "-100000000",   "123456789",   "-987654321",  "999999999",   "-999999999",
        "+999999999",   "1000000000",   "-1000000000", "1999999999",  "-2000000001", "2147483647",
        "-2147483648",  "+2147483647",  "2147483648",  "-2147483649", "2147483650",  "-2147483650",
        "4294967295",   "9999999999",   "-9999999999", "0123456789",  "-0214748364", "123456789x",
        "2147483647.5", "1000000000e3", "12345678901", "-99999999999"}) {
    expectSameAsStream<std::int32_t>(token);
    expectSameAsStream<std::int32_t>(std::string(token) + " 5");
    expectSameAsStream<std::int32_t>(std::string(token) + "\n");
  }
}

// A decimal near a midpoint between two floats, and the float it is nearest to.
struct NearMidpoint {
  std::string text;
  float nearest;
};

// The midpoint between a float and the next one, in decimal: exactly (a double holds it, and
// snprintf prints a double's exact digits), in plain or exponent form, and cut after `digits`
// significant digits (just below it), with a 1 a hundred places after them (still below), and
// exactly with more digits than the reader keeps: zeros (at it), or nonzero ones (just above).
// At the midpoint itself, the float with the even mantissa is nearest.
std::vector<NearMidpoint> textsNearTheMidpointAbove(float value, int digits) {
  const float next = std::nextafter(value, std::numeric_limits<float>::infinity());
  const double midpoint =
      (static_cast<double>(value) + (std::isinf(next) ? 0x1p128 : static_cast<double>(next))) / 2;
  const float tie = (processor::bitCast<std::uint32_t>(value) & 1) == 0 ? value : next;
  char exact[1000];
  std::snprintf(exact, sizeof exact, "%.799e", midpoint);
  std::string mantissa(exact, std::strchr(exact, 'e'));
  const std::string exponent = std::strchr(exact, 'e');
  mantissa.erase(mantissa.find_last_not_of('0') + 1);
  const std::string cut = mantissa.substr(0, static_cast<std::size_t>(digits) + 1);
  const std::string above = cut + std::string(100, '0') + "1";
  // The midpoint has at most 113 significant digits; the reader keeps 120. Past them it notes
  // only whether a digit dropped is not zero: zeros (the midpoint itself, a tie) and digits that
  // are all nonzero (just above it) must tell it apart.
  const std::size_t significant = mantissa.size() - 1;
  const std::string zerosPast = mantissa + std::string(130 - significant, '0');
  const std::string nonzeroPast = mantissa + std::string(120 - significant, '0') + "123";
  // Where the midpoint has no more digits than are cut, the cut is the midpoint itself.
  const bool whole = cut == mantissa;
  const NearMidpoint kinds[] = {{mantissa, tie},
                                {cut, whole ? tie : value},
                                {above, whole ? next : value},
                                {zerosPast, tie},
                                {nonzeroPast, next}};
  std::vector<NearMidpoint> texts;
  // In exponent form, and in plain notation, all the zeros written out.
  const int power = std::atoi(exponent.c_str() + 1);
  for (const NearMidpoint& kind : kinds) {
    texts.push_back({kind.text + exponent, kind.nearest});
    if (power < 0) {
      texts.push_back({"0." + std::string(static_cast<std::size_t>(-power - 1), '0') +
                           kind.text[0] + kind.text.substr(2),
                       kind.nearest});
    }
  }
  return texts;
}

// Decimals of 20 to 900 significant digits at and beside the midpoints between floats, where
// only exact arithmetic tells which float is nearest: at the subnormal floats and the least
// normal ones, just below a power of two (whose midpoint rounds up into the next binade), at the
// largest float (past whose midpoint a number is too large), and at random floats.
TEST(ConsoleInput, LongFloatsNearMidpointsReadToTheNearest) {
  std::vector<float> values = {0.0F,
                               std::numeric_limits<float>::denorm_min(),
                               2 * std::numeric_limits<float>::denorm_min(),
                               std::nextafter(std::numeric_limits<float>::min(), 0.0F),
                               std::numeric_limits<float>::min(),
                               std::nextafter(std::numeric_limits<float>::min(), 1.0F),
                               1.0F,
                               0.1F,
                               16777216.0F,
                               std::nextafter(4096.0F, 0.0F),
                               std::nextafter(std::numeric_limits<float>::max(), 0.0F),
                               std::numeric_limits<float>::max()};
  std::mt19937 random(28);
  std::uniform_int_distribution<std::uint32_t> bits(0, 0x7F7FFFFF);
  for (int i = 0; i < 30; ++i) values.push_back(processor::bitCast<float>(bits(random)));
  std::uniform_int_distribution<int> digits(20, 800);
  for (const float value : values) {
    for (const NearMidpoint& near : textsNearTheMidpointAbove(value, digits(random))) {
      expectFloat(near.text, near.nearest);
      expectFloat("-" + near.text, -near.nearest);
    }
  }
}

TEST(ConsoleInput, WordsAreSeparatedByAnyWhitespace) {
  Source source(" \tegy\nketto\r\n  harom");
  console::Input input(source.fd(), false);
  std::string word;
  for (const char* expected : {"egy", "ketto", "harom"}) {
    ASSERT_EQ(input.word(word), console::Read::ok);
    EXPECT_EQ(word, expected);
  }
  EXPECT_EQ(input.word(word), console::Read::end);
}

// A pipe may hand a byte-order mark over in pieces: it is skipped however they fall, and the
// start of one that does not go on as the mark is data.
TEST(ConsoleInput, ByteOrderMarkInPieces) {
  if (!kThreads) GTEST_SKIP() << "the pieces are written by a second thread, which is not here";
  const struct {
    std::vector<std::string> pieces;
    console::Read read;
  } cases[] = {{{"\xEF",
                 "\xBB\xBF"
                 "12"},
                console::Read::ok},
               {{"\xEF\xBB",
                 "\xBF"
                 "12"},
                console::Read::ok},
               {{"\xEF", "\xBB", "\xBF", "12"}, console::Read::ok},
               {{"\xEF",
                 "\xBB"
                 "12"},
                console::Read::invalid}};
  for (const auto& c : cases) {
    int fds[2];
    ASSERT_TRUE(makePipe(fds));
    std::thread writer([&] {
      for (const std::string& piece : c.pieces) {
        EXPECT_TRUE(writeBytes(fds[1], piece));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      closeFile(fds[1]);
    });
    console::Input input(fds[0], false);
    input.skipByteOrderMark();
    std::int32_t n = 0;
    EXPECT_EQ(input.number(n), c.read);
    if (c.read == console::Read::ok) {
      EXPECT_EQ(n, 12);
    }
    writer.join();
    closeFile(fds[0]);
  }
}

TEST(ConsoleInput, TokensMayCrossTheReadBuffer) {
  std::string text(70000, ' ');
  text += "123456 -0.125";
  Source source(text);
  console::Input input(source.fd(), false);
  std::int32_t n = 0;
  float f = 0;
  ASSERT_EQ(input.number(n), console::Read::ok);
  ASSERT_EQ(input.number(f), console::Read::ok);
  EXPECT_EQ(n, 123456);
  EXPECT_EQ(f, -0.125f);
}

// The text that the number text writes for a value read: a whole number as such or as a
// real, a float as its double.
template <typename T, bool kAsReal>
std::string numberText(T value) {
  char buffer[console::kMaxNumberText];
  if constexpr (std::is_same_v<T, float>) {
    return {buffer, console::putReal(buffer, value)};
  } else if constexpr (kAsReal) {
    return {buffer, console::putReal(buffer, static_cast<double>(value))};
  } else {
    return {buffer, console::putInt(buffer, value)};
  }
}

// Reads `text` in entries of N numbers with Input::numbers through buffers of every size from
// one byte up, and checks each value against the stream and each text given as read against
// the number text of its value. Where the stream fails, the entry it fails in is refused: as
// invalid, or as the end of the data where nothing but whitespace is left. Returns how many
// texts were given as read with the full buffer.
template <typename T, std::size_t N, bool kAsReal>
std::size_t expectNumbersLikeTheStream(const std::string& text, std::int64_t entries,
                                       console::Scan scan) {
  std::istringstream stream(text);
  std::vector<T> expected;
  for (std::int64_t i = 0; i < entries * static_cast<std::int64_t>(N); ++i) {
    T value{};
    if (!(stream >> value)) break;
    expected.push_back(value);
  }
  const std::size_t whole = expected.size() / N * N;  // the numbers of the entries read whole
  // What follows the last number the stream reads.
  std::istringstream again(text);
  for (std::size_t i = 0; i < expected.size(); ++i) again >> expected[i];
  const std::string rest(std::istreambuf_iterator<char>(again), {});
  const console::Read expectedRead = whole == static_cast<std::size_t>(entries) * N
                                         ? console::Read::ok
                                     : allSpace(rest) ? console::Read::end
                                                      : console::Read::invalid;
  std::size_t copied = 0;
  for (const std::size_t bufferSize :
       {console::Input::kDefaultBufferSize, std::size_t{1}, std::size_t{2}, std::size_t{3},
        std::size_t{7}, std::size_t{16}, std::size_t{61}}) {
    SCOPED_TRACE("buffer: " + std::to_string(bufferSize));
    Source source(text);
    console::Input input(source.fd(), false, bufferSize);
    input.useScan(scan);
    std::size_t i = 0;
    const auto check = [&](const console::NumberRead<T>& number) {
      ASSERT_LT(i, whole) << "a number past those the stream reads";
      EXPECT_TRUE(same(number.value, expected[i])) << number.value << " instead of " << expected[i];
      if (!number.text.empty()) {
        EXPECT_EQ(std::string(number.text.first, number.text.size),
                  (numberText<T, kAsReal>(number.value)));
        if (bufferSize == console::Input::kDefaultBufferSize) ++copied;
      }
      ++i;
    };
    console::Read read = console::Read::invalid;
    if constexpr (N == 1) {
      read = input.numbers<T, 1, kAsReal>(entries, check);
    } else {
      read = input.numbers<T, 2, kAsReal>(entries, [&](const auto& a, const auto& b) {
        check(a);
        check(b);
      });
    }
    EXPECT_EQ(read, expectedRead);
    EXPECT_EQ(i, whole);
  }
  return copied;
}

// How each program reads its data file: race-ledger's whole numbers, complex-array's pairs of
// whole numbers written as reals, frost-days' decimals.
enum class Entries { ints, intPairsAsReals, decimals };

// Reads `text` as `entries` entries of that kind, with the portable scan and with the processor's
// (where it has a vector unit), both held to the stream. Returns how many texts were copied.
std::size_t expectBothScansLikeTheStream(const std::string& text, std::int64_t entries,
                                         Entries kind) {
  std::size_t copied = 0;
  for (const console::Scan scan : {console::Scan::processor, console::Scan::portable}) {
    SCOPED_TRACE(scan == console::Scan::portable ? "portable scan" : "the processor's scan");
    switch (kind) {
      case Entries::ints:
        copied += expectNumbersLikeTheStream<std::int32_t, 1, false>(text, entries, scan);
        break;
      case Entries::intPairsAsReals:
        copied += expectNumbersLikeTheStream<std::int32_t, 2, true>(text, entries, scan);
        break;
      case Entries::decimals:
        copied += expectNumbersLikeTheStream<float, 1, true>(text, entries, scan);
        break;
    }
  }
  return copied;
}

// Data files that random ones seldom or never hold, each read both ways.
struct DataFile {
  std::string name;
  std::string text;  // after the count, which the general reader reads
  std::int64_t entries;
  Entries kind;
};

void PrintTo(const DataFile& file, std::ostream* os) {
  *os << file.name;
}

const DataFile kDataFiles[] = {
    // A number ends where a character that cannot go on with it stands, as `>>` ends it: a sign
    // begins the next one, anything else is no number. (The last number of the data takes the
    // general reader's path: a line end after it keeps them on the short one.)
    {"NumbersThatTouch", " 1-5\n", 2, Entries::ints},
    {"SignsThatTouch", " 1+5-7\n", 3, Entries::ints},
    {"LetterBetweenNumbers", " 5x7 9\n", 3, Entries::ints},
    {"PairsThatTouch", " 1-5 2+3\n", 2, Entries::intPairsAsReals},
    {"DecimalsThatTouch", " -1.5-2.25\n", 2, Entries::decimals},
    {"SpaceOfEveryKind", "\n\n 7\t\t8\r\n\v9\f 10", 4, Entries::ints},
    {"NineAndTenDigits", " 123456789 -1000000000 2147483647 -2147483648", 4, Entries::ints},
    {"TenDigitsAsReals", " 1000000000 -2147483648 999999 1234567", 2, Entries::intPairsAsReals},
    {"BeyondTheRange", " 1 2147483648", 2, Entries::ints},
    {"EndInsideAnEntry", " 1 2 3", 2, Entries::intPairsAsReals},
    // Below 1e-4 the number text has an exponent: the text as typed is not copied.
    {"DecimalsNearTheLeastWrittenPlainly",
     " 0.00009 -0.00009 0.0001 -0.0001 0.00010 0.000099 0.00001 0.0009 0.00099", 9,
     Entries::decimals},
    {"DecimalsWithZerosAndSigns", " 0.0 -0.0 -0 +0.5 -000.25 10.50 999999 1000000", 8,
     Entries::decimals},
};

class DataFileNumbers : public testing::TestWithParam<DataFile> {};

TEST_P(DataFileNumbers, ReadLikeTheStreamBothWays) {
  expectBothScansLikeTheStream(GetParam().text, GetParam().entries, GetParam().kind);
}

std::string dataFileName(const testing::TestParamInfo<DataFile>& row) {
  return row.param.name;
}

INSTANTIATE_TEST_SUITE_P(, DataFileNumbers, testing::ValuesIn(kDataFiles), dataFileName);

// A random number text: mostly of the forms that data files hold, some with a plus sign,
// leading or trailing zeros, an exponent or many digits.
std::string randomNumber(std::mt19937& random, bool decimal) {
  std::uniform_int_distribution<int> form(0, 15);
  std::uniform_int_distribution<std::int64_t> whole(-3'000'000'000, 3'000'000'000);
  std::uniform_int_distribution<int> digits(0, 10);
  std::string text = std::to_string(whole(random) / (std::int64_t{1} << (digits(random) * 3)));
  if (decimal && form(random) < 12) {
    const std::string fraction =
        std::to_string(whole(random)).substr(1, static_cast<std::size_t>(digits(random) % 4));
    if (!fraction.empty()) text += "." + fraction;
  }
  const bool minus = text[0] == '-';
  switch (form(random)) {
    case 0:
      return minus ? text : "+" + text;
    case 1:
      return minus ? "-0" + text.substr(1) : "0" + text;
    case 2:
      return decimal ? text + "0" : text;
    case 3:
      return decimal ? text + "e1" : text;
    case 4:
      return decimal && text.find('.') == std::string::npos ? "0.000" + text.substr(minus) : text;
    default:
      return text;
  }
}

// Data files are read in entries of one or two numbers, and an echo copies each number's text
// where it is what the number text writes: across refills of the buffer as well, with both
// scans.
TEST(ConsoleInput, NumbersOfDataFilesReadLikeTheStream) {
  std::mt19937 random(20261216);
  for (int round = 0; round < 40; ++round) {
    std::string ints;
    std::string decimals;
    const std::int64_t entries = 200;
    for (std::int64_t i = 0; i < 2 * entries; ++i) {
      std::string number;
      do {
        number = randomNumber(random, false);
        std::istringstream check(number);
        std::int32_t value = 0;
        if (check >> value) break;
      } while (true);
      ints += number + (i % 7 == 0 ? " \t\r\n" : "\n");
      decimals += randomNumber(random, true) + (i % 5 == 0 ? "  " : "\n");
    }
    EXPECT_GT(expectBothScansLikeTheStream(ints, 2 * entries, Entries::ints), 0U);
    EXPECT_GT(expectBothScansLikeTheStream(ints, entries, Entries::intPairsAsReals), 0U);
    EXPECT_GT(expectBothScansLikeTheStream(decimals, 2 * entries, Entries::decimals), 0U);
  }
}

std::string format(double value) {
  char buffer[32];
  return std::string(console::formatReal(value, buffer));
}

std::string streamText(double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

TEST(ConsoleFormat, RealsAsTheDefaultStreamWritesThem) {
  for (const double value :
       {3.0, -4.0, 0.5, 0.0001, 0.00001, 999999.0, 1e6, 1234567.0, -2.5, 0.125, 1e300, -1e-300,
        4.9e-324, 1.7976931348623157e308, -123.4567f * 1.0, 0.1f * 1.0}) {
    EXPECT_EQ(format(value), streamText(value));
  }
  std::mt19937_64 random(7);
  std::uniform_int_distribution<std::uint64_t> bits;
  for (int i = 0; i < 100000; ++i) {
    const double value = processor::bitCast<double>(bits(random));
    if (std::isfinite(value)) {
      EXPECT_EQ(format(value), streamText(value));
    }
  }
}

TEST(ConsoleFormat, ZeroHasNoSignAndNonFiniteValuesHaveFixedText) {
  EXPECT_EQ(format(-0.0), "0");
  EXPECT_EQ(format(0.0), "0");
  EXPECT_EQ(format(std::numeric_limits<double>::infinity()), "inf");
  EXPECT_EQ(format(-std::numeric_limits<double>::infinity()), "-inf");
  EXPECT_EQ(format(std::numeric_limits<double>::quiet_NaN()), "nan");
  EXPECT_EQ(format(-std::numeric_limits<double>::quiet_NaN()), "nan");
}

// Whole numbers take a path of their own: every one near the powers of ten and the rounding
// ties, and random ones of every size.
TEST(ConsoleFormat, WholeRealsAsTheDefaultStreamWritesThem) {
  std::vector<double> values;
  for (std::int64_t power = 1;; power *= 10) {
    for (std::int64_t v = power - 600; v <= power + 600; ++v)
      values.push_back(static_cast<double>(v));
    for (std::int64_t v = 2 * power + 5; v < 2 * power + 5000; v += 10) {
      values.push_back(static_cast<double>(v));  // ties
    }
    if (power == 1'000'000'000'000'000'000) break;  // the next one does not fit in 64 bits
  }
  std::mt19937_64 random(11);
  std::uniform_int_distribution<std::int32_t> int32;
  std::uniform_int_distribution<int> bits(1, 64);
  for (int i = 0; i < 200000; ++i) {
    values.push_back(int32(random));
    values.push_back(std::ldexp(static_cast<double>(random() >> 11), bits(random) - 53));
  }
  for (const double value : {-2147483648.0, 2147483647.0, 9e18, 0x1p63, 0x1p64, 1.8e19, 1e20}) {
    values.push_back(value);
  }
  // Ties at the sixth digit of 16 to 19 digits, which are exact doubles: to the even sixth digit,
  // up from an odd one (1234575e9 to 1.23458e+15), and up into a seventh digit.
  for (double power = 1e9; power <= 1e12; power *= 10) {
    for (const double six : {1234575.0, 1234585.0, 1000005.0, 1000015.0, 8999995.0, 2999995.0}) {
      const double tie = six * power;
      values.push_back(tie);
      values.push_back(std::nextafter(tie, 1e20));  // just past it
      values.push_back(std::nextafter(tie, 0.0));   // just before it
    }
  }
  for (const double value : values) {
    if (value == 0) continue;
    ASSERT_EQ(format(value), streamText(value)) << std::hexfloat << value;
    ASSERT_EQ(format(-value), streamText(-value)) << std::hexfloat << -value;
  }
}

std::string format(float value) {
  char buffer[console::kMaxNumberText];
  return {buffer, console::putReal(buffer, value)};
}

// Floats from 1e-4 to 1e6 take a path of their own too: random ones over all floats, and the
// neighbours of every power of ten and of the short decimals.
TEST(ConsoleFormat, FloatsAsTheirDoublesAreWritten) {
  std::vector<float> values;
  for (float power = 1e-6F; power < 1e8F; power *= 10) {
    float up = power;
    float down = power;
    for (int i = 0; i < 2000; ++i) {
      values.push_back(up);
      values.push_back(down);
      up = std::nextafter(up, 1e9F);
      down = std::nextafter(down, 0.0F);
    }
  }
  for (int hundredths = -100000; hundredths <= 100000; ++hundredths) {
    values.push_back(static_cast<float>(hundredths) / 100);
  }
  std::mt19937 random(13);
  std::uniform_int_distribution<std::uint32_t> bits;
  for (int i = 0; i < 300000; ++i) values.push_back(processor::bitCast<float>(bits(random)));
  for (const float value : values) {
    if (std::isnan(value)) continue;
    ASSERT_EQ(format(value), streamText(value == 0 ? 0.0 : static_cast<double>(value)))
        << std::hexfloat << value;
  }
  EXPECT_EQ(format(std::numeric_limits<float>::quiet_NaN()), "nan");
  EXPECT_EQ(format(-0.0F), "0");
}

std::string format(std::int64_t value) {
  char buffer[console::kMaxNumberText];
  return {buffer, console::putInt(buffer, value)};
}

// Whole numbers of every length, 17 to 19 digits included: a balance of millions of weeks.
TEST(ConsoleFormat, IntegersAsTheStreamWritesThem) {
  std::vector<std::int64_t> values = {
      std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(),
      10'000'000'000'000'000 + 2'147'483'647, 4'700'000 * std::int64_t{2'147'483'647}};
  for (std::int64_t power = 1;; power *= 10) {
    for (std::int64_t v = power - 30; v <= power + 30; ++v) values.push_back(v);
    for (const std::int64_t digit : {2, 5, 9}) values.push_back(digit * power + power / 30);
    if (power == 1'000'000'000'000'000'000) break;
  }
  std::mt19937_64 random(17);
  for (int i = 0; i < 100000; ++i) {
    values.push_back(static_cast<std::int64_t>(random() >> (random() % 64)));
  }
  for (const std::int64_t value : values) {
    ASSERT_EQ(format(value), std::to_string(value));
    if (value != std::numeric_limits<std::int64_t>::min()) {
      ASSERT_EQ(format(-value), std::to_string(-value));
    }
  }
}

TEST(ConsoleFormat, LineNumbersCountUp) {
  console::LineNumber number;
  char buffer[console::LineNumber::kRoom];
  for (int n = 1; n <= 1'000'000; ++n) {
    number.next();
    ASSERT_EQ(std::string(buffer, number.put(buffer)), std::to_string(n));
  }
  // Past eight digits, where the carry leaves the last eight.
  for (int n = 1'000'001; n <= 100'000'100; ++n) {
    number.next();
    if (n % 1'000'003 == 0 || n % 100'000'000 < 100 || n % 100'000'000 > 99'999'900) {
      ASSERT_EQ(std::string(buffer, number.put(buffer)), std::to_string(n));
    }
  }
}

}  // namespace
