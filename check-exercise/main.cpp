// check-exercise: checks a student's program, or a class's folder of them, against the model
// answer of an exercise, and says in Hungarian where and why they differ.
//
//   check-exercise PROGRAM [OPTION...] [--] COMMAND [ARG...]
//   check-exercise PROGRAM [OPTION...] --class FOLDER
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "cases.hpp"
#include "check.hpp"
#include "options.hpp"
#include "process.hpp"
#include "report.hpp"

namespace {

// Turns the command line into a list of submissions, has them checked against the model, and
// reports the outcome. The words are first parsed and validated, so a bad command line ends with a
// usage message before any program runs. Then a single command becomes one entry, or a class
// folder gives one entry per item, and checkAll() takes them all at once. The one report that
// comes back feeds the terminal text, the optional JSON and HTML files and the folder of kept
// failures. The exit status combines two things: whether the cases passed and whether everything
// asked for could be written.
constexpr std::string_view kName = "check-exercise";
// Also the status when a report, the kept cases or standard output could not be written, even if
// all cases passed.
constexpr int kFailed = 1;

constexpr std::string_view kHelp =
    "Használat: check-exercise PROGRAM [KAPCSOLÓ...] [--] PARANCS [ARGUMENTUM...]\n"
    "           check-exercise PROGRAM [KAPCSOLÓ...] --class MAPPA\n"
    "\n"
    "Egy diák saját programját futtatja a mintamegoldás mellett ugyanazokon az eseteken,\n"
    "és magyarul megmondja, hol és miért tér el tőle. A PROGRAM a feladat: complex-array,\n"
    "race-ledger, frost-days vagy prime-test. A PARANCS a diák programjának indítása\n"
    "(./megoldas, python3 megoldas.py, megoldas.exe). A --class MAPPA minden bejegyzése egy\n"
    "beadás: futtatható fájl, .py fájl, .exe, vagy ezek egyikét tartalmazó mappa.\n"
    "\n"
    "Kapcsolók:\n"
    "  --class MAPPA         egy osztály összes beadása\n"
    "  --json FÁJL           jelentés JSON-ban, programoknak\n"
    "  --html FÁJL           jelentés egyetlen, internet nélkül is működő weboldalon\n"
    "  --seed N              a véletlen esetek magja (a használt mindig megjelenik)\n"
    "  --keep MAPPA          minden nem sikerült eset egy mappába, kézzel újrajátszható\n"
    "  --time-limit MÁSODPERC  időkorlát esetenként (alapértelmezés: 10)\n"
    "  --help                kiírja ezt a súgót, és kilép\n"
    "  --version             kiírja a program nevét, csomagját és verzióját, és kilép\n"
    "\n"
    "Kilépési állapot:\n"
    "  0  minden beadás minden esete sikerült\n"
    "  1  valamelyik eset nem sikerült\n"
    "  2  hibás parancssor, ismeretlen PROGRAM, vagy egy beadás sem indult el\n";

// After parse() succeeds, exactly one of `command` and `classFolder` is filled.
struct CommandLine {
  std::string program;
  std::vector<std::string> command;
  std::optional<std::filesystem::path> classFolder;
  std::optional<std::filesystem::path> json;
  std::optional<std::filesystem::path> html;
  std::optional<std::filesystem::path> keep;
  // Empty when not given, which keeps an explicit seed of 0 apart from no seed at all.
  std::optional<std::uint64_t> seed;
  // In seconds, above 0 and at most 86400. The help text states this default too, so change both
  // together.
  double timeLimit = 10;
};

bool say(std::FILE* stream, std::string_view text) {
  return check::writeText(stream, text);
}

// Returns the exit status, so that callers can report and leave in one statement.
int usage(std::string_view why) {
  say(stderr,
      std::string(kName) + ": " + std::string(why) + " (segítség: check-exercise --help)\n");
  return console::kUsageError;
}

// Takes one option with its value into `line`; an empty text when it is sound, else why not.
std::string option(std::string_view arg, std::string_view value, CommandLine& line) {
  if (arg == "--class") {
    line.classFolder = std::filesystem::path(value);
  } else if (arg == "--json") {
    line.json = std::filesystem::path(value);
  } else if (arg == "--html") {
    line.html = std::filesystem::path(value);
  } else if (arg == "--keep") {
    line.keep = std::filesystem::path(value);
  } else if (arg == "--seed") {
    std::uint64_t seed = 0;
    // from_chars takes no sign or leading blank for an unsigned number and reports overflow as an
    // error. It stops quietly at the first other character, so "12x" is caught only by comparing
    // `end` with the end of the value.
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seed);
    if (error != std::errc() || end != value.data() + value.size()) {
      return "a --seed értéke nem nemnegatív egész szám: '" + std::string(value) + "'";
    }
    line.seed = seed;
  } else if (arg == "--time-limit") {
    char* end = nullptr;
    // strtod needs a terminating null, which a string_view does not promise.
    const std::string text(value);
    line.timeLimit = std::strtod(text.c_str(), &end);
    // Written as !(x > 0) because strtod accepts "nan", for which x <= 0 would be false and let it
    // through. "inf" falls to the upper bound, and "2s" to the check that the whole text was read.
    if (end == text.c_str() || *end != '\0' || !(line.timeLimit > 0) || line.timeLimit > 86400) {
      return "a --time-limit értéke nem pozitív másodperc: '" + text + "'";
    }
  } else {
    return "ismeretlen kapcsoló: '" + std::string(arg) + "'";
  }
  return {};
}

