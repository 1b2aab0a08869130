/*
 * Tests EdsDocument's fresh state and what its resets keep or drop. The document holds three
 * keyword tables (the [File] section, the [Device] section and the parameter class section), a
 * parameter table, a group table, the EDS text, per-drive counts and an Origin. Each table keeps
 * its headings in row 0, so real rows start at 1. ResetForReadOut, ClearReadOutTables and Clear
 * each give a different mix of kept and dropped state. The text checks follow the composed and
 * saved marks that MarkTablesComposed and MarkEdsTextSaved set. The last tests check the helpers
 * that turn a parameter number into its keyword and address, and move one row into and out of the
 * table.
 */
#include "eds/eds_document.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace corvane {
namespace {

std::string Blanks(std::size_t count) {
  return std::string(count, ' ');
}

// A line of the [IO_Info] block built the way it is laid out: blanks, the text,
// blanks up to column 56, the comment from column 57.
std::string IoLine(std::size_t blanks, const std::string& text, const std::string& comment) {
  // resize pads the line to 56 characters, so the comment starts at index 56, which is column 57.
  // A text longer than that would be cut off.
  std::string line = Blanks(blanks) + text;
  line.resize(56, ' ');
  return line + comment;
}

TEST(EdsDocument, FreshDocumentHoldsKeywordsAndPresets) {
  EdsDocument doc;
  struct Case {
    const EdsTable* table;
    int row;
    const char* keyword;
    const char* value;
  };
  // Row 0 holds the headings, so keyword rows count from 1. The presets ProdType "12", Descriptor
  // "03" and CfgAssembly "0" are the only values a fresh document fills in.
  const std::vector<Case> cases = {
      {&doc.FileSection, FileRow::DescText, "DescText", ""},
      {&doc.FileSection, FileRow::CreateDate, "CreateDate", ""},
      {&doc.FileSection, FileRow::CreateTime, "CreateTime", ""},
      {&doc.FileSection, FileRow::ModDate, "ModDate", ""},
      {&doc.FileSection, FileRow::ModTime, "ModTime", ""},
      {&doc.FileSection, FileRow::Revision, "Revision", ""},
      {&doc.DeviceSection, DeviceRow::VendCode, "VendCode", ""},
      {&doc.DeviceSection, DeviceRow::VendName, "VendName", ""},
      {&doc.DeviceSection, DeviceRow::ProdType, "ProdType", "12"},
      {&doc.DeviceSection, DeviceRow::ProdTypeStr, "ProdTypeStr", ""},
      {&doc.DeviceSection, DeviceRow::ProdCode, "ProdCode", ""},
      {&doc.DeviceSection, DeviceRow::MajRev, "MajRev", ""},
      {&doc.DeviceSection, DeviceRow::MinRev, "MinRev", ""},
      {&doc.DeviceSection, DeviceRow::ProdName, "ProdName", ""},
      {&doc.DeviceSection, DeviceRow::Catalog, "Catalog", ""},
      {&doc.ParamClassSection, ParamClassRow::MaxInst, "MaxInst", ""},
      {&doc.ParamClassSection, ParamClassRow::Descriptor, "Descriptor", "03"},
      {&doc.ParamClassSection, ParamClassRow::CfgAssembly, "CfgAssembly", "0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.table->Cell(KeywordColumn::Keyword, c.row), c.keyword);
    EXPECT_EQ(c.table->Cell(KeywordColumn::Value, c.row), c.value) << c.keyword;
    EXPECT_EQ(c.table->Cell(KeywordColumn::Description, c.row), "") << c.keyword;
  }
  // Counts include the heading row: 6 [File] keywords plus 1 gives 7, 9 [Device] keywords give 10,
  // and 3 class keywords give 4.
  EXPECT_EQ(doc.FileSection.RowCount(), 7);
  EXPECT_EQ(doc.DeviceSection.RowCount(), 10);
  EXPECT_EQ(doc.ParamClassSection.RowCount(), 4);

  EXPECT_EQ(doc.GroupTable.Cell(GroupColumn::Keyword, 1), "Group1");
  // The parameter and group tables each hold the heading row plus one empty row, the group row
  // already keyed Group1.
  EXPECT_EQ(doc.ParamTable.RowCount(), 2);
  EXPECT_EQ(doc.GroupTable.RowCount(), 2);
  EXPECT_TRUE(doc.EdsText.Empty());
  EXPECT_EQ(doc.ParamCount, 0u);
  EXPECT_EQ(doc.GroupCount, 0u);
  for (std::uint32_t count : doc.GroupParamCounts) EXPECT_EQ(count, 0u);
}

TEST(EdsDocument, HeadingsCarryTheirLeadingBlanks) {
  EdsDocument doc;
  for (const EdsTable* table : {&doc.FileSection, &doc.DeviceSection, &doc.ParamClassSection}) {
    EXPECT_EQ(table->Cell(0, 0), "");
    EXPECT_EQ(table->Cell(1, 0), Blanks(20) + "Value");
    EXPECT_EQ(table->Cell(2, 0), Blanks(20) + "Description");
  }
  EXPECT_EQ(doc.GroupTable.Cell(0, 0), "");
  EXPECT_EQ(doc.GroupTable.Cell(1, 0), Blanks(33) + "Name");
  EXPECT_EQ(doc.GroupTable.Cell(2, 0), Blanks(43) + "Parameter Number");

  const std::vector<std::string> paramHeadings = {
      "",      "Address", "Attribute", "Parameter Name", "Units", "Min", "Max", "Default",
      "Scale", "",        "",          "Illegal",        "Signed"};
  // Checked first so the loop cannot read past the 13 headings listed.
  ASSERT_EQ(doc.ParamTable.ColumnCount(), ParamColumn::Count);
  for (int column = 0; column < ParamColumn::Count; ++column) {
    EXPECT_EQ(doc.ParamTable.Cell(column, 0), paramHeadings[column]) << "column " << column;
  }
}

TEST(EdsDocument, ColumnWidthsAndRowHeightsForTheViews) {
  EdsDocument doc;
  EXPECT_EQ(doc.FileSection.ColumnWidths(), (std::vector<int>{81, 149, 185}));
  EXPECT_EQ(doc.DeviceSection.ColumnWidths(), (std::vector<int>{81, 333, 185}));
  EXPECT_EQ(doc.ParamClassSection.ColumnWidths(), (std::vector<int>{96, 149, 185}));
  // One width for each of the 13 parameter columns.
  EXPECT_EQ(doc.ParamTable.ColumnWidths(),
            (std::vector<int>{81, 62, 60, 160, 64, 64, 64, 64, 45, 19, 17, 47, 64}));
  EXPECT_EQ(doc.GroupTable.ColumnWidths(), (std::vector<int>{64, 245, 417}));
  EXPECT_EQ(doc.FileSection.RowHeight(), 24);
  EXPECT_EQ(doc.GroupTable.RowHeight(), 24);
}

TEST(EdsDocument, IoInfoIsTheFixedNineteenLineBlock) {
  const std::vector<std::string> expected = {
      IoLine(8, "Default      = 0x0001;", "$ Poll Only"),
      Blanks(8),
      IoLine(8, "PollInfo     = 0x0001,", "$ Poll Only"),
      IoLine(28, "1,", "$ Default Input  = Input1"),
      IoLine(28, "1;", "$ Default Output = Output1"),
      "",
      IoLine(8, "Input1       = 4,", "$ 4 bytes"),
      IoLine(23, "6,", "$ 6 bits are significant"),
      IoLine(23, "0x0001,", "$ Poll Only Connection"),
      IoLine(23, "\"Input Data & Output Status\",", "$ Name "),
      IoLine(23, "6, \"20 04 24 01 30 03\",", "$ Assembly Object Instance 1"),
      IoLine(23, "\"\";", "$ Help"),
      "",
      IoLine(8, "Output1      = 4,", "$ 4 bytes"),
      IoLine(23, "6,", "$ 6 bits are significant"),
      IoLine(23, "0x0001,", "$ Poll Only Connection"),
      IoLine(23, "\"Output Data\",", "$ Name "),
      IoLine(23, "6, \"20 04 24 02 30 03\",", "$ Assembly Object Instance 2"),
      IoLine(23, "\"\";", "$ Help"),
  };
  std::string joined;
  for (const std::string& line : expected) joined += line + "\n";
  // joined ends every line with "\n", the last one included. The second line is eight blanks, not
  // empty.
  EXPECT_EQ(EdsDocument::IoInfoText(), joined);

  // Spot-check the layout rule itself on one line, byte by byte.
  const std::string_view line1 = IoInfoLines()[0];
  EXPECT_EQ(line1.find('$'), 56u);  // column 57
  EXPECT_EQ(line1.substr(0, 8), Blanks(8));
  // The padding stops at column 57, so text after the comment is not padded and the line ends on
  // the comment's last letter.
  EXPECT_EQ(line1.back(), 'y');
  EXPECT_EQ(IoInfoLines()[9].back(), ' ');  // "$ Name " keeps its blank
}

// Every cell of a table, heading row included, as one comparable value.
std::vector<std::vector<std::string>> Cells(const EdsTable& table) {
  std::vector<std::vector<std::string>> cells;
  for (int row = 0; row < table.RowCount(); ++row) {
    auto& line = cells.emplace_back();
    for (int column = 0; column < table.ColumnCount(); ++column) {
      // Reads row by row, starting from heading row 0.
      line.push_back(table.Cell(column, row));
    }
  }
  return cells;
}

// Another drive's read-out, edited by hand afterwards: something in every table.
void FillAsAnEarlierDrive(EdsDocument& doc) {
  doc.EdsText.AppendLine("[File]");
  doc.FileSection.SetCell(KeywordColumn::Value, FileRow::DescText, "HLW620 Drives");
  doc.FileSection.SetCell(KeywordColumn::Value, FileRow::CreateDate, "01-02-2026");
  // Fills device rows 1 through Count - 1. ProdName is row 8, so it reads "old8".
  for (int row = 1; row < DeviceRow::Count; ++row) {
    doc.DeviceSection.SetCell(KeywordColumn::Value, row, "old" + std::to_string(row));
  }
  doc.ParamClassSection.SetCell(KeywordColumn::Value, ParamClassRow::MaxInst, "238");
  doc.ParamClassSection.SetCell(KeywordColumn::Value, ParamClassRow::CfgAssembly, "7");
  // A heading row plus three parameter rows. Each cell is "p" plus its column index, so the Signed
  // column, the last of the 13, holds "p12".
  doc.ParamTable.SetRowCount(4);
  for (int row = 1; row < 4; ++row) {
    for (int column = 0; column < ParamColumn::Count; ++column) {
      doc.ParamTable.SetCell(column, row, "p" + std::to_string(column));
    }
  }
  doc.GroupTable.SetRowCount(3);
  doc.GroupTable.SetCell(GroupColumn::Name, 1, "Basic");
  doc.GroupTable.SetCell(GroupColumn::Params, 1, "1, 2;");
  doc.GroupTable.SetCell(GroupColumn::Keyword, 2, "Group2");
  doc.GroupTable.SetCell(GroupColumn::Params, 2, "3;");
  doc.ParamCount = 3;
  doc.GroupCount = 2;
  doc.GroupParamCounts[0] = 2;
  doc.GroupParamCounts[19] = 1;
  // Every case starts from a read-out origin; the later test then overwrites Origin.
  doc.Origin = {TablesHold::ReadOut, {}, {}};
}

TEST(EdsDocument, RefusedStartResetsTheTextAndMarksAndKeepsTheUsersEdits) {
  EdsDocument doc;
  FillAsAnEarlierDrive(doc);

  // Cuts the parameter table back to two rows and clears row 1's Illegal mark. It keeps row 1's
  // other cells, the group cells and the device values, and zeroes the counts.
  doc.ResetForReadOut();

  EXPECT_TRUE(doc.EdsText.Empty());
  EXPECT_FALSE(doc.TablesComplete());
  EXPECT_EQ(doc.ParamTable.RowCount(), 2);
  EXPECT_EQ(doc.ParamTable.Cell(ParamColumn::Illegal, 1), "");
  EXPECT_EQ(doc.ParamTable.Cell(ParamColumn::Signed, 1), "p12") << "kept by a refused Start";
  EXPECT_EQ(doc.GroupTable.Cell(GroupColumn::Params, 1), "1, 2;") << "kept by a refused Start";
  EXPECT_EQ(doc.DeviceSection.Cell(KeywordColumn::Value, DeviceRow::ProdName), "old8");
  EXPECT_EQ(doc.ParamCount, 0u);
  EXPECT_EQ(doc.GroupCount, 0u);
  for (std::uint32_t count : doc.GroupParamCounts) EXPECT_EQ(count, 0u);

  // Marks of the cut rows do not come back when the next read-out grows the table.
  doc.ParamTable.SetRowCount(4);
  EXPECT_EQ(doc.ParamTable.Cell(ParamColumn::Illegal, 3), "");
}

// Start, refused or not, leaves nothing to compose; but the tables of a file
// shown for viewing stay read-only until a read-out or New replaces them, as
// they still cannot hold what the user would type.
TEST(EdsDocument, StartLeavesNothingToComposeAndAViewedFileReadOnly) {
  struct Case {
    TablesOrigin origin;
    bool readOnlyAfterRefusedStart;
  };
  const Case cases[] = {
      {{TablesHold::ReadOut, {}, {}}, false},
      {{TablesHold::OpenedFile, DriveFamily::OrsolanQrt410, {}}, false},
      {{TablesHold::ViewOnlyFile, {}, "a line the tables cannot hold"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.origin.Holds));
    EdsDocument doc;
    FillAsAnEarlierDrive(doc);
    doc.Origin = c.origin;
    // Runs whatever the origin was. Only a view-only file stays read-only afterwards, and it keeps
    // its reason.
    doc.ResetForReadOut();
    EXPECT_FALSE(doc.TablesComplete());
    EXPECT_FALSE(doc.FromFile()) << "a recompose would date a file no longer there";
    EXPECT_EQ(doc.TablesReadOnly(), c.readOnlyAfterRefusedStart);
    EXPECT_EQ(doc.ViewOnlyReason(), c.origin.ViewOnlyReason);
    // Clearing for a read-out that actually runs lifts read-only and drops the layout family, even
    // the one an opened file gave.
    doc.ClearReadOutTables();
    EXPECT_FALSE(doc.TablesReadOnly()) << "a read-out that runs fills them anew";
    EXPECT_FALSE(doc.LayoutFamily().has_value());
  }
}

// A read-out that really starts, and File > New, leave every table as a new
// document has it: nothing of the earlier drive can reach the next one's EDS.
TEST(EdsDocument, ReadOutStartAndNewLeaveEveryTableAsANewDocumentHasIt) {
  const EdsDocument fresh;
  for (const bool viaNew : {false, true}) {
    SCOPED_TRACE(viaNew ? "File > New" : "Start");
    EdsDocument doc;
    FillAsAnEarlierDrive(doc);
    // The saved text is "[File]". After Start the same text appended again counts as saved,
    // because ResetForReadOut keeps the mark. After Clear it counts as unsaved.
    doc.MarkEdsTextSaved();
    if (viaNew) {
      doc.Clear();
    } else {
      doc.ResetForReadOut();
      doc.ClearReadOutTables();
    }
    EXPECT_EQ(Cells(doc.FileSection), Cells(fresh.FileSection));
    EXPECT_EQ(Cells(doc.DeviceSection), Cells(fresh.DeviceSection));
    EXPECT_EQ(Cells(doc.ParamClassSection), Cells(fresh.ParamClassSection));
    EXPECT_EQ(Cells(doc.ParamTable), Cells(fresh.ParamTable));
    EXPECT_EQ(Cells(doc.GroupTable), Cells(fresh.GroupTable));
    EXPECT_TRUE(doc.EdsText.Empty());
    EXPECT_FALSE(doc.TablesComplete());
    doc.EdsText.AppendLine("[File]");
    EXPECT_EQ(doc.EdsTextUnsaved(), viaNew) << "New forgets what was saved before";
  }
}

// Typed text is a text that differs from the one last composed or opened:
// what Recompose asks about before it replaces the text.
TEST(EdsDocument, TypedTextIsWhatDiffersFromTheTextLastComposed) {
  EdsDocument doc;
  EXPECT_FALSE(doc.EdsTextTyped()) << "no text";
  doc.EdsText.AppendLine("[File]");
  EXPECT_TRUE(doc.EdsTextTyped()) << "nothing was composed";
  doc.MarkTablesComposed();
  EXPECT_FALSE(doc.EdsTextTyped());
  doc.EdsText.AppendLine("$ note");
  EXPECT_TRUE(doc.EdsTextTyped());
  doc.MarkEdsTextSaved();
  EXPECT_TRUE(doc.EdsTextTyped()) << "saving keeps it typed: a recompose still loses it";
  // Matches the composed text only if AppendLine ends the line with "\n".
  doc.EdsText.SetText("[File]\n");
  EXPECT_FALSE(doc.EdsTextTyped()) << "typed back as composed";
  doc.Clear();
  doc.EdsText.AppendLine("[File]");
  EXPECT_TRUE(doc.EdsTextTyped()) << "New forgets the composed text";
}

TEST(ParamTable, KeywordAndAddressOfParameterN) {
  struct Case {
    std::uint16_t number;
    const char* keyword;
    const char* address;
  };
  // The address is the number as two hex bytes, low byte first: 300 is 0x012C, written "2C 01".
  for (Case c : {Case{1, "Param1", "01 00"}, Case{12, "Param12", "0C 00"},
                 Case{300, "Param300", "2C 01"}, Case{65535, "Param65535", "FF FF"}}) {
    EXPECT_EQ(ParamKeyword(c.number), c.keyword);
    EXPECT_EQ(ParamAddress(c.number), c.address);
  }
}

TEST(ParamTable, EntryRoundTripsThroughTheColumnsAndLeavesPictureColumnsEmpty) {
  EdsDocument doc;
  // Rows 0 through 300, so row 300 is the last and row 301 does not exist.
  doc.ParamTable.SetRowCount(301);
  // The entry has 11 fields against the table's 13 columns. The two picture columns have no field,
  // so writing leaves them empty.
  const ParameterEntry entry{"Param300", "2C 01", "0x64", "Speed Limit", "Hz", "0", "600", "60",
                             "1",        "",      "V"};
  WriteParameterEntry(doc.ParamTable, 300, entry);
  EXPECT_EQ(ReadParameterEntry(doc.ParamTable, 300), entry);
  EXPECT_EQ(doc.ParamTable.Cell(ParamColumn::Keyword, 300), "Param300");
  EXPECT_EQ(doc.ParamTable.Cell(ParamColumn::Address, 300), "2C 01");
  EXPECT_EQ(doc.ParamTable.Cell(ParamColumn::Signed, 300), "V");
  EXPECT_EQ(doc.ParamTable.Cell(ParamColumn::ReadOnlyPicture, 300), "");
  EXPECT_EQ(doc.ParamTable.Cell(ParamColumn::DecimalsPicture, 300), "");
  // A row past the end throws instead of returning blanks.
  EXPECT_THROW(ReadParameterEntry(doc.ParamTable, 301), std::out_of_range);
}

TEST(ParamTable, OnlyTheExactYesMarkCountsAsYes) {
  EXPECT_TRUE(IsYesMark("V"));
  // Lower case, trailing blanks and repeats all count as no.
  for (const char* no : {"", "v", "V ", "Y", "VV"}) EXPECT_FALSE(IsYesMark(no)) << no;
}

}  // namespace
}  // namespace corvane
