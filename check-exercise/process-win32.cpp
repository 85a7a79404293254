// The Windows side of process.hpp. Each run starts the program suspended in a job object of its
// own, which every process it starts joins and none may leave, and which kills them all when it
// is closed; only then does the program start. Three threads feed its input and read its two
// outputs while this one watches the time, the output and the memory of the job's processes, and
// ends the job when the program has ended or a limit is reached.
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cwchar>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "process-system.hpp"

namespace check {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kErrorsCap = 64 << 10;  // standard error beyond this is read and dropped
constexpr DWORD kSampleEveryMs = 20;
// The exit status of the processes of a job ended by the checker.
constexpr UINT kEndedByChecker = 0xC000013A;  // STATUS_CONTROL_C_EXIT, as Ctrl+C ends a program

std::wstring wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring text(static_cast<std::size_t>(std::max(length, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), length);
  return text;
}

std::string utf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(std::max(length, 0)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), length,
                      nullptr, nullptr);
  return bytes;
}

class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Handle& operator=(Handle&&) = delete;
  ~Handle() { reset(); }
  HANDLE get() const { return handle_; }
  HANDLE* out() { return &handle_; }
  void reset() {
    if (handle_ != nullptr) CloseHandle(handle_);
    handle_ = nullptr;
  }

 private:
  HANDLE handle_ = nullptr;
};

// One argument as the C runtime's command line parser gives it back.
void appendQuoted(std::wstring& line, const std::wstring& argument) {
  if (!line.empty()) line += L' ';
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += argument;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(2 * backslashes, L'\\');
  line += L'"';
}

bool isFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

// The file that `name` starts, as an absolute path; else why not, in Hungarian.
bool findProgram(const std::string& name, std::wstring& path, std::string& why) {
  std::error_code error;
  const std::wstring given = wide(name);
  if (given.find_first_of(L"/\\:") != std::wstring::npos) {
    std::filesystem::path file = std::filesystem::absolute(given, error);
    if (!std::filesystem::exists(file, error) && !file.has_extension()) file += L".exe";
    if (!std::filesystem::exists(file, error)) {
      why = unstartedInWords(Unstarted::notFound, name);
      return false;
    }
    if (!isFile(file)) {
      why = unstartedInWords(Unstarted::notExecutable, name);
      return false;
    }
    path = file.wstring();
    return true;
  }
  wchar_t found[MAX_PATH * 4];
  const DWORD length = SearchPathW(nullptr, given.c_str(), L".exe", MAX_PATH * 4, found, nullptr);
  if (length == 0 || length >= MAX_PATH * 4 || !isFile(found)) {
    why = unstartedInWords(Unstarted::notFound, name);
    return false;
  }
  path = found;
  return true;
}

// An exception that ended a program, in Hungarian words.
std::string exceptionInWords(DWORD code) {
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
      return "hozzáférési hiba (érvénytelen memóriaelérés)";
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
      return "egész számok nullával osztása";
    case EXCEPTION_STACK_OVERFLOW:
      return "veremtúlcsordulás (pl. végtelen rekurzió)";
    case EXCEPTION_ILLEGAL_INSTRUCTION:
      return "érvénytelen utasítás";
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
      return "lebegőpontos nullával osztás";
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
      return "tömbhatár túllépése";
    case 0xC0000374:
      return "sérült kupac (heap)";
    case 0xC0000409:
      return "a program maga szakította meg (puffertúlcsordulás vagy gyors leállás)";
    case kEndedByChecker:
      return "kívülről leállítva (Ctrl+C)";
    default: {
      wchar_t hex[16];
      std::swprintf(hex, 16, L"0x%08lX", static_cast<unsigned long>(code));
      return "kivétel: " + utf8(hex);
    }
  }
}

// What the job's processes hold in memory now, and the largest each has held, in bytes.
struct Memory {
  std::uint64_t now = 0;
  std::uint64_t peak = 0;
};

Memory memoryOf(HANDLE job) {
  // Room for the ids of many processes; a fork bomb beyond that is over its memory anyway.
  struct {
    JOBOBJECT_BASIC_PROCESS_ID_LIST list;
    ULONG_PTR more[1023];
  } ids{};
  ids.list.NumberOfAssignedProcesses = 1024;
  Memory memory;
  if (!QueryInformationJobObject(job, JobObjectBasicProcessIdList, &ids, sizeof ids, nullptr)) {
    return memory;
  }
  for (DWORD i = 0; i < ids.list.NumberOfProcessIdsInList; ++i) {
    const Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE,
                                     static_cast<DWORD>(ids.list.ProcessIdList[i])));
    PROCESS_MEMORY_COUNTERS counters{};
    if (process.get() == nullptr ||
        !GetProcessMemoryInfo(process.get(), &counters, sizeof counters)) {
      continue;
    }
    memory.now += counters.WorkingSetSize;
    memory.peak += counters.PeakWorkingSetSize;
  }
  return memory;
}

