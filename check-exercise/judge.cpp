// Judging one case. The outputs are first compared line by line (a CR before a line end is no
// part of the line); if they differ, they are compared again with blanks, line ends, letter case
// and accents set aside, which tells a `format` fault from a wrong answer. The hints look at the
// first line that differs and at the numbers on it.
#include "judge.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <utility>

namespace check {

const std::string_view kSquareHint =
    "Az idő a darabszám négyzetével nő: a program minden hétnél (elemnél) elölről adja össze "
    "az értékeket; egy futó összeg elég, és az idő a darabszámmal nő.";

namespace {

// The lines of an output, each without its line end; a last line without a line end counts.
std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

bool endsWithLineEnd(std::string_view text) {
  return !text.empty() && text.back() == '\n';
}

// The Hungarian accented letters in UTF-8 and the plain letters the exercises write for them.
constexpr std::array<std::pair<std::string_view, char>, 18> kAccents = {{
    {"\xC3\xA1", 'a'},
    {"\xC3\xA9", 'e'},
    {"\xC3\xAD", 'i'},
    {"\xC3\xB3", 'o'},
    {"\xC3\xB6", 'o'},
    {"\xC5\x91", 'o'},
    {"\xC3\xBA", 'u'},
    {"\xC3\xBC", 'u'},
    {"\xC5\xB1", 'u'},
    {"\xC3\x81", 'A'},
    {"\xC3\x89", 'E'},
    {"\xC3\x8D", 'I'},
    {"\xC3\x93", 'O'},
    {"\xC3\x96", 'O'},
    {"\xC5\x90", 'O'},
    {"\xC3\x9A", 'U'},
    {"\xC3\x9C", 'U'},
    {"\xC5\xB0", 'U'},
}};

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The text with every blank and line end left out, and, with `loose`, accents and letter case
// set aside too.
std::string squeezed(std::string_view text, bool loose) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (isBlank(text[i])) continue;
    char c = text[i];
    if (loose) {
      // An accented letter begins with a byte above ASCII: only there is the table looked up,
      // not at each byte of a large output.
      if (static_cast<unsigned char>(c) >= 0x80) {
        for (const auto& [accented, plain] : kAccents) {
          if (text.substr(i, accented.size()) == accented) {
            c = plain;
            i += accented.size() - 1;
            break;
          }
        }
      }
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    out.push_back(c);
  }
  return out;
}

std::string quoted(std::string_view text) {
  return "\xE2\x80\x9E" + std::string(text) + "\xE2\x80\x9D";
}

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool isDigit(std::string_view text, std::size_t at) {
  return at < text.size() && text[at] >= '0' && text[at] <= '9';
}

std::size_t digitsFrom(std::string_view text, std::size_t at) {
  while (isDigit(text, at)) ++at;
  return at;
}

// Where the number that starts at `at` ends ("-12", "2.50", "1e+06", "inf", "Infinity"); `at`
// itself when none starts there.
std::size_t numberEnd(std::string_view line, std::size_t at) {
  std::size_t j = at;
  if (j < line.size() && (line[j] == '-' || line[j] == '+')) ++j;
  for (std::string_view word : {"Infinity", "inf", "nan", "NaN"}) {
    if (line.substr(j, word.size()) == word) return j + word.size();
  }
  if (!isDigit(line, j)) return at;
  j = digitsFrom(line, j);
  if (j < line.size() && line[j] == '.' && isDigit(line, j + 1)) j = digitsFrom(line, j + 1);
  if (j < line.size() && (line[j] == 'e' || line[j] == 'E')) {
    std::size_t k = j + 1;
    if (k < line.size() && (line[k] == '+' || line[k] == '-')) ++k;
    if (isDigit(line, k)) j = digitsFrom(line, k);
  }
  return j;
}

// The numbers of a line as they are written.
std::vector<std::string_view> numbersOf(std::string_view line) {
  std::vector<std::string_view> numbers;
  for (std::size_t i = 0; i < line.size();) {
    const std::size_t end = numberEnd(line, i);
    if (end == i) {
      ++i;
      continue;
    }
    numbers.push_back(line.substr(i, end - i));
    i = end;
  }
  return numbers;
}

double valueOf(std::string_view number) {
  return std::strtod(std::string(number).c_str(), nullptr);
}

bool isWhole(std::string_view number) {
  return number.find_first_of(".eEInfa") == std::string_view::npos;
}

void numberHints(std::string_view expected, std::string_view actual,
                 std::vector<std::string>& hints) {
  const auto wanted = numbersOf(expected);
  const auto got = numbersOf(actual);
  for (std::size_t k = 0; k < std::min(wanted.size(), got.size()); ++k) {
    if (wanted[k] == got[k]) continue;
    const double e = valueOf(wanted[k]);
    const double a = valueOf(got[k]);
    if (got[k] == "-0" || got[k] == "-0.0") {
      hints.push_back("Negatív nulla: a feladat 0-t ír, nem -0-t.");
    } else if (std::isinf(e) || std::isnan(e) || std::isinf(a) || std::isnan(a)) {
      if ((std::isinf(e) && std::isinf(a)) || (std::isnan(e) && std::isnan(a))) {
        hints.push_back("A végtelen neve a feladatban inf és -inf, a nem-számé nan: a program " +
                        quoted(got[k]) + " alakot írt " + quoted(wanted[k]) + " helyett.");
      }
    } else if (std::fabs(a - e) <= 5e-6 * std::fabs(e) || a == e) {
      hints.push_back("A(z) " + quoted(got[k]) + " szám más alakban áll: a feladat " +
                      quoted(wanted[k]) +
                      "-t ír (hat értékes jegy, a végéről a nullák elhagyva, nagyon nagy és "
                      "nagyon kicsi számnál kitevővel, például 1e+06).");
    }
    return;
  }
}

// Hints for outputs that differ only in blanks and line ends: where the first one is.
void layoutHints(const std::vector<std::string_view>& expected,
                 const std::vector<std::string_view>& actual, std::size_t line,
                 std::vector<std::string>& hints) {
  const std::string_view e = line < expected.size() ? expected[line] : std::string_view();
  const std::string_view a = line < actual.size() ? actual[line] : std::string_view();
  std::size_t same = 0;
  while (same < e.size() && same < a.size() && e[same] == a[same]) ++same;
  const std::string_view before = e.substr(0, same);
  if (actual.size() > expected.size() && same == a.size()) {
    hints.push_back("Fölösleges sorvége a(z) " + quoted(a) +
                    " után: a feladat a választ ugyanabban a sorban várja.");
  } else if (actual.size() < expected.size() && same == e.size()) {
    hints.push_back("Hiányzó sorvége a(z) " + quoted(e) + " után.");
  } else if (same < e.size() && e[same] == ' ') {
    hints.push_back("Hiányzó szóköz a(z) " + quoted(before) + " után.");
  } else if (same < a.size() && a[same] == ' ') {
    hints.push_back("Fölösleges szóköz a(z) " + quoted(before) + " után.");
  } else {
    hints.push_back("A kimenet csak üres helyekben és sorvégekben tér el a feladatétól.");
  }
}

bool holds(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// Whether a race-ledger's balance wrapped around 32 bits on the lines from `line` on: a line
// that differs where the model's holds a whole number beyond 32 bits, or a number that differs
// from the model's by a multiple of 2^32.
bool wrapped(const std::vector<std::string_view>& expected,
             const std::vector<std::string_view>& actual, std::size_t line) {
  constexpr std::int64_t kWrap = std::int64_t{1} << 32;
  for (; line < expected.size() && line < actual.size(); ++line) {
    if (expected[line] == actual[line]) continue;
    const auto wanted = numbersOf(expected[line]);
    const auto got = numbersOf(actual[line]);
    for (std::size_t k = 0; k < wanted.size(); ++k) {
      if (!isWhole(wanted[k])) continue;
      const auto e = static_cast<std::int64_t>(valueOf(wanted[k]));
      if (e >= kWrap / 2 || e < -kWrap / 2) return true;
      if (k >= got.size() || !isWhole(got[k])) continue;
      const auto a = static_cast<std::int64_t>(valueOf(got[k]));
      if (e != a && (e - a) % kWrap == 0) return true;
    }
  }
  return false;
}

// Hints that know the traps of one exercise.
void trapHints(std::string_view program, const std::vector<std::string_view>& expected,
               const std::vector<std::string_view>& actual, std::size_t line,
               std::vector<std::string>& hints) {
  if (line >= expected.size() || line >= actual.size()) return;
  const std::string_view e = expected[line];
  const std::string_view a = actual[line];
  const bool nextSame = line + 1 < expected.size() && line + 1 < actual.size() &&
                        expected[line + 1] == actual[line + 1];
  if (program == "race-ledger" && wrapped(expected, actual, line)) {
    hints.push_back(
        "Az egyenleg 32 biten átfordult: a heti eredmények összege nem fér el egy 32 bites "
        "egészben, 64 bites (long long) összeg kell.");
  } else if (program == "race-ledger" && holds(e, "Legjobb anyagi helyzetunk:") &&
             holds(a, "Legjobb anyagi helyzetunk:") && nextSame) {
    hints.push_back(
        "Két egyenlő legjobb egyenleg közül a feladat az elsőt, a legkorábbi hetet írja ki "
        "(szigorúan nagyobb egyenleg váltja csak le).");
  }
  if (program == "frost-days" && holds(e, "Legmagasabb, fagypont alatti homerseklet napja:") &&
      holds(a, "Legmagasabb, fagypont alatti homerseklet napja:") && nextSame) {
    hints.push_back(
        "Két egyenlő legmelegebb fagyos nap közül a feladat a későbbit írja ki (nagyobb vagy "
        "egyenlő hőmérséklet váltja le), nem az elsőt.");
  }
  if (program == "prime-test" && e == "A(z) 1 nem primszam." && a == "A(z) 1 primszam.") {
    hints.push_back("Az 1 nem prímszám: a program prímnek mondta.");
  }
}

std::optional<Difference> firstDifference(const std::vector<std::string_view>& expected,
                                          const std::vector<std::string_view>& actual,
                                          bool lastLineEndsDiffer) {
  const std::size_t common = std::min(expected.size(), actual.size());
  std::size_t line = 0;
  while (line < common && expected[line] == actual[line]) ++line;
  if (line == common && expected.size() == actual.size()) {
    if (!lastLineEndsDiffer || common == 0) return std::nullopt;
    line = common - 1;  // the same lines, but one output ends its last line and one does not
  }
  Difference difference;
  difference.line = line + 1;
  if (line < expected.size()) difference.expected = std::string(expected[line]);
  if (line < actual.size()) difference.actual = std::string(actual[line]);
  return difference;
}

}  // namespace

namespace {

// The verdict and hints of a program that did not end by itself.
void judgeStopped(Group group, const Run& model, const Run& student, Judgement& j) {
  switch (student.ending) {
    case Ending::exited:
    case Ending::notStarted:
      j.verdict = Verdict::notStarted;
      return;
    case Ending::crashed:
      j.verdict = Verdict::crashed;
      return;
    case Ending::memoryLimit:
      j.verdict = Verdict::memoryLimit;
      return;
    case Ending::outputLimit:
      j.verdict = Verdict::outputLimit;
      j.hints.emplace_back(
          "A program sokkal többet írt, mint a feladat: valószínűleg a bemenet vége után is "
          "ismétel. Minden olvasás után meg kell nézni, sikerült-e.");
      return;
    case Ending::timeLimit:
      j.verdict = Verdict::timeout;
      if (group == Group::size) return;  // the size group names its own cause
      j.hints.emplace_back(
          student.output.size() > model.output.size()
              ? "A program a bemenet vége után is ismétel: minden olvasás után meg kell nézni, "
                "sikerült-e."
              : "A program a bemenet vége után is várt vagy számolt: a bemenet végén "
                "(sikertelen olvasásnál) meg kell állnia.");
      return;
  }
}

// The verdict and hints of two outputs that differ, from the first line where they part.
void judgeDifference(std::string_view program, const Run& model, const Run& student,
                     const std::vector<std::string_view>& expected,
                     const std::vector<std::string_view>& actual, Judgement& j) {
  const std::size_t line = j.difference->line - 1;
  const Verdict formatOnly = model.status == student.status ? Verdict::format : Verdict::differs;
  if (squeezed(model.output, false) == squeezed(student.output, false)) {
    j.verdict = formatOnly;
    layoutHints(expected, actual, line, j.hints);
  } else if (squeezed(model.output, true) == squeezed(student.output, true)) {
    j.verdict = formatOnly;
    j.hints.emplace_back(!isAscii(student.output)
                             ? "Ékezetes betűk: a feladat ékezet nélkül, sima ASCII betűkkel ír."
                             : "Más kis- és nagybetűk: a feladat pontosan így írja: " +
                                   quoted(line < expected.size() ? expected[line] : "") + ".");
  } else {
    j.verdict = Verdict::differs;
    if (line < expected.size() && line < actual.size()) {
      numberHints(expected[line], actual[line], j.hints);
    }
    trapHints(program, expected, actual, line, j.hints);
  }
}

}  // namespace

Judgement judge(std::string_view program, Group group, const Run& model, const Run& student) {
  Judgement j;
  if (student.ending == Ending::exited && student.status == model.status &&
      (student.outputAsExpected || student.output == model.output)) {
    return j;  // the same bytes: nothing to look at line by line
  }
  const auto expected = linesOf(model.output);
  const auto actual = linesOf(student.output);
  const bool lastLineEndsDiffer = endsWithLineEnd(model.output) != endsWithLineEnd(student.output);
  j.difference = firstDifference(expected, actual, lastLineEndsDiffer);
  if (student.ending != Ending::exited) {
    judgeStopped(group, model, student, j);
    return j;
  }
  const bool crlfModel = model.output.find("\r\n") != std::string::npos;
  const bool crlfStudent = student.output.find("\r\n") != std::string::npos;
  if (crlfModel != crlfStudent && !student.output.empty()) {
    j.hints.emplace_back(crlfStudent
                             ? "A program CR LF sorvégeket ír, a minta LF-et: ez nem hiba."
                             : "A program LF sorvégeket ír, a minta CR LF-et: ez nem hiba.");
  }
  if (j.difference) {
    judgeDifference(program, model, student, expected, actual, j);
  } else if (model.status != student.status) {
    j.verdict = Verdict::differs;
  }
  return j;
}

bool growsLikeSquare(std::vector<Timing> timings, double limit, double above) {
  std::sort(timings.begin(), timings.end(),
            [](const Timing& x, const Timing& y) { return x.count < y.count; });
  // The program's start, which every case pays: the least time of any that finished.
  double start = std::numeric_limits<double>::infinity();
  for (const Timing& t : timings) {
    if (t.finished) start = std::min(start, t.seconds);
  }
  // From the smallest size whose time stands well above the start to the largest that finished:
  // the widest span of sizes, where noise weighs least.
  const auto from = std::find_if(timings.begin(), timings.end(), [&](const Timing& t) {
    return t.finished && t.seconds - start >= above;
  });
  if (from == timings.end()) return false;
  constexpr double kSquare = 1.5;  // halfway between the count (1) and its square (2)
  const auto ratio = [](const Timing& larger, const Timing& smaller) {
    return static_cast<double>(larger.count) / static_cast<double>(smaller.count);
  };
  const Timing* last = &*from;
  for (auto to = from + 1; to != timings.end(); ++to) {
    if (to->finished) {
      last = &*to;
    } else if ((last->seconds - start) * std::pow(ratio(*to, *last), kSquare) < limit) {
      return true;  // stopped at the limit, which a growth well below the square stays within
    }
  }
  if (last == &*from) return false;
  const double exponent =
      std::log((last->seconds - start) / (from->seconds - start)) / std::log(ratio(*last, *from));
  return exponent >= kSquare;
}

}  // namespace check
