// The three reports of a check: short Hungarian text for the terminal, one self-contained HTML
// page, and JSON for tools. Each takes the whole report and gives the text to write.
#pragma once

#include <string>
#include <string_view>

#include "model.hpp"

namespace check {

// In Hungarian words, as the reports name them: "rendben", "eltér", ...; "feladat", ...
std::string_view inWords(Verdict verdict);
std::string_view inWords(Group group);

// The terminal's report: one line per group with its count, then each case that did not pass.
// With `colour`, ANSI colours (only on a terminal).
std::string terminalReport(const Report& report, bool colour);

// One HTML page that works offline: the summary, each case's dialogue side by side with the
// first difference marked; for a class, a table of students linking to each one's details.
std::string htmlReport(const Report& report);

// {"program": P, "seed": N, "submissions": [...]}, as the README shows.
std::string jsonReport(const Report& report);

}  // namespace check
