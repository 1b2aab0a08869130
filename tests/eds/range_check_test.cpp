/*
 * Tests for the range pass over the parameter table and for writing range corrections back. Each
 * test fills a document with FillParams, so parameter n sits in row n. It then checks one of two
 * things. For RunRangePass, it checks what the pass lists and what it leaves in the Min, Max,
 * Default, Illegal and Signed cells. For ApplyRangeCorrections, it checks what is written and what
 * the update reports. A "V" in the Illegal column marks a row as out of range, and a "V" in the
 * Signed column marks it as signed. Signed rows hold 16-bit values stored as unsigned text, so
 * 65436 reads as -100 once signed.
 */
#include "eds/range_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eds/eds_document.h"
#include "eds/eds_writer.h"
#include "sample_documents.h"

namespace corvane {
namespace {

using fakes::FillIdentity;
using fakes::FillParams;
using fakes::SampleParam;

// The three range cells of one row as text, compared as a whole so that a failure shows all three
// at once.
struct Values {
  std::string Min, Max, Default;
  bool operator==(const Values&) const = default;
};

Values ValuesOf(const EdsTable& table, int row) {
  return {table.Cell(ParamColumn::Min, row), table.Cell(ParamColumn::Max, row),
          table.Cell(ParamColumn::Default, row)};
}

// A row already marked out of range, with a fixed attribute, name P, units % and scale "0". Its
// Signed cell is "V" only when isSigned is true, and the caller gives the three range cells as
// text.
SampleParam Marked(std::string min, std::string max, std::string def, bool isSigned) {
  return {"0x64",         "P", "%", std::move(min),     std::move(max),
          std::move(def), "0", "V", isSigned ? "V" : ""};
}

TEST(RangePassTest, ComparesAgainOnlyForTheKnownSignedDrives) {
  struct Case {
    const char* What;
    DriveFamily Family;
    std::string ProdName;
    SampleParam Param;
    bool Listed;
    Values After;
  };
  // Worked: min 65436, max 100, default 0 read signed is -100 to 100 around 0, so the first case
  // is rewritten and not listed. With default 65000 the default becomes -536, still below -100, so
  // that row is rewritten yet listed. A default equal to either end counts as inside. For a
  // product the pass does not compare, the row is listed with its cells unchanged. Cells that are
  // no number are listed as they are.
  const std::vector<Case> cases = {
      {"HLW620 signed row in range once signed",
       DriveFamily::OrsolanHlw620,
       "HLW620",
       Marked("65436", "100", "0", true),
       false,
       {"-100", "100", "0"}},
      {"QDR-W signed row still out of range",
       DriveFamily::VelkoQdr,
       "Velko QDR-W",
       Marked("65436", "100", "65000", true),
       true,
       {"-100", "100", "-536"}},
      {"HLW620 unsigned row out of range",
       DriveFamily::OrsolanHlw620,
       "HLW620",
       Marked("10", "100", "5", false),
       true,
       {"10", "100", "5"}},
      {"HLW620 unsigned row in range (mark from elsewhere)",
       DriveFamily::OrsolanHlw620,
       "HLW620",
       Marked("10", "100", "50", false),
       false,
       {"10", "100", "50"}},
      {"default equal to the minimum",
       DriveFamily::OrsolanHlw620,
       "HLW620",
       Marked("65436", "100", "65436", true),
       false,
       {"-100", "100", "-100"}},
      {"default equal to the maximum",
       DriveFamily::OrsolanHlw620,
       "HLW620",
       Marked("10", "100", "100", false),
       false,
       {"10", "100", "100"}},
      {"other QDR model: listed without comparing",
       DriveFamily::VelkoQdr,
       "Velko QDR-H",
       Marked("65436", "100", "0", true),
       true,
       {"65436", "100", "0"}},
      {"QRT410: listed without comparing",
       DriveFamily::OrsolanQrt410,
       "Velko QDR-W ",
       Marked("10", "100", "50", false),
       true,
       {"10", "100", "50"}},
      {"cells that do not convert are listed unchanged",
       DriveFamily::OrsolanHlw620,
       "HLW620",
       Marked("x", "100", "0", true),
       true,
       {"x", "100", "0"}},
  };
  for (const Case& c : cases) {
    EdsDocument document;
    FillParams(document, {c.Param});
    const std::vector<RangeRow> listed = RunRangePass(document.ParamTable, c.ProdName, c.Family);
    EXPECT_EQ(listed.size(), c.Listed ? 1u : 0u) << c.What;
    EXPECT_EQ(ValuesOf(document.ParamTable, 1), c.After) << c.What;
    // Whatever the outcome, the pass leaves the Illegal mark in place; only ClearHeldRangeMarks
    // removes marks.
    EXPECT_EQ(document.ParamTable.Cell(ParamColumn::Illegal, 1), "V") << c.What;
  }
}

TEST(RangePassTest, ListsMarkedRowsInTableOrderWithTheDialogColumns) {
  EdsDocument document;
  FillParams(document, {{"0x64", "A", "Hz", "0", "10", "5", "0"},
                        {"0x64", "Bias", "%", "10", "100", "5", "1", "V"},
                        {"0x64", "C", "", "0", "10", "5", "0", "v"},  // only "V" is a mark
                        {"0x20", "Gain", "", "3", "4", "9", "0", "V"}});
  // This product is listed without comparing, so rows are chosen by their Illegal cell alone. Row
  // 1 has no mark and row 3 only a lowercase one, so Param2 and Param4 come back, in table order,
  // as keyword, name, default, minimum, maximum and units.
  const std::vector<RangeRow> listed =
      RunRangePass(document.ParamTable, "Velko QDR-H", DriveFamily::VelkoQdr);
  EXPECT_EQ(listed, (std::vector<RangeRow>{{"Param2", "Bias", "5", "10", "100", "%"},
                                           {"Param4", "Gain", "9", "3", "4", ""}}));
}

// Check Ranges on demand: a row corrected since it was marked is not listed
// again; one still outside, or with a cell that is no number, keeps its mark.
TEST(RangePassTest, MarksOfRowsPutRightSinceAreCleared) {
  EdsDocument document;
  FillParams(document, {{"0x64", "Corrected", "Hz", "0", "10", "5", "0", "V"},
                        {"0x64", "Still out", "%", "10", "100", "5", "1", "V"},
                        {"0x64", "Not a number", "", "0", "10", "x", "0", "V"},
                        {"0x64", "Both ends", "", "3", "3", "3", "0", "V"},
                        {"0x64", "Unmarked", "", "3", "4", "9", "0", ""}});
  // Worked: 0 to 10 around 5 and 3 to 3 around 3 now hold, so their marks go. 10 to 100 around 5
  // still fails and "x" cannot be compared, so those rows keep "V". The unmarked row stays
  // unmarked.
  ClearHeldRangeMarks(document.ParamTable);
  std::vector<std::string> marks;
  for (int row = 1; row <= 5; ++row)
    marks.push_back(document.ParamTable.Cell(ParamColumn::Illegal, row));
  EXPECT_EQ(marks, (std::vector<std::string>{"", "V", "V", "", ""}));
  // The pass after clearing lists only the rows whose marks survived.
  const std::vector<RangeRow> listed =
      RunRangePass(document.ParamTable, "Velko QDR-H", DriveFamily::VelkoQdr);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].Keyword, "Param2");
  EXPECT_EQ(listed[1].Keyword, "Param3");
}

