// A whole check. The model runs each case once, and every case of every submission is one task
// of the same pool of threads, one per core, started as soon as the model has run its case, so
// that a class of thirty takes about thirty times one check divided by the cores. A task runs the
// student's program in a fresh folder, judges it and, for a failing random or size case, shrinks
// the data file to the smallest that still fails the same way. Last, the size cases' times tell
// whether the time grows like the square of the count.
#include "check.hpp"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <fstream>
#include <functional>
#include <mutex>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <thread>

#include "cases.hpp"
#include "judge.hpp"

namespace check {

namespace {

// The tasks of runInTwoRounds (below), shared by its threads.
class TwoRounds {
 public:
  TwoRounds(std::size_t firstCount, std::size_t secondCount,
            const std::function<std::size_t(std::size_t)>& needs)
      : done_(firstCount, false), taken_(secondCount, false), needs_(needs) {}

  // One thread's part: tasks until none is left or one has failed.
  void work(const std::function<void(std::size_t)>& first,
            const std::function<void(std::size_t)>& second) {
    std::unique_lock<std::mutex> held(lock_);
    while (!failure_) {
      if (nextFirst_ < done_.size()) {
        const std::size_t k = nextFirst_++;
        if (!perform(held, [&] { first(k); })) return;
        done_[k] = true;
        changed_.notify_all();
        continue;
      }
      const std::optional<std::size_t> j = nextSecond();
      if (!j) return;
      if (*j == taken_.size()) {
        changed_.wait(held);
        continue;
      }
      taken_[*j] = true;
      if (!perform(held, [&] { second(*j); })) return;
    }
  }

