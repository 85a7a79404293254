// What a student's program wrote, made safe to show: split into lines, and into the pieces that
// a terminal or a page shows for each character. Invalid UTF-8 and control characters become
// visible escapes (\xFF, \x1B, \u202E), and on request blanks, tabs and line ends become marks
// (·, →, ⏎), so that nothing it wrote can act on a terminal or a page, and every byte is seen.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace check::text {

// One line of an output, without its line end (LF, or CR LF).
struct Line {
  std::string_view text;
  bool ended = false;  // false only for a last line that has no line end
};

std::vector<Line> lines(std::string_view output);

enum class Kind {
  plain,   // the character itself
  mark,    // a visible mark for a blank, a tab or a line end
  escape,  // an escape for a byte or character that is not shown as it is
};

// What is shown for one character of the source (or one byte that starts no UTF-8 sequence).
struct Piece {
  std::string_view source;
  std::string shown;
  Kind kind = Kind::plain;
};

// The pieces of one line (no line end in it). With `marked`, blanks and tabs are marks.
std::vector<Piece> pieces(std::string_view line, bool marked);

// The mark of a line end.
Piece lineEnd();

// The index of the first piece whose source differs, or the length of the shorter.
std::size_t firstDifference(const std::vector<Piece>& a, const std::vector<Piece>& b);

// The number of characters of UTF-8 text, which is what a terminal column counts here.
std::size_t width(std::string_view utf8);

// Appends `text` to `out` as a JSON string: quoted, escaped, and valid UTF-8 whatever `text`
// holds: each byte that starts no UTF-8 sequence becomes U+FFFD.
void appendJson(std::string& out, std::string_view text);

// Appends `text` to `out` with the characters that HTML gives a meaning to as references.
void appendHtml(std::string& out, std::string_view text);

}  // namespace check::text
