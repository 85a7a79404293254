// The checker as its users meet it: check-exercise run as a process on real submissions, the
// students' programs of students/ (each with one typical fault, and careful solutions), and on
// the model answers themselves. The JSON report is read back in its shape; what each student
// gets, verdict, first difference and hint, is one table.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "process.hpp"
#include "tests/json.hpp"

namespace {

namespace fs = std::filesystem;
using json::Json;

const fs::path kChecker = CHECKER;
const fs::path kStudents = STUDENTS_DIR;

std::string slurp(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// One run of the checker, with the reports it wrote.
struct Checked {
  check::Run run;
  std::string json;
  std::string html;
  fs::path keep;
  fs::path cases;  // the temporary folder that held the cases' folders
};

// Under qemu-user the checker is started through the emulator, as a program run there cannot
// start another of its processor by itself; the programs that the checker starts are scripts of
// this machine that run theirs through it (check-tests.cmake).
Checked checker(std::vector<std::string> args, const check::TemporaryFolder& folder) {
  args.insert(args.begin(), kChecker.string());
#ifdef CHECKER_EMULATOR
  std::istringstream emulator(CHECKER_EMULATOR);
  std::vector<std::string> words;
  for (std::string word; emulator >> word;) words.push_back(word);
  args.insert(args.begin(), words.begin(), words.end());
#endif
  check::Limits limits;
  limits.time = std::chrono::minutes(30);  // only a hang's end, on one core of a busy machine too
  limits.outputBytes = 64 << 20;
  limits.memoryBytes = std::uint64_t{1} << 40;  // the checker and all it runs at once
  Checked checked;
  checked.run = check::run(args, folder.path(), "", limits);
  checked.json = slurp(folder.path() / "jelentes.json");
  checked.html = slurp(folder.path() / "jelentes.html");
  checked.keep = folder.path() / "megtartott";
  return checked;
}

// Where the checker started from here makes its temporary folders: `folder`, or with nullptr
// where this test makes its own again.
void temporaryFolderIn(const char* folder) {
#ifdef _WIN32
  constexpr const char* kVariable = "TMP";
#else
  constexpr const char* kVariable = "TMPDIR";
#endif
  static const std::optional<std::string> own = []() -> std::optional<std::string> {
    const char* given = std::getenv(kVariable);
    return given != nullptr ? std::optional<std::string>(given) : std::nullopt;
  }();
  if (folder == nullptr && own) folder = own->c_str();
#ifdef _WIN32
  _putenv_s(kVariable, folder != nullptr ? folder : "");
#else
  if (folder != nullptr) {
    setenv(kVariable, folder, 1);
  } else {
    unsetenv(kVariable);
  }
#endif
}

// A class's check, once per test program, with every report. The time limit leaves a careful
// solution room on a machine busy with other tests; the programs that loop for ever wait it out.
const Checked& classChecked(const std::string& program, const std::string& timeLimit) {
  static std::map<std::string, std::pair<std::unique_ptr<check::TemporaryFolder>, Checked>> done;
  auto& [folder, checked] = done[program];
  if (!folder) {
    folder = std::make_unique<check::TemporaryFolder>();
    const fs::path at = folder->path();
    // The cases' folders in one of this test's own, where no other test's programs run.
    fs::create_directory(at / "tmp");
    temporaryFolderIn((at / "tmp").string().c_str());
    checked =
        checker({program, "--seed", "7", "--time-limit", timeLimit, "--json",
                 (at / "jelentes.json").string(), "--html", (at / "jelentes.html").string(),
                 "--keep", (at / "megtartott").string(), "--class", (kStudents / program).string()},
                *folder);
    temporaryFolderIn(nullptr);
    checked.cases = at / "tmp";
  }
  return checked;
}

// A compiled student's name as the class's folder holds it: "gondos" or "gondos.exe".
const std::string kExe = check::executableName("");

// A submission's name without the .exe that a compiled one has on Windows.
std::string plain(std::string name) {
  if (!kExe.empty() && name.ends_with(kExe)) name.resize(name.size() - kExe.size());
  return name;
}

const Json& submission(const Json& report, const std::string& name) {
  for (const Json& s : report["submissions"].items) {
    if (plain(s["name"].text) == name) return s;
  }
  throw std::runtime_error("no submission " + name);
}

const Json* caseOf(const Json& s, const std::string& id) {
  for (const Json& c : s["cases"].items) {
    if (c["id"].text == id) return &c;
  }
  return nullptr;
}

bool hinted(const Json& c, const std::string& part) {
  return std::any_of(c["hints"].items.begin(), c["hints"].items.end(),
                     [&](const Json& hint) { return hint.text.find(part) != std::string::npos; });
}

// What one student gets on one case: the verdict, a part of the first line that differs as the
// program wrote it, and a part of a hint. An empty `id` row says every case of the exercise and
// size groups passes.
struct Row {
  std::string student;
  std::string id;
  std::string verdict;
  std::string actual;
  std::string hint;
};

// The names of the submissions, in the report's order, and each one's passed/total.
std::vector<std::string> names(const Json& report) {
  std::vector<std::string> out;
  for (const Json& s : report["submissions"].items) out.push_back(plain(s["name"].text));
  return out;
}

void expectEveryCasePasses(const Json& s) {
  for (const Json& c : s["cases"].items) {
    if (c["group"].text != "robustness") {
      EXPECT_EQ(c["verdict"].text, "pass") << c["id"].text;
    }
  }
}

void expectCase(const Json& c, const Row& row) {
  EXPECT_EQ(c["verdict"].text + " " + c["group"].text,
            row.verdict + " " + row.id.substr(0, row.id.find('/')));
  if (!row.actual.empty()) {
    ASSERT_EQ(c["first_difference"].type, Json::object);
    const std::string& actual = c["first_difference"]["actual"].text;
    EXPECT_TRUE(actual.find(row.actual) != std::string::npos) << actual;
  }
  if (!row.hint.empty()) {
    EXPECT_TRUE(hinted(c, row.hint)) << row.hint;
  }
}

// The rows of the students in the report; which are there, the test of the names says (the
// Python solution and the forking program are not everywhere).
void expectRows(const Json& report, const std::vector<Row>& rows) {
  const std::vector<std::string> present = names(report);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.student + " " + row.id);
    if (std::find(present.begin(), present.end(), row.student) == present.end()) continue;
    const Json& s = submission(report, row.student);
    if (row.id.empty()) {
      expectEveryCasePasses(s);
    } else if (const Json* c = caseOf(s, row.id)) {
      expectCase(*c, row);
    } else {
      ADD_FAILURE() << "no case " << row.id;
    }
  }
}

