#include "eds/identity_values.h"

#include <gtest/gtest.h>

#include "eds/keyword_sections.h"

namespace corvane {
namespace {

TEST(IdentityValues, TheEmptyCellsAreAskedForInOrderAndFilledBack) {
  EdsDocument doc;
  doc.DeviceSection.SetCell(KeywordColumn::Value, DeviceRow::MajRev, "1");
  doc.DeviceSection.SetCell(KeywordColumn::Value, DeviceRow::Catalog, "CAT-1");
  std::vector<IdentityValue> missing = MissingIdentity(doc);
  std::vector<std::string> keywords;
  for (const IdentityValue& value : missing) keywords.push_back(value.Keyword);
  EXPECT_EQ(keywords, (std::vector<std::string>{"ProdCode", "MinRev", "ProdName", "DescText"}));
  EXPECT_TRUE(missing[0].Numeric);
  EXPECT_FALSE(missing[2].Numeric);

  missing[0].Value = "0x2A";
  missing[2].Value = "PX Series";  // MinRev and DescText left empty
  FillIdentity(doc, missing);
  EXPECT_EQ(doc.DeviceSection.Cell(KeywordColumn::Value, DeviceRow::ProdCode), "0x2A");
  EXPECT_EQ(doc.DeviceSection.Cell(KeywordColumn::Value, DeviceRow::ProdName), "PX Series");
  EXPECT_EQ(doc.DeviceSection.Cell(KeywordColumn::Value, DeviceRow::MajRev), "1");
  EXPECT_EQ(MissingIdentity(doc).size(), 2u);
}

TEST(IdentityValues, NumbersAreDecimalOrHexadecimalWithin16Bits) {
  const std::pair<const char*, bool> cases[] = {
      {"0", true},    {"6", true},      {"65535", true},    {"0x06", true},       {"0XfFfF", true},
      {"", false},    {"65536", false}, {"0x10000", false}, {"0x", false},        {"-1", false},
      {"1.5", false}, {"six", false},   {" 6", false},      {"000065535", false},
  };
  for (const auto& [text, ok] : cases) EXPECT_EQ(IsIdentityNumber(text), ok) << text;
}

}  // namespace
}  // namespace corvane
