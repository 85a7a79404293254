// The cases of the four exercises. Each is a list of answers, typed one a line, and the data
// files in the case's folder. The `exercise` group holds what the exercise itself states, so
// that a careful solution in any language passes it; `robustness` what the model does beyond
// it (end of input, invalid numbers, broken files); `size` the same dialogue on data files of
// growing size, whose times show how the program's time grows with the count.
#include "cases.hpp"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <random>

namespace check {

namespace {

// Both typed as an answer and used as the name of the data file, so the two agree in every case
// that shares this constant.
constexpr std::string_view kFile = "adatok.txt";

// The sizes of the `size` group: enough points for the time's growth to show over the start.
constexpr std::array<std::size_t, 7> kSizes = {1000, 3000, 10000, 30000, 100000, 300000, 1000000};

using Answers = std::vector<std::string>;

// Every answer gets its newline, the last one too. No answers give an empty input, and {"", "",
// "13"} gives two blank lines before the number.
std::string typed(const Answers& answers) {
  std::string input;
  for (const std::string& answer : answers) input.append(answer).push_back('\n');
  return input;
}

// A template because the Builder passes strings while withEntries passes views. The count always
// equals the number of entries, and each entry ends in a newline, which entriesOf relies on: two
// entries "1 2" and "3 -4" give "2\n1 2\n3 -4\n".
template <typename Entries>
std::string countAndEntries(const Entries& entries) {
  std::string content = std::to_string(entries.size()) + '\n';
  for (const auto& entry : entries) content.append(entry).push_back('\n');
  return content;
}

// Draws the numbers of the random cases: the same seed gives the same numbers everywhere,
// which a distribution of the standard library does not promise.
class Draw {
 public:
  explicit Draw(std::uint64_t seed) : engine_(seed) {}
  // Both ends can be drawn, and `low` must not exceed `high`. Each call advances the engine once,
  // so the order of calls decides which number lands where.
  std::int64_t between(std::int64_t low, std::int64_t high) {
    // The + 1 makes `high` reachable: for -9 to 9 the span is 19, the remainder runs from 0 to 18,
    // and the result from -9 to 9.
    const auto span = static_cast<std::uint64_t>(high - low) + 1;
    return low + static_cast<std::int64_t>(engine_() % span);
  }

 private:
  std::mt19937_64 engine_;
};

// Tenths of a degree written the short way: -37 is "-3.7", -40 is "-4", 0 is "0".
std::string tenths(std::int64_t t) {
  // The digits come from the absolute value, since division and remainder of a negative number
  // would carry the sign into both parts.
  const std::int64_t whole = (t < 0 ? -t : t) / 10;
  const std::int64_t tenth = (t < 0 ? -t : t) % 10;
  // The sign is taken from `t` and not from `whole`: -5 has a whole part of 0, and would otherwise
  // lose its minus instead of becoming "-0.5".
  std::string text(t < 0 ? "-" : "");
  text += std::to_string(whole);
  if (tenth != 0) {
    text += '.';
    text += std::to_string(tenth);
  }
  return text;
}

// Collects the cases in the order of the calls. Each public method ends in add(), which appends a
// plan, so right after a call to keyboard() or file() `cases.back()` is the new case and can still
// be amended.
class Builder {
 public:
  // Public because the exercises attach a data file to the restart case after adding it, and
  // casesOf moves the whole list out at the end.
  std::vector<CasePlan> cases;

  // A case of typed answers alone.
  void keyboard(Group group, const std::string& id, std::string title, const Answers& answers) {
    add(group, id, std::move(title), typed(answers), {});
  }

  // A case that reads `content` as its data file, named at the "Fajlnev: " prompt.
  void file(Group group, const std::string& id, std::string title, std::string content,
            Answers before = {"f"}, Answers after = {"n"}) {
    // The parameters are copies, so the answer list can be built in place: `before`, the file
    // name, then `after`. The defaults type "f", "adatok.txt" and "n".
    before.emplace_back(kFile);
    before.insert(before.end(), after.begin(), after.end());
    add(group, id, std::move(title), typed(before),
        {DataFile{std::string(kFile), std::move(content)}});
  }