#ifdef _WIN32
// Under Wine no processor time is measured, and elapsed times on a busy machine do not show the
// growth surely enough to name it: there the quadratic row asks only that its case runs out of
// time.
const char* const kSquareHint = "";
#else
const char* const kSquareHint = "négyzetével";
#endif

// No program of the frost-days class waits out its time limit, which only guards against a
// fault. Under qemu-user a careful solution that reads a million numbers by the C++ library
// takes seconds (about 4 s alone, the model 0.2 s), which a busy machine stretches further.
#ifdef CHECKER_EMULATOR
const char* const kFrostDaysLimit = "120";
#else
const char* const kFrostDaysLimit = "30";
#endif

TEST(Students, RaceLedger) {
  const Checked& checked = classChecked("race-ledger", "30");
  EXPECT_EQ(checked.run.ending, check::Ending::exited);
  EXPECT_EQ(checked.run.status, 1);
  const Json report = json::Parser(checked.json).document();
  std::vector<std::string> expected = {"atfordul",  "ekezetes",     "gondos", "ismetel",
                                       "negyzetes", "nincs-szokoz", "torol",  "utolso-legjobb"};
  if (fs::exists(kStudents / "race-ledger" / "gondos-python.py")) {
    expected.insert(expected.begin() + 3, "gondos-python.py");
  }
  EXPECT_EQ(names(report), expected);
  expectRows(
      report,
      {
          {"gondos", "", "", "", ""},
          {"gondos-python.py", "", "", "", ""},
          {"torol", "exercise/file-example", "pass", "", ""},
          {"atfordul", "exercise/balance-64-bit", "differs", "1. het;", "32 biten"},
          {"utolso-legjobb", "exercise/tie-first", "differs", "5. het", "legkorábbi"},
          {"ekezetes", "exercise/keyboard-example", "format", "helyzetünk", "Ékezetes"},
          {"nincs-szokoz", "exercise/file-example", "format", "Fajlnev:Hetek", "Hiányzó szóköz"},
          {"ismetel", "robustness/menu-end", "output-limit", "", "ismétel"},
          {"negyzetes", "size/1000000", "timeout", "", kSquareHint},
      });
}