  void rethrowFailure() const {
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  // The earliest second task not taken whose first task is done; the count of second tasks
  // when none may start yet, nullopt when none is left.
  std::optional<std::size_t> nextSecond() {
    while (earliestLeft_ < taken_.size() && taken_[earliestLeft_]) ++earliestLeft_;
    if (earliestLeft_ == taken_.size()) return std::nullopt;
    std::size_t j = earliestLeft_;
    while (j < taken_.size() && (taken_[j] || !done_[needs_(j)])) ++j;
    return j;
  }

  // Runs `task` with the lock let go; false, the failure kept, if it threw.
  bool perform(std::unique_lock<std::mutex>& held, const std::function<void()>& task) {
    held.unlock();
    try {
      task();
      held.lock();
      return true;
    } catch (...) {
      held.lock();
      if (!failure_) failure_ = std::current_exception();
      changed_.notify_all();
      return false;
    }
  }

  std::mutex lock_;
  std::condition_variable changed_;  // a first task done, or a task failed
  std::size_t nextFirst_ = 0;
  std::vector<bool> done_;        // of the first tasks
  std::vector<bool> taken_;       // of the second tasks
  std::size_t earliestLeft_ = 0;  // of the second tasks: none before it is left
  const std::function<std::size_t(std::size_t)>& needs_;
  std::exception_ptr failure_;
};

// Runs `first` with 0, 1, ... firstCount - 1 and `second` with 0, 1, ... secondCount - 1, on
// `jobs` threads at once, each thread taking the earliest task that may start: the first tasks
// before any second one, and a second task `j` only once the first task `needs(j)` has returned.
// So no thread waits for the last first tasks while second tasks could run. The first exception
// of a task stops the others taking more, and is thrown again once all have stopped.
void runInTwoRounds(std::size_t firstCount, const std::function<void(std::size_t)>& first,
                    std::size_t secondCount, const std::function<std::size_t(std::size_t)>& needs,
                    const std::function<void(std::size_t)>& second, unsigned jobs) {
  TwoRounds tasks(firstCount, secondCount, needs);
  const auto work = [&] { tasks.work(first, second); };
  std::vector<std::thread> threads;
  const std::size_t n = std::min<std::size_t>(jobs, std::max(firstCount, secondCount));
  for (std::size_t t = 1; t < n; ++t) threads.emplace_back(work);
  work();
  for (std::thread& thread : threads) thread.join();
  tasks.rethrowFailure();
}

bool writeFile(const std::filesystem::path& path, std::string_view content) {
  std::ofstream file(path, std::ios::binary);
  file.write(content.data(), static_cast<std::streamsize>(content.size()));
  file.close();
  return static_cast<bool>(file);
}

Run runCase(const std::vector<std::string>& command, const Case& c, const Limits& limits) {
  TemporaryFolder folder;
  for (const DataFile& file : c.files) {
    if (!writeFile(folder.path() / file.name, file.content)) {
      throw std::runtime_error("nem tudom megírni az ideiglenes mappába: " +
                               (folder.path() / file.name).string());
    }
  }
  return run(command, folder.path(), c.input, limits);
}

// The model runs with room to spare: its limits only guard against a broken installation.
Limits modelLimits() {
  Limits limits;
  limits.time = std::chrono::minutes(2);
  limits.outputBytes = std::uint64_t{1} << 30;
  return limits;
}

// The student's output may exceed the model's by a margin before it counts as a flood.
Limits studentLimits(const Limits& given, const Run& model) {
  Limits limits = given;
  limits.outputBytes = model.output.size() + model.output.size() / 4 + (64 << 10);
  limits.expected = model.output;
  return limits;
}

// The student's run of a case, its output compared with the model's as it comes: a run that
// passes keeps none of it, any other has it whole for the judge and the reports.
Run runStudent(const std::vector<std::string>& command, const Case& c, const Run& model,
               const Limits& limits) {
  Run student = runCase(command, c, limits);
  if (student.outputAsExpected &&
      (student.ending != Ending::exited || student.status != model.status)) {
    student.output = model.output;
    student.outputAsExpected = false;
  }
  return student;
}

std::filesystem::path modelOf(const std::string& program) {
  return ownFolder() / executableName(program);
}

// Whether the model starts at all, asked before anything else, so that a model that does not
// start is named at once.
void startModel(const std::string& program) {
  const TemporaryFolder folder;
  const Run version =
      run({modelOf(program).string(), "--version"}, folder.path(), "", modelLimits());
  if (version.ending != Ending::exited || version.status != 0) {
    throw std::runtime_error("a mintaprogram nem indul: " + modelOf(program).string() +
                             (version.why.empty() ? "" : ": " + version.why));
  }
}

Run runModel(const std::string& program, const Case& c) {
  const std::filesystem::path model = modelOf(program);
  Run result = runCase({model.string()}, c, modelLimits());
  if (result.ending != Ending::exited) {
    throw std::runtime_error("a mintaprogram (" + model.string() + ") nem futott le a(z) " + c.id +
                             " esetben" + (result.why.empty() ? "" : ": " + result.why));
  }
  return result;
}

// How much of each output a report keeps: enough for any dialogue a person reads.
constexpr std::size_t kKeptBytes = 1 << 20;

std::string endingInWords(const Run& run, const Limits& limits) {
  switch (run.ending) {
    case Ending::exited:
      return {};
    case Ending::crashed:
    case Ending::notStarted:
      return run.why;
    case Ending::timeLimit:
      return "leállítva: letelt az időkorlát (" +
             std::to_string(static_cast<long long>(limits.time.count() / 1000)) + " s)";
    case Ending::outputLimit:
      return "leállítva: túl sok kimenet (" + std::to_string(limits.outputBytes) + " bájt fölött)";
    case Ending::memoryLimit:
      return "leállítva: túl sok memória (" + std::to_string(limits.memoryBytes >> 20) +
             " MiB fölött)";
  }
  return {};
}

CaseResult resultOf(bool wholeClass, const Case& shown, const Run& model, const Run& student,
                    Judgement judgement, const Limits& limits) {
  CaseResult r;
  r.verdict = judgement.verdict;
  // In a class, a case that passed is shown by its title alone: its answers, files and outputs
  // stay with the case, once for the whole class.
  const bool titleAlone = r.verdict == Verdict::pass && wholeClass;
  if (titleAlone) {
    r.shown.id = shown.id;
    r.shown.group = shown.group;
    r.shown.title = shown.title;
  } else {
    r.shown = shown;
  }
  r.expectedStatus = model.status;
  if (student.ending == Ending::exited) r.actualStatus = student.status;
  if (!titleAlone) {
    r.expectedOutput = model.output.substr(0, kKeptBytes);
    r.actualOutput =
        (student.outputAsExpected ? model.output : student.output).substr(0, kKeptBytes);
  }
  r.errors = student.errors.substr(0, kKeptBytes);
  r.firstDifference = std::move(judgement.difference);
  r.hints = std::move(judgement.hints);
  r.ending = endingInWords(student, limits);
  r.peakMemory = student.peakMemory;
  r.elapsed = student.elapsed;
  return r;
}

// Shrinks a failing case's data file: leaves out ever smaller runs of entries as long as the
// case still fails with the same verdict, within a budget of runs. The smallest that fails is
// what the report shows, with its own outputs and hints.
CaseResult shrunk(const Settings& settings, const CasePlan& plan, const Entry& entry,
                  CaseResult failed) {
  std::vector<std::string_view> entries = entriesOf(plan.base);
  int budget = 60;
  std::optional<CaseResult> smallest;
  for (std::size_t chunk = entries.size() / 2; chunk >= 1 && budget > 0;) {
    bool progress = false;
    for (std::size_t start = 0; start < entries.size() && budget > 0; --budget) {
      std::vector<std::string_view> fewer = entries;
      fewer.erase(
          fewer.begin() + static_cast<std::ptrdiff_t>(start),
          fewer.begin() + static_cast<std::ptrdiff_t>(std::min(start + chunk, fewer.size())));
      if (fewer.empty()) {
        start += chunk;
        continue;
      }
      const Case c = withEntries(plan.base, fewer);
      const Run model = runModel(settings.program, c);
      const Limits limits = studentLimits(settings.limits, model);
      const Run student = runStudent(entry.command, c, model, limits);
      Judgement judgement = judge(settings.program, c.group, model, student);
      if (judgement.verdict == failed.verdict) {
        entries = std::move(fewer);
        smallest = resultOf(settings.wholeClass, c, model, student, std::move(judgement), limits);
        progress = true;
      } else {
        start += chunk;
      }
    }
    if (!progress) chunk /= 2;
  }
  if (!smallest) return failed;
  smallest->shown.title += " (kicsinyítve " + std::to_string(entries.size()) + " elemre)";
  smallest->elapsed = failed.elapsed;
  smallest->peakMemory = failed.peakMemory;
  return std::move(*smallest);
}

bool shrinkable(Verdict verdict) {
  return verdict == Verdict::differs || verdict == Verdict::format || verdict == Verdict::crashed;
}

// The student's processor time on each case, and how each ended.
struct Spent {
  std::chrono::milliseconds processor{0};
  Ending ending = Ending::notStarted;
};

// Names the square growth on the size cases that did not pass.
void judgeGrowth(const std::vector<CasePlan>& plans, Submission& submission,
                 const std::vector<Spent>& spent, std::chrono::milliseconds limit) {
  // Where no processor time was measured (Wine gives none), the time as it passed.
  const bool measured = std::any_of(spent.begin(), spent.end(), [](const Spent& s) {
    return s.processor > std::chrono::milliseconds(0);
  });
  std::vector<Timing> timings;
  for (std::size_t i = 0; i < plans.size(); ++i) {
    if (plans[i].entryCount == 0) continue;
    const auto time = measured ? spent[i].processor : submission.cases[i].elapsed;
    timings.push_back({plans[i].entryCount, std::chrono::duration<double>(time).count(),
                       spent[i].ending == Ending::exited});
  }
  // A start's time as it passes varies far more than its processor time; but a start slower than
  // the quickest only adds to a size's time above it, which makes the growth look slower, never
  // faster. Under load the larger sizes of a square growth may all be slow: a second above the
  // start left only the last two, too close to tell the growth.
  const double above = measured ? 0.1 : 0.3;
  if (!growsLikeSquare(timings, std::chrono::duration<double>(limit).count(), above)) return;
  for (std::size_t i = 0; i < plans.size(); ++i) {
    CaseResult& r = submission.cases[i];
    if (plans[i].entryCount != 0 && r.verdict != Verdict::pass) {
      r.hints.emplace_back(kSquareHint);
    }
  }
}

}  // namespace

Report checkAll(const Settings& settings, const std::vector<Entry>& entries) {
  startModel(settings.program);
  const std::vector<CasePlan> plans = casesOf(settings.program, settings.seed);
  const unsigned jobs =
      settings.jobs != 0 ? settings.jobs : std::max(1U, std::thread::hardware_concurrency());
  // The largest cases first, of the model and then of every student, so that the longest runs
  // do not start last.
  std::vector<std::size_t> order(plans.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return plans[a].entryCount > plans[b].entryCount;
  });
  std::vector<Run> models(plans.size());
  Report report;
  report.program = settings.program;
  report.seed = settings.seed;
  report.wholeClass = settings.wholeClass;
  report.submissions.resize(entries.size());
  std::vector<std::vector<Spent>> spent(entries.size());
  for (std::size_t e = 0; e < entries.size(); ++e) {
    report.submissions[e].name = entries[e].name;
    report.submissions[e].command = entries[e].command;
    report.submissions[e].notStarted = entries[e].notStarted;
    if (entries[e].notStarted.empty()) {
      report.submissions[e].cases.resize(plans.size());
      spent[e].resize(plans.size());
    }
  }
  // A student's case starts once the model has run it.
  const auto modelRun = [&](std::size_t k) {
    models[order[k]] = runModel(settings.program, plans[order[k]].base);
  };
  const auto studentRun = [&](std::size_t task) {
    const std::size_t i = order[task / entries.size()];
    const std::size_t e = task % entries.size();
    if (!entries[e].notStarted.empty()) return;
    const CasePlan& plan = plans[i];
    const Limits limits = studentLimits(settings.limits, models[i]);
    const Run student = runStudent(entries[e].command, plan.base, models[i], limits);
    spent[e][i] = {student.processorTime, student.ending};
    CaseResult result =
        resultOf(settings.wholeClass, plan.base, models[i], student,
                 judge(settings.program, plan.base.group, models[i], student), limits);
    if (plan.shrinkable && shrinkable(result.verdict)) {
      result = shrunk(settings, plan, entries[e], std::move(result));
    }
    report.submissions[e].cases[i] = std::move(result);
  };
  runInTwoRounds(
      plans.size(), modelRun, entries.size() * plans.size(),
      [&](std::size_t task) { return task / entries.size(); }, studentRun, jobs);