TEST(RangePassTest, RewrittenSignedRowGetsTheSignedDataType) {
  EdsDocument document;
  FillIdentity(document, "0x20", "HLW620");
  FillParams(document, {Marked("65436", "100", "0", true)});
  EXPECT_TRUE(RunRangePass(document.ParamTable, "HLW620", DriveFamily::OrsolanHlw620).empty());
  // After the pass rewrote the row as signed, the writer emits the 0xC3 type beside attribute 0x64
  // and the range -100, 100 in place of 65436.
  const std::string text = CreateEDS(document, DriveFamily::OrsolanHlw620).Text;
  EXPECT_NE(text.find("0x64, 0xC3, 2,\n"), std::string::npos);
  EXPECT_NE(text.find("-100, 100, 0, \n"), std::string::npos);
}

// A row the drive did not mark signed whose range holds no value as unsigned
// numbers, but does as signed ones, is a signed row: for every drive it is
// marked, rewritten and listed as one, and the user is told. Any other row
// stays as it was.
TEST(RangePassTest, AnUnmarkedRowWhoseRangeHoldsOnlyAsSignedIsReadAsSigned) {
  struct Case {
    const char* What;
    DriveFamily Family;
    std::string ProdName;
    SampleParam Param;
    bool Listed;
    Values After;
    bool ReadAsSigned;
  };
  // A range holds no value when its minimum is above its maximum. 65436 to 100 fails as unsigned
  // but reads -100 to 100 as signed, so it is taken as signed for every family. 200 to 100 fails
  // both ways, and 65436 to 65000 reads -100 to -536, also empty, so both stay unsigned and are
  // listed. 10 to 100 holds as unsigned, so only its bad default lists it.
  const std::vector<Case> cases = {
      {"QDR-H",
       DriveFamily::VelkoQdr,
       "Velko QDR-H",
       Marked("65436", "100", "0", false),
       false,
       {"-100", "100", "0"},
       true},
      {"QRT410",
       DriveFamily::OrsolanQrt410,
       "QRT410",
       Marked("65436", "100", "0", false),
       false,
       {"-100", "100", "0"},
       true},
      {"HLW620",
       DriveFamily::OrsolanHlw620,
       "HLW620",
       Marked("65436", "100", "0", false),
       false,
       {"-100", "100", "0"},
       true},
      {"still out of range once signed",
       DriveFamily::VelkoQdr,
       "Velko QDR-H",
       Marked("65436", "100", "65000", false),
       true,
       {"-100", "100", "-536"},
       true},
      {"no range either way",
       DriveFamily::VelkoQdr,
       "Velko QDR-H",
       Marked("200", "100", "0", false),
       true,
       {"200", "100", "0"},
       false},
      {"no range as signed numbers either",
       DriveFamily::VelkoQdr,
       "Velko QDR-H",
       Marked("65436", "65000", "0", false),
       true,
       {"65436", "65000", "0"},
       false},
      {"an ordinary out-of-range row",
       DriveFamily::VelkoQdr,
       "Velko QDR-H",
       Marked("10", "100", "5", false),
       true,
       {"10", "100", "5"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    EdsDocument document;
    FillParams(document, {c.Param});
    // Each row read as signed adds one line here, naming the row, its unsigned range and the
    // values it was rewritten to.
    std::vector<std::string> readAsSigned;
    const std::vector<RangeRow> listed =
        RunRangePass(document.ParamTable, c.ProdName, c.Family, &readAsSigned);
    EXPECT_EQ(listed.size(), c.Listed ? 1u : 0u);
    EXPECT_EQ(ValuesOf(document.ParamTable, 1), c.After);
    // The reinterpreted row is marked in the Signed column, so later steps treat it as signed.
    EXPECT_EQ(document.ParamTable.Cell(ParamColumn::Signed, 1), c.ReadAsSigned ? "V" : "");
    if (!c.ReadAsSigned) {
      EXPECT_TRUE(readAsSigned.empty());
      continue;
    }
    ASSERT_EQ(readAsSigned.size(), 1u);
    EXPECT_EQ(readAsSigned[0],
              "Param1 P: the drive does not mark it signed, but read unsigned its range 65436 to " +
                  c.Param.Max + " holds no value; read as signed: -100 to 100, default " +
                  c.After.Default + " (written as INT)");
  }
}

TEST(RangeUpdateTest, WritesBackInOrderAndStopsAtTheFirstWrongRow) {
  EdsDocument document;
  // Four equal rows, each 0 to 10 around 50, so any change the update makes is visible.
  FillParams(document, std::vector<SampleParam>(4, Marked("0", "10", "50", false)));
  const std::vector<RangeRow> rows = {{"Param2", "", "0050", "+0", "60", ""},
                                      {"Param4", "", "70", "0", "60", ""},
                                      {"Param3", "", "5", "0", "10", ""}};
  // Rows are applied in the list's order, not the table's. Param2 is written, then Param4's
  // default 70 lies outside 0 to 60 and ends the run, so Param3 after it is never reached.
  const RangeUpdate update = ApplyRangeCorrections(rows, document.ParamTable);
  EXPECT_EQ(update.Outcome, RangeOutcome::WrongRange);
  // The fixed text, then the row and the range it missed; what went before is listed.
  EXPECT_EQ(update.Message,
            "Parameter has wrong range\nParam4: the default 70 is not within 0 to 60");
  EXPECT_EQ(update.WrittenRows, 1u);
  EXPECT_EQ(update.Written, std::vector<std::string>{"Param2: default 50, min 0, max 60"});
  // Written as converted; the rows from the wrong one on are untouched.
  EXPECT_EQ(ValuesOf(document.ParamTable, 2), (Values{"0", "60", "50"}));
  EXPECT_EQ(ValuesOf(document.ParamTable, 4), (Values{"0", "10", "50"}));
  EXPECT_EQ(ValuesOf(document.ParamTable, 3), (Values{"0", "10", "50"}));
  // Writing a row leaves its Illegal mark as it was.
  EXPECT_EQ(document.ParamTable.Cell(ParamColumn::Illegal, 2), "V");
}

TEST(RangeUpdateTest, AcceptsBothEndsAndSignedValues) {
  EdsDocument document;
  FillParams(document, std::vector<SampleParam>(3, Marked("0", "10", "50", false)));
  // Both ends are inclusive. Trailing NUL bytes in the name are left out of the summary, giving
  // "Param2 Gain". A range wholly below zero is accepted as signed.
  const std::vector<RangeRow> rows = {{"Param1", "", "0", "0", "60", ""},
                                      {"Param2", std::string("Gain\0\0", 6), "60", "0", "60", ""},
                                      {"Param3", "", "-5", "-100", "-1", ""}};
  const RangeUpdate update = ApplyRangeCorrections(rows, document.ParamTable);
  EXPECT_EQ(update.Outcome, RangeOutcome::AllWritten);
  EXPECT_EQ(update.WrittenRows, 3u);
  EXPECT_EQ(update.Written, (std::vector<std::string>{"Param1: default 0, min 0, max 60",
                                                      "Param2 Gain: default 60, min 0, max 60",
                                                      "Param3: default -5, min -100, max -1"}));
  EXPECT_EQ(ValuesOf(document.ParamTable, 3), (Values{"-100", "-1", "-5"}));
}

TEST(RangeUpdateTest, StopsWithAReasonAtCellsItCannotUse) {
  struct Case {
    RangeRow Row;
    std::string Message;
  };
  // Each failing row is refused without being written. The causes are text that is no whole
  // number, an empty cell, 70000 above 16 bits, a range needing both a negative minimum and a
  // maximum above 32767, a keyword past the table's two rows, and a misspelled keyword.
  const std::vector<Case> cases = {
      {{"Param1", "", "abc", "0", "10", ""}, "Param1: the default \"abc\" is not a whole number"},
      {{"Param1", "", "5", "0", "", ""}, "Param1: the maximum \"\" is not a whole number"},
      {{"Param1", "", "5", "0", "70000", ""}, "Param1: the maximum 70000 does not fit in 16 bits"},
      {{"Param1", "", "5", "-5", "40000", ""},
       "Param1: the range -5 to 40000 does not fit one 16-bit type (signed values go up to 32767)"},
      {{"Param9", "", "5", "0", "10", ""}, "\"Param9\" names no parameter of the parameter table"},
      {{"Parm1", "", "5", "0", "10", ""}, "\"Parm1\" names no parameter of the parameter table"},
  };
  for (const Case& c : cases) {
    EdsDocument document;
    FillParams(document, {Marked("0", "10", "50", false), Marked("0", "10", "50", false)});
    // The valid Param2 row goes first, so each case shows the run stops after one write rather
    // than before it.
    const RangeUpdate update =
        ApplyRangeCorrections({{"Param2", "", "1", "0", "10", ""}, c.Row}, document.ParamTable);
    EXPECT_EQ(update.Outcome, RangeOutcome::Invalid) << c.Message;
    EXPECT_EQ(update.Message, c.Message);
    EXPECT_EQ(update.WrittenRows, 1u);
    // The failing row names Param1 or no row at all, so row 1 keeps its filled values.
    EXPECT_EQ(ValuesOf(document.ParamTable, 1), (Values{"0", "10", "50"}));
  }
}

}  // namespace
}  // namespace corvane
