// Two EDS files compared by meaning: one small edit at a time to a file the
// writer made, each with the lines it must give and whether the two files still
// describe the same drive.

#include "eds/files/eds_diff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eds_edits.h"

namespace corvane {
namespace {

using fakes::Replaced;
using fakes::WithEntryField;

// Keeps only each difference's printed Line, so a whole case can be checked with one vector
// compare. That compare goes element by element, so it also fixes the order in which DiffEds emits
// differences.
std::vector<std::string> Lines(const std::vector<EdsDifference>& differences) {
  std::vector<std::string> lines;
  for (const EdsDifference& d : differences) lines.push_back(d.Line);
  return lines;
}

// Param1 "Max Frequency" 500..4000 default 600, descriptor 0x64, UINT, one
// decimal place; Param2 "Base Voltage"; Param3 "Stop Method". Group1 "Basic"
// lists 1 and 2, Group2 "Stop" lists 3.
const std::string kBase = fakes::ReadGoldenEds("group_per_row.eds");

// Edits one comma-separated field of Param1 in the base file. The cases show which index is which:
// 2 link path, 3 descriptor, 4 data type, 5 data size, 6 name, 7 units, 8 help, 9 minimum, 10
// maximum, 11 default, 12 to 15 multiplier, divisor, base and offset, 19 offset link, 20 decimal
// places.
std::string WithParam1(std::size_t field, const std::string& value) {
  return WithEntryField(kBase, "Param1", field, value);
}

// The file without Param3 (Group2 still lists it: the compare does not judge).
std::string WithoutParam3() {
  // Erases from Param3's indented keyword up to the [Groups] heading. This relies on Param3 being
  // the last entry before [Groups].
  std::string bytes = kBase;
  const std::size_t from = bytes.find("        Param3");
  const std::size_t to = bytes.find("[Groups]");
  bytes.erase(from, to - from);
  return bytes;
}

// In every case a is the first file and b the second. So "->" runs from a's value to b's, as in
// "minimum 500 -> 400" with a as the base.
TEST(EdsDiffTest, EachEditGivesItsLinesAndVerdict) {
  // WithoutParam3 and the added and removed cases depend on the base having a Param3 to cut.
  ASSERT_NE(kBase.find("Param3"), std::string::npos);
  // The second case writes the descriptor as 100 (0x64), the minimum as 0x1F4 (500), the default
  // as 0600 and the link path in lower case, and expects no lines. Values are compared by meaning,
  // not by their text. The same holds for ProdCode 0x10 against 16. The same group members in
  // another order are still a difference, and the files are then not the same drive.
  const struct {
    const char* what;
    std::string a;
    std::string b;
    std::vector<std::string> lines;
    bool sameDrive;
  } cases[] = {
      {"identical files", kBase, kBase, {}, true},
      {"the same numbers written otherwise",
       WithEntryField(WithEntryField(WithEntryField(WithParam1(3, "100"), "Param1", 9, "0x1F4"),
                                     "Param1", 11, "0600"),
                      "Param1", 2, "\"20 0f 25 01 00 30 01\""),
       kBase,
       {},
       true},
      {"name",
       kBase,
       WithParam1(6, "\"Max Freq\""),
       {"Param1 Max Frequency: name \"Max Frequency\" -> \"Max Freq\""},
       false},
      {"units",
       kBase,
       WithParam1(7, "\"rpm\""),
       {"Param1 Max Frequency: units \"Hz\" -> \"rpm\""},
       false},
      {"help",
       kBase,
       WithParam1(8, "\"Top speed\""),
       {"Param1 Max Frequency: help \"\" -> \"Top speed\""},
       false},
      {"minimum", kBase, WithParam1(9, "400"), {"Param1 Max Frequency: minimum 500 -> 400"}, false},
      {"maximum",
       kBase,
       WithParam1(10, "3000"),
       {"Param1 Max Frequency: maximum 4000 -> 3000"},
       false},
      {"default",
       kBase,
       WithParam1(11, "550"),
       {"Param1 Max Frequency: default 600 -> 550"},
       false},
      {"data type",
       kBase,
       WithParam1(4, "0xC3"),
       {"Param1 Max Frequency: data type 0xC7 -> 0xC3"},
       false},
      {"descriptor",
       kBase,
       WithParam1(3, "0x74"),
       {"Param1 Max Frequency: descriptor 0x64 -> 0x74"},
       false},
      {"data size", kBase, WithParam1(5, "4"), {"Param1 Max Frequency: data size 2 -> 4"}, false},
      {"link path",
       kBase,
       WithParam1(2, "\"20 0F 25 09 00 30 01\""),
       {"Param1 Max Frequency: link path \"20 0F 25 01 00 30 01\" -> \"20 0F 25 09 00 30 01\""},
       false},
      {"scaling and its links",
       kBase,
       WithEntryField(
           WithEntryField(WithEntryField(WithEntryField(WithParam1(12, "2"), "Param1", 13, "3"),
                                         "Param1", 14, "4"),
                          "Param1", 15, "5"),
           "Param1", 19, "7"),
       {"Param1 Max Frequency: multiplier 1 -> 2", "Param1 Max Frequency: divisor 1 -> 3",
        "Param1 Max Frequency: base 1 -> 4", "Param1 Max Frequency: offset 0 -> 5",
        "Param1 Max Frequency: offset link 0 -> 7"},
       false},
      {"decimal places",
       kBase,
       WithParam1(20, "2"),
       {"Param1 Max Frequency: decimal places 1 -> 2"},
       false},
      {"a parameter removed", kBase, WithoutParam3(), {"Param3 Stop Method: removed"}, false},
      {"a parameter added", WithoutParam3(), kBase, {"Param3 Stop Method: added"}, false},
      {"a group renamed",
       kBase,
       Replaced(kBase, "\"Stop\",1, 3;", "\"Halt\",1, 3;"),
       {"Group2 Stop: name \"Stop\" -> \"Halt\""},
       false},
      {"a group's members",
       kBase,
       Replaced(kBase, "\"Basic\",2, 1, 2;", "\"Basic\",2, 1, 3;"),
       {"Group1 Basic: members added 3; removed 2"},
       false},
      {"a group's members in another order",
       kBase,
       Replaced(kBase, "\"Basic\",2, 1, 2;", "\"Basic\",2, 2, 1;"),
       {"Group1 Basic: members the same ones listed in another order or more than once"},
       false},
      {"a group removed",
       kBase,
       Replaced(kBase, "       Group2=\r\n               \"Stop\",1, 3;\r\n", ""),
       {"Group2 Stop: removed"},
       false},
      {"an identity value",
       kBase,
       Replaced(kBase, "\"QRT410 Drive\"", "\"QRT410 Drive B\""),
       {"[Device] ProdName: \"QRT410 Drive\" -> \"QRT410 Drive B\""},
       false},
      {"an identity keyword removed",
       kBase,
       Replaced(kBase, "        Catalog      = \"QDR-H DeviceNet\";\r\n", ""),
       {"[Device] Catalog: removed (was \"QDR-H DeviceNet\")"},
       false},
      {"an identity keyword added",
       Replaced(kBase, "        Catalog      = \"QDR-H DeviceNet\";\r\n", ""),
       kBase,
       {"[Device] Catalog: added \"QDR-H DeviceNet\""},
       false},
      {"a product code written otherwise", kBase, Replaced(kBase, "0x10;", "16;"), {}, true},
      {"dates only",
       kBase,
       Replaced(Replaced(kBase, "ModDate      = 06-15-2007", "ModDate      = 01-31-2026"),
                "ModTime      = 10:20:30", "ModTime      = 08:00:00"),
       {"[File] ModDate: 06-15-2007 -> 01-31-2026 (date only)",
        "[File] ModTime: 10:20:30 -> 08:00:00 (time only)"},
       true},
      {"a date and a revision",
       kBase,
       Replaced(Replaced(kBase, "ModDate      = 06-15-2007", "ModDate      = 01-31-2026"),
                "Revision     = 1.00", "Revision     = 1.01"),
       {"[File] ModDate: 06-15-2007 -> 01-31-2026 (date only)", "[File] Revision: 1.00 -> 1.01"},
       false},
  };
  // SCOPED_TRACE names the failing case, because every case runs through the same two checks.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<EdsDifference> differences =
        DiffEds(ReadEdsContents(c.a), ReadEdsContents(c.b));
    EXPECT_EQ(Lines(differences), c.lines);
    // Only differences marked date or time leave the verdict true. The "dates only" case passes,
    // but adding a Revision change to the same date edit makes the drives differ.
    EXPECT_EQ(SameDrive(differences), c.sameDrive);
  }
}

// The Param3 entry of the base file, as the file has it.
std::string Param3Entry() {
  // Returns the same span that WithoutParam3 erases. Inserting it before [Groups] puts a second
  // copy right after the first.
  const std::size_t from = kBase.find("        Param3");
  return kBase.substr(from, kBase.find("[Groups]") - from);
}

// bytes with text put in before the one occurrence of before.
std::string Inserted(const std::string& bytes, const std::string& before, const std::string& text) {
  // Built on Replaced, so before must occur exactly once in bytes, as the comment above says.
  return Replaced(bytes, before, text + before);
}

// A file that gives a place twice says two things about it: the comparison
// lists that, for either file, and never calls the two the same drive, even
// when the first copies agree.
TEST(EdsDiffTest, WhatAFileGivesTwiceIsListedAndTheFilesAreNeverTheSame) {
  // The second copy differs from the first only in its default. Even so, the expected output is
  // the duplication line alone, with no default change, because only the first copy is compared.
  const std::string otherDefault =
      Replaced(Param3Entry(), "0, 1, 0, \r\n", "0, 1, 1, \r\n");  // default 1
  const std::string param3Twice = Inserted(kBase, "[Groups]", otherDefault);
  // A second ProdName placed before [IO_Info]. The expected line files it under [Device].
  const std::string keywordTwice =
      Inserted(kBase, "[IO_Info]", "        ProdName     = \"Other\";\r\n");
  // Appends a whole second [Device] section holding one ProdName. Both the section and its keyword
  // are reported, the section first.
  const std::string sectionTwice =
      kBase + "\r\n[Device]\r\n        ProdName     = \"QRT410 Drive\";\r\n";
  // A second Group2, with other members, added after the existing group list.
  const std::string groupTwice = kBase + "       Group2=\r\n               \"Stop\",1, 2;\r\n";
  // The copy is named Param03, yet it is reported as Param3 given twice. Keywords are matched by
  // their number, so the leading zero is ignored.
  const std::string leadingZero =
      Inserted(kBase, "[Groups]", Replaced(Param3Entry(), "Param3 ", "Param03"));
  // The common tail of every duplication line.
  const std::string given = ": that file is ambiguous, only the first is compared";
  const struct {
    const char* what;
    std::string a;
    std::string b;
    std::vector<std::string> lines;
  } cases[] = {
      {"a parameter twice, the second copy with another default",
       kBase,
       param3Twice,
       {"Param3: given twice in the second file (lines 67, 77)" + given}},
      {"the same in the first file",
       param3Twice,
       kBase,
       {"Param3: given twice in the first file (lines 67, 77)" + given}},
      {"both files the same bytes",
       param3Twice,
       param3Twice,
       {"Param3: given twice in the first file (lines 67, 77)" + given,
        "Param3: given twice in the second file (lines 67, 77)" + given}},
      {"Param03 beside Param3",
       kBase,
       leadingZero,
       {"Param3: given twice in the second file (lines 67, 77)" + given}},
      {"a keyword twice",
       keywordTwice,
       kBase,
       {"[Device] ProdName: given twice in the first file (lines 17, 20)" + given}},
      {"a section twice",
       kBase,
       sectionTwice,
       {"[Device]: given twice in the second file (lines 9, 85)" + given,
        "[Device] ProdName: given twice in the second file (lines 17, 86)" + given}},
      {"a group twice",
       kBase,
       groupTwice,
       {"Group2: given twice in the second file (lines 81, 84)" + given}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<EdsDifference> differences =
        DiffEds(ReadEdsContents(c.a), ReadEdsContents(c.b));
    EXPECT_EQ(Lines(differences), c.lines);
    // Every case must fail the verdict, even when both files hold the same bytes. A duplicate in
    // either file decides it alone.
    EXPECT_FALSE(SameDrive(differences));
    // The summary must give the reason, not only the verdict.
    EXPECT_NE(DiffSummary(differences)
                  .find("cannot be called the same while one of them is "
                        "ambiguous"),
              std::string::npos)
        << DiffSummary(differences);
  }
}

// The first file is the one edited, so the maximum runs from Old "3000" to New "4000".
TEST(EdsDiffTest, EachDifferenceCarriesItsPlaceFieldAndValues) {
  // One edit renames Group2 and adds member 2. This yields two differences of different kinds at
  // the same place, both numbered 2.
  const std::string renamed = Replaced(kBase, "\"Stop\",1, 3;", "\"Halt\",1, 2, 3;");
  const std::vector<EdsDifference> differences =
      DiffEds(ReadEdsContents(WithParam1(10, "3000")), ReadEdsContents(renamed));
  // Stops before the loop would index expected past its three rows.
  ASSERT_EQ(differences.size(), 3u) << DiffSummary(differences);
  const struct {
    EdsDifferenceKind kind;
    const char* place;
    std::uint32_t number;
    const char* field;
    const char* old;
    const char* now;
  } expected[] = {
      {EdsDifferenceKind::ParameterChanged, "Param1", 1, "maximum", "3000", "4000"},
      {EdsDifferenceKind::GroupRenamed, "Group2", 2, "name", "Stop", "Halt"},
      {EdsDifferenceKind::GroupMembers, "Group2", 2, "members", "3", "2, 3"},
  };
  // Pairs the differences with expected in the order they are emitted. DateOnly is false for every
  // one, since no date or time was edited.
  for (std::size_t k = 0; k < differences.size(); ++k) {
    SCOPED_TRACE(differences[k].Line);
    EXPECT_EQ(differences[k].Kind, expected[k].kind);
    EXPECT_EQ(differences[k].Place, expected[k].place);
    EXPECT_EQ(differences[k].Number, expected[k].number);
    EXPECT_EQ(differences[k].Field, expected[k].field);
    EXPECT_EQ(differences[k].Old, expected[k].old);
    EXPECT_EQ(differences[k].New, expected[k].now);
    EXPECT_FALSE(differences[k].DateOnly);
  }
}

TEST(EdsDiffTest, TheSummaryCountsBySectionAndGivesTheVerdict) {
  // Changes only ModDate, which the summary counts in the identity and also notes as a date.
  const std::string dated =
      Replaced(kBase, "ModDate      = 06-15-2007", "ModDate      = 01-31-2026");
  const struct {
    std::string b;
    const char* summary;
  } cases[] = {
      {kBase, "No differences: the files describe the same drive."},
      {dated, "1 difference, dates and times only: the files describe the same drive."},
      {WithEntryField(WithEntryField(dated, "Param1", 9, "400"), "Param2", 6, "\"Volts\""),
       "3 differences (1 in the identity, 2 in the parameters; 1 date or time): the files "
       "describe different drives."},
      {Replaced(kBase, "\"Stop\",1, 3;", "\"Halt\",1, 3;"),
       "1 difference (1 in the groups): the files describe different drives."},
  };
  // The first file is always the unedited base.
  for (const auto& c : cases) {
    const std::vector<EdsDifference> differences =
        DiffEds(ReadEdsContents(kBase), ReadEdsContents(c.b));
    EXPECT_EQ(DiffSummary(differences), c.summary);
  }
}

}  // namespace
}  // namespace corvane
