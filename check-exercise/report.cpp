// The three reports of a check. Everything a student's program wrote reaches them through
// text.hpp's pieces, as data: escaped for the terminal, the page and JSON alike.
#include "report.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text.hpp"

namespace check {

// Turns a finished `Report` into one string: text for the terminal, an HTML page or JSON. The
// three functions at the end walk the submissions and then their cases, and hand one `out` string
// down to helpers that append to it, so the order of the calls is the order of the text. The
// terminal and the page share the counting, the Hungarian words and `parting`, which finds where
// two outputs part; JSON gives the stored difference as it is. Texts are split into `text::Piece`s
// before they are cut, so widths and columns count pieces, not bytes. Only constants are shared
// between calls.
std::string_view inWords(Verdict verdict) {
  switch (verdict) {
    case Verdict::pass:
      return "rendben";
    case Verdict::format:
      return "formai eltérés";
    case Verdict::differs:
      return "eltér";
    case Verdict::timeout:
      return "túllépte az időkorlátot";
    case Verdict::crashed:
      return "összeomlott";
    case Verdict::outputLimit:
      return "túl sokat írt ki";
    case Verdict::memoryLimit:
      return "túllépte a memóriakorlátot";
    case Verdict::notStarted:
      return "nem indult el";
  }
  // Reached only by a value that is none of the enumerators. The switch has no default, so a
  // compiler can warn when a new verdict gets no words.
  return "eltér";
}

// The Hungarian word for a group, in the terminal and on the page; the JSON report uses `name`
// instead. As with the verdicts, the return after the switch serves only a value outside the
// enumeration.
std::string_view inWords(Group group) {
  switch (group) {
    case Group::exercise:
      return "feladat";
    case Group::robustness:
      return "robusztusság";
    case Group::size:
      return "méret";
  }
  return "feladat";
}

namespace {

// The groups in the order in which the reports list them. A group missing here would still count
// in a submission's total, but would get no line and no column of its own.
constexpr std::array<Group, 3> groups{Group::exercise, Group::robustness, Group::size};

// How much of a long text the reports show: the data files and standard error by lines, each
// line by characters; the first difference as a window around the place where the lines part.
struct Shortening {
  std::size_t lines;
  std::size_t width;
};
// Twelve lines of 120 characters for a data file or standard error. `typedAnswers` puts its
// answers on one line and takes three times as many of them, 36.
constexpr Shortening terminalBlock{12, 120};
// The width also sets how far past the difference `parting` reaches, so a larger value lengthens
// the marked row of the dialogue as well.
constexpr Shortening pageBlock{200, 400};
constexpr std::size_t differenceWindow = 100;  // characters of a line shown around the difference
// Used twice, and both uses must agree: `parting` keeps enough bytes for this many characters
// before the difference, and `terminalParting` places its window by it.
constexpr std::size_t differenceLead = 40;     // of which before it
constexpr std::size_t dialogueContext = 20;    // lines of the dialogue shown on each side of it

struct Count {
  std::size_t passed = 0;
  std::size_t total = 0;
};

// Counts the cases of one group, or of all groups when `group` is empty. A group without cases
// gives 0/0, which the terminal's summary leaves out and the class table on the page shows.
Count count(const Submission& submission, std::optional<Group> group) {
  Count c;
  for (const CaseResult& r : submission.cases) {
    if (group && r.shown.group != *group) continue;
    ++c.total;
    if (r.verdict == Verdict::pass) ++c.passed;
  }
  return c;
}

std::string fraction(Count c) {
  return std::to_string(c.passed) + "/" + std::to_string(c.total);
}

// "12,5" for 12.5: a decimal comma, as Hungarian writes it; one decimal.
std::string decimal(double value) {
  std::array<char, 32> buffer{};
  std::snprintf(buffer.data(), buffer.size(), "%.1f", value);
  std::string out = buffer.data();
  // In the C locale snprintf writes a point. In a locale that already writes a comma, the
  // replacement finds nothing and the result is the same.
  std::replace(out.begin(), out.end(), '.', ',');
  return out;
}

// One decimal of a binary megabyte: 1572864 bytes become "1,5 MiB".
std::string mebibytes(std::uint64_t bytes) {
  return decimal(static_cast<double>(bytes) / (1024.0 * 1024.0)) + " MiB";
}

// Milliseconds as seconds with one decimal: 10000 ms become "10,0 s".
std::string seconds(std::chrono::milliseconds elapsed) {
  return decimal(static_cast<double>(elapsed.count()) / 1000.0) + " s";
}

// The pieces of a line, cut to a window of `Shortening::width`-like size with "…" at a cut.
struct Window {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// Chooses which `shown` of `size` items to show, with up to `lead` of them before `column`. Near
// the end the window slides back to stay full: for size 300, column 290, shown 100 and lead 40 it
// is first 250 to 300, then 200 to 300. With fewer items than `shown` it covers them all. `column`
// must not be beyond `size`, because the subtraction is unsigned and would wrap.
Window around(std::size_t size, std::size_t column, std::size_t shown, std::size_t lead) {
  Window w{column > lead ? column - lead : 0, 0};
  w.end = std::min(size, w.begin + shown);
  if (w.end - w.begin < shown) w.begin = w.end > shown ? w.end - shown : 0;
  return w;
}

// One line of a program's output as shown: its pieces, with a line end's mark when `ended`.
std::vector<text::Piece> shownLine(std::string_view line, bool ended) {
  std::vector<text::Piece> p = text::pieces(line, true);
  if (ended) p.push_back(text::lineEnd());
  return p;
}

// Whether the line `number` (from 1) of `output` has a line end; a line beyond its end is
// taken as ended.
bool endedAt(std::string_view output, std::size_t number) {
  const std::vector<text::Line> all = text::lines(output);
  // The number is tested before it is used as an index: 0 would wrap to a huge index, and a number
  // past the last line has no element to read.
  return number == 0 || number > all.size() || all[number - 1].ended;
}

// The two lines where the outputs part, as shown, and the column where they part.
struct Parting {
  std::optional<std::vector<text::Piece>> expected;
  std::optional<std::vector<text::Piece>> actual;
  std::size_t column = 0;
};

// The bytes of a line that at most `characters` characters can come from.
std::string_view headOf(std::string_view line, std::size_t characters) {
  // A character takes at most four bytes in UTF-8, and `substr` stops at the end of a shorter
  // line. Callers ask for one character more than they show, 121 for a width of 120, so that an
  // extra piece tells them the line was cut.
  return line.substr(0, 4 * characters);
}

// The part of a line around byte `from` to `to` as shown, with "…" where it is cut: a line
// may be as long as the output cap, and only this much of it is ever shown.
std::vector<text::Piece> shownPart(std::string_view line, bool ended, std::size_t from,
                                   std::size_t to) {
  // The cut is a piece of its own, so it takes one place in the columns that `parting` counts.
  const text::Piece cut{"", "…", text::Kind::mark};
  std::vector<text::Piece> p;
  if (from > 0) p.push_back(cut);
  std::vector<text::Piece> middle = text::pieces(line.substr(from, to - from), true);
  std::move(middle.begin(), middle.end(), std::back_inserter(p));
  // The line end's mark is added only when the part reaches the end of the line; otherwise the
  // mark would seem to follow the cut.
  if (to < line.size()) {
    p.push_back(cut);
  } else if (ended) {
    p.push_back(text::lineEnd());
  }
  return p;
}

// Finds where the two differing lines part, first in bytes to choose a short span, then in pieces
// for the column. `r.firstDifference` must be set. When one of the lines is missing there is
// nothing to compare: the span starts at byte 0 and the column stays 0.
Parting parting(const CaseResult& r) {
  const Difference& d = *r.firstDifference;
  // The byte where the lines part, and a span of bytes around it that holds every character
  // that a report shows, starting at the first byte of a character.
  std::size_t at = 0;
  // Counts the bytes the lines have in common. If one line is the start of the other, `at` is the
  // length of the shorter. If the texts are equal, it is their full length, and only the line
  // end's mark can differ.
  if (d.expected && d.actual) {
    const std::string_view a = *d.expected;
    const std::string_view b = *d.actual;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  }
  // Four bytes for each character of the lead: with the lines parting at byte 500, the span starts
  // at 340. Up to byte 160 it starts at the beginning of the line.
  std::size_t from = at > 4 * differenceLead ? at - 4 * differenceLead : 0;
  // Steps back over continuation bytes, those of the form 10xxxxxx, so that the span does not
  // begin inside a character. Three steps are enough, since a UTF-8 character has at most three of
  // them. `from` is above 0 only when both lines exist, and it lies before the parting, so either
  // line gives the same bytes.
  for (int back = 0; back < 3 && from > 0; ++back) {
    const auto byte = static_cast<unsigned char>((d.expected ? *d.expected : *d.actual)[from]);
    if ((byte & 0xC0) != 0x80) break;
    --from;
  }
  // May lie beyond the end of a line, so each side limits it to its own size below. For a parting
  // at byte 500 it is 2100.
  const std::size_t to = at + 4 * pageBlock.width;
  Parting p;
  if (d.expected) {
    p.expected = shownPart(*d.expected, endedAt(r.expectedOutput, d.line),
                           std::min(from, d.expected->size()), std::min(to, d.expected->size()));
  }
  if (d.actual) {
    p.actual = shownPart(*d.actual, endedAt(r.actualOutput, d.line),
                         std::min(from, d.actual->size()), std::min(to, d.actual->size()));
  }
  // The column is an index into the pieces, counting the "…" in front if there is one. Both lines
  // are cut at the same `from`, so their pieces can be compared one by one.
  if (p.expected && p.actual) p.column = text::firstDifference(*p.expected, *p.actual);
  return p;
}

// ---------------------------------------------------------------------------------------------
// The terminal.

// ANSI colours, or nothing at all without `colour`.
class Paint {
 public:
  explicit Paint(bool colour) : colour_(colour) {}
  // Each coloured text ends with a full reset. A painted text placed inside another would
  // therefore end the outer colour too, so painted parts are joined side by side.
  std::string operator()(std::string_view code, std::string_view text) const {
    if (!colour_) return std::string(text);
    return "\x1b[" + std::string(code) + "m" + std::string(text) + "\x1b[0m";
  }
  std::string verdict(Verdict v) const {
    // Green for a pass, yellow for a difference of form only, red for all the rest.
    const std::string_view code = v == Verdict::pass ? "32" : v == Verdict::format ? "33" : "31";
    return (*this)(code, inWords(v));
  }
  // The pieces in `w`, marks and escapes dimmed; the one at `parting`, where two lines part,
  // in reverse video.
  std::string pieces(const std::vector<text::Piece>& p, Window w,
                     std::size_t parting = std::string::npos) const {
    std::string out;
    // `w` must lie within `p`, as nothing is checked here; the callers limit its end to the number
    // of pieces. The default `parting` matches no index, so nothing is reversed.
    for (std::size_t i = w.begin; i < w.end; ++i) {
      if (i == parting) {
        out += (*this)("7", p[i].shown);
      } else {
        out += p[i].kind == text::Kind::plain ? p[i].shown : (*this)("2", p[i].shown);
      }
    }
    return out;
  }