// Reads the command line into `line`; an empty text when it is sound, else why it is not.
std::string parse(int argc, char* argv[], CommandLine& line) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.empty()) return "hiányzik a PROGRAM";
  line.program = args[0];
  if (!check::isProgram(line.program)) {
    return "ismeretlen PROGRAM: '" + line.program +
           "' (complex-array, race-ledger, frost-days vagy prime-test)";
  }
  // `i` ends at the first word of the command. With prime-test --seed 7 python3 a.py, the option
  // at 1 takes the value at 2, and the command starts at 3.
  std::size_t i = 1;
  for (; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // Must come before the test for a leading "--", which this word would pass too and then be
    // read as an option with a value.
    if (arg == "--") {
      ++i;
      break;
    }
    if (arg.substr(0, 2) != "--") break;
    if (i + 1 >= args.size()) return "a(z) " + std::string(arg) + " után hiányzik az értéke";
    // The next word is the value whatever it looks like, even if it begins with "--".
    const std::string_view value = args[++i];
    if (std::string why = option(arg, value, line); !why.empty()) return why;
  }
  line.command.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  if (line.classFolder && !line.command.empty()) return "a --class mellé nem kell PARANCS";
  if (!line.classFolder && line.command.empty()) return "hiányzik a PARANCS vagy a --class";
  return {};
}

// Each case runs in a folder of its own, so a command's words that name a file here are made
// absolute: the program when it is given by a path (with a slash, as a shell takes it; a bare
// name goes by PATH), and any later word, such as a script. A lone path, or a lone .py file, is
// started as a class's entry would be: an executable, a .py file by the system's Python, an .exe.
std::vector<std::string> resolved(std::vector<std::string> command) {
  // A backslash counts as well as a slash, so Windows paths are recognised.
  const auto isPath = [](const std::string& word) {
    return word.find('/') != std::string::npos || word.find('\\') != std::string::npos;
  };
  // Passing an error code makes the file queries answer false on failure instead of throwing.
  // command[0] below relies on parse() having refused an empty command.
  std::error_code error;
  const std::filesystem::path lone = command[0];
  if (command.size() == 1 && (isPath(command[0]) || lone.extension() == ".py") &&
      std::filesystem::is_regular_file(lone, error)) {
    std::vector<std::string> started = check::commandFor(std::filesystem::absolute(lone));
    // When no way to start the lone file is found, the word is treated below like any other
    // command.
    if (!started.empty()) return started;
  }
  for (std::size_t i = 0; i < command.size(); ++i) {
    // For python3 megoldas.py the first word stays as it is and the script becomes absolute.
    // Folders count as existing too, and words that name nothing here pass through unchanged.
    if ((i > 0 || isPath(command[i])) && std::filesystem::exists(command[i], error)) {
      command[i] = std::filesystem::absolute(command[i]).string();
    }
  }
  return command;
}

// Sets `why` when the folder cannot be read or yields no entry; the caller tests that, not the
// returned list. Names that begin with a dot are skipped.
std::vector<check::Entry> classEntries(const std::filesystem::path& folder, std::string& why) {
  std::vector<std::filesystem::path> paths;
  std::error_code error;
  // If opening fails, the loop runs zero times and `error` is examined after it. An error while
  // stepping to the next item throws instead, and main() catches it.
  for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
    if (item.path().filename().string().front() != '.') paths.push_back(item.path());
  }
  if (error) {
    why = "nem tudom olvasni a mappát: " + folder.string();
    return {};
  }
  // Directory iteration has no specified order; sorting keeps the entries in the same order from
  // run to run.
  std::sort(paths.begin(), paths.end());
  std::vector<check::Entry> entries;
  for (const auto& path : paths) {
    check::Entry entry;
    entry.name = path.filename().string();
    entry.command = check::commandFor(std::filesystem::absolute(path));
    if (entry.command.empty()) {
      // The entry is kept with its reason rather than dropped, so the submission still appears in
      // the report and counts against a full pass.
      entry.notStarted =
          "nem futtatható: se végrehajtható fájl, se .py, se .exe, se ilyet "
          "tartalmazó mappa";
    }
    entries.push_back(std::move(entry));
  }
  if (entries.empty()) why = "a mappa üres: " + folder.string();
  return entries;
}