TEST(Students, FrostDays) {
  const Checked& checked = classChecked("frost-days", kFrostDaysLimit);
  const Json report = json::Parser(checked.json).document();
  EXPECT_EQ(names(report), (std::vector<std::string>{"elso-legmelegebb", "gondos", "ket-tizedes"}));
  expectRows(report,
             {
                 {"gondos", "", "", "", ""},
                 {"elso-legmelegebb", "exercise/file-example", "differs", "napja: 2.", "későbbit"},
                 {"ket-tizedes", "exercise/keyboard-example", "differs", "-2.00", "más alakban"},
             });
}

TEST(Students, PrimeTest) {
  const Checked& checked = classChecked("prime-test", "3");
  const Json report = json::Parser(checked.json).document();
  std::vector<std::string> expected = {"arad",       "egy-prim", "gondos",
                                       "osszeomlik", "szkript",  "var"};
  if (fs::exists(kStudents / "prime-test" / "forkol"))
    expected.insert(expected.begin() + 2, "forkol");
  EXPECT_EQ(names(report), expected);
  expectRows(report, {
                         {"gondos", "", "", "", ""},
                         {"forkol", "", "", "", ""},
                         {"egy-prim", "exercise/number-1", "differs", "A(z) 1 primszam.",
                          "Az 1 nem prímszám"},
                         {"var", "robustness/end", "timeout", "", "várt"},
                         {"osszeomlik", "exercise/number-1000000", "crashed", "", ""},
                         {"arad", "exercise/number-2", "output-limit", "", ""},
                         {"szkript", "exercise/number-2", "differs", "<script>", ""},
                     });
  // What the program wrote is data on the page, never markup.
  EXPECT_EQ(checked.html.find("<script>alert"), std::string::npos);
  EXPECT_NE(checked.html.find("&lt;script&gt;alert"), std::string::npos);
}

void expectCounted(const Json& s) {
  EXPECT_EQ(s.keys(), (std::vector<std::string>{"name", "command", "passed", "total", "cases"}));
  EXPECT_EQ(std::stoul(s["total"].text), s["cases"].items.size());
  const std::vector<std::string> keys = {
      "id", "group", "title", "verdict", "exit_status", "first_difference", "hints"};
  std::size_t passed = 0;
  for (const Json& c : s["cases"].items) {
    EXPECT_EQ(c.keys(), keys);
    passed += c["verdict"].text == "pass" ? 1 : 0;
  }
  EXPECT_EQ(std::stoul(s["passed"].text), passed);
}

// Every submission's counts as the JSON gives them: passed never above total, total the cases.
TEST(Students, CountsInTheirShape) {
  const Json report = json::Parser(classChecked("frost-days", kFrostDaysLimit).json).document();
  EXPECT_EQ(report.keys(), (std::vector<std::string>{"program", "seed", "submissions"}));
  EXPECT_EQ(report["program"].text, "frost-days");
  EXPECT_EQ(report["seed"].text, "7");
  for (const Json& s : report["submissions"].items) expectCounted(s);
}