 private:
  bool colour_;
};

// Nothing is escaped here. Text that may hold control characters has to go through `safe` or
// `text::pieces` before it is passed in.
void terminalLine(std::string& out, std::string_view indent, std::string_view line) {
  out += indent;
  out += line;
  out += '\n';
}

// A block of text that the program or the case holds (a data file, standard error), indented
// and shortened.
void terminalBlock_(std::string& out, const Paint& paint, std::string_view block) {
  // Each line is cut to its head before it is split into pieces, so a very long line costs no more
  // than a short block would. A block of 15 lines shows 12 and then "… (még 3 sor)".
  const std::vector<text::Line> all = text::lines(block);
  const std::size_t shown = std::min(all.size(), terminalBlock.lines);
  for (std::size_t i = 0; i < shown; ++i) {
    const std::vector<text::Piece> p =
        text::pieces(headOf(all[i].text, terminalBlock.width + 1), false);
    std::string line = paint.pieces(p, {0, std::min(p.size(), terminalBlock.width)});
    if (p.size() > terminalBlock.width) line += "…";
    terminalLine(out, "      ", line);
  }
  if (shown < all.size()) {
    terminalLine(out, "      ", "… (még " + std::to_string(all.size() - shown) + " sor)");
  }
}

// The typed answers on one line: each with its line end's mark, blanks in them marked.
std::string typedAnswers(const Paint& paint, std::string_view input) {
  if (input.empty()) return "nincs (a bemenet rögtön véget ér)";
  const std::vector<text::Line> all = text::lines(input);
  std::string out;
  const std::size_t shown = std::min(all.size(), terminalBlock.lines * 3);
  for (std::size_t i = 0; i < shown; ++i) {
    const std::vector<text::Piece> p =
        shownLine(headOf(all[i].text, terminalBlock.width + 1), all[i].ended);
    if (i > 0) out += ' ';
    out += paint.pieces(p, {0, std::min(p.size(), terminalBlock.width)});
  }
  // Gives the number of all the answers, not of those left out as `terminalBlock_` does: for 50
  // answers, 36 are shown and the note says 50.
  if (shown < all.size()) out += " … (összesen " + std::to_string(all.size()) + " sor)";
  return out;
}

void terminalParting(std::string& out, const Paint& paint, const CaseResult& r) {
  const Parting p = parting(r);
  terminalLine(out, "    ", "első eltérés: " + std::to_string(r.firstDifference->line) + ". sor");
  // The window is measured on the longer line and used for both, so that the same columns stand
  // under each other and the caret fits both rows.
  const std::size_t size =
      std::max(p.expected ? p.expected->size() : 0, p.actual ? p.actual->size() : 0);
  const Window w = around(size, p.column, differenceWindow, differenceLead);
  // One side of the comparison. The window is limited to this line's own length, since the other
  // line may be longer, and "…" marks each end where something was left out.
  const auto side = [&](const std::optional<std::vector<text::Piece>>& line,
                        std::string_view missing) {
    if (!line) return std::string(missing);
    const Window cut{std::min(w.begin, line->size()), std::min(w.end, line->size())};
    std::string s = (cut.begin > 0 ? "…" : "") + paint.pieces(*line, cut, p.column);
    if (cut.end < line->size()) s += "…";
    return s;
  };
  terminalLine(out, "      ", paint("32", "várt:   ") + side(p.expected, "(nincs több sor)"));
  terminalLine(out, "      ", paint("31", "kapott: ") + side(p.actual, "(nincs több sor)"));
  if (p.expected && p.actual) {
    // The column inside the window, one further right when a "…" stands before it. For column 60
    // in a line of 200 the window is 20 to 120, so the result is 41; the two labels, eight
    // characters each, come on top of that.
    const std::size_t column = p.column - w.begin + (w.begin > 0 ? 1 : 0);
    terminalLine(out, "      ", std::string(8 + column, ' ') + "^");
  }
}

// What a name or a command line shows: escapes for what it should not hold.
std::string safe(std::string_view name) {
  std::string out;
  // Only the shown form of each piece is kept, with neither colour nor marks, so the result can be
  // measured, padded or painted as a plain string.
  for (const text::Piece& p : text::pieces(name, false)) out += p.shown;
  return out;
}

// The status line shared by the terminal and the page. A program that did not end by itself has no
// status, and words stand in its place rather than a number that could be mistaken for one.
std::string exitStatuses(const CaseResult& r) {
  std::string s = "kilépési kód: várt " + std::to_string(r.expectedStatus) + ", kapott ";
  s += r.actualStatus ? std::to_string(*r.actualStatus) : "nincs (nem lépett ki magától)";
  return s;
}

std::string verdictLine(const Paint& paint, const CaseResult& r) {
  std::string s = "eredmény: " + paint.verdict(r.verdict);
  if (!r.ending.empty()) s += " (" + safe(r.ending) + ")";
  // Only a timeout gets its elapsed time, for example ", 10,0 s után".
  if (r.verdict == Verdict::timeout) s += ", " + seconds(r.elapsed) + " után";
  return s;
}

// Writes one case that did not pass, from what the program was given to what came of it. Parts
// with nothing to say, such as the difference or standard error, get no heading.
void terminalCase(std::string& out, const Paint& paint, const CaseResult& r) {
  out += '\n';
  terminalLine(out, "  ", paint("1", "✗ " + r.shown.title) + " (" + r.shown.id + ")");
  terminalLine(out, "    ", verdictLine(paint, r));
  terminalLine(out, "    ", "begépelt válaszok: " + typedAnswers(paint, r.shown.input));
  for (const DataFile& f : r.shown.files) {
    terminalLine(out, "    ",
                 "fájl: " + f.name + " (" + std::to_string(f.content.size()) + " bájt)");
    terminalBlock_(out, paint, f.content);
  }
  if (r.firstDifference) terminalParting(out, paint, r);
  terminalLine(out, "    ", exitStatuses(r));
  // `Run` uses 0 for a peak that could not be measured, so a zero gets no line instead of reading
  // as 0,0 MiB.
  if (r.verdict == Verdict::memoryLimit && r.peakMemory > 0) {
    terminalLine(out, "    ", "memória: legalább " + mebibytes(r.peakMemory));
  }
  if (!r.errors.empty()) {
    terminalLine(out, "    ", "hibakimenet:");
    terminalBlock_(out, paint, r.errors);
  }
  for (const std::string& hint : r.hints)
    terminalLine(out, "    ", paint("36", "tipp: ") + safe(hint));
}

// Joins the words with one space and adds no quotes; an empty command gives an empty string.
std::string commandLine(const std::vector<std::string>& command) {
  std::string out;
  for (const std::string& word : command) {
    if (!out.empty()) out += ' ';
    out += safe(word);
  }
  return out;
}

void terminalSubmission(std::string& out, const Paint& paint, const Submission& s) {
  // A submission that did not start has only its reason to show, so the counts and the cases are
  // skipped.
  if (!s.notStarted.empty()) {
    terminalLine(out, "",
                 paint("1", safe(s.name)) + ": " + paint.verdict(Verdict::notStarted) + ": " +
                     safe(s.notStarted));
    return;
  }
  const Count all = count(s, std::nullopt);
  std::string head = paint("1", safe(s.name)) + ": " + fraction(all) + " eset rendben";
  if (s.worst() != Verdict::pass) head += ", a legrosszabb: " + paint.verdict(s.worst());
  terminalLine(out, "", head);
  for (const Group g : groups) {
    const Count c = count(s, g);
    // A group with no cases is left out here instead of showing 0/0.
    if (c.total > 0) {
      terminalLine(out, "  ", std::string(inWords(g)) + ": " + fraction(c) + " eset rendben");
    }
  }
  for (const CaseResult& r : s.cases) {
    if (r.verdict != Verdict::pass) terminalCase(out, paint, r);
  }
}

// The table of the class, one row for each submission. It goes over the submissions twice, because
// the widest name has to be known before the first row can be padded.
void terminalClass(std::string& out, const Paint& paint, const Report& report) {
  std::size_t nameWidth = 0;
  for (const Submission& s : report.submissions) {
    // `text::width` rather than the size in bytes: an accented letter takes two bytes but one
    // column, and would push the rest of its row out of line.
    nameWidth = std::max(nameWidth, text::width(safe(s.name)));
  }
  for (const Submission& s : report.submissions) {
    const std::string name = safe(s.name);
    std::string line = name + std::string(nameWidth - text::width(name) + 2, ' ');
    const std::string counted = s.notStarted.empty() ? fraction(count(s, std::nullopt)) : "-";
    // The counts are plain ASCII, so their size is their width. "12/15" gets three blanks to fill
    // eight columns, and a count of eight characters or more still gets one. The verdict is
    // painted last, so its colour codes do not enter the padding.
    line += counted + std::string(counted.size() < 8 ? 8 - counted.size() : 1, ' ');
    terminalLine(out, "  ", line + paint.verdict(s.worst()));
  }
}

// ---------------------------------------------------------------------------------------------
// The page.

constexpr std::string_view pageStyle = R"(
body{font-family:system-ui,sans-serif;line-height:1.45;margin:0 auto;max-width:72em;padding:0 1em 2em}
h1{font-size:1.5em}h2{font-size:1.3em;margin-top:2em;border-top:2px solid #666;padding-top:.5em}
h3{font-size:1.1em;margin-top:1.5em}h4{font-size:1em;margin:1em 0 .3em}
code,pre,.dialogue td{font-family:ui-monospace,Consolas,monospace}
pre{background:#f3f3f3;padding:.4em .6em;white-space:pre-wrap;overflow-wrap:anywhere;margin:.2em 0}
table{border-collapse:collapse;margin:.5em 0}
th,td{border:1px solid #bbb;padding:.2em .5em;text-align:left;vertical-align:top}
caption{text-align:left;font-weight:bold;padding:.2em 0}
.wide{overflow-x:auto}
.dialogue{width:100%;table-layout:fixed}
.dialogue td{white-space:pre-wrap;overflow-wrap:anywhere}
.dialogue .n{width:3.5em}
.dialogue tr.first td,.dialogue tr.first th{background:#fff2bf}
mark{background:#ffb0b0;color:inherit}
.esc{color:#8a008a;font-weight:bold}.mark{color:#777}
.verdict{padding:0 .35em;border-radius:.25em;white-space:nowrap}
.pass{background:#d7f5dd;color:#0b4d1a}.format{background:#fff0b3;color:#5c4400}
.bad{background:#ffd6d6;color:#7a0010}
summary{cursor:pointer;padding:.2em 0}details{margin:.3em 0}
.hidden{position:absolute;width:1px;height:1px;overflow:hidden;clip:rect(0 0 0 0)}
)";

// Appends the pieces in `w`, each escaped for HTML, with marks and escapes in spans that the
// page's style colours. `w` must lie within `p`; an empty window adds nothing.
void htmlPieces(std::string& out, const std::vector<text::Piece>& p, Window w) {
  for (std::size_t i = w.begin; i < w.end; ++i) {
    if (p[i].kind == text::Kind::plain) {
      text::appendHtml(out, p[i].shown);
    } else {
      out += p[i].kind == text::Kind::mark ? "<span class=\"mark\">" : "<span class=\"esc\">";
      text::appendHtml(out, p[i].shown);
      out += "</span>";
    }
  }
}

// The way for a text into the page when it is shown whole, such as a name, a title or a hint. The
// result is finished HTML and must not be passed through here again, or its tags would show as
// text.
std::string html(std::string_view plainText) {
  const std::vector<text::Piece> p = text::pieces(plainText, false);
  std::string out;
  htmlPieces(out, p, {0, p.size()});
  return out;
}

// A line of a dialogue, cut with "…" where it is longer than a page's line.
std::string htmlLine(std::string_view line) {
  const std::vector<text::Piece> p = text::pieces(headOf(line, pageBlock.width + 1), false);
  std::string out;
  htmlPieces(out, p, {0, std::min(p.size(), pageBlock.width)});
  if (p.size() > pageBlock.width) out += "…";
  return out;
}

// The verdict in words, in a span whose class gives its colour. The words carry the meaning, so
// the page does not rely on colour alone.
std::string htmlVerdict(Verdict v) {
  const std::string_view cls = v == Verdict::pass     ? "pass"
                               : v == Verdict::format ? "format"
                                                      : "bad";
  return "<span class=\"verdict " + std::string(cls) + "\">" + std::string(inWords(v)) + "</span>";
}

// A block of text in <pre>, shortened; `marked` for the typed answers.
void htmlBlock(std::string& out, std::string_view block, bool marked) {
  const std::vector<text::Line> all = text::lines(block);
  const std::size_t shown = std::min(all.size(), pageBlock.lines);
  out += "<pre>";
  for (std::size_t i = 0; i < shown; ++i) {
    const std::string_view head = headOf(all[i].text, pageBlock.width + 1);
    // Typed answers show their blanks and line ends, as on the terminal; data files and standard
    // error are shown without these marks.
    const std::vector<text::Piece> p =
        marked ? shownLine(head, all[i].ended) : text::pieces(head, false);
    htmlPieces(out, p, {0, std::min(p.size(), pageBlock.width)});
    if (p.size() > pageBlock.width) out += "…";
    out += '\n';
  }
  if (shown < all.size()) out += "… (még " + std::to_string(all.size() - shown) + " sor)\n";
  out += "</pre>\n";
}

// One row of the dialogue; the row of the first difference with its lines marked.
void dialogueRow(std::string& out, std::size_t number, const std::vector<text::Line>& expected,
                 const std::vector<text::Line>& actual, const CaseResult& r) {
  // `number` counts from 1, as does the line of the difference, while the vectors are indexed from
  // 0.
  const bool first = r.firstDifference && r.firstDifference->line == number;
  out += first ? "<tr class=\"first\">" : "<tr>";
  out += "<th scope=\"row\" class=\"n\">" + std::to_string(number);
  if (first) out += "<span class=\"hidden\">, első eltérés</span>";
  out += "</th>";
  if (first) {
    // Computed only for the marked row, since `parting` splits both outputs into lines again.
    const Parting p = parting(r);
    for (const auto* line : {&p.expected, &p.actual}) {
      out += "<td>";
      if (*line) {
        // What the lines have in common stays unmarked, and the rest goes inside <mark>. When the
        // other line is missing the column is 0, so the whole line is marked.
        htmlPieces(out, **line, {0, std::min(p.column, (*line)->size())});
        out += "<mark>";
        htmlPieces(out, **line, {std::min(p.column, (*line)->size()), (*line)->size()});
        out += "</mark>";
      } else {
        out += "<mark>(nincs több sor)</mark>";
      }
      out += "</td>";
    }
  } else {
    for (const auto* side : {&expected, &actual}) {
      out += "<td>";
      // A side with fewer lines gets an empty cell, which keeps the three columns in place.
      if (number <= side->size()) out += htmlLine((*side)[number - 1].text);
      out += "</td>";
    }
  }
  out += "</tr>\n";
}

void skippedRows(std::string& out, std::size_t from, std::size_t to) {
  // The test also protects the unsigned subtraction: `to` may be smaller than `from` when the
  // window reaches past the last row.
  if (to > from) {
    out += "<tr><td colspan=\"3\">… " + std::to_string(to - from) + " sor kihagyva</td></tr>\n";
  }
}

// The expected and the actual output side by side, line by line, around the first difference.
void dialogue(std::string& out, const CaseResult& r) {
  const std::vector<text::Line> expected = text::lines(r.expectedOutput);
  const std::vector<text::Line> actual = text::lines(r.actualOutput);
  const std::size_t rows = std::max(expected.size(), actual.size());
  if (rows == 0 && !r.firstDifference) {
    out += "<p>Egyik program sem írt ki semmit.</p>\n";
    return;
  }
  // The row to centre on, at least 1, so that `middle - 1` below cannot wrap. Without a difference
  // the table begins at the first row.
  const std::size_t middle =
      r.firstDifference ? std::max<std::size_t>(r.firstDifference->line, 1) : 1;
  const Window w =
      around(std::max(rows, middle), middle - 1, 2 * dialogueContext + 1, dialogueContext);
  out +=
      "<div class=\"wide\"><table class=\"dialogue\">\n<caption>A várt és a kapott kimenet "
      "soronként";
  if (r.firstDifference) out += ", az első eltérés kiemelve";
  out +=
      "</caption>\n<thead><tr><th scope=\"col\" class=\"n\">Sor</th><th scope=\"col\">Várt"
      "</th><th scope=\"col\">Kapott</th></tr></thead>\n<tbody>\n";
  skippedRows(out, 0, w.begin);
  for (std::size_t i = w.begin; i < w.end; ++i) dialogueRow(out, i + 1, expected, actual, r);
  skippedRows(out, w.end, rows);
  out += "</tbody></table></div>\n";
}

// The id of a case on the page, counted from 1: submission 0 and case 2 give "b1-e3". The index
// runs over all the cases, passed ones included, so the table's links and the details agree.
std::string caseAnchor(std::size_t submission, std::size_t index) {
  return "b" + std::to_string(submission + 1) + "-e" + std::to_string(index + 1);
}

// Declared ahead because both the open and the folded form of a case, which stand before its
// definition, use the same body.
void htmlCaseBody(std::string& out, const CaseResult& r);

// A case that did not pass, whole.
void htmlCase(std::string& out, const CaseResult& r, const std::string& anchor) {
  // The section takes its accessible name from its own heading, whose id is the anchor with "-c"
  // added; the two must change together.
  out += "<section id=\"" + anchor + "\" aria-labelledby=\"" + anchor + "-c\">\n";
  out += "<h3 id=\"" + anchor + "-c\">" + html(r.shown.title) + "</h3>\n";
  out += "<p><code>" + html(r.shown.id) + "</code>, " + std::string(inWords(r.shown.group)) +
         "; eredmény: " + htmlVerdict(r.verdict);
  if (!r.ending.empty()) out += " (" + html(r.ending) + ")";
  if (r.verdict == Verdict::timeout) out += ", " + seconds(r.elapsed) + " után";
  out += "</p>\n";
  htmlCaseBody(out, r);
  out += "</section>\n";
}

// A case that passed, folded: its input and its dialogue, for a student to compare with.
void htmlPassed(std::string& out, const CaseResult& r, const std::string& anchor) {
  out += "<details id=\"" + anchor + "\">\n<summary>" + html(r.shown.title) + " <code>" +
         html(r.shown.id) + "</code>: " + htmlVerdict(r.verdict) + "</summary>\n";
  htmlCaseBody(out, r);
  out += "</details>\n";
}

// What the open and the folded case have in common: input, files, dialogue, status, standard error
// and hints. Its caller opens and closes the element around it.
void htmlCaseBody(std::string& out, const CaseResult& r) {
  out += "<h4>Begépelt válaszok</h4>\n";
  if (r.shown.input.empty()) {
    out += "<p>Nincs: a bemenet rögtön véget ér.</p>\n";
  } else {
    htmlBlock(out, r.shown.input, true);
  }
  for (const DataFile& f : r.shown.files) {
    out += "<h4>Fájl: <code>" + html(f.name) + "</code> (" + std::to_string(f.content.size()) +
           " bájt)</h4>\n";
    htmlBlock(out, f.content, false);
  }
  out += "<h4>Kimenet</h4>\n";
  dialogue(out, r);
  out += "<p>" + html(exitStatuses(r));
  if (r.verdict == Verdict::memoryLimit && r.peakMemory > 0) {
    out += "; memória: legalább " + mebibytes(r.peakMemory);
  }
  out += "</p>\n";
  if (!r.errors.empty()) {
    out += "<h4>Hibakimenet</h4>\n";
    htmlBlock(out, r.errors, false);
  }
  if (!r.hints.empty()) {
    out += "<h4>Tippek</h4>\n<ul>\n";
    for (const std::string& hint : r.hints) out += "<li>" + html(hint) + "</li>\n";
    out += "</ul>\n";
  }
}

// The cases of a submission, each linking to its details; with `everyCase`, the cases that
// passed too.
void htmlCaseTable(std::string& out, const Submission& s, std::size_t index, bool everyCase) {
  out +=
      "<div class=\"wide\"><table>\n<caption>Az esetek</caption>\n<thead><tr><th scope=\"col\">"
      "Eset</th><th scope=\"col\">Csoport</th><th scope=\"col\">Eredmény</th></tr></thead>\n"
      "<tbody>\n";
  for (std::size_t i = 0; i < s.cases.size(); ++i) {
    const CaseResult& r = s.cases[i];
    out += "<tr><td>";
    // A passed case has details on the page only with `everyCase`. Without them a link would lead
    // nowhere, so the title stands as plain text.
    if (r.verdict == Verdict::pass && !everyCase) {
      out += html(r.shown.title);
    } else {
      out += "<a href=\"#" + caseAnchor(index, i) + "\">" + html(r.shown.title) + "</a>";
    }
    out += " <code>" + html(r.shown.id) + "</code></td><td>" + std::string(inWords(r.shown.group)) +
           "</td><td>" + htmlVerdict(r.verdict) + "</td></tr>\n";
  }
  out += "</tbody></table></div>\n";
}

// A submission's summary and its cases: those that did not pass whole, with `everyCase` (for
// one submission alone) those that passed too, folded.
void htmlSubmission(std::string& out, const Submission& s, std::size_t index, bool everyCase) {
  // The same "b" and number that the class table links to, and the beginning of this submission's
  // `caseAnchor`s.
  const std::string anchor = "b" + std::to_string(index + 1);
  out += "<section id=\"" + anchor + "\" aria-labelledby=\"" + anchor + "-c\">\n<h2 id=\"" +
         anchor + "-c\">" + html(s.name) + "</h2>\n";
  out += "<p>Parancs: <code>" + html(commandLine(s.command)) + "</code></p>\n";
  // This way out closes the section itself, as the closing tag at the end of the function is not
  // reached.
  if (!s.notStarted.empty()) {
    out +=
        "<p>" + htmlVerdict(Verdict::notStarted) + ": " + html(s.notStarted) + "</p>\n</section>\n";
    return;
  }
  out += "<p>" + fraction(count(s, std::nullopt)) +
         " eset rendben; a legrosszabb eredmény: " + htmlVerdict(s.worst()) + "</p>\n<ul>\n";
  for (const Group g : groups) {
    const Count c = count(s, g);
    if (c.total > 0)
      out += "<li>" + std::string(inWords(g)) + ": " + fraction(c) + " eset rendben</li>\n";
  }
  out += "</ul>\n";
  htmlCaseTable(out, s, index, everyCase);
  for (std::size_t i = 0; i < s.cases.size(); ++i) {
    // The same choice as in `htmlCaseTable`: details are written for just the cases that the table
    // links to.
    if (s.cases[i].verdict != Verdict::pass) {
      htmlCase(out, s.cases[i], caseAnchor(index, i));
    } else if (everyCase) {
      htmlPassed(out, s.cases[i], caseAnchor(index, i));
    }
  }
  out += "</section>\n";
}

// The page's table of the class. The header and each row loop over the same `groups`, so the
// counts stand under their own headings, and a group without cases keeps its cell with 0/0.
void htmlClass(std::string& out, const Report& report) {
  out +=
      "<h2>Az osztály</h2>\n<div class=\"wide\"><table>\n<caption>A beadások, csoportonként a "
      "rendben lévő esetekkel</caption>\n<thead><tr><th scope=\"col\">Beadás</th>";
  for (const Group g : groups) out += "<th scope=\"col\">" + std::string(inWords(g)) + "</th>";
  out +=
      "<th scope=\"col\">összesen</th><th scope=\"col\">A legrosszabb eredmény</th></tr>"
      "</thead>\n<tbody>\n";
  for (std::size_t i = 0; i < report.submissions.size(); ++i) {
    const Submission& s = report.submissions[i];
    out += "<tr><th scope=\"row\"><a href=\"#b" + std::to_string(i + 1) + "\">" + html(s.name) +
           "</a></th>";
    for (const Group g : groups) out += "<td>" + fraction(count(s, g)) + "</td>";
    out += "<td>" + fraction(count(s, std::nullopt)) + "</td><td>" + htmlVerdict(s.worst()) +
           "</td></tr>\n";
  }
  out += "</tbody></table></div>\n";
}

// ---------------------------------------------------------------------------------------------
// JSON.

std::string json(std::string_view text) {
  std::string out;
  text::appendJson(out, text);
  return out;
}

std::string jsonOrNull(const std::optional<std::string>& text) {
  // Keeps a missing line apart from an empty one: the first is null, the second an empty string.
  return text ? json(*text) : "null";
}

void jsonCase(std::string& out, const CaseResult& r) {
  // Group and verdict are written with `name` rather than the Hungarian `inWords`, so the wording
  // of the other reports can change without changing these values. Statuses and line numbers are
  // bare numbers.
  out += "{\"id\": " + json(r.shown.id) + ", \"group\": " + json(name(r.shown.group)) +
         ", \"title\": " + json(r.shown.title) + ", \"verdict\": " + json(name(r.verdict)) +
         ", \"exit_status\": {\"expected\": " + std::to_string(r.expectedStatus) +
         ", \"actual\": " + (r.actualStatus ? std::to_string(*r.actualStatus) : "null") +
         "}, \"first_difference\": ";
  if (r.firstDifference) {
    out += "{\"line\": " + std::to_string(r.firstDifference->line) +
           ", \"expected\": " + jsonOrNull(r.firstDifference->expected) +
           ", \"actual\": " + jsonOrNull(r.firstDifference->actual) + "}";
  } else {
    // The key is written even without a difference, so each case has the same keys.
    out += "null";
  }
  out += ", \"hints\": [";
  for (std::size_t i = 0; i < r.hints.size(); ++i) out += (i > 0 ? ", " : "") + json(r.hints[i]);
  out += "]}";
}

void jsonSubmission(std::string& out, const Submission& s) {
  out += "{\"name\": " + json(s.name) + ", \"command\": [";
  for (std::size_t i = 0; i < s.command.size(); ++i)
    out += (i > 0 ? ", " : "") + json(s.command[i]);
  out += "], \"passed\": " + std::to_string(s.passed()) +
         ", \"total\": " + std::to_string(s.cases.size()) + ", \"cases\": [";
  // The comma goes before each case but the first, as JSON allows none after the last. Passed
  // cases are included, one to a line.
  for (std::size_t i = 0; i < s.cases.size(); ++i) {
    out += i > 0 ? ",\n    " : "\n    ";
    jsonCase(out, s.cases[i]);
  }
  out += s.cases.empty() ? "]}" : "\n  ]}";
}

}  // namespace

// Builds the text for the terminal: the seed with the option that gives the same cases again, then
// the class table if there is one, then each submission in detail.
std::string terminalReport(const Report& report, bool colour) {
  const Paint paint(colour);
  std::string out = paint("1", "check-exercise " + report.program) +
                    ", véletlen mag: " + std::to_string(report.seed) +
                    " (ugyanezek az esetek: --seed " + std::to_string(report.seed) + ")\n";
  // One submission alone needs no table, unless the report says it was checked as a class. An
  // empty report also counts as a class and gives "0 beadás".
  const bool wholeClass = report.wholeClass || report.submissions.size() != 1;
  if (wholeClass) {
    out += std::to_string(report.submissions.size()) + " beadás:\n";
    terminalClass(out, paint, report);
  }
  for (const Submission& s : report.submissions) {
    out += '\n';
    terminalSubmission(out, paint, s);
  }
  return out;
}

std::string htmlReport(const Report& report) {
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"hu\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>Ellenőrzés: " +
      html(report.program) + "</title>\n<style>";
  out += pageStyle;
  out += "</style>\n</head>\n<body>\n<main>\n<h1>Ellenőrzés: " + html(report.program) + "</h1>\n";
  out += "<p>Véletlen mag: " + std::to_string(report.seed) +
         " (ugyanezek az esetek: <code>--seed " + std::to_string(report.seed) + "</code>)</p>\n";
  const bool wholeClass = report.wholeClass || report.submissions.size() != 1;
  if (wholeClass) htmlClass(out, report);
  for (std::size_t i = 0; i < report.submissions.size(); ++i) {
    // With a single submission its passed cases are on the page too, folded; for a class they are
    // left out, and the tables show them without links.
    htmlSubmission(out, report.submissions[i], i, !wholeClass);
  }
  out += "</main>\n</body>\n</html>\n";
  return out;
}

// Writes the submissions in the order of the report, each beginning on a line of its own. It has
// the same form for one submission as for a class, and an empty report gives an empty array.
std::string jsonReport(const Report& report) {
  std::string out = "{\"program\": " + json(report.program) +
                    ", \"seed\": " + std::to_string(report.seed) + ", \"submissions\": [";
  for (std::size_t i = 0; i < report.submissions.size(); ++i) {
    out += i > 0 ? ",\n  " : "\n  ";
    jsonSubmission(out, report.submissions[i]);
  }
  out += report.submissions.empty() ? "]}\n" : "\n]}\n";
  return out;
}

}  // namespace check
