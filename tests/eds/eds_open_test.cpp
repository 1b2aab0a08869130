/*
 * Checks OpenEds in four ways. A file the writer made fills the document's tables so that
 * recomposing them gives the same bytes, whichever family is chosen. An edit in the tables shows
 * up in the recomposed text. A file the tables cannot reproduce opens view-only with a reason, and
 * its text is kept as read. Bytes that are no EDS throw EdsReadError and leave the document as it
 * was. Comparisons go through EdsFileBytes, the bytes a save would write.
 */
#include "eds/files/eds_open.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "eds/eds_document.h"
#include "eds/eds_file_bytes.h"
#include "eds/eds_writer.h"
#include "sample_documents.h"

namespace corvane {
namespace {

// Binary mode keeps the golden file's CR LF bytes for the byte-for-byte comparisons.
std::string ReadGolden(const char* name) {
  std::ifstream in(std::string(CORVANE_SOURCE_DIR) + "/tests/eds/golden/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// What saving the recomposed tables would write.
std::string Recomposed(const EdsDocument& document, DriveFamily chosen = DriveFamily::LumetPx) {
  // The layout family the document recorded on opening wins; chosen is used only when LayoutFamily
  // has no value.
  return EdsFileBytes(CreateEDS(document, document.LayoutFamily().value_or(chosen)).Text);
}

// Composes with the given family, whatever the document recorded, to make new writer files.
std::string Composed(const EdsDocument& document, DriveFamily family) {
  return EdsFileBytes(CreateEDS(document, family).Text);
}

// Files the writer makes, in each [Groups] layout: one row per group, one
// group over several lines (50 ends a line and leaves a blank one after), the
// same product code on QRT410 (one line and a blank one), no parameters.
std::vector<std::pair<std::string, std::string>> WriterFiles() {
  std::vector<std::pair<std::string, std::string>> files = {
      {"single_group.eds", ReadGolden("single_group.eds")},
      {"group_per_row.eds", ReadGolden("group_per_row.eds")}};
  // Sixty and fifty parameters give the two line-wrapping shapes of one large group. Row 7 differs
  // from the rest, so the rows are not all alike.
  for (std::uint32_t count : {60u, 50u}) {
    EdsDocument document;
    fakes::FillIdentity(document, "0x10", "Velko QDR-W");
    std::vector<fakes::SampleParam> params(count, {"0x64", "Speed", "Hz", "0", "600", "60", "1"});
    params[7] = {"0x30", "Bias", "%", "-100", "100", "-5", "2", "", "V"};
    fakes::FillParams(document, params);
    fakes::FillSingleGroup(document, "All", count);
    files.emplace_back("single group of " + std::to_string(count),
                       Composed(document, DriveFamily::VelkoQdr));
  }
  {
    EdsDocument document;
    fakes::FillIdentity(document, "0x10", "QRT410 Drives(1.05)");
    fakes::FillParams(document, std::vector<fakes::SampleParam>(
                                    30, {"0x64", "Speed", "Hz", "0", "600", "60", "1"}));
    fakes::FillGroups(document, {{"All", 1, 30}});
    files.emplace_back("QRT410 single group", Composed(document, DriveFamily::OrsolanQrt410));
  }
  {
    EdsDocument document;
    fakes::FillIdentity(document, "0x2A", "Lumet PX");
    // No parameters are filled and the group count is set to zero, giving the smallest file the
    // writer makes.
    document.GroupCount = 0;
    files.emplace_back("no parameters", Composed(document, DriveFamily::LumetPx));
  }
  return files;
}

TEST(EdsOpenTest, EveryFileOfTheWriterOpensForEditingAndRecomposesToItsBytes) {
  for (const auto& [name, bytes] : WriterFiles()) {
    SCOPED_TRACE(name);
    EdsDocument document;
    const OpenedEds opened = OpenEds(document, bytes);
    EXPECT_TRUE(opened.Editable()) << opened.ViewOnlyReason;
    EXPECT_TRUE(document.TablesComplete());
    EXPECT_FALSE(document.EdsTextUnsaved());
    // Opening keeps the file's own text: its save bytes equal the file, and it is not marked
    // unsaved.
    EXPECT_EQ(EdsFileBytes(document.EdsText.Text()), bytes);
    // Whatever family the window has chosen, the file's own layout is kept.
    for (DriveFamily chosen : {DriveFamily::VelkoQdr, DriveFamily::OrsolanQrt410}) {
      // Passing families other than the file's own shows that the recorded layout, not the
      // window's choice, decides the recomposed bytes.
      EXPECT_EQ(Recomposed(document, chosen), bytes);
    }
  }
}

TEST(EdsOpenTest, TablesHoldTheFileByMeaning) {
  EdsDocument document;
  const OpenedEds opened = OpenEds(document, ReadGolden("single_group.eds"));
  ASSERT_TRUE(opened.Editable()) << opened.ViewOnlyReason;
  EXPECT_EQ(document.DeviceSection.Cell(KeywordColumn::Value, DeviceRow::ProdName), "Velko QDR-W");
  EXPECT_EQ(document.FileSection.Cell(KeywordColumn::Value, FileRow::DescText), "Sample EDS File");
  EXPECT_EQ(document.ParamCount, 4u);
  // Rows count from 1; row 3 is the third parameter, read back from the table cells.
  const ParameterEntry third = ReadParameterEntry(document.ParamTable, 3);
  EXPECT_EQ(third.Name, "Torque Bias");
  EXPECT_EQ(third.Address, "03 00");
  EXPECT_EQ(third.Min, "-100");
  EXPECT_EQ(third.Signed, "V");
  EXPECT_EQ(document.GroupCount, 1);
  EXPECT_EQ(third.Illegal, "") << "0 lies within -100 to 100";
  // An edit in the tables reaches the recomposed text, nowhere else.
  document.ParamTable.SetCell(ParamColumn::Max, 3, "90");
  const std::string before = ReadGolden("single_group.eds");
  const std::string after = Recomposed(document);
  ASSERT_NE(after, before);
  EXPECT_NE(after.find("-100, 90, "), std::string::npos);
  EXPECT_EQ(after.size(), before.size() - 1);
}

// A default outside its range is marked in the Params grid, as a read-out
// marks it, and the file still opens for editing: keeping it is the user's call.
TEST(EdsOpenTest, DefaultOutsideItsRangeIsMarked) {
  std::string bytes = ReadGolden("single_group.eds");
  const std::size_t at = bytes.find("0, 600, 60, ");
  ASSERT_NE(at, std::string::npos);
  // The 12 characters of "0, 600, 60, " become "0, 600, 700, ", putting the default above its
  // maximum of 600. Only row 2 must then carry V in the Illegal column.
  bytes.replace(at, 12, "0, 600, 700, ");
  EdsDocument document;
  const OpenedEds opened = OpenEds(document, bytes);
  EXPECT_TRUE(opened.Editable()) << opened.ViewOnlyReason;
  for (int row = 1; row <= 4; ++row) {
    EXPECT_EQ(document.ParamTable.Cell(ParamColumn::Illegal, row), row == 2 ? "V" : "")
        << "row " << row;
  }
}

// One change to the golden file that the tables cannot reproduce, with the words expected in the
// view-only reason.
struct Misfit {
  std::string Case;
  std::string From;  // replaced in single_group.eds
  std::string To;
  std::string Reason;  // part of the view-only reason
};

// A file the tables cannot reproduce opens for viewing: its text stays as it
// is, the tables cannot be recomposed over it, and the reason names what.
TEST(EdsOpenTest, FileTheTablesCannotHoldOpensForViewingOnlyAndSaysWhy) {
  // The last case has identical From and To; the loop truncates its final CR LF instead of
  // replacing. The line numbers in the reasons are those of the added or re-spaced lines in the
  // golden file.
  const std::vector<Misfit> cases = {
      {"another section", "[ParamClass]", "[Assembly]\r\n        Revision = 1;\r\n\r\n[ParamClass]",
       "[Assembly] section"},
      {"another [IO_Info]", "$ Poll Only\r\n", "$ Poll only\r\n", "[IO_Info] block is not the one"},
      {"a keyword the tables lack", "        Revision     = 1.00;\r\n",
       "        Revision     = 1.00;\r\n        HomeURL      = \"x\";\r\n", "line 8"},
      {"another layout", "        MajRev       = 1;", "        MajRev = 1;",
       "line 15 reads \"MajRev = 1;\" where the tables would write \"MajRev       = 1;\""},
      {"parameters out of order", "Param2 ", "Param9 ", "not numbered 1 to 4"},
      {"another link path", "\"20 0F 25 01 00 30 01\"", "\"20 0F 24 01 30 03\"", "line"},
      {"a minimum that is no number", "0, 65535, 43,", "x, 65535, 43,", "not a whole number"},
      {"no line end at the end", "\r\n\r\n", "\r\n\r\n", "last line has no line end"},
  };
  const std::string golden = ReadGolden("single_group.eds");
  for (const Misfit& misfit : cases) {
    SCOPED_TRACE(misfit.Case);
    std::string bytes = golden;
    if (misfit.Case == "no line end at the end") {
      // Drops the last two bytes, the final CR LF.
      bytes.resize(bytes.size() - 2);
    } else {
      const std::size_t at = bytes.find(misfit.From);
      ASSERT_NE(at, std::string::npos);
      bytes.replace(at, misfit.From.size(), misfit.To);
    }
    EdsDocument document;
    const OpenedEds opened = OpenEds(document, bytes);
    EXPECT_FALSE(opened.Editable());
    EXPECT_NE(opened.ViewOnlyReason.find(misfit.Reason), std::string::npos)
        << opened.ViewOnlyReason;
    EXPECT_FALSE(document.TablesComplete());
    EXPECT_EQ(document.ViewOnlyReason(), opened.ViewOnlyReason);
    // The document's text still ends its last line, so the bytes it would save are the truncated
    // file plus CR LF; every other case keeps the file's bytes as read.
    EXPECT_EQ(EdsFileBytes(document.EdsText.Text()),
              misfit.Case == "no line end at the end" ? bytes + "\r\n" : bytes);
    EXPECT_FALSE(document.EdsTextUnsaved());
  }
}

TEST(EdsOpenTest, BytesThatAreNoEdsLeaveTheDocumentAsItWas) {
  // A first open gives the document text and complete tables, which every failed open below must
  // leave as they were.
  EdsDocument document;
  OpenEds(document, ReadGolden("group_per_row.eds"));
  const std::string text = document.EdsText.Text();
  for (const std::string& bytes :
       {std::string(), std::string("hello\r\n"), std::string("[Other]\r\n  A = 1;\r\n"),
        std::string("\x89PNG\r\n\x1a\n\0\0", 10)}) {
    EXPECT_THROW(OpenEds(document, bytes), EdsReadError);
    EXPECT_EQ(document.EdsText.Text(), text);
    EXPECT_TRUE(document.TablesComplete());
  }
}

}  // namespace
}  // namespace corvane
