/*
 * Turns a table cell into text that can stand between double quotes. A single pass keeps every
 * byte, in the same order and with the same length, except control bytes, double quotes and
 * backslashes, which become a blank, an apostrophe and a slash. Each kind of change is counted, so
 * Describe can report what changed.
 */
#include "eds/quoted_value.h"

namespace corvane {

namespace {

// For example, Counted(2, "backslash", "backslashes", "slashes") gives "2 backslashes became
// slashes".
std::string Counted(std::size_t count, const char* one, const char* many, const char* outcome) {
  return std::to_string(count) + " " + (count == 1 ? one : many) + " became " + outcome;
}

}  // namespace

QuotedValue MakeQuotedValue(std::string_view cell) {
  QuotedValue value;
  value.Text.reserve(cell.size());
  for (char c : cell) {
    // Taking the byte unsigned keeps bytes 128-255 from reading as negative, so they pass
    // unchanged and are not counted as control characters.
    const auto code = static_cast<unsigned char>(c);
    if (code < 32 || code == 127) {
      value.Text.push_back(' ');
      ++value.ControlCharacters;
    } else if (c == '"') {
      value.Text.push_back('\'');
      ++value.DoubleQuotes;
    } else if (c == '\\') {
      value.Text.push_back('/');
      ++value.Backslashes;
    } else {
      value.Text.push_back(c);
    }
  }
  return value;
}

// Counts that are zero are left out, so a value that did not change gives an empty string.
std::string QuotedValue::Describe() const {
  std::string text;
  const auto add = [&text](std::string part) {
    if (!text.empty()) text += ", ";
    text += part;
  };
  if (ControlCharacters != 0) {
    add(Counted(ControlCharacters, "NUL or control character", "NUL or control characters",
                ControlCharacters == 1 ? "a blank" : "blanks"));
  }
  if (DoubleQuotes != 0) {
    add(Counted(DoubleQuotes, "double quote", "double quotes",
                DoubleQuotes == 1 ? "an apostrophe" : "apostrophes"));
  }
  if (Backslashes != 0) {
    add(Counted(Backslashes, "backslash", "backslashes", Backslashes == 1 ? "a slash" : "slashes"));
  }
  return text;
}

}  // namespace corvane
