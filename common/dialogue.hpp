// The dialogue steps that the programs share: checked questions at the keyboard, the source
// menu, the restart question, data files, and the ways a program ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "reading.hpp"
#include "writing.hpp"

namespace console {

// Messages shared by all programs.
inline constexpr std::string_view kEndOfInput = "HIBA: Varatlanul veget ert a bemenet!";
inline constexpr std::string_view kInvalidNumber = "HIBA: Ervenytelen szam!";
inline constexpr std::string_view kBadDataFile = "HIBA: Hibas vagy hianyos adatfajl!";
inline constexpr std::string_view kFileNotFound = "A megadott fajlt nem talalom!";
inline constexpr std::string_view kOutOfMemory = "HIBA: Nincs eleg memoria!";
inline constexpr std::string_view kPressEnter = "Kilepeshez nyomja meg az Enter billentyut!";

// Ends the process: flushes standard output and exits with `status`.
[[noreturn]] void finish(int status);

// Writes `message` and a line end, keeps it on the screen (keepLastWords), then ends the
// process with status 1.
[[noreturn]] void fail(std::string_view message);

// A console window opened for this program alone closes the moment the program ends, and the
// program's last words with it. There, writes kPressEnter and a line end and waits for a line
// end or the end of input; anywhere else it does nothing. What was typed before it is not
// taken as the answer.
void keepLastWords();

// Runs a whole program: sets up the process, runs `dialogue`, reports running out of memory,
// and flushes the output at the end. Returns the exit status for `main`.
int run(void (&dialogue)());

// Standard input, for a program that checks its reads itself.
Input& keyboard();

// Checked reads from standard input. End of input gives a line end and kEndOfInput, a word
// that is not a number of the type kInvalidNumber; both end the process with status 1.
std::string askWord();
std::int32_t askInt();
float askFloat();

// A program's messages for a count of entries out of its range, each of which ends the
// process with status 1: a count typed at the keyboard below 1 (`tooFew`) or above `most`
// (tooMany(): `tooManyBefore`, `most` and `tooManyAfter`; with `most` 0 there is no upper
// bound), and one read from the data file below 1 (`tooFewInFile`). `--help` lists them.
struct CountMessages {
  std::int32_t most = 0;
  std::string_view tooFew = {};
  std::string_view tooManyBefore = {};
  std::string_view tooManyAfter = {};
  std::string_view tooFewInFile = {};

  std::string tooMany() const;
};

// The count of entries typed at the keyboard, read as askInt reads it, from 1 to
// `counts.most`; out of that range, its message of `counts` ends the process.
std::int32_t askCount(const CountMessages& counts);

// The source menu: the two menu lines, then `prompt`, then one word; again until the word is
// F, f, B or b. Returns true for the data file (F or f), false for the keyboard.
bool chooseDataFile(std::string_view prompt = {});

// Writes `prompt` and reads one word: false for exactly N or n, true for any other word. End
// of input gives a line end and false.
bool askRestart(std::string_view prompt);

// A data file opened for reading; a byte-order mark at its start is skipped. Every read is
// checked: a number that is missing, malformed or out of range ends the process with
// kBadDataFile and status 1.
class DataFile {
 public:
  explicit DataFile(int fd);
  ~DataFile();
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;

  std::int32_t readInt();

  // Reads `count` entries of `N` numbers each and hands each entry to `each`, as
  // Input::numbers does.
  template <typename T, std::size_t N = 1, bool kAsReal = false, typename Each>
  void readEach(std::int64_t count, Each each) {
    if (input_.numbers<T, N, kAsReal>(count, each) != Read::ok) fail(kBadDataFile);
  }

 private:
  int fd_;
  Input input_;
};

// Asks for a file name with the prompt "Fajlnev: " and opens the file; if it cannot be read
// (missing, unreadable, a folder), writes kFileNotFound and ends with status 1. A name in
// double or single quotes may hold blanks, as a file manager types a file dropped on a
// terminal or a console window (Input::quotedWord).
DataFile askDataFile();

}  // namespace console