  for (std::size_t e = 0; e < entries.size(); ++e) {
    Submission& submission = report.submissions[e];
    if (submission.cases.empty()) continue;
    const bool started = std::any_of(spent[e].begin(), spent[e].end(),
                                     [](const Spent& s) { return s.ending != Ending::notStarted; });
    if (!started) {
      submission.notStarted = submission.cases.front().ending;
      submission.cases.clear();
      continue;
    }
    judgeGrowth(plans, submission, spent[e], settings.limits.time);
  }
  return report;
}

namespace {

// A command line as a shell (or cmd) reads it back: words with blanks or quotes quoted.
std::string commandLine(const std::vector<std::string>& command) {
  std::string line;
  for (const std::string& word : command) {
    if (!line.empty()) line += ' ';
    if (!word.empty() && word.find_first_of(" \t\"'") == std::string::npos) {
      line += word;
    } else {
      line += '"' + word + '"';
    }
  }
  return line;
}

// A plain folder name for a case's or a submission's name.
std::string folderName(std::string_view name) {
  std::string folder;
  for (char c : name) folder += (c == '/' || c == '\\' || c == ':') ? '-' : c;
  return folder;
}

}  // namespace

bool keepFailures(const Report& report, const std::filesystem::path& into, bool classMode) {
  bool ok = true;
  for (const Submission& submission : report.submissions) {
    for (const CaseResult& r : submission.cases) {
      if (r.verdict == Verdict::pass) continue;
      std::filesystem::path folder = into;
      if (classMode) folder /= folderName(submission.name);
      folder /= folderName(r.shown.id);
      std::error_code error;
      std::filesystem::create_directories(folder, error);
      ok = ok && !error;
      ok = writeFile(folder / "bemenet.txt", r.shown.input) && ok;
      for (const DataFile& file : r.shown.files)
        ok = writeFile(folder / file.name, file.content) && ok;
      ok = writeFile(folder / "vart-kimenet.txt", r.expectedOutput) && ok;
      ok = writeFile(folder / "kapott-kimenet.txt", r.actualOutput) && ok;
      if (!r.errors.empty()) ok = writeFile(folder / "hibakimenet.txt", r.errors) && ok;
      const std::string replay =
          r.shown.title + "\n\nEbben a mappában futtasd, a válaszokat a bemenet.txt adja:\n\n    " +
          commandLine(submission.command) +
          " < bemenet.txt\n\n"
          "A minta kimenete a vart-kimenet.txt, a programé a kapott-kimenet.txt.\n";
      ok = writeFile(folder / "ujrajatszas.txt", replay) && ok;
    }
  }
  return ok;
}

}  // namespace check