// Binary mode keeps the line ends as they are in `text` on every platform.
bool writeReport(const std::filesystem::path& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
  // Closing flushes the buffer, so a full disk may show only here; the stream is therefore tested
  // afterwards. A failed open is caught by the same test.
  file.close();
  if (file) return true;
  say(stderr, std::string(kName) + ": nem tudom írni: " + path.string() + "\n");
  return false;
}

// For display as the entry's name only: words are not quoted, so the original split cannot be
// recovered from it.
std::string joined(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& word : words) line += (line.empty() ? "" : " ") + word;
  return line;
}

int checkAndReport(const CommandLine& line) {
  check::Settings settings;
  settings.program = line.program;
  // A drawn seed lies between 0 and 999999; a given one may be any unsigned 64-bit number.
  settings.seed = line.seed ? *line.seed : std::random_device{}() % 1000000;
  settings.wholeClass = line.classFolder.has_value();
  // 2.5 seconds become 2500 ms; fractions of a millisecond are dropped.
  settings.limits.time = std::chrono::milliseconds(static_cast<long long>(line.timeLimit * 1000));

  std::vector<check::Entry> entries;
  if (line.classFolder) {
    std::string why;
    entries = classEntries(*line.classFolder, why);
    if (!why.empty()) return usage(why);
  } else {
    check::Entry entry;
    entry.name = joined(line.command);
    entry.command = resolved(line.command);
    entries.push_back(std::move(entry));
  }

  const check::Report report = check::checkAll(settings, entries);
  const bool anyStarted =
      std::any_of(report.submissions.begin(), report.submissions.end(),
                  [](const check::Submission& s) { return s.notStarted.empty(); });
  // With nothing started, the reasons go to stderr and no report file is written. In class mode
  // one submission that started is enough to go on.
  if (!anyStarted) {
    for (const check::Submission& s : report.submissions) {
      say(stderr, std::string(kName) + ": " + s.name + ": nem indítható: " + s.notStarted + "\n");
    }
    return console::kUsageError;
  }

  bool written = say(stdout, check::terminalReport(report, check::isTerminal(stdout)));
  // The write stands left of && so that it still happens after an earlier output has failed.
  if (line.json) written = writeReport(*line.json, check::jsonReport(report)) && written;
  if (line.html) written = writeReport(*line.html, check::htmlReport(report)) && written;
  if (line.keep && !check::keepFailures(report, *line.keep, line.classFolder.has_value())) {
    say(stderr, std::string(kName) + ": nem tudom írni a mappát: " + line.keep->string() + "\n");
    written = false;
  }
  // Output may still sit in the buffer, so a write error can surface only at this flush.
  if (!written || std::fflush(stdout) != 0) return kFailed;
  const bool allPassed = std::all_of(report.submissions.begin(), report.submissions.end(),
                                     [](const check::Submission& s) {
                                       // The first test matters when a submission that did not
                                       // start has an empty case list: 0 == 0 alone would count it
                                       // as passed.
                                       return s.notStarted.empty() && s.passed() == s.cases.size();
                                     });
  return allPassed ? 0 : kFailed;
}

}  // namespace

int main(int argc, char* argv[]) {
  // Handled before parse(), which would take the word for the name of an exercise. It is therefore
  // recognised only as the first argument.
  if (argc >= 2 && std::string_view(argv[1]) == "--help") {
    return say(stdout, kHelp) && std::fflush(stdout) == 0 ? 0 : kFailed;
  }
  if (argc >= 2 && std::string_view(argv[1]) == "--version") {
    // The PROJECT_ macros must expand to string literals, since they are joined with their
    // neighbours at compile time.
    const std::string version = std::string(kName) + " (" PROJECT_NAME ") " PROJECT_VERSION "\n" +
                                std::string(console::kCopyright);
    return say(stdout, version) && std::fflush(stdout) == 0 ? 0 : kFailed;
  }
  CommandLine line;
  const std::string why = parse(argc, argv, line);
  if (!why.empty()) return usage(why);
  check::endRunsOnInterrupt();
  try {
    return checkAndReport(line);
  } catch (const std::exception& error) {
    say(stderr, std::string(kName) + ": " + error.what() + "\n");
    // Reached when the model itself cannot run, for example; it shares its status with a bad
    // command line, distinct from that of failed cases.
    return console::kUsageError;
  }
}
