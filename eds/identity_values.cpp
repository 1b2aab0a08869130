#include "eds/identity_values.h"

#include <cstdint>

#include "eds/keyword_sections.h"

namespace corvane {
namespace {

struct IdentityCell {
  const char* Keyword;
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
      if (value.Keyword == cell.Keyword) {
        (document.*cell.Table).SetCell(KeywordColumn::Value, cell.Row, value.Value);
      }
    }
  }
}

bool IsIdentityNumber(std::string_view text) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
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
  return value <= 0xFFFF;
}

}  // namespace corvane