  // A case whose data file is the count and `entries`, one a line, which shrinking may cut.
  void entries(Group group, const std::string& id, std::string title,
               const std::vector<std::string>& list) {
    // The content comes from countAndEntries, the layout entriesOf can split again. Contents
    // written by hand go through file() and stay unshrinkable, as they may have another layout,
    // such as every number on one line.
    file(group, id, std::move(title), countAndEntries(list));
    cases.back().shrinkable = true;
    // Elsewhere the count stays 0, even for a shrinkable case. A nonzero count puts a case among
    // those timed for growth and makes checkAll start it earlier.
    if (group == Group::size) cases.back().entryCount = list.size();
  }

  // End of input after each of the answers in turn: at every question of the dialogue.
  void endings(const std::string& id, std::string_view how, const Answers& answers,
               const std::vector<DataFile>& files, std::size_t from = 0) {
    // Case n types the first n answers, so the full list never occurs. Seven answers from 0 give
    // seven cases, the first with empty input; the title counts questions from 1, the id from 0.
    for (std::size_t n = from; n < answers.size(); ++n) {
      const Answers some(answers.begin(), answers.begin() + static_cast<std::ptrdiff_t>(n));
      add(Group::robustness, "end-" + id + "-" + std::to_string(n),
          "Vége a bemenetnek a(z) " + std::to_string(n + 1) + ". kérdésnél (" + std::string(how) +
              ")",
          typed(some), files);
    }
  }

