// Splitting a program's output into lines and characters for the reports, whatever bytes it holds.
#include "text.hpp"

#include <array>

namespace check::text {

namespace {

// A character decoded from UTF-8; `length` 0 when the bytes start no valid sequence.
struct Decoded {
  char32_t code = 0;
  std::size_t length = 0;
};

// The shortest form only, no surrogates, nothing beyond U+10FFFF.
Decoded decode(std::string_view text) {
  // Going through unsigned char keeps bytes from 0x80 up positive; a signed char would widen to a
  // huge code. Since byte(0) is read at once, `text` must not be empty.
  const auto byte = [&](std::size_t i) {
    return static_cast<char32_t>(static_cast<unsigned char>(text[i]));
  };
  const char32_t first = byte(0);
  if (first < 0x80) return {first, 1};
  Decoded d;
  // The smallest code that needs the chosen length. C0 80 decodes to 0, below 0x80, so the check
  // at the end rejects it as overlong.
  char32_t least = 0;
  if ((first & 0xE0) == 0xC0) {
    d = {first & 0x1F, 2};
    least = 0x80;
  } else if ((first & 0xF0) == 0xE0) {
    d = {first & 0x0F, 3};
    least = 0x800;
  } else if ((first & 0xF8) == 0xF0) {
    d = {first & 0x07, 4};
    least = 0x10000;
  } else {
    return {};
  }
  // A sequence cut off by the end of the text is invalid, and this keeps the loop from reading
  // past the view.
  if (text.size() < d.length) return {};
  for (std::size_t i = 1; i < d.length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {};
    // Each continuation byte adds six low bits: C3 A9 gives 0x03, then 0x03 << 6 | 0x29 = 0xE9.
    d.code = (d.code << 6) | (byte(i) & 0x3F);
  }
  if (d.code < least || d.code > 0x10FFFF || (d.code >= 0xD800 && d.code <= 0xDFFF)) return {};
  return d;
}

// Characters that act on a terminal or turn the direction of text instead of showing: the
// controls (C0, DEL, C1), the bidirectional embeddings and isolates, the byte-order mark.
bool actsInstead(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

// Takes four bits at a time from the top, padded with zeros: hex(0x1B, 4) is "001B". Bits above
// `digits` places are dropped.
std::string hex(char32_t value, int digits) {
  static constexpr std::array<char, 16> digit{'0', '1', '2', '3', '4', '5', '6', '7',
                                              '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
  std::string out;
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
    out += digit.at((value >> shift) & 0xF);
  return out;
}

}  // namespace

// The lines are views into `output`, which must outlive them. "a\r\nb" gives "a" ended and "b" not
// ended; a final line end adds no empty line, and empty output gives none.
std::vector<Line> lines(std::string_view output) {
  std::vector<Line> out;
  while (!output.empty()) {
    const std::size_t end = output.find('\n');
    if (end == std::string_view::npos) {
      out.push_back({output, false});
      break;
    }
    std::string_view line = output.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    out.push_back({line, true});
    output.remove_prefix(end + 1);
  }
  return out;
}

std::vector<Piece> pieces(std::string_view line, bool marked) {
  std::vector<Piece> out;
  while (!line.empty()) {
    const Decoded d = decode(line);
    // An invalid byte becomes a piece of its own, so the loop moves on and decoding starts afresh
    // at the next byte.
    Piece piece{line.substr(0, d.length == 0 ? 1 : d.length), {}, Kind::plain};
    if (marked && d.code == ' ') {
      piece.shown = "·";
      piece.kind = Kind::mark;
    } else if (marked && d.code == '\t') {
      piece.shown = "→";
      piece.kind = Kind::mark;
    } else if (d.length == 0) {
      // Tested before the controls: a failed decode leaves code 0, which would otherwise be shown
      // as \x00 instead of the real byte.
      piece.shown = "\\x" + hex(static_cast<unsigned char>(line[0]), 2);
      piece.kind = Kind::escape;
    } else if (d.code != '\t' && actsInstead(d.code)) {
      piece.shown = d.code < 0x80 ? "\\x" + hex(d.code, 2) : "\\u" + hex(d.code, 4);
      piece.kind = Kind::escape;
    } else {
      piece.shown = piece.source;
    }
    line.remove_prefix(piece.source.size());
    out.push_back(std::move(piece));
  }
  return out;
}

Piece lineEnd() {
  return {"\n", "⏎", Kind::mark};
}

// Compares `source`, not `shown`, because a marked blank and a real "·" look the same.
std::size_t firstDifference(const std::vector<Piece>& a, const std::vector<Piece>& b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i].source == b[i].source) ++i;
  return i;
}

// Counts the bytes that are not continuation bytes, so "é" (C3 A9) counts once.
std::size_t width(std::string_view utf8) {
  std::size_t count = 0;
  for (const char c : utf8) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

void appendJson(std::string& out, std::string_view text) {
  out += '"';
  while (!text.empty()) {
    const Decoded d = decode(text);
    if (d.length == 0) {
      out += "\\ufffd";
      text.remove_prefix(1);
      continue;
    }
    switch (d.code) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // The controls, and the two line separators that JavaScript's strings may not hold.
        if (d.code < 0x20 || d.code == 0x7F || d.code == 0x2028 || d.code == 0x2029) {
          out += "\\u" + hex(d.code, 4);
        } else {
          out += text.substr(0, d.length);
        }
    }
    text.remove_prefix(d.length);
  }
  out += '"';
}

// Working by bytes cannot split a character, as multi-byte UTF-8 has no byte below 0x80. A single
// pass also keeps the & of an added reference from being escaped again.
void appendHtml(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
}

}  // namespace check::text
