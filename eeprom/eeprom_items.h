#pragma once
// The 21 configuration items of the drive's DeviceNet module EEPROM: where each
// sits in the dialog's grid, its register, its default, and whether Write and
// Default reach it. Values are 16-bit registers shown as four hex digits.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace corvane {

struct EepromItem {
  int Row;  // grid row (0 is the heading row)
  std::string_view Name;
  std::uint16_t Register;
  std::string_view Remark;
  // The value Default writes; the module's factory value for the items
  // Default does not reach.
  std::uint16_t Default;
  bool Written;  // Write and Default reach it
};

// The grid has 30 rows: the heading, items on rows 1 to 23 with separators on
// rows 6 and 15, and blank rows below.
inline constexpr int kEepromGridRows = 30;
inline constexpr int kEepromFirstRow = 1;
inline constexpr int kEepromFinalRow = 23;
// Write and Default start here: the first three items are only ever read.
inline constexpr int kEepromFirstWrittenRow = 4;

// The items in row order.
std::span<const EepromItem> EepromItems();

// The item on a grid row; nullptr for the heading, separator and blank rows.
const EepromItem* EepromItemAt(int row);
// The item with this exact name ("data_in[0]"); nullptr if there is none.
const EepromItem* FindEepromItem(std::string_view name);

// An Updated Value as the user may type it: 1 to 4 hex digits, either case.
// Anything else (empty, longer, a sign, spaces) gives nullopt.
std::optional<std::uint16_t> ParseEepromValue(std::string_view text);

// A value as it is shown and sent: four upper-case hex digits.
std::string EepromValueText(std::uint16_t value);

}  // namespace corvane
