/*
 * Picks from the first argument between holding the dialogue and answering a question about the
 * program. Without arguments, control passes to the one-parameter run, which prepares the process
 * and flushes by itself. Otherwise the help or version text is put together from About in the
 * buffered out, which must be flushed before returning 0. A refusal bypasses that buffer and goes
 * straight to standard error.
 */
#include "options.hpp"

#include <string>

#include "dialogue.hpp"
#include "platform.hpp"

namespace console {

namespace {

// A program's messages for a count out of range, where it has a count.
void writeCountMessages(const CountMessages& counts) {
  // An empty tooFew stands for a program without a count, so the heading is left out too.
  if (counts.tooFew.empty()) return;
  out << "\n"
         "Hibauzenetek, ha a darabszam nem megfelelo (kilepesi allapot: 1):\n";
  // Equal texts share one line; a differing one for the data file gets its own line, last.
  const bool same = counts.tooFew == counts.tooFewInFile;
  out << (same ? "  begepelve vagy az adatfajlban kevesebb, mint 1: "
               : "  begepelve kevesebb, mint 1: ")
      << counts.tooFew << '\n';
  if (counts.most > 0) {
    out << "  begepelve tobb, mint " << counts.most << ": " << counts.tooMany() << '\n';
  }
  if (!same) out << "  az adatfajlban kevesebb, mint 1: " << counts.tooFewInFile << '\n';
}

void writeHelp(const About& about) {
  out << "Hasznalat: " << about.name << " [--help | --version]\n"
      << about.description
      << "Parbeszedes program: argumentum nelkul inditva kerdez, a valaszokat a szabvanyos\n"
         "bemenetrol olvassa, es a szabvanyos kimenetre ir.\n";
  if (!about.dataFile.empty()) {
    out << '\n'
        << about.dataFile
        << "A fajlnev idezojelek (\"...\" vagy '...') kozott szokozt is tartalmazhat.\n";
  }
  writeCountMessages(about.counts);
  out << "\n"
         "Kapcsolok:\n"
         "  --help     kiirja ezt a sugot, es kilep\n"
         "  --version  kiirja a program nevet, csomagjat es verziojat, es kilep\n"
         "\n"
         "Kilepesi allapot:\n"
         "  0  rendes befejezes\n"
         "  1  hiba, a hibauzenet utan\n"
         "  2  ismeretlen argumentum\n"
         "\n"
         "Reszletes leiras: "
      << platform::whereDescribed(about.name) << '\n';
}

void writeVersion(const About& about) {
  // Both macros must expand to string literals, since they are joined with their neighbours at
  // compile time.
  out << about.name << " (" PROJECT_NAME ") " PROJECT_VERSION "\n" << kCopyright;
}

// One line on standard error; if even that cannot be written, the status still tells.
int refuse(const About& about, std::string_view argument) {
  std::string line(about.name);
  line.append(": ismeretlen argumentum: '")
      .append(argument)
      .append("' (segitseg: ")
      .append(about.name)
      .append(" --help)\n");
  (void)platform::writeAll(platform::kStandardError, line.data(), line.size());
  return kUsageError;
}

}  // namespace

int run(int argc, const char* const argv[], const About& about, void (&dialogue)()) {
  // Also covers an argc of 0, so argv[1] below is read only when it exists.
  if (argc < 2) return run(dialogue);
  platform::prepareProcess();
  const std::string_view argument = argv[1];
  if (argument == "--help") {
    writeHelp(about);
  } else if (argument == "--version") {
    writeVersion(about);
  } else {
    return refuse(about, argument);
  }
  out.flush();
  return 0;
}

}  // namespace console