// Inheritable handles reach every program started while they are: a run makes its program's
// ends of the pipes inheritable, starts it and closes them again with this held, so that no other
// run's program gets them.
std::mutex starting;

// The jobs of the runs under way, for an interrupt to end them all.
std::mutex runningLock;
std::vector<HANDLE> runningJobs;

BOOL WINAPI onInterrupt(DWORD /*event*/) {
  {
    const std::lock_guard lock(runningLock);
    for (const HANDLE job : runningJobs) TerminateJobObject(job, kEndedByChecker);
  }
  std::fflush(stdout);
  ExitProcess(130);
}

// A job among the running ones while this lasts.
class Running {
 public:
  explicit Running(HANDLE job) : job_(job) {
    const std::lock_guard lock(runningLock);
    runningJobs.push_back(job_);
  }
  ~Running() {
    const std::lock_guard lock(runningLock);
    std::erase(runningJobs, job_);
  }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

 private:
  HANDLE job_;
};

// A job whose processes all end when it is closed, and whose crashes show no dialog.
Handle newJob() {
  Handle job(CreateJobObjectW(nullptr, nullptr));
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags =
      JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
  if (job.get() != nullptr && !SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation,
                                                       &limits, sizeof limits)) {
    job.reset();
  }
  return job;
}

// The pipes between the checker and one program.
struct Pipes {
  Handle inputRead;
  Handle inputWrite;
  Handle outputRead;
  Handle outputWrite;
  Handle errorsRead;
  Handle errorsWrite;
};

// Starts `line` (its program at `path`) suspended in `folder` with its ends of `pipes`, which
// are closed here; false, with `why` set, if it could not.
bool startSuspended(const std::wstring& path, std::wstring& line,
                    const std::filesystem::path& folder, Pipes& pipes, PROCESS_INFORMATION& started,
                    const std::string& given, std::string& why) {
  const std::lock_guard lock(starting);
  if (!CreatePipe(pipes.inputRead.out(), pipes.inputWrite.out(), nullptr, 0) ||
      !CreatePipe(pipes.outputRead.out(), pipes.outputWrite.out(), nullptr, 0) ||
      !CreatePipe(pipes.errorsRead.out(), pipes.errorsWrite.out(), nullptr, 0)) {
    why = unstartedInWords(Unstarted::system, "nincs cső a kimenetéhez");
    return false;
  }
  for (const Handle* end : {&pipes.inputRead, &pipes.outputWrite, &pipes.errorsWrite}) {
    SetHandleInformation(end->get(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = pipes.inputRead.get();
  startup.hStdOutput = pipes.outputWrite.get();
  startup.hStdError = pipes.errorsWrite.get();
  const std::wstring folderName = folder.wstring();
  // Under Wine on a busy machine CreateProcess now and then fails with ERROR_INTERNAL_ERROR, and
  // the same call a moment later starts the program: a few tries before it counts as a failure.
  BOOL ok = FALSE;
  DWORD error = 0;
  for (DWORD attempt = 1; attempt <= 5; ++attempt) {
    ok = CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, TRUE,
                        CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT, nullptr, folderName.c_str(),
                        &startup, &started);
    error = GetLastError();
    if (ok || error != ERROR_INTERNAL_ERROR) break;
    Sleep(50 * attempt);
  }
  pipes.inputRead.reset();
  pipes.outputWrite.reset();
  pipes.errorsWrite.reset();
  if (ok) return true;
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
    why = unstartedInWords(Unstarted::notFound, given);
  } else if (error == ERROR_DIRECTORY) {
    why = unstartedInWords(Unstarted::folder, utf8(folderName));
  } else if (error == ERROR_BAD_EXE_FORMAT || error == ERROR_ACCESS_DENIED ||
             error == ERROR_EXE_MACHINE_TYPE_MISMATCH) {
    why = unstartedInWords(Unstarted::notExecutable, given);
  } else {
    // Not the program's fault, as far as can be told: the system's own code says more.
    why = unstartedInWords(Unstarted::system,
                           given + " (CreateProcess: " + std::to_string(error) + ")");
  }
  return false;
}

// Waits until the program ends or reaches a limit, and says which limit (exited for none).
Ending watch(HANDLE process, HANDLE job, HANDLE overCap, Clock::time_point deadline,
             const Limits& limits, Run& result) {
  for (;;) {
    const std::array<HANDLE, 2> watched{process, overCap};
    const DWORD woke = WaitForMultipleObjects(2, watched.data(), FALSE, kSampleEveryMs);
    const Memory memory = memoryOf(job);
    result.peakMemory = std::max({result.peakMemory, memory.now, memory.peak});
    if (woke == WAIT_OBJECT_0) return Ending::exited;
    if (woke == WAIT_OBJECT_0 + 1) return Ending::outputLimit;
    if (memory.now > limits.memoryBytes) return Ending::memoryLimit;
    if (Clock::now() >= deadline) return Ending::timeLimit;
  }
}

// How the program ended, when it ended by itself.
void conclude(HANDLE process, Run& result) {
  DWORD status = 0;
  GetExitCodeProcess(process, &status);
  result.status = static_cast<int>(status);
  // An exit status that is an error's NTSTATUS is an exception that ended it.
  if ((status & 0xF0000000) == 0xC0000000) {
    result.ending = Ending::crashed;
    result.why = exceptionInWords(status);
  } else {
    result.ending = Ending::exited;
  }
}

// Reads `pipe` to its end, keeping the first `cap` bytes; `seen` counts them all.
void readAll(HANDLE pipe, std::string& kept, std::uint64_t cap, std::atomic<std::uint64_t>& seen,
             HANDLE overCap) {
  std::array<char, 1 << 16> buffer{};
  DWORD got = 0;
  while (ReadFile(pipe, buffer.data(), buffer.size(), &got, nullptr) && got > 0) {
    const std::size_t room = cap > kept.size() ? static_cast<std::size_t>(cap - kept.size()) : 0;
    kept.append(buffer.data(), std::min<std::size_t>(got, room));
    if ((seen += got) > cap && overCap != nullptr) SetEvent(overCap);
  }
}

bool pythonLauncherOnPath() {
  std::array<wchar_t, MAX_PATH * 4> found{};
  const DWORD length =
      SearchPathW(nullptr, L"py.exe", nullptr, found.size(), found.data(), nullptr);
  return length > 0 && length < found.size();
}

HANDLE osHandle(std::FILE* stream) {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the C runtime gives the handle as a number.
  return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
}

}  // namespace

