/*
 * Tests for the drive identity helpers. MissingIdentity lists the empty identity cells in a fixed
 * order, each with a Numeric flag, and FillIdentity writes back only the values the user entered.
 * IdentityTextProblem returns a message naming the first character an EDS string cannot hold, with
 * its code point and 1-based position, or an empty string when the text is taken. IdentityLatin1
 * then gives the single-byte text. IsIdentityNumber accepts decimal or 0x/0X hexadecimal up to
 * 65535.
 */
#include "eds/identity_values.h"

#include <gtest/gtest.h>

#include "eds/keyword_sections.h"

namespace corvane {
namespace {

TEST(IdentityValues, TheEmptyCellsAreAskedForInOrderAndFilledBack) {
  EdsDocument doc;
  doc.DeviceSection.SetCell(KeywordColumn::Value, DeviceRow::MajRev, "1");
  doc.DeviceSection.SetCell(KeywordColumn::Value, DeviceRow::Catalog, "CAT-1");
  // MajRev and Catalog were set, so only the four empty cells are listed, in the order the test
  // expects.
  std::vector<IdentityValue> missing = MissingIdentity(doc);
  std::vector<std::string> keywords;
  for (const IdentityValue& value : missing) keywords.push_back(value.Keyword);
  EXPECT_EQ(keywords, (std::vector<std::string>{"ProdCode", "MinRev", "ProdName", "DescText"}));
  EXPECT_TRUE(missing[0].Numeric);
  EXPECT_FALSE(missing[2].Numeric);

  missing[0].Value = "0x2A";
  missing[2].Value = "PX Series";  // MinRev and DescText left empty
  // Entries left empty are not written, so MinRev and DescText stay missing and a second call
  // lists 2.
  FillIdentity(doc, missing);
  EXPECT_EQ(doc.DeviceSection.Cell(KeywordColumn::Value, DeviceRow::ProdCode), "0x2A");
  EXPECT_EQ(doc.DeviceSection.Cell(KeywordColumn::Value, DeviceRow::ProdName), "PX Series");
  EXPECT_EQ(doc.DeviceSection.Cell(KeywordColumn::Value, DeviceRow::MajRev), "1");
  EXPECT_EQ(MissingIdentity(doc).size(), 2u);
}

// One rule for the Drive Identity dialog and --device: what the EDS's quoted
// single-byte text can hold.
TEST(IdentityValues, TextIsWhatAnEdsStringCanHold) {
  const struct {
    // Each case holds the entered text, the expected message, and the Latin-1 bytes it should
    // become when it is taken.
    std::u32string Text;
    std::string Problem;  // empty: taken
    std::string Latin1;
  } cases[] = {
      {U"PX Series 7", "", "PX Series 7"},
      {U"\u00c4\u00d6\u00fc 50 \u00b0C", "",
       "\xC4\xD6\xFC 50 \xB0"
       "C"},
      {U"a\"b",
       "ProdName cannot hold a double quote, which would end the EDS string: U+0022, "
       "character 2 of the value",
       ""},
      {U"a;b",
       "ProdName cannot hold a semicolon, which ends an EDS entry: U+003B, character 2 of "
       "the value",
       ""},
      {U"a\\b",
       "ProdName cannot hold a backslash, which EDS readers take for an escape: "
       "U+005C, character 2 of the value",
       ""},
      {U"a\tb",
       "ProdName cannot hold a control character (a tab or a line end is one): U+0009, "
       "character 2 of the value",
       ""},
      {U"a\u0085",
       "ProdName cannot hold a control character (a tab or a line end is one): "
       "U+0085, character 2 of the value",
       ""},
      {U"5 \u20ac",
       "ProdName cannot hold a character the EDS's single-byte text (Latin-1) does "
       "not have: U+20AC, character 3 of the value",
       ""},
      {U"\U0001F600",
       "ProdName cannot hold a character the EDS's single-byte text (Latin-1) "
       "does not have: U+1F600, character 1 of the value",
       ""},
  };
  for (const auto& c : cases) {
    // The first argument only names the value inside the message.
    EXPECT_EQ(IdentityTextProblem("ProdName", c.Text), c.Problem);
    if (c.Problem.empty()) {
      EXPECT_EQ(IdentityLatin1(c.Text), c.Latin1);
    }
  }
}

TEST(IdentityValues, NumbersAreDecimalOrHexadecimalWithin16Bits) {
  const std::pair<const char*, bool> cases[] = {
      {"0", true},    {"6", true},      {"65535", true},    {"0x06", true},       {"0XfFfF", true},
      {"", false},    {"65536", false}, {"0x10000", false}, {"0x", false},        {"-1", false},
      {"1.5", false}, {"six", false},   {" 6", false},      {"000065535", false},
  };
  // "0x" has no digits and " 6" has a leading blank, so both are refused. "000065535" is refused
  // even though its value fits in 16 bits.
  for (const auto& [text, ok] : cases) EXPECT_EQ(IsIdentityNumber(text), ok) << text;
}

}  // namespace
}  // namespace corvane
