// The three reports of a hand-made check whose student's program wrote everything it should
// not: markup, quotes, invalid UTF-8, terminal controls. The JSON is parsed back by the strict
// parser of tests/json.hpp (strings that must be valid UTF-8), the page is scanned for any
// markup but its own, and the terminal's text for any byte that acts instead of showing.
#include "report.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/json.hpp"

namespace {

using check::CaseResult;
using check::Difference;
using check::Group;
using check::Report;
using check::Submission;
using check::Verdict;

// Everything that a page, a terminal or a JSON reader could take for something else.
const std::string hostile =
    "<script>alert(\"x\")</script> & 'q' \xFF\xC3(\x1b]0;title\x07\x1b[2J\t\x01\xE2\x80\xAE!";

// Builds the one failing case that the other fixtures reuse or alter. The hostile text goes into
// an input file, the output, the error text and a hint, so each route into a report is exercised
// at once.
CaseResult failing() {
  CaseResult r;
  r.shown = {"exercise/keyboard-example",
             Group::exercise,
             "Billentyűről, a feladat példája",
             "b\n3\n10\n-4\n4\nn\n",
             {{"adat.txt", "3\n1 " + hostile + "\n"}}};
  r.verdict = Verdict::differs;
  r.expectedStatus = 0;
  r.actualStatus = 1;
  r.expectedOutput = "LOVERSENY-KONYVELES\nKonyvelendo hetek szama: \nLegjobb: 1. het;\n";
  r.actualOutput = "LOVERSENY-KONYVELES\nKonyvelendo hetek szama:\n" + hostile + "\n";
  r.errors = hostile + "\n";
  r.firstDifference = Difference{2, "Konyvelendo hetek szama: ", "Konyvelendo hetek szama:"};
  r.hints = {"Hiányzik egy szóköz a kérdés után.", "A kimenet: " + hostile};
  return r;
}

// The verdict and both exit statuses stay at their defaults, which the reports must count as a
// pass: the tests expect 1/2 for a submission holding this case and a failing one.
CaseResult passing(Group group, std::string id) {
  CaseResult r;
  r.shown.id = std::move(id);
  r.shown.group = group;
  r.shown.title = "Rendben lévő eset";
  return r;
}

// Four submissions, one for each situation a class can hold: a mixed result, a hostile name and
// command, a program that did not start, and a crash. Tests reach them by position, so their order
// matters. The seed is the largest 64-bit unsigned value, 2^64 - 1, which a detour through a
// double would round.
Report hostileClass() {
  Report report{"race-ledger", 18446744073709551615U, true, {}};
  Submission zsofi{
      "Zsófi", {"python3", "zsofi.py"}, "", {failing(), passing(Group::size, "size/1")}};
  // Puts the hostile text into the compared line as well. Reading through the optional is valid
  // because failing() has filled it.
  zsofi.cases[0].firstDifference->actual = hostile;
  Submission anna{"Anna" + hostile, {"./anna", hostile}, "", {passing(Group::robustness, "r/1")}};
  // A reason in the fourth field with no cases at all: the reports must say that it did not start,
  // and cope with totals of zero.
  Submission bela{"Béla", {"./bela"}, "nem található", {}};
  CaseResult crashed = failing();
  crashed.verdict = Verdict::crashed;
  crashed.actualStatus.reset();
  crashed.firstDifference = Difference{3, "Legjobb: 1. het;", std::nullopt};
  crashed.ending = "szegmenshiba (SIGSEGV)";
  Submission cecil{"Cecil", {"./cecil"}, "", {crashed}};
  report.submissions = {zsofi, anna, bela, cecil};
  return report;
}

// One submission with the class flag off, which gives the detailed layout. There its passing case
// is folded in the page and left out of the terminal's list.
Report single() {
  Report report{"race-ledger", 42, false, {}};
  Submission one{"./megoldas", {"./megoldas"}, "", {failing(), passing(Group::robustness, "r/1")}};
  report.submissions = {one};
  return report;
}

using json::Json;
using json::Parser;

// The hostile text as the JSON gives it back: each byte that starts no UTF-8 sequence replaced.
const std::string hostileInJson =
    "<script>alert(\"x\")</script> & 'q' "
    "\xEF\xBF\xBD\xEF\xBF\xBD(\x1b]0;title\x07\x1b[2J\t\x01\xE2\x80\xAE!";

TEST(JsonReport, ParsesBackInItsShapeWithTheTextsKept) {
  // The strict parser is itself a check: a raw control character or a broken UTF-8 sequence in the
  // report would fail here, before any field is compared.
  const Json json = Parser(check::jsonReport(hostileClass())).document();
  using Keys = std::vector<std::string>;
  // Keys are compared as a vector, so their order counts as well as their names.
  EXPECT_EQ(json.keys(), (Keys{"program", "seed", "submissions"}));
  EXPECT_EQ(json["program"].text, "race-ledger");
  // Compared as the number's own text, so that no conversion in the test can hide a lost digit.
  EXPECT_EQ(json["seed"].text, "18446744073709551615");
  const std::vector<Json>& submissions = json["submissions"].items;
  // An assertion that stops the test, since the lines below index the submissions by position.
  ASSERT_EQ(submissions.size(), 4U);
  std::vector<std::string> names;
  for (const Json& s : submissions) {
    EXPECT_EQ(s.keys(), (Keys{"name", "command", "passed", "total", "cases"}));
    names.push_back(s["name"].text);
    for (const Json& c : s["cases"].items) {
      EXPECT_EQ(c.keys(), (Keys{"id", "group", "title", "verdict", "exit_status",
                                "first_difference", "hints"}));
      EXPECT_EQ(c["exit_status"].keys(), (Keys{"expected", "actual"}));
      // A case that passed has null here, and null has no keys to compare.
      if (c["first_difference"].type != Json::null) {
        EXPECT_EQ(c["first_difference"].keys(), (Keys{"line", "expected", "actual"}));
      }
    }
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Zsófi", "Anna" + hostileInJson, "Béla", "Cecil"}));
  // A command stays a list of arguments, so the hostile one is item 1 and is not joined to the
  // program's name.
  EXPECT_EQ(submissions[1]["command"].items.at(1).text, hostileInJson);
  EXPECT_EQ(submissions[0]["passed"].text, "1");
  EXPECT_EQ(submissions[0]["total"].text, "2");
  EXPECT_EQ(submissions[2]["total"].text, "0");

  const Json& wrong = submissions[0]["cases"].items.at(0);
  EXPECT_EQ(wrong["id"].text, "exercise/keyboard-example");
  EXPECT_EQ(wrong["group"].text, "exercise");
  EXPECT_EQ(wrong["title"].text, "Billentyűről, a feladat példája");
  EXPECT_EQ(wrong["verdict"].text, "differs");
  EXPECT_EQ(wrong["exit_status"]["expected"].text, "0");
  EXPECT_EQ(wrong["exit_status"]["actual"].text, "1");
  EXPECT_EQ(wrong["first_difference"]["line"].text, "2");
  EXPECT_EQ(wrong["first_difference"]["expected"].text, "Konyvelendo hetek szama: ");
  EXPECT_EQ(wrong["first_difference"]["actual"].text, hostileInJson);
  EXPECT_EQ(wrong["hints"].items.at(1).text, "A kimenet: " + hostileInJson);
  EXPECT_EQ(submissions[0]["cases"].items.at(1)["first_difference"].type, Json::null);

  const Json& crashed = submissions[3]["cases"].items.at(0);
  EXPECT_EQ(crashed["verdict"].text, "crashed");
  EXPECT_EQ(crashed["exit_status"]["actual"].type, Json::null);
  EXPECT_EQ(crashed["first_difference"]["actual"].type, Json::null);
}

// Every '<' of the page starts one of its own tags, so none of the program's text is markup.
bool onlyOwnMarkup(std::string_view page, std::string& stray) {
  // The complete list of tags the page may use. A new tag in the HTML report must be added here,
  // or the scan rejects the page.
  const std::vector<std::string_view> names{
      "html", "head", "meta", "title", "style",   "body",    "main",  "h1",    "h2",      "h3",
      "h4",   "p",    "code", "pre",   "table",   "caption", "thead", "tbody", "tr",      "th",
      "td",   "a",    "span", "mark",  "details", "summary", "ul",    "li",    "section", "div"};
  for (std::size_t at = page.find('<'); at != std::string_view::npos; at = page.find('<', at + 1)) {
    std::string_view tag = page.substr(at + 1);
    // A closing tag is checked by the same names once its slash is gone.
    if (tag.starts_with('/')) tag.remove_prefix(1);
    bool known = tag.starts_with("!DOCTYPE html>");
    for (const std::string_view name : names) {
      // The name must be followed by '>' or a blank, so "<header>" does not pass as "head". The
      // size is tested first to keep the index inside the text.
      known = known || (tag.starts_with(name) && tag.size() > name.size() &&
                        (tag[name.size()] == '>' || tag[name.size()] == ' '));
    }
    if (!known) {
      // Hands back the first 40 bytes from the offending '<' for the failure message; stray is
      // untouched when the page passes.
      stray = std::string(page.substr(at, 40));
      return false;
    }
  }
  return true;
}

TEST(HtmlReport, ShowsWhatTheProgramWroteAsDataOnly) {
  const std::string page = check::htmlReport(hostileClass());
  std::string stray;
  EXPECT_TRUE(onlyOwnMarkup(page, stray)) << stray;
  EXPECT_EQ(page.find("<script"), std::string::npos);
  // Valid UTF-8, and no control character but the line ends of the page's own text.
  for (const char c : page) {
    // Plain char may be signed, and then the bytes of accented letters would be negative and fail
    // the comparison with 0x20.
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(byte >= 0x20 || c == '\n' || c == '\t') << "control byte " << int{byte};
  }
  std::string quoted;  // the page as one JSON string, which the parser checks for valid UTF-8
  for (const char c : page) {
    if (c == '\n')
      quoted += "\\n";
    else if (c == '\t')
      quoted += "\\t";
    else if (c == '"' || c == '\\')
      quoted += std::string("\\") + c;
    else
      quoted += c;
  }
  // The backslashes had to be doubled above, because the page holds visible text such as \xFF,
  // which is no valid JSON escape.
  EXPECT_NO_THROW(Parser("\"" + quoted + "\"").document());
  EXPECT_NE(page.find("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; &#39;q&#39; "
                      "<span class=\"esc\">\\xFF</span><span class=\"esc\">\\xC3</span>("
                      "<span class=\"esc\">\\x1B</span>]0;title<span class=\"esc\">\\x07</span>"),
            std::string::npos);
  // The bytes E2 80 AE are valid UTF-8 for U+202E, which reverses the direction of the text after
  // it. It therefore has to be spelled out although it is neither markup nor a control byte.
  EXPECT_NE(page.find("<span class=\"esc\">\\u202E</span>!"), std::string::npos);
  // Nothing from elsewhere: the only links are to the page's own anchors.
  EXPECT_EQ(page.find("src="), std::string::npos);
  EXPECT_EQ(page.find("href=\"h"), std::string::npos);
  EXPECT_NE(page.find("<html lang=\"hu\">"), std::string::npos);
  EXPECT_NE(page.find("name=\"viewport\""), std::string::npos);
}

TEST(HtmlReport, ListsTheClassInTheOrderGivenWithTheWorstVerdictInWords) {
  const std::string page = check::htmlReport(hostileClass());
  // The search starts at the table's heading, so that a name found earlier in the page cannot
  // stand in for a row.
  const std::size_t table = page.find("<h2>Az osztály</h2>");
  ASSERT_NE(table, std::string::npos);
  const std::vector<std::string> rows{
      "<a href=\"#b1\">Zsófi</a></th><td>0/1</td><td>0/0</td><td>1/1</td><td>1/2</td><td>"
      "<span class=\"verdict bad\">eltér</span>",
      "<a href=\"#b2\">Anna&lt;script&gt;",
      "<a href=\"#b3\">Béla</a></th><td>0/0</td><td>0/0</td><td>0/0</td><td>0/0</td><td>"
      "<span class=\"verdict bad\">nem indult el</span>",
      "<a href=\"#b4\">Cecil</a></th><td>0/1</td><td>0/0</td><td>0/0</td><td>0/1</td><td>"
      "<span class=\"verdict bad\">összeomlott</span>"};
  std::size_t at = table;
  for (const std::string& row : rows) {
    // Each search begins where the previous row was found, which is what proves the order. When a
    // row is missing the position stays put, so the later rows are still checked.
    const std::size_t found = page.find(row, at);
    EXPECT_NE(found, std::string::npos) << row;
    if (found != std::string::npos) at = found;
  }
  // Anchors count from 1: b1 is the first submission and b1-e1 its first case.
  for (const char* anchor : {"<section id=\"b1\"", "<section id=\"b1-e1\"", "<section id=\"b4\""}) {
    EXPECT_NE(page.find(anchor), std::string::npos) << anchor;
  }
  // The cases that passed are folded in a submission's page of its own, left out of a class's.
  EXPECT_EQ(page.find("<details"), std::string::npos);
  const std::string alone = check::htmlReport(single());
  EXPECT_NE(alone.find("<details id=\"b1-e2\">\n<summary>Rendben lévő eset <code>r/1</code>"),
            std::string::npos);
  std::string stray;
  EXPECT_TRUE(onlyOwnMarkup(alone, stray)) << stray;
  // The first difference marked, its blanks and line ends visible.
  EXPECT_NE(check::htmlReport(single()).find(
                "<tr class=\"first\"><th scope=\"row\" class=\"n\">2<span class=\"hidden\">"
                ", első eltérés</span></th><td>Konyvelendo<span class=\"mark\">·</span>hetek"
                "<span class=\"mark\">·</span>szama:<mark><span class=\"mark\">·</span>"
                "<span class=\"mark\">⏎</span></mark></td>"),
            std::string::npos);
}

TEST(TerminalReport, ShowsTheFirstDifferenceWithBlanksAndLineEndsMarked) {
  // The caret sits under the first differing column: 6 of indent, 8 for the label and 24 for the
  // text up to the colon make 38 blanks. Columns count, not bytes, as "·" takes two bytes but one
  // column.
  const std::string text = check::terminalReport(single(), false);
  for (const char* line :
       {"check-exercise race-ledger, véletlen mag: 42 (ugyanezek az esetek: --seed 42)\n",
        "\n./megoldas: 1/2 eset rendben, a legrosszabb: eltér\n",
        "\n  feladat: 0/1 eset rendben\n  robusztusság: 1/1 eset rendben\n",
        "\n  ✗ Billentyűről, a feladat példája (exercise/keyboard-example)\n"
        "    eredmény: eltér\n    begépelt válaszok: b⏎ 3⏎ 10⏎ -4⏎ 4⏎ n⏎\n",
        "\n    első eltérés: 2. sor\n"
        "      várt:   Konyvelendo·hetek·szama:·⏎\n"
        "      kapott: Konyvelendo·hetek·szama:⏎\n"
        "                                      ^\n"
        "    kilépési kód: várt 0, kapott 1\n",
        "    tipp: Hiányzik egy szóköz a kérdés után.\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\nnot in\n" << text;
  }
  EXPECT_EQ(text.find("r/1"), std::string::npos) << "a passing case is listed";
}

TEST(TerminalReport, LetsNothingThatTheProgramWroteActOnTheTerminal) {
  // Without colour no escape byte at all is allowed; with it, just the colour sequences are.
  for (const bool colour : {false, true}) {
    const std::string text = check::terminalReport(hostileClass(), colour);
    std::string_view rest = text;
    // The only controls are the colours' own, ESC [ digits m.
    for (std::size_t at = 0; at < rest.size(); ++at) {
      const auto byte = static_cast<unsigned char>(rest[at]);
      if (byte == 0x1b) {
        // Takes the text up to the next 'm' and demands digits and semicolons alone. The
        // screen-clearing ESC [2J is refused, since its J would come before any 'm'.
        const std::size_t end = rest.find('m', at);
        ASSERT_TRUE(colour && rest[at + 1] == '[' && end != std::string_view::npos &&
                    rest.substr(at + 2, end - at - 2).find_first_not_of("0123456789;") ==
                        std::string_view::npos)
            << rest.substr(at, 20);
      } else {
        EXPECT_TRUE(byte >= 0x20 || rest[at] == '\n' || rest[at] == '\t') << int{byte};
      }
    }
    EXPECT_NE(text.find("\\xFF"), std::string::npos);
    EXPECT_NE(text.find("\\x1B]0;title\\x07\\x1B[2J"), std::string::npos);
  }
  // The class first, in the order given: name, passed/total, the worst verdict.
  const std::string text = check::terminalReport(hostileClass(), false);
  const std::size_t zsofi = text.find("\n  Zsófi ");
  const std::size_t anna = text.find("\n  Anna<script>");
  const std::size_t bela = text.find("\n  Béla ");
  const std::size_t cecil = text.find("\n  Cecil ");
  // npos is the largest value of its type, so the chain of "less than" also proves that the first
  // three were found; just the last needs its own test.
  EXPECT_TRUE(zsofi < anna && anna < bela && bela < cecil && cecil != std::string::npos) << text;
  // Starts the search one past the row's leading line end, as it would otherwise find that one and
  // return nothing.
  const auto row = [&](std::size_t at) { return text.substr(at, text.find('\n', at + 1) - at); };
  EXPECT_TRUE(row(zsofi).ends_with(" 1/2     eltér")) << row(zsofi);
  // With no cases the count is a dash instead of 0/0, padded to the same eight columns as "1/2".
  EXPECT_TRUE(row(bela).ends_with(" -       nem indult el")) << row(bela);
}

// A flood of one line, cut at the output cap, that parts from the model's deep inside: each
// report shows the place where they part, and not the megabyte around it.
TEST(TerminalReport, ShowsAVeryLongLineAroundWhereItParts) {
  Report report = single();
  // A reference into the report, so the edits below change what is printed.
  CaseResult& r = report.submissions[0].cases[0];
  const std::string same(500000, 'a');
  r.expectedOutput = same + "b\n";
  r.actualOutput = same + "c" + std::string(500000, 'a');
  r.firstDifference = Difference{1, same + "b", same + "c" + std::string(500000, 'a')};
  const std::string text = check::terminalReport(report, false);
  EXPECT_LT(text.size(), 4000U);
  const std::string lead = "…" + std::string(40, 'a');
  EXPECT_NE(text.find("várt:   " + lead + "b⏎\n"), std::string::npos) << text;
  // The window keeps 40 characters before the difference and 60 from it on, here the c and 59
  // more. An ellipsis stands at each end that was cut.
  EXPECT_NE(text.find("kapott: " + lead + "c" + std::string(59, 'a') + "…\n"), std::string::npos);
  // Indent 6, label 8, ellipsis 1 and 40 kept characters put the caret after 55 blanks, right
  // under the c.
  EXPECT_NE(text.find("\n" + std::string(6 + 8 + 1 + 40, ' ') + "^\n"), std::string::npos);
  const std::string page = check::htmlReport(report);
  // The page has more text of its own, hence the larger limit, still far below the million bytes
  // of output.
  EXPECT_LT(page.size(), 20000U);
  EXPECT_NE(page.find("<mark>c"), std::string::npos);
}

}  // namespace