Run run(const std::vector<std::string>& command, const std::filesystem::path& folder,
        std::string_view input, const Limits& limits) {
  Run result;
  std::wstring path;
  if (command.empty()) {
    result.why = unstartedInWords(Unstarted::empty, "");
    return result;
  }
  if (!findProgram(command[0], path, result.why)) return result;
  std::wstring line;
  appendQuoted(line, path);
  for (std::size_t i = 1; i < command.size(); ++i) appendQuoted(line, wide(command[i]));

  // No dialog for a program that crashes, nor for a missing disk: it just ends.
  SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  const Handle job = newJob();
  if (job.get() == nullptr) {
    result.why = unstartedInWords(Unstarted::system, "nincs feladatobjektum (job object)");
    return result;
  }
  Pipes pipes;
  PROCESS_INFORMATION started{};
  if (!startSuspended(path, line, folder, pipes, started, command[0], result.why)) return result;
  const Handle process(started.hProcess);
  const Handle thread(started.hThread);
  if (!AssignProcessToJobObject(job.get(), process.get())) {
    TerminateProcess(process.get(), kEndedByChecker);
    result.why = unstartedInWords(Unstarted::system, "nem tehető feladatobjektumba (job object)");
    return result;
  }
  const Running running(job.get());
  const Clock::time_point begun = Clock::now();
  ResumeThread(thread.get());

  const Handle overCap(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  std::atomic<std::uint64_t> outputSeen{0};
  std::atomic<std::uint64_t> errorsSeen{0};
  std::thread feeder([&] {
    DWORD written = 0;
    std::string_view left = input;
    while (!left.empty() &&
           WriteFile(pipes.inputWrite.get(), left.data(),
                     static_cast<DWORD>(std::min<std::size_t>(left.size(), 1 << 16)), &written,
                     nullptr)) {
      left.remove_prefix(written);
    }
    pipes.inputWrite.reset();
  });
  std::thread outputReader([&] {
    readAll(pipes.outputRead.get(), result.output, limits.outputBytes, outputSeen, overCap.get());
  });
  std::thread errorsReader(
      [&] { readAll(pipes.errorsRead.get(), result.errors, kErrorsCap, errorsSeen, nullptr); });

  const Ending stoppedFor =
      watch(process.get(), job.get(), overCap.get(), begun + limits.time, limits, result);
  result.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - begun);
  // The program has ended or is to end: so does every process it started, which may still hold
  // its output open.
  TerminateJobObject(job.get(), kEndedByChecker);
  WaitForSingleObject(process.get(), INFINITE);
  // A program that ended before it was sampled has its peak in the job's account.
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION account{};
  if (QueryInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &account,
                                sizeof account, nullptr)) {
    result.peakMemory = std::max<std::uint64_t>(result.peakMemory, account.PeakJobMemoryUsed);
  }
  // The processor time of every process of the job, in 100 ns steps.
  JOBOBJECT_BASIC_ACCOUNTING_INFORMATION times{};
  if (stoppedFor == Ending::exited &&
      QueryInformationJobObject(job.get(), JobObjectBasicAccountingInformation, &times,
                                sizeof times, nullptr)) {
    result.processorTime = std::chrono::milliseconds(
        (times.TotalUserTime.QuadPart + times.TotalKernelTime.QuadPart) / 10000);
  }
  outputReader.join();
  errorsReader.join();
  // A program that never read its input left the feeder waiting on a full pipe: with every
  // process that could read it gone, its write fails and it ends.
  feeder.join();

  if (stoppedFor == Ending::exited) {
    conclude(process.get(), result);
  } else {
    result.ending = stoppedFor;
    result.why = limitInWords(stoppedFor, limits);
  }
  return result;
}

