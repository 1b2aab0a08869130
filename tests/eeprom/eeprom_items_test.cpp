// The item table's lookups and the rule for typed Updated Values.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "eeprom/eeprom_items.h"

namespace corvane {
namespace {

TEST(EepromItems, RowsHoldTwentyOneItemsAroundTwoSeparators) {
  EXPECT_EQ(EepromItems().size(), 21u);
  int previous = 0;
  for (const EepromItem& item : EepromItems()) {
    // Rows strictly increase, so item order and row order agree.
    EXPECT_GT(item.Row, previous) << item.Name;
    EXPECT_EQ(EepromItemAt(item.Row), &item);
    EXPECT_EQ(FindEepromItem(item.Name), &item);
    // An item is written exactly when its row is at or past kEepromFirstWrittenRow.
    EXPECT_EQ(item.Written, item.Row >= kEepromFirstWrittenRow) << item.Name;
    previous = item.Row;
  }
  // Separator rows, row 0 and rows outside the table all give nullptr.
  for (int row : {0, 6, 15, 24, 29, 30, -1}) EXPECT_EQ(EepromItemAt(row), nullptr) << row;
  // Names are matched whole and by case: neither a prefix nor upper case finds an item.
  EXPECT_EQ(FindEepromItem("data_in"), nullptr);
  EXPECT_EQ(FindEepromItem("DLEN_IN"), nullptr);
}

// The typed text must be one to four hex digits in either case. Spaces, signs, a 0x prefix and an
// embedded NUL are refused, and so is "00002", even though its value would fit.
TEST(EepromItems, UpdatedValueIsOneToFourHexDigitsWrittenAsFour) {
  const struct {
    std::string typed;
    std::optional<std::uint16_t> value;
  } cases[] = {
      {"2002", 0x2002},        {"5", 0x0005},           {"ab", 0x00AB},
      {"FfFf", 0xFFFF},        {"0000", 0x0000},        {"", std::nullopt},
      {"12345", std::nullopt}, {"00002", std::nullopt}, {"12G4", std::nullopt},
      {" 12", std::nullopt},   {"12 ", std::nullopt},   {"-1", std::nullopt},
      {"+1", std::nullopt},    {"0x12", std::nullopt},  {std::string("1\0", 2), std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseEepromValue(c.typed), c.value) << '"' << c.typed << '"';
    if (c.value) {
      // Each accepted value survives a round trip through its four-digit text.
      EXPECT_EQ(ParseEepromValue(EepromValueText(*c.value)), c.value);
    }
  }
  EXPECT_EQ(EepromValueText(0x00AB), "00AB");
  EXPECT_EQ(EepromValueText(0x2002), "2002");
}

}  // namespace
}  // namespace corvane