// A case that did not pass is a folder to replay by hand.
TEST(Students, KeepsWhatFailedToReplay) {
  const fs::path kept = classChecked("frost-days", kFrostDaysLimit).keep /
                        ("elso-legmelegebb" + kExe) / "exercise-file-example";
  EXPECT_EQ(slurp(kept / "bemenet.txt"), "f\nadatok.txt\nn\n");
  EXPECT_EQ(slurp(kept / "adatok.txt"), "4\n-3.5\n-1\n2\n-1\n");
  EXPECT_NE(slurp(kept / "vart-kimenet.txt").find("napja: 4."), std::string::npos);
  EXPECT_NE(slurp(kept / "kapott-kimenet.txt").find("napja: 2."), std::string::npos);
  EXPECT_NE(slurp(kept / "ujrajatszas.txt").find("< bemenet.txt"), std::string::npos);
  EXPECT_FALSE(fs::exists(classChecked("frost-days", kFrostDaysLimit).keep / ("gondos" + kExe) /
                          "exercise-file-example"));
}

// No process of the students' outlives the check: not the one that waits for ever, nor the
// detached child that keeps its output open. Each ran in a case's folder in this test's own.
#ifdef __linux__
TEST(Students, LeaveNoProcess) {
  const std::string cases = classChecked("prime-test", "3").cases.string();
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::error_code error;
    const std::string folder = fs::read_symlink(entry.path() / "cwd", error).string();
    if (error) continue;
    EXPECT_NE(folder.substr(0, cases.size()), cases) << entry.path();
  }
  EXPECT_TRUE(fs::is_empty(cases));
}
#endif

// The model answers pass every case of their own exercise, with status 0.
TEST(Model, PassesEveryCase) {
  for (const char* program : {"complex-array", "race-ledger", "frost-days", "prime-test"}) {
    SCOPED_TRACE(program);
    check::TemporaryFolder folder;
    const fs::path model = kChecker.parent_path() / check::executableName(program);
    const Checked checked = checker(
        {program, "--json", (folder.path() / "jelentes.json").string(), model.string()}, folder);
    EXPECT_EQ(checked.run.status, 0) << checked.run.output;
    const Json report = json::Parser(checked.json).document();
    const Json& s = report["submissions"].items.at(0);
    EXPECT_EQ(s["passed"].text, s["total"].text);
    EXPECT_NE(checked.run.output.find("--seed " + report["seed"].text), std::string::npos);
  }
}

// Status 2 and one line on standard error that names the fault.
TEST(CommandLine, RefusesWithStatus2) {
  struct Refusal {
    std::vector<std::string> args;
    std::string said;
  };
  const std::vector<Refusal> refusals = {
      {{}, "PROGRAM"},
      {{"bubble-sort", "./a"}, "bubble-sort"},
      {{"prime-test"}, "PARANCS"},
      {{"prime-test", "--colour", "x", "./a"}, "--colour"},
      {{"prime-test", "--seed", "x1", "./a"}, "--seed"},
      {{"prime-test", "--time-limit", "0", "./a"}, "--time-limit"},
      {{"prime-test", "nincs-ilyen-program-sehol"}, "nincs-ilyen-program-sehol"},
  };
  for (const Refusal& refusal : refusals) {
    check::TemporaryFolder folder;
    const Checked checked = checker(refusal.args, folder);
    EXPECT_EQ(checked.run.status, 2) << refusal.said;
    EXPECT_NE(checked.run.errors.find(refusal.said), std::string::npos) << checked.run.errors;
    EXPECT_EQ(std::count(checked.run.errors.begin(), checked.run.errors.end(), '\n'), 1)
        << checked.run.errors;
  }
}

TEST(CommandLine, Version) {
  check::TemporaryFolder folder;
  const Checked checked = checker({"--version"}, folder);
  EXPECT_EQ(checked.run.status, 0);
  EXPECT_EQ(checked.run.output.substr(0, checked.run.output.find_first_of("\r\n")),
            "check-exercise (" PACKAGE_NAME ") " PACKAGE_VERSION);
}

}  // namespace
