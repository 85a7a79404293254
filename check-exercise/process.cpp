// What running a program means on every system: which file of a class's entry runs, and the
// words for a program stopped at a limit. How a program is run is in process-posix.cpp and
// process-win32.cpp.
#include <system_error>

#include "process-system.hpp"

namespace check {

std::vector<std::string> commandFor(const std::filesystem::path& entry) {
  std::error_code error;
  const std::filesystem::path file = std::filesystem::absolute(entry, error);
  if (!std::filesystem::is_directory(file, error)) return commandForFile(file);
  // A folder holds its program among its sources and notes: its one program, else its one
  // script; with several of them, none is chosen.
  std::vector<std::vector<std::string>> programs;
  std::vector<std::vector<std::string>> scripts;
  for (const auto& inside : std::filesystem::directory_iterator(file, error)) {
    if (inside.path().filename().string().starts_with(".")) continue;
    if (inside.is_directory(error)) continue;
    std::vector<std::string> found = commandForFile(inside.path());
    if (found.empty()) continue;
    (found.size() == 1 ? programs : scripts).push_back(std::move(found));
  }
  if (programs.size() == 1) return programs.front();
  if (programs.empty() && scripts.size() == 1) return scripts.front();
  return {};
}

std::string unstartedInWords(Unstarted reason, std::string_view what) {
  const std::string named(what);
  switch (reason) {
    case Unstarted::empty:
      return "üres parancs";
    case Unstarted::notFound:
      return "a parancs nem található: " + named;
    case Unstarted::notExecutable:
      return "nem futtatható: " + named;
    case Unstarted::folder:
      return "nem lehet a mappájában elindítani: " + named;
    case Unstarted::system:
      return "nem indítható: " + named;
  }
  return {};
}

std::string limitInWords(Ending ending, const Limits& limits) {
  switch (ending) {
    case Ending::timeLimit:
      return "túllépte az időkorlátot (" + std::to_string(limits.time.count()) + " ms)";
    case Ending::outputLimit:
      return "túl sokat írt: több mint " + std::to_string(limits.outputBytes) + " bájtot";
    case Ending::memoryLimit:
      return "túl sok memóriát használt: több mint " + std::to_string(limits.memoryBytes >> 20) +
             " MiB-ot";
    default:
      return {};
  }
}

}  // namespace check
