// The identity a family or series writes into the document.

#include <gtest/gtest.h>

#include "acquire/drive_identity.h"
#include "acquire/drive_profiles.h"
#include "eds/eds_document.h"

namespace corvane {
namespace {

std::string Device(const EdsDocument& document, int row) {
  return document.DeviceSection.Cell(KeywordColumn::Value, row);
}

DriveIdentity Qdr(std::uint8_t code, std::uint8_t groups) {
  DriveIdentity identity;
  identity.SeriesCode = code;
  identity.GroupCount = groups;
  return identity;
}

// Series code 2 is the H series. The product name, the catalog text and the file description all
// carry the letter H. The group table ends with one row more than the group count of 11.
TEST(WriteIdentity, SeriesHWritesItsProductAndElevenGroups) {
  EdsDocument document;
  // The caption names the product without its vendor. The test later checks that the other
  // families return their own caption, or none at all.
  const auto caption = WriteIdentity(document, DriveFamily::VelkoQdr, Qdr(2, 11));
  EXPECT_EQ(caption, "Reading the parameters from the QDR-H drive ...");
  EXPECT_EQ(Device(document, DeviceRow::VendCode), "415");
  EXPECT_EQ(Device(document, DeviceRow::VendName), "VELKO ELECTRONIC, INC.");
  EXPECT_EQ(Device(document, DeviceRow::ProdType), "12");
  EXPECT_EQ(Device(document, DeviceRow::ProdTypeStr), "Communications Adapter");
  EXPECT_EQ(Device(document, DeviceRow::ProdCode), "0x12");
  EXPECT_EQ(Device(document, DeviceRow::MajRev), "1");
  EXPECT_EQ(Device(document, DeviceRow::MinRev), "1");
  EXPECT_EQ(Device(document, DeviceRow::ProdName), "Velko QDR-H");
  EXPECT_EQ(Device(document, DeviceRow::Catalog),
            "Velko QDR-H Drive DeviceNet communication module");
  EXPECT_EQ(document.FileSection.Cell(KeywordColumn::Value, FileRow::DescText), "TQ-31H EDS File");
  // Twelve rows for eleven groups. Rows 1 to 11 hold the groups, and every case below keeps the
  // same "count plus one" rule, for example 8 groups giving 9 rows.
  ASSERT_EQ(document.GroupTable.RowCount(), 12);
  EXPECT_EQ(document.GroupTable.Cell(GroupColumn::Keyword, 11), "Group11");
  EXPECT_EQ(document.GroupTable.Cell(GroupColumn::Name, 1), "User Parameters");
  EXPECT_EQ(document.GroupTable.Cell(GroupColumn::Name, 11), "PID Parameters");
}

// Series code 8 has no letter. The product name and the description fall back to the bare "QDR-"
// and "TQ-31" forms. A product code and a group name written beforehand survive, while the group
// keyword is still written.
TEST(WriteIdentity, UnknownSeriesLeavesProdCodeAndGroupNames) {
  EdsDocument document;
  document.DeviceSection.SetCell(KeywordColumn::Value, DeviceRow::ProdCode, "0x14");
  document.GroupTable.SetCell(GroupColumn::Name, 1, "earlier name");
  // The trailing "QDR-" in the caption shows that the series letter came out empty rather than as
  // an error.
  const auto caption = WriteIdentity(document, DriveFamily::VelkoQdr, Qdr(8, 1));
  EXPECT_EQ(caption, "Reading the parameters from the QDR- drive ...");
  EXPECT_EQ(Device(document, DeviceRow::ProdName), "Velko QDR-");
  EXPECT_EQ(document.FileSection.Cell(KeywordColumn::Value, FileRow::DescText), "TQ-31 EDS File");
  EXPECT_EQ(Device(document, DeviceRow::ProdCode), "0x14");
  EXPECT_EQ(document.GroupTable.Cell(GroupColumn::Name, 1), "earlier name");
  EXPECT_EQ(document.GroupTable.Cell(GroupColumn::Keyword, 1), "Group1");
}

// Each case checks the row count, the keyword of the last row, and chosen rows of the Name column.
// This shows that the names come from a per-family or per-series list cut or padded to the
// reported count.
TEST(WriteIdentity, GroupNamesFollowTheReportedCount) {
  struct Case {
    const char* name;
    DriveFamily family;
    DriveIdentity identity;
    int rows;
    std::vector<std::pair<int, std::string>> names;
  };
  // Brace-initialised identities fill DriveIdentity's fields in declaration order, so {{}, 8, 105}
  // leaves the first field value-initialised.
  const Case cases[] = {
      {"hlw620 with 8 groups",
       DriveFamily::OrsolanHlw620,
       {{}, 8, 0},
       9,
       {{1, "Group 20: MACRO"}, {8, "Group 90: COMMUN"}}},
      // Fewer groups than names: the names past the table are not written.
      {"qrt410 with 3 groups",
       DriveFamily::OrsolanQrt410,
       {{}, 3, 105},
       4,
       {{1, "BASIC GROUPING (Quick Start)"}, {3, "OUTPUTS"}}},
      // More groups than names: the extra rows have a keyword and no name.
      {"series N with 11 groups",
       DriveFamily::VelkoQdr,
       Qdr(3, 11),
       12,
       {{10, "Communication Parameters"}, {11, ""}}},
      {"series W",
       DriveFamily::VelkoQdr,
       Qdr(4, 11),
       12,
       {{1, "System Parameters"}, {11, "Speed Feedback Parameters"}}},
      {"series K",
       DriveFamily::VelkoQdr,
       Qdr(5, 12),
       13,
       {{12, "Fan and Pump Control Parameters"}}},
      {"series P", DriveFamily::VelkoQdr, Qdr(6, 12), 13, {{12, "Hide Parameters"}}},
      {"series R", DriveFamily::VelkoQdr, Qdr(0, 1), 2, {{1, "Group1"}}},
  };
  // The last row's keyword is "Group" plus its index, so 9 rows end with "Group8". This confirms
  // that keywords are numbered up to the reported count even where no name exists.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EdsDocument document;
    WriteIdentity(document, c.family, c.identity);
    ASSERT_EQ(document.GroupTable.RowCount(), c.rows);
    EXPECT_EQ(document.GroupTable.Cell(GroupColumn::Keyword, c.rows - 1),
              "Group" + std::to_string(c.rows - 1));
    for (const auto& [row, name] : c.names) {
      EXPECT_EQ(document.GroupTable.Cell(GroupColumn::Name, row), name) << "row " << row;
    }
  }
}

// The QRT410 version 105 shows up in the product name as "1.05", the same text Qrt410VersionText
// gives.
TEST(WriteIdentity, OemFamiliesWriteTheirOwnModule) {
  EdsDocument document;
  EXPECT_EQ(WriteIdentity(document, DriveFamily::OrsolanQrt410, {{}, 8, 105}),
            "Reading the parameters from the QRT410 drive ...");
  EXPECT_EQ(Device(document, DeviceRow::VendCode), "37");
  EXPECT_EQ(Device(document, DeviceRow::VendName), "Orsolan");
  EXPECT_EQ(Device(document, DeviceRow::ProdTypeStr), "QRTDN");
  EXPECT_EQ(Device(document, DeviceRow::ProdCode), "0x10");
  EXPECT_EQ(Device(document, DeviceRow::ProdName), "QRT410 Drives(1.05)");
  EXPECT_EQ(Device(document, DeviceRow::Catalog), "QRT410 Drive DeviceNet Communication Module");
  EXPECT_EQ(document.FileSection.Cell(KeywordColumn::Value, FileRow::DescText), "QRTDN EDS File");

  // The second write reuses the same document, so every HLW620 value shown replaces the QRT410
  // one. The HLW620 product name carries no version.
  EXPECT_EQ(WriteIdentity(document, DriveFamily::OrsolanHlw620, {{}, 8, 0}),
            "Reading the parameters from the HLW620 drive ...");
  EXPECT_EQ(Device(document, DeviceRow::ProdTypeStr), "HLWDN");
  EXPECT_EQ(Device(document, DeviceRow::ProdCode), "0x06");
  EXPECT_EQ(Device(document, DeviceRow::ProdName), "HLW620 Drives");
  EXPECT_EQ(Device(document, DeviceRow::Catalog), "HLW620 Drive DeviceNet Communication Module");
  EXPECT_EQ(document.FileSection.Cell(KeywordColumn::Value, FileRow::DescText), "HLWDN EDS File");
}

// Every device row from 1 up and the file description are preset to "before". This makes any row
// LumetPx writes stand out. It returns no caption.
TEST(WriteIdentity, PxChangesOnlyTheVendorAndProductType) {
  EdsDocument document;
  for (int row = 1; row < DeviceRow::Count; ++row) {
    document.DeviceSection.SetCell(KeywordColumn::Value, row, "before");
  }
  document.FileSection.SetCell(KeywordColumn::Value, FileRow::DescText, "before");
  EXPECT_EQ(WriteIdentity(document, DriveFamily::LumetPx, {}), std::nullopt);
  EXPECT_EQ(Device(document, DeviceRow::VendCode), "415");
  EXPECT_EQ(Device(document, DeviceRow::VendName), "VELKO ELECTRONIC, INC.");
  EXPECT_EQ(Device(document, DeviceRow::ProdTypeStr), "PX-DN");
  for (int row : {DeviceRow::ProdType, DeviceRow::ProdCode, DeviceRow::MajRev, DeviceRow::MinRev,
                  DeviceRow::ProdName, DeviceRow::Catalog}) {
    EXPECT_EQ(Device(document, row), "before") << "row " << row;
  }
  EXPECT_EQ(document.FileSection.Cell(KeywordColumn::Value, FileRow::DescText), "before");
  // The group table still has only its two rows, so this call adds no groups.
  EXPECT_EQ(document.GroupTable.RowCount(), 2);
}

// The value is read as hundredths. For example, 7 gives "0.07", with the fraction always two
// digits. 255, the largest uint8_t, gives "2.55".
TEST(Qrt410VersionText, HundredthsWithTwoDigits) {
  EXPECT_EQ(Qrt410VersionText(105), "1.05");
  EXPECT_EQ(Qrt410VersionText(7), "0.07");
  EXPECT_EQ(Qrt410VersionText(230), "2.30");
  EXPECT_EQ(Qrt410VersionText(255), "2.55");
}

// The frames are hex text, two digits per field. GroupSizeRequest(11, 0) yields 0C, one above its
// first argument, while AttributeRequest writes its group and index as given. The last field
// depends on the family (0F, 12, 13 for QDR, QRT410, HLW620), and LumetPx has no attribute request
// at all.
TEST(Requests, FieldsAreTwoHexDigits) {
  EXPECT_EQ(GroupSizeRequest(11, 0), "FF030C000001");
  EXPECT_EQ(GroupSizeRequest(3, 2), "FF0304020001");
  EXPECT_EQ(AttributeRequest(DriveFamily::VelkoQdr, 3, 12), "FF03030C000F");
  EXPECT_EQ(AttributeRequest(DriveFamily::OrsolanQrt410, 0, 255), "FF0300FF0012");
  EXPECT_EQ(AttributeRequest(DriveFamily::OrsolanHlw620, 7, 1), "FF0307010013");
  EXPECT_THROW(AttributeRequest(DriveFamily::LumetPx, 0, 0), std::logic_error);
}

}  // namespace
}  // namespace corvane
