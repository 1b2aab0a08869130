/*
 * A fixed table of the module's 21 items in grid-row order, lookups by row and by name, and the
 * conversion of values between 16-bit numbers and four hex digits. Lookups scan the table from the
 * start and return pointers into it, which stay valid for the whole program because the table has
 * static storage.
 */
#include "eeprom/eeprom_items.h"

#include <array>

namespace corvane {
namespace {

// Rows rise through the array; rows 6 and 15 have no item, so EepromItemAt gives nullptr there,
// and only the first three have Written false.
constexpr std::array<EepromItem, 21> kItems = {{
    {1, "config_flag", 0x7101, "", 0x0000, false},
    {2, "Loss DN Treat", 0x7104, "", 0x0001, false},
    {3, "Loss SP Treat", 0x7105, "", 0x0001, false},
    {4, "dlen_in", 0x7110, "how many words which write to drive", 0x0008, true},
    {5, "dlen_out", 0x7111, "how many words which read from drive", 0x0008, true},
    {7, "data_in[0]", 0x7112, "1st word which write to drive", 0x2000, true},
    {8, "data_in[1]", 0x7113, "2nd word which write to drive", 0x2001, true},
    {9, "data_in[2]", 0x7114, "3rd word which write to drive", 0x2000, true},
    {10, "data_in[3]", 0x7115, "4th word which write to drive", 0x2000, true},
    {11, "data_in[4]", 0x7116, "5th word which write to drive", 0x2000, true},
    {12, "data_in[5]", 0x7117, "6th word which write to drive", 0x2000, true},
    {13, "data_in[6]", 0x7118, "7th word which write to drive", 0x2000, true},
    {14, "data_in[7]", 0x7119, "8th word which write to drive", 0x2000, true},
    {16, "data_out[0]", 0x7130, "1st word which read from drive", 0x2101, true},
    {17, "data_out[1]", 0x7131, "2nd word which read from drive", 0x2102, true},
    {18, "data_out[2]", 0x7132, "3rd word which read from drive", 0x2103, true},
    {19, "data_out[3]", 0x7133, "4th word which read from drive", 0x2104, true},
    {20, "data_out[4]", 0x7134, "5th word which read from drive", 0x2105, true},
    {21, "data_out[5]", 0x7135, "6th word which read from drive", 0x2106, true},
    {22, "data_out[6]", 0x7136, "7th word which read from drive", 0x2107, true},
    {23, "data_out[7]", 0x7137, "8th word which read from drive", 0x2108, true},
}};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  // Any other character, such as a sign, a space or an x, gives -1 and ParseEepromValue rejects
  // the whole text.
  return -1;
}

}  // namespace

std::span<const EepromItem> EepromItems() {
  return kItems;
}

const EepromItem* EepromItemAt(int row) {
  for (const EepromItem& item : kItems) {
    if (item.Row == row) return &item;
  }
  return nullptr;
}

const EepromItem* FindEepromItem(std::string_view name) {
  for (const EepromItem& item : kItems) {
    // Exact, case-sensitive comparison: "DATA_IN[0]" finds nothing.
    if (item.Name == name) return &item;
  }
  return nullptr;
}

std::optional<std::uint16_t> ParseEepromValue(std::string_view text) {
  // At most four digits keeps the value at or below 0xFFFF, so the final cast never cuts it.
  if (text.empty() || text.size() > 4) return std::nullopt;
  unsigned value = 0;
  for (char c : text) {
    const int digit = HexDigit(c);
    if (digit < 0) return std::nullopt;
    // For "1a": 0 * 16 + 1 = 1, then 1 * 16 + 10 = 26, returned as 0x001A.
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return static_cast<std::uint16_t>(value);
}

std::string EepromValueText(std::uint16_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text(4, '0');
  for (int k = 3; k >= 0; --k) {
    // Fills from the right with one low nibble a pass: 26 gives A, then 1, then two zeros, so
    // "001A".
    text[static_cast<std::size_t>(k)] = kDigits[value & 0xF];
    value = static_cast<std::uint16_t>(value >> 4);
  }
  return text;
}

}  // namespace corvane