 private:
  // The group's name is put before the id, so the same id may occur in two groups but not twice in
  // one: keepFailures names its folders after it, and two equal ids would write to the same
  // folder.
  void add(Group group, const std::string& id, std::string title, std::string input,
           std::vector<DataFile> files) {
    CasePlan plan;
    plan.base.id = std::string(name(group));
    plan.base.id.append("/").append(id);
    plan.base.group = group;
    plan.base.title = std::move(title);
    plan.base.input = std::move(input);
    plan.base.files = std::move(files);
    cases.push_back(std::move(plan));
  }
};

// Calls `answer` once for each index in rising order. The random cases depend on this, as their
// callback ignores the index and draws from a shared Draw.
Answers repeated(std::size_t count, const std::function<std::string(std::size_t)>& answer) {
  Answers answers;
  for (std::size_t i = 0; i < count; ++i) answers.push_back(answer(i));
  return answers;
}

Answers joined(std::initializer_list<Answers> parts) {
  Answers all;
  for (const Answers& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// What the three programs with a data file share: the file's faults and the size group.
void dataFileFaults(Builder& b, const std::string& good, const std::string& missing,
                    const std::function<std::string(Draw&)>& ordinary, std::uint64_t seed) {
  // `good` is one valid entry with its newline, put after various counts; `missing` is a whole
  // file whose count promises more entries than follow, such as "3\n1 2\n". `ordinary` makes one
  // entry without a newline for the size cases.
  constexpr Group r = Group::robustness;
  b.file(r, "file-not-a-number", "Szöveg a szám helyén az adatfájlban", "2\nabc\n");
  b.file(r, "file-ends-early", "Az adatfájl rövidebb, mint amit a darabszáma ígér", missing);
  b.file(r, "file-empty", "Üres adatfájl", "");
  // This count still fits a signed 32-bit integer, whose largest value is 2147483647, so reading
  // it succeeds and only the entries run out. The next case is one above that limit, so there the
  // count itself cannot be read into 32 bits.
  b.file(r, "file-huge-count", "Hatalmas darabszám, egy elemmel", "2000000000\n" + good);
  b.file(r, "file-count-too-big", "A darabszám nem fér 32 bitbe", "2147483648\n" + good);
  // The lambda is called on the spot and turns each newline into CR LF: "1\n5\n" becomes
  // "1\r\n5\r\n".
  b.file(r, "file-crlf", "CR LF sorvégek az adatfájlban", [&] {
    std::string crlf;
    for (char c : "1\n" + good) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return crlf;
  }());
  // The literal is split after the mark because a hex escape takes in every hex digit that
  // follows: joined, the "1" would become part of the last escape.
  b.file(r, "file-bom", "UTF-8 bájtsorrend-jel az adatfájl elején",
         "\xEF\xBB\xBF"
         "1\n" +
             good);
  // Added through keyboard(), so that no data file is created and the typed name finds nothing in
  // the case's folder.
  b.keyboard(r, "file-missing", "Nem létező adatfájl", {"f", "nincs-ilyen.txt", "n"});
  b.keyboard(r, "file-is-folder", "Mappa az adatfájl helyén", {"f", ".", "n"});
  b.keyboard(r, "menu-end", "Vége a bemenetnek rossz menüválasz után", {"x"});
  for (std::size_t size : kSizes) {
    // Each size has a generator of its own, so its entries depend only on the seed and the size,
    // not on which other sizes are in the list.
    Draw draw(seed + size);
    b.entries(Group::size, std::to_string(size), std::to_string(size) + " elemű adatfájl",
              repeated(size, [&](std::size_t) { return ordinary(draw); }));
  }
}

// One generator gives first the number of entries, from 2 to `most`, and then the entries
// themselves.
void randomFiles(Builder& b, std::uint64_t seed, std::int64_t most,
                 const std::function<std::string(Draw&)>& ordinary) {
  for (int i = 1; i <= 3; ++i) {
    // Multiplying by 4 keeps neighbouring seeds from sharing a file: seed 5 uses generators 21 to
    // 23, seed 6 uses 25 to 27.
    Draw draw(seed * 4 + static_cast<std::uint64_t>(i));
    const auto count = static_cast<std::size_t>(draw.between(2, most));
    b.entries(Group::exercise, "random-" + std::to_string(i),
              "Véletlen adatfájl " + std::to_string(i) + ".",
              repeated(count, [&](std::size_t) { return ordinary(draw); }));
  }
}

// The keyboard answers are the menu choice, the count, two numbers for each element and the answer
// to the restart question. A new case must keep this order, or the later answers reach the wrong
// questions.
void complexArray(Builder& b, std::uint64_t seed) {
  constexpr Group e = Group::exercise;
  constexpr Group r = Group::robustness;
  const Answers example = {"B", "2", "1", "2", "3", "-4", "n"};
  b.keyboard(e, "keyboard-example", "Billentyűzetről: a feladat példája", example);
  b.file(e, "file-example", "Fájlból: a feladat példája", "2\n1 2\n3 -4\n");
  b.keyboard(e, "one-element", "Egy elem: 5-7i", {"b", "1", "5", "-7", "n"});
  b.file(e, "three-elements", "Három elem fájlból", "3\n2 3\n4 5\n-1 1\n", {"F"}, {"N"});
  // In floating point the imaginary part of (-3+0i)(-2+0i) is -3·0 + 0·(-2), a sum of two negative
  // zeros, so it is -0, which a plain print shows with its minus.
  b.keyboard(e, "negative-zero", "Negatív nulla: 0-nak írva",
             {"b", "2", "-3", "0", "-2", "0", "n"});
  // Six significant digits turn 1234567 into 1.23457e+06.
  b.file(e, "exponent-echo", "Hétjegyű valós rész: hat értékes jegy, kitevővel", "1\n1234567 1\n");
  // The two elements are conjugates: the real part is 10^10 + 10^10 = 2·10^10 and the imaginary
  // parts cancel to 0.
  b.file(e, "exponent-result", "Nagy szorzat kitevős alakban",
         "2\n100000 100000\n100000 -100000\n");
  // The input stops right after the count, so a program that asks anything more meets the end of
  // input. The file cases with such a count still type a closing "n".
  b.keyboard(e, "keyboard-count-0", "Billentyűzetről 0 elem", {"b", "0"});
  b.keyboard(e, "keyboard-count-negative", "Billentyűzetről -5 elem", {"B", "-5"});
  b.file(e, "file-count-0", "Adatfájlban 0 elem", "0\n");
  b.file(e, "file-count-negative", "Adatfájlban -3 elem", "-3\n1 1\n");
  // The count of 1 covers only "4 5"; the numbers on the last line must not enter the result.
  b.file(e, "file-extra-numbers", "Fölösleges számok a fájl végén", "1\n4 5\n6 7 8\n");
  b.keyboard(e, "menu-repeats", "Rossz menüválaszok: a menü újra",
             {"x", "FF", "bb", "Fajl", "b", "1", "1", "1", "n"});
  // The runs are B 1 1 1, b 1 2 2, F with the file, f with the file, and b 1 3 3. "Nem" and "no"
  // stand between runs like "I" and "i", so they must start another one; the single "N" ends the
  // dialogue.
  b.keyboard(e, "restart", "Újraindítás minden elfogadott válasszal",
             {"B",   "1", "1",
              "1",   "I", "b",
              "1",   "2", "2",
              "i",   "F", std::string(kFile),
              "Nem", "f", std::string(kFile),
              "no",  "b", "1",
              "3",   "3", "N"});
  // keyboard() attaches no file, yet the answers name one twice. This must directly follow that
  // call, as it amends the last case added.
  b.cases.back().base.files.push_back({std::string(kFile), "1\n7 8\n"});
  const auto ordinary = [](Draw& d) {
    return std::to_string(d.between(-9, 9)) + " " + std::to_string(d.between(-9, 9));
  };
  randomFiles(b, seed, 6, ordinary);
  b.endings("keyboard", "billentyűzetről", example, {});
  // Starts from 1 because end of input before any answer is already covered by the keyboard
  // endings.
  b.endings("file", "fájlból", {"f", std::string(kFile), "n"},
            {{std::string(kFile), "2\n1 2\n3 -4\n"}}, 1);
  b.keyboard(r, "count-not-a-number", "Szöveg a darabszám helyén", {"b", "abc"});
  b.keyboard(r, "count-too-big", "A darabszám nem fér 32 bitbe", {"b", "2147483648"});
  b.keyboard(r, "count-12abc", "12abc a darabszám helyén", {"b", "12abc"});
  b.keyboard(r, "part-fraction", "Tört szám egész helyén", {"b", "1", "1.5", "2", "n"});
  // Unit elements keep the product on the unit circle however many there are.
  const auto unit = [](Draw& d) {
    // Both ends of between(0, 3) can be drawn, matching the four indexes. Each entry is 1, i, -1
    // or -i, so the product of even a million of them is again one of these four and never
    // overflows.
    static constexpr std::array<std::string_view, 4> kUnits = {"1 0", "0 1", "-1 0", "0 -1"};
    return std::string(kUnits[static_cast<std::size_t>(d.between(0, 3))]);
  };
  dataFileFaults(b, "1 2\n", "3\n1 2\n", unit, seed);
}

// After the menu choice and the count comes one whole number for each week. The best balance is
// the largest running sum, which is what the expected results traced below refer to.
void raceLedger(Builder& b, std::uint64_t seed) {
  constexpr Group e = Group::exercise;
  constexpr Group r = Group::robustness;
  const Answers example = {"B", "3", "10", "-4", "4", "N"};
  b.keyboard(e, "keyboard-example", "Billentyűzetről: a feladat példája", example);
  b.file(e, "file-example", "Fájlból: a feladat példája", "3\n10\n-4\n4\n", {"f"}, {"N"});
  b.keyboard(e, "one-week", "Egy hét, veszteség", {"B", "1", "-7", "n"});
  b.keyboard(e, "loss-then-win", "Veszteség, majd nyereség", {"b", "2", "-5", "10", "n"});
  // The balances are -5 and -8, so the best one is negative: a maximum that starts from 0 instead
  // of the first week would miss it.
  b.keyboard(e, "all-losses", "Csupa veszteség: az 1. hét", {"b", "2", "-5", "-3", "n"});
  b.keyboard(e, "zeros", "Csupa nulla", {"b", "3", "0", "0", "0", "n"});
  // The balances are 3, 2, 3, 1, 3: weeks 1, 3 and 5 share the best, and the first of them counts.
  b.file(e, "tie-first", "Egyenlő legjobb egyenlegek: a legkorábbi hét", "5\n3\n-1\n1\n-2\n2\n");
  // The balances are -2, 3, 2, 3, so the best is first reached in week 2 and again in week 4.
  b.file(e, "tie-later", "Egyenlő legjobb egyenlegek később", "4\n-2\n5\n-1\n1\n");
  // The largest count accepted from the keyboard; the next case is one above it. The results cycle
  // from -3 to 3 and each cycle sums to 0, so the best balance, 0, is first reached in week 7.
  b.keyboard(
      e, "keyboard-100", "Billentyűzetről 100 hét",
      joined(
          {{"b", "100"},
           repeated(100, [](std::size_t i) { return std::to_string(static_cast<int>(i % 7) - 3); }),
           {"n"}}));
  b.keyboard(e, "keyboard-101", "Billentyűzetről 101 hét: túl sok", {"b", "101"});
  b.keyboard(e, "keyboard-count-0", "Billentyűzetről 0 hét", {"b", "0"});
  b.keyboard(e, "keyboard-count-negative", "Billentyűzetről -3 hét", {"B", "-3"});
  b.file(e, "file-count-0", "Adatfájlban 0 hét", "0\n");
  b.file(e, "file-count-negative", "Adatfájlban -2 hét", "-2\n5\n");
  // More weeks than the keyboard allows, as the file has no such limit. Being in the exercise
  // group, it can be shrunk but is not timed for growth.
  b.entries(e, "file-150", "Adatfájlban 150 hét", repeated(150, [](std::size_t i) {
              return std::to_string(static_cast<int>(i * 37 % 201) - 100);
            }));
  b.file(e, "file-extra-numbers", "Fölösleges számok a fájl végén", "2\n5 6\n7 8\n");
  // The numbers are separated only by blanks, so a program that reads line by line fails here.
  b.file(e, "file-one-line", "Minden szám egy sorban", "3 10 -4 4\n");
  // Each result fits 32 bits but their sum, 6442450941, does not. The next case does the same
  // below zero, with -4294967296.
  b.file(e, "balance-64-bit", "Egyenleg 32 bit fölött", "3\n2147483647\n2147483647\n2147483647\n");
  b.file(e, "balance-64-bit-negative", "Egyenleg 32 bit alatt", "2\n-2147483648\n-2147483648\n");
  b.keyboard(e, "menu-repeats", "Rossz menüválaszok: a menü újra",
             {"x", "Fajl", "FF", "b", "1", "5", "n"});
  // Here "nn" also leads to another run, besides "Nem" and "no": only the single letter ends the
  // dialogue, so comparing just the first character is not enough.
  b.keyboard(e, "restart", "Újraindítás minden elfogadott válasszal", {"B",
                                                                       "1",
                                                                       "1",
                                                                       "I",
                                                                       "b",
                                                                       "1",
                                                                       "2",
                                                                       "i",
                                                                       "F",
                                                                       std::string(kFile),
                                                                       "Nem",
                                                                       "f",
                                                                       std::string(kFile),
                                                                       "no",
                                                                       "b",
                                                                       "1",
                                                                       "3",
                                                                       "nn",
                                                                       "b",
                                                                       "1",
                                                                       "4",
                                                                       "N"});
  b.cases.back().base.files.push_back({std::string(kFile), "2\n7\n-8\n"});
  // Even a million of these keep the balance within ±10^9, which fits 32 bits, so the size cases
  // test speed and not overflow.
  const auto ordinary = [](Draw& d) { return std::to_string(d.between(-1000, 1000)); };
  randomFiles(b, seed, 30, ordinary);
  b.endings("keyboard", "billentyűzetről", example, {});
  b.endings("file", "fájlból", {"f", std::string(kFile), "n"},
            {{std::string(kFile), "3\n10\n-4\n4\n"}}, 1);
  b.keyboard(r, "count-not-a-number", "Szöveg a darabszám helyén", {"b", "abc"});
  b.keyboard(r, "count-too-big", "A darabszám nem fér 32 bitbe", {"b", "2147483648"});
  b.keyboard(r, "count-12abc", "12abc a darabszám helyén", {"b", "12abc"});
  b.keyboard(r, "week-fraction", "Tört szám egész helyén", {"b", "2", "1.5", "2", "n"});
  b.keyboard(r, "week-too-big", "Heti eredmény 32 bit fölött", {"b", "1", "2147483648", "n"});
  dataFileFaults(b, "5\n", "3\n1\n2\n", ordinary, seed);
}

// After the menu choice and the count comes one temperature for each day, which may be a fraction.
// Where equal days tie, the last one counts, the opposite of the tie rule in raceLedger.
void frostDays(Builder& b, std::uint64_t seed) {
  constexpr Group e = Group::exercise;
  constexpr Group r = Group::robustness;
  const Answers example = {"b", "3", "-5", "-2", "-7", "n"};
  b.keyboard(e, "keyboard-example", "Billentyűzetről: -5, -2, -7", example);
  // Days 2 and 4 tie at -1, the warmest below zero; the 2 on day 3 is no frost.
  b.file(e, "file-example", "Fájlból: a feladat példája (egyenlő napok)", "4\n-3.5\n-1\n2\n-1\n");
  b.keyboard(e, "tie-all", "Csupa egyenlő nap: az utolsó", {"B", "3", "-1", "-1", "-1", "N"});
  b.keyboard(e, "no-frost", "Nincs fagyos nap", {"b", "3", "0", "3", "0.5", "n"});
  // Reading "-0" gives a negative zero, which compares equal to 0. A test of the sign instead of
  // `< 0` would take the day for a frost.
  b.keyboard(e, "negative-zero", "-0 nem fagypont alatti", {"b", "1", "-0", "n"});
  b.keyboard(e, "half", "Egy nap: -0.5", {"b", "1", "-0.5", "n"});
  b.keyboard(e, "thousandth", "Egy nap: -0.001", {"b", "1", "-0.001", "n"});
  // -123.4567 has seven digits, so with six significant ones it reads -123.457.
  b.file(e, "six-digits", "Hat értékes jegy", "4\n-0.1\n-123.4567\n-2\n-12.25\n");
  b.file(e, "exponent-small", "Kitevős alak: kicsi szám", "2\n-0.00001\n-3\n");
  b.file(e, "exponent-large", "Kitevős alak: nagy szám", "2\n-1234567\n-9876543.5\n");
  b.keyboard(e, "keyboard-365", "Billentyűzetről 365 nap",
             joined({{"b", "365"},
                     repeated(365,
                              [](std::size_t i) {
                                // The cast to a signed type comes before the subtraction, which
                                // would wrap around in std::size_t. The first days are -150 and
                                // -113 tenths, written "-15" and "-11.3".
                                return tenths(static_cast<std::int64_t>(i * 37 % 301) - 150);
                              }),
                     {"n"}}));
  b.keyboard(e, "keyboard-366", "Billentyűzetről 366 nap: túl sok", {"b", "366"});
  b.keyboard(e, "keyboard-count-0", "Billentyűzetről 0 nap", {"b", "0"});
  b.keyboard(e, "keyboard-count-negative", "Billentyűzetről -5 nap", {"B", "-5"});
  b.file(e, "file-count-0", "Adatfájlban 0 nap", "0\n");
  // The values repeat after 401 days, so the thousand days hold many equal ones and the choice
  // among ties matters here too.
  b.entries(e, "file-1000", "Adatfájlban 1000 nap", repeated(1000, [](std::size_t i) {
              return tenths(static_cast<std::int64_t>(i * 53 % 401) - 250);
            }));
  // The last -1 is warmer than both counted days, so reading past the count changes the result.
  b.file(e, "file-extra-numbers", "Fölösleges számok a fájl végén", "2\n-3\n-4\n5\n-1\n");
  // Shows anything left over from the first run: its frosts must not appear in the second, which
  // has none.
  b.keyboard(e, "two-runs-warm", "Két futás: a második fagy nélkül",
             {"b", "2", "-1", "-3", "I", "b", "2", "0", "4", "n"});
  // The second run's only day is colder than the first run's, so a warmest frost of -1 that is not
  // reset would hide the -5.
  b.keyboard(e, "two-runs-colder", "Két futás: a második hidegebb",
             {"b", "1", "-1", "i", "b", "1", "-5", "n"});
  b.keyboard(e, "menu-repeats", "Rossz menüválaszok: a menü újra",
             {"x", "FF", "fajl", "B", "1", "-2", "N"});
  b.keyboard(e, "restart", "Újraindítás minden elfogadott válasszal",
             {"F", std::string(kFile), "I", "f", std::string(kFile), "nem", "b", "1", "-1", "Nem",
              "B", "1", "-2", "N"});
  b.cases.back().base.files.push_back({std::string(kFile), "2\n-4.5\n1\n"});
  const auto ordinary = [](Draw& d) { return tenths(d.between(-250, 150)); };
  randomFiles(b, seed, 30, ordinary);
  b.endings("keyboard", "billentyűzetről", example, {});
  b.endings("file", "fájlból", {"f", std::string(kFile), "n"},
            {{std::string(kFile), "2\n-1\n-2\n"}}, 1);
  b.keyboard(r, "count-not-a-number", "Szöveg a darabszám helyén", {"b", "abc"});
  b.keyboard(r, "count-too-big", "A darabszám nem fér 32 bitbe", {"b", "2147483648"});
  b.keyboard(r, "count-12abc", "12abc a darabszám helyén", {"b", "12abc"});
  b.keyboard(r, "day-not-a-number", "Szöveg a hőmérséklet helyén", {"b", "1", "hideg", "n"});
  b.keyboard(r, "day-nan", "nan a hőmérséklet helyén", {"b", "1", "nan", "n"});
  dataFileFaults(b, "-1\n", "3\n-1\n-2\n", ordinary, seed);
}

// This dialogue is a single number, with no menu, data file or restart. So there are no shared
// file faults and no size cases, and no case here is shrunk or judged for growth.
void primeTest(Builder& b, std::uint64_t seed) {
  constexpr Group e = Group::exercise;
  constexpr Group r = Group::robustness;
  // 9 and 25 are squares of primes, which a trial division stopping just short of the square root
  // takes for primes; 1 is not a prime, and 2 is the only even one.
  for (int n : {1, 2, 3, 4, 5, 9, 12, 17, 25, 97, 7919, 65537, 1000000}) {
    b.keyboard(e, "number-" + std::to_string(n), "A szám: " + std::to_string(n),
               {std::to_string(n)});
  }
  b.keyboard(e, "zero", "Nulla: hiba", {"0"});
  b.keyboard(e, "negative", "Negatív szám: hiba", {"-7"});
  b.keyboard(e, "leading-zeros", "Vezető nullák: 007", {"007"});
  b.keyboard(e, "blank-lines", "Üres sorok a szám előtt", {"", "", "13"});
  // One generator serves all three numbers, so each depends on the draws before it.
  Draw draw(seed);
  for (int i = 1; i <= 3; ++i) {
    const std::string n = std::to_string(draw.between(2, 100000));
    b.keyboard(e, "random-" + std::to_string(i), "Véletlen szám: " + n, {n});
  }
  b.keyboard(r, "end", "Vége a bemenetnek a szám előtt", {});
  b.keyboard(r, "not-a-number", "Szöveg a szám helyén", {"abc"});
  b.keyboard(r, "too-big", "A szám nem fér 32 bitbe", {"2147483648"});
  b.keyboard(r, "12abc", "12abc: a 12-t olvassa", {"12abc"});
  b.keyboard(r, "fraction", "Tört szám: 7.5", {"7.5"});
}

}  // namespace

bool isProgram(std::string_view program) {
  return std::find(kPrograms.begin(), kPrograms.end(), program) != kPrograms.end();
}

// Only the branch of the named program runs, and an unknown name gives an empty list. The names
// must match kPrograms. A case's position in the list identifies it throughout checkAll.
std::vector<CasePlan> casesOf(std::string_view program, std::uint64_t seed) {
  Builder b;
  if (program == "complex-array") complexArray(b, seed);
  if (program == "race-ledger") raceLedger(b, seed);
  if (program == "frost-days") frostDays(b, seed);
  if (program == "prime-test") primeTest(b, seed);
  // The move is written out because `b.cases` is a member: returning it plainly would copy every
  // data file.
  return std::move(b.cases);
}

// The inverse of countAndEntries. The views point into `c`, which must outlive them unchanged; a
// case without a data file throws std::out_of_range.
std::vector<std::string_view> entriesOf(const Case& c) {
  std::string_view content = c.files.at(0).content;
  std::vector<std::string_view> entries;
  // "2\n5\n-3\n" becomes "5\n-3\n". The count is dropped unread, as the number of lines gives it
  // again.
  content.remove_prefix(content.find('\n') + 1);  // the count
  while (!content.empty()) {
    // Relies on the newline after every entry: without the last one, `end + 1` would wrap to 0 and
    // the loop would never advance.
    const std::size_t end = content.find('\n');
    entries.push_back(content.substr(0, end));
    content.remove_prefix(end + 1);
  }
  return entries;
}

// Writes a new count to match: leaving -3 out of 5, -3, 8 gives "2\n5\n8\n". The id, title and
// answers stay those of `c`.
Case withEntries(const Case& c, const std::vector<std::string_view>& entries) {
  // Works on a copy, so `c` and the views in `entries` that point into it stay valid for the next
  // attempt at shrinking.
  Case shrunk = c;
  shrunk.files.at(0).content = countAndEntries(entries);
  return shrunk;
}

}  // namespace check
