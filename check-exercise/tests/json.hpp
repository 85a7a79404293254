// A strict JSON parser (RFC 8259, with strings that must be valid UTF-8), for the tests that
// read the checker's JSON report back in its shape.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace json {

// Turns JSON text into a tree of values that the tests read by key or index, and throws
// std::runtime_error where the text breaks a rule it checks. The parser walks the text once with a
// single position, which its helpers share and only move forward. A value's first character picks
// its kind; arrays and objects go back through the same step for each value inside them. Numbers
// stay as digits, so a test compares them as text or converts them itself.
struct Json {
  enum Type { null, boolean, number, string, array, object } type = null;
  std::string text;                // a number's digits, or a string's value in UTF-8
  std::vector<Json> items;         // an array's, or an object's values
  std::vector<std::string> names;  // an object's keys, in order, for the shape

  // Searches names in order, so the first of two equal keys wins. A value that is not an object
  // has no names, and asking it for a key throws.
  const Json& operator[](std::string_view key) const {
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] == key) return items[i];
    }
    throw std::runtime_error("no key " + std::string(key));
  }
  const std::vector<std::string>& keys() const { return names; }
};

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  // Meant for one call per parser: the position is not set back, so a second call finds no value
  // and throws.
  Json document() {
    Json value = parse();
    blanks();
    if (at_ != text_.size()) fail("text after the value");
    return value;
  }

 private:
  [[noreturn]] void fail(const std::string& why) const {
    throw std::runtime_error(why + " at " + std::to_string(at_));
  }
  void blanks() {
    while (at_ < text_.size() &&
           std::string_view(" \t\n\r").find(text_[at_]) != std::string_view::npos)
      ++at_;
  }
  // Blanks before the word are skipped even when it does not match, so a failed try leaves the
  // position at the next token.
  bool take(std::string_view word) {
    blanks();
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }
  void expect(std::string_view word) {
    if (!take(word)) fail("no " + std::string(word));
  }
  Json parse() {
    Json value;
    if (take("null")) return value;
    if (take("true") || take("false")) {
      // Which of the two words was read is not kept: text stays empty.
      value.type = Json::boolean;
    } else if (take("[")) {
      value.type = Json::array;
      elements(value, "]", false);
    } else if (take("{")) {
      value.type = Json::object;
      elements(value, "}", true);
    } else if (blanks(), at_ < text_.size() && text_[at_] == '"') {
      value.type = Json::string;
      value.text = string();
    } else {
      value.type = Json::number;
      value.text = number();
    }
    return value;
  }
  // An array's values or an object's members, up to `end`.
  void elements(Json& value, std::string_view end, bool named) {
    // An empty array or object must end here, as the loop asks for a value first. That also
    // refuses a comma before the end, as in "[1,]".
    if (take(end)) return;
    do {
      if (named) {
        blanks();
        // The key goes in before its value, one for one, so that names[i] belongs to items[i].
        value.names.push_back(string());
        expect(":");
      }
      value.items.push_back(parse());
    } while (take(","));
    expect(end);
  }
  // Whole numbers are all the report has.
  std::string number() {
    const std::size_t start = at_;
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
    // Also reached when no kind of value begins here. Of "1.5" only the 1 is taken, and the caller
    // then fails on the point.
    if (at_ == start || text_[at_ - 1] == '-') fail("no value");
    return std::string(text_.substr(start, at_ - start));
  }
  // Writes one code point as UTF-8: 0xE9 becomes the bytes C3 A9.
  static void append(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  std::uint32_t hex4() {
    if (at_ + 4 > text_.size()) fail("short \\u");
    const std::uint32_t value =
        static_cast<std::uint32_t>(std::stoul(std::string(text_.substr(at_, 4)), nullptr, 16));
    at_ += 4;
    return value;
  }
  // A string: no raw control character, escapes as JSON has them, raw bytes valid UTF-8.
  std::string string() {
    if (at_ >= text_.size() || text_[at_] != '"') fail("no string");
    ++at_;
    std::string out;
    while (true) {
      if (at_ >= text_.size()) fail("unended string");
      // Unsigned, else where char is signed a byte from 0x80 up would be negative and be refused
      // as a control character.
      const auto c = static_cast<unsigned char>(text_[at_++]);
      if (c == '"') return out;
      if (c < 0x20) fail("raw control character");
      if (c == '\\') {
        escape(out);
      } else if (c < 0x80) {
        out += static_cast<char>(c);
      } else {
        utf8(out, c);
      }
    }
  }
  void escape(std::string& out) {
    if (at_ >= text_.size()) fail("unended escape");
    const char e = text_[at_++];
    const std::map<char, char> simple{{'"', '"'},  {'\\', '\\'}, {'/', '/'},  {'b', '\b'},
                                      {'f', '\f'}, {'n', '\n'},  {'r', '\r'}, {'t', '\t'}};
    if (const auto found = simple.find(e); found != simple.end()) {
      out += found->second;
    } else if (e == 'u') {
      std::uint32_t c = hex4();
      if (c >= 0xD800 && c <= 0xDBFF) {
        expect("\\u");
        // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        c = 0x10000 + ((c - 0xD800) << 10) + (hex4() - 0xDC00);
      }
      append(out, c);
    } else {
      fail("bad escape");
    }
  }
  void utf8(std::string& out, unsigned char first) {
    // Continuation bytes, and C0 and C1, get length 0. Bytes above F4 fall into the 3-byte case,
    // so the next check refuses them by value.
    const int length = first >= 0xF0 && first <= 0xF4 ? 4
                       : first >= 0xE0                ? 3
                       : first >= 0xC2                ? 2
                                                      : 0;
    if (length == 0 || first > 0xF4) fail("invalid UTF-8");
    // Keeps the lead byte's payload: 5, 4 or 3 bits for lengths 2, 3 and 4.
    std::uint32_t c = first & (0x7F >> length);
    out += static_cast<char>(first);
    for (int i = 1; i < length; ++i) {
      if (at_ >= text_.size() || (static_cast<unsigned char>(text_[at_]) & 0xC0) != 0x80)
        fail("invalid UTF-8");
      c = (c << 6) | (static_cast<unsigned char>(text_[at_]) & 0x3F);
      out += text_[at_++];
    }
    // The smallest code point that needs this length; E0 80 80 decodes to 0 and is refused as
    // overlong.
    const std::uint32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) fail("invalid UTF-8");
  }

  // A view, not a copy: the caller's text must live until parsing is done. The Json returned holds
  // its own strings.
  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace json