TemporaryFolder::TemporaryFolder() {
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (unsigned attempt = 0;; ++attempt) {
    wchar_t name[64];
    std::swprintf(name, 64, L"check-exercise-%lu-%lu-%u", GetCurrentProcessId(),
                  GetCurrentThreadId(), GetTickCount() + attempt);
    const std::filesystem::path candidate = base / name;
    if (CreateDirectoryW(candidate.c_str(), nullptr)) {
      path_ = candidate;
      return;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS || attempt > 1000) {
      throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                              "CreateDirectoryW");
    }
  }
}

TemporaryFolder::~TemporaryFolder() {
  // Read-only files and folders cannot be removed: their attribute is taken away first.
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator entry(path_, error), end;
       !error && entry != end; entry.increment(error)) {
    const DWORD attributes = GetFileAttributesW(entry->path().c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
      SetFileAttributesW(entry->path().c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
    }
  }
  std::filesystem::remove_all(path_, error);
}

void endRunsOnInterrupt() {
  SetConsoleCtrlHandler(onInterrupt, TRUE);
}

std::filesystem::path ownFolder() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length < name.size()) {
      name.resize(length);
      return std::filesystem::path(name).parent_path();
    }
    name.resize(name.size() * 2);
  }
}

std::string executableName(std::string_view program) {
  return std::string(program) + ".exe";
}

std::vector<std::string> commandForFile(const std::filesystem::path& file) {
  if (!isFile(file)) return {};
  const std::wstring extension = file.extension().wstring();
  const std::string name = utf8(file.wstring());
  if (_wcsicmp(extension.c_str(), L".exe") == 0) return {name};
  if (_wcsicmp(extension.c_str(), L".py") != 0) return {};
  // The launcher that python.org's installer puts on PATH, else a Python that is on it.
  static const bool launcher = pythonLauncherOnPath();
  if (launcher) return {"py", "-3", name};
  return {"python", name};
}

bool isTerminal(std::FILE* stream) {
  DWORD mode = 0;
  return GetConsoleMode(osHandle(stream), &mode) != 0;
}

bool writeText(std::FILE* stream, std::string_view utf8Text) {
  HANDLE const handle = osHandle(stream);
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode) == 0) {
    return std::fwrite(utf8Text.data(), 1, utf8Text.size(), stream) == utf8Text.size();
  }
  // A console shows any letter that comes as UTF-16, whatever its code page.
  std::fflush(stream);
  const std::wstring text = wide(utf8Text);
  std::wstring_view left = text;
  while (!left.empty()) {
    DWORD written = 0;
    const auto part = static_cast<DWORD>(std::min<std::size_t>(left.size(), 8192));
    if (!WriteConsoleW(handle, left.data(), part, &written, nullptr) || written == 0) {
      return false;
    }
    left.remove_prefix(written);
  }
  return true;
}

}  // namespace check
