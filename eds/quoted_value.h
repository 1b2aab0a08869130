#pragma once
// What the EDS writer puts between double quotes. A strict EDS reader ends the
// string at a double quote, may take a backslash as an escape and stops at a
// control character, so those become harmless look-alikes; every other byte,
// 128-255 included, passes unchanged and nothing is trimmed.

#include <cstddef>
#include <string>
#include <string_view>

namespace corvane {

struct QuotedValue {
  std::string Text;
  std::size_t ControlCharacters = 0;  // codes 0-31 and 127, each now one blank
  std::size_t DoubleQuotes = 0;       // each now an apostrophe
  std::size_t Backslashes = 0;        // each now a slash

  bool Changed() const { return ControlCharacters + DoubleQuotes + Backslashes != 0; }
  // "2 control characters became blanks, 1 double quote became an apostrophe".
  std::string Describe() const;
};

QuotedValue MakeQuotedValue(std::string_view cell);

}  // namespace corvane
