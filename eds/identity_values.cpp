/*
 * Checks and fills the identity cells a read-out may leave empty. One fixed table of six cells
 * lists each keyword, the document section member and row that hold it, and whether it needs a
 * number. Both MissingIdentity and FillIdentity walk that table, so they share its keywords and
 * order. The remaining functions vet a user's text or number before it is written into a cell.
 */
#include "eds/identity_values.h"

#include <cstdint>
#include <cstdio>

#include "eds/keyword_sections.h"

namespace corvane {
namespace {

struct IdentityCell {
  const char* Keyword;
  // A pointer to a member of EdsDocument, so document.*Table picks the section table that holds
  // the cell.
  EdsTable EdsDocument::*Table;
  int Row;
  bool Numeric;
};

constexpr IdentityCell kCells[] = {
    {"ProdCode", &EdsDocument::DeviceSection, DeviceRow::ProdCode, true},
    {"MajRev", &EdsDocument::DeviceSection, DeviceRow::MajRev, true},
    {"MinRev", &EdsDocument::DeviceSection, DeviceRow::MinRev, true},
    {"ProdName", &EdsDocument::DeviceSection, DeviceRow::ProdName, false},
    {"Catalog", &EdsDocument::DeviceSection, DeviceRow::Catalog, false},
    {"DescText", &EdsDocument::FileSection, FileRow::DescText, false},
};

}  // namespace

std::vector<IdentityValue> MissingIdentity(const EdsDocument& document) {
  std::vector<IdentityValue> missing;
  for (const IdentityCell& cell : kCells) {
    // Only an empty value counts as missing; a value of spaces counts as given.
    if ((document.*cell.Table).Cell(KeywordColumn::Value, cell.Row).empty()) {
      missing.push_back({cell.Keyword, std::string(), cell.Numeric});
    }
  }
  return missing;
}

void FillIdentity(EdsDocument& document, const std::vector<IdentityValue>& values) {
  for (const IdentityValue& value : values) {
    if (value.Value.empty()) continue;
    for (const IdentityCell& cell : kCells) {
      // Keywords match exactly, case included; a value whose keyword is not in the table is
      // ignored.
      if (value.Keyword == cell.Keyword) {
        (document.*cell.Table).SetCell(KeywordColumn::Value, cell.Row, value.Value);
      }
    }
  }
}

std::string IdentityTextProblem(std::string_view keyword, std::u32string_view text) {
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char32_t c = text[k];
    const char* what = nullptr;
    if (c == U'"') {
      what = "a double quote, which would end the EDS string";
    } else if (c == U';') {
      what = "a semicolon, which ends an EDS entry";
    } else if (c == U'\\') {
      what = "a backslash, which EDS readers take for an escape";
    } else if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
      what = "a control character (a tab or a line end is one)";
    } else if (c > 0xFF) {
      what = "a character the EDS's single-byte text (Latin-1) does not have";
    }
    if (what == nullptr) continue;
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    // The first offending character is reported, counted from 1: "A;B" gives "U+003B, character
    // 2".
    return std::string(keyword) + " cannot hold " + what + ": " + code + ", character " +
           std::to_string(k + 1) + " of the value";
  }
  return {};
}

std::string IdentityLatin1(std::u32string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  // Each code point up to 0xFF becomes that byte (U+00E9 gives 0xE9); anything larger becomes '?'.
  for (const char32_t c : text) bytes += static_cast<char>(c <= 0xFF ? c : U'?');
  return bytes;
}

bool IsIdentityNumber(std::string_view text) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  // At most five digits keep the value from overflowing. "0x" alone takes the decimal path and
  // fails at 'x', a sign is refused, and padded forms such as "065535" are refused for length.
  if (text.empty() || text.size() > 5) return false;
  std::uint32_t value = 0;
  for (char c : text) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return false;
    value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
  }
  // "65536" and "0x10000" both pass the length test and fail here.
  return value <= 0xFFFF;
}

}  // namespace corvane
