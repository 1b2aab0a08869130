/*
 * Tests for CreateEDS, which turns an EdsDocument's keyword sections, parameter table and group
 * table into EDS text plus a list of notes, and for AppendComposition, which puts that text into
 * the document's EdsText buffer. The fakes helpers fill the document, and LinesFrom and
 * ParamsAndGroups cut out the part of the output a test compares. The checks cover keyword
 * alignment and the data type chosen from the values' signs. They cover the two [Groups] layouts,
 * chosen by exact product code, drive family and group count, and the look-alike characters and
 * notes for quoted values. They also cover the errors that stop composition, and golden files
 * compared after EdsFileBytes.
 */
#include "eds/eds_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "eds/eds_document.h"
#include "eds/eds_file_bytes.h"
#include "sample_documents.h"

namespace corvane {
namespace {

using fakes::FillGroups;
using fakes::FillIdentity;
using fakes::FillParams;
using fakes::FillSingleGroup;
using fakes::SampleParam;
using fakes::SetValue;

std::string Blanks(std::size_t n) {
  return std::string(n, ' ');
}

// std::getline drops each line feed and yields no empty line after a final one. A carriage return
// stays on its line, which matters for the CR LF golden bytes.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines from the one equal to first, count of them (fewer at the end).
std::vector<std::string> LinesFrom(const std::string& text, const std::string& first,
                                   std::size_t count) {
  const std::vector<std::string> lines = SplitLines(text);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (lines[k] != first) continue;
    // Clamped to the last line, so a count running past the end returns fewer lines.
    const std::size_t end = std::min(lines.size(), k + count);
    return {lines.begin() + static_cast<std::ptrdiff_t>(k),
            lines.begin() + static_cast<std::ptrdiff_t>(end)};
  }
  // No matching line gives an empty vector, which then fails the caller's comparison.
  return {};
}

// The parameter whose entry the worked example shows: descriptor 0x64, name "Speed Limit", units
// "Hz", and 0, 600 and 60 as minimum, maximum and default.
const SampleParam kSpeedLimit{"0x64", "Speed Limit", "Hz", "0", "600", "60", "1"};

std::string ParamsAndGroups(const EdsComposition& composition) {
  // Everything from the [Params] line to the end of the text, or an empty string when there is no
  // [Params] line.
  const std::size_t at = composition.Text.find("[Params]\n");
  return at == std::string::npos ? std::string() : composition.Text.substr(at);
}

TEST(EdsWriterTest, KeywordSectionsFollowTheWorkedExamples) {
  EdsDocument document;
  FillIdentity(document);
  FillParams(document, {kSpeedLimit, kSpeedLimit});
  FillGroups(document, {{"All", 1, 2}});
  const std::string text = CreateEDS(document, DriveFamily::VelkoQdr).Text;

  // Each keyword follows 8 blanks and is padded to 13 characters: "DescText" gets 5 blanks and
  // "CreateDate" 3, so 8 + 13 puts "= " at index 21.
  EXPECT_EQ(LinesFrom(text, "[File]", 3),
            (std::vector<std::string>{"[File]",
                                      Blanks(8) + "DescText" + Blanks(5) + "= \"Sample EDS File\";",
                                      Blanks(8) + "CreateDate" + Blanks(3) + "= 06-15-2007;"}));
  EXPECT_EQ(LinesFrom(text, "[Device]", 5),
            (std::vector<std::string>{
                "[Device]", Blanks(8) + "VendCode" + Blanks(5) + "= 415;",
                Blanks(8) + "VendName" + Blanks(5) + "= \"VELKO ELECTRONIC, INC.\";",
                Blanks(8) + "ProdType" + Blanks(5) + "= 12;",
                Blanks(8) + "ProdTypeStr" + Blanks(2) + "= \"Communications Adapter\";"}));
  // MaxInst is 2 for the two parameters, and the section closes with an empty line.
  EXPECT_EQ(LinesFrom(text, "[ParamClass]", 5),
            (std::vector<std::string>{"[ParamClass]", Blanks(8) + "MaxInst" + Blanks(6) + "= 2;",
                                      Blanks(8) + "Descriptor" + Blanks(3) + "= 03;",
                                      Blanks(8) + "CfgAssembly" + Blanks(2) + "= 0;", ""}));
  // Every keyword line has its equals sign in column 22 and its value in column 24.
  for (const std::string& line : SplitLines(text.substr(0, text.find("[IO_Info]")))) {
    if (line.empty() || line[0] == '[') continue;
    EXPECT_EQ(line.find("= "), 21u) << line;
  }
  // rfind with position 0 only matches at the start, so the text must begin with the [File] line.
  EXPECT_EQ(text.rfind("[File]\n", 0), 0u);
}

TEST(EdsWriterTest, IoInfoBlockIsCopiedWithOneEmptyLineAfterIt) {
  EdsDocument document;
  FillIdentity(document);
  const std::string text = CreateEDS(document, DriveFamily::VelkoQdr).Text;
  const std::string expected =
      "\n[IO_Info]\n" + std::string(EdsDocument::IoInfoText()) + "\n[ParamClass]\n";
  EXPECT_NE(text.find(expected), std::string::npos);
}

TEST(EdsWriterTest, ParameterEntryFollowsTheWorkedExample) {
  EdsDocument document;
  FillIdentity(document, "0x20");
  FillParams(document, {kSpeedLimit});
  FillGroups(document, {});
  // Every continuation line of a parameter entry is indented by 23 blanks.
  const std::string i = Blanks(23);
  EXPECT_EQ(ParamsAndGroups(CreateEDS(document, DriveFamily::VelkoQdr)),
            "[Params]\n" + Blanks(8) + "Param1" + Blanks(7) + "= \n" + i + "0,\n" + i +
                "7, \"20 0F 25 01 00 30 01\",\n" + i + "0x64, 0xC7, 2,\n" + i +
                "\"Speed Limit\",\"Hz\",\n" + i + "\"\",\n" + i + "0, 600, 60, \n" + i +
                "1, 1, 1, 0,\n" + i + "0, 0, 0, 0, 1;\n\n[Groups]\n");
}

TEST(EdsWriterTest, DataTypeFollowsTheSignsOfTheValuesNotTheSignedMark) {
  struct Case {
    std::string Min;
    std::string Signed;
    std::string Type;
    std::string Default = "60";
    std::string Max = "600";
  };
  // The expected type is 0xC3 whenever the minimum, default or maximum is written below zero, and
  // 0xC7 otherwise. The Signed mark "V" alone changes nothing.
  const std::vector<Case> cases = {
      {"-1", "", "0xC3"},
      {"-100", "V", "0xC3"},
      {"0", "", "0xC7"},
      {"65535", "", "0xC7"},
      {"+5", "", "0xC7"},
      {"65436", "V", "0xC7"},  // signed, but its minimum is still held unsigned
      // A kept out-of-range default (or a maximum) below 0 needs INT as well.
      {"0", "V", "0xC3", "-12097"},
      {"0", "V", "0xC3", "60", "-1"},
  };
  for (const Case& c : cases) {
    EdsDocument document;
    FillIdentity(document);
    SampleParam p = kSpeedLimit;
    p.Min = c.Min;
    p.Signed = c.Signed;
    p.Default = c.Default;
    p.Max = c.Max;
    FillParams(document, {p});
    // The OrsolanHlw620 family is used here; the type column is read from the line after the name
    // line's predecessor, "0x64, <type>, 2,".
    const std::string text = CreateEDS(document, DriveFamily::OrsolanHlw620).Text;
    EXPECT_NE(text.find(Blanks(23) + "0x64, " + c.Type + ", 2,\n"), std::string::npos) << c.Min;
  }
}

TEST(EdsWriterTest, KeywordOfParameterTenAndUpHasItsEqualsSignFurtherRight) {
  EdsDocument document;
  FillIdentity(document, "0x20");
  FillParams(document, std::vector<SampleParam>(10, kSpeedLimit));
  const std::string text = CreateEDS(document, DriveFamily::VelkoQdr).Text;
  // The keyword is "ParamN" plus a fixed 7 blanks rather than a padded width, so "Param10" pushes
  // its "= " one column further right than "Param9".
  EXPECT_NE(text.find("\n" + Blanks(8) + "Param9" + Blanks(7) + "= \n"), std::string::npos);
  EXPECT_NE(text.find("\n" + Blanks(8) + "Param10" + Blanks(7) + "= \n"), std::string::npos);
}

TEST(EdsWriterTest, NoParametersPutsGroupsRightAfterParams) {
  EdsDocument document;
  FillIdentity(document, "0x20");
  FillGroups(document, {});
  const EdsComposition composition = CreateEDS(document, DriveFamily::VelkoQdr);
  // One row per group with no group: the text ends with the [Groups] line.
  EXPECT_EQ(ParamsAndGroups(composition), "[Params]\n[Groups]\n");
}

TEST(EdsWriterTest, GroupsOneRowPerGroupFollowsTheWorkedExample) {
  EdsDocument document;
  FillIdentity(document, "0x20");
  FillParams(document, {kSpeedLimit, kSpeedLimit, kSpeedLimit});
  FillGroups(document, {{"Basic Parameters", 1, 2}, {"Motor Parameters", 3, 1}});
  const std::string text = CreateEDS(document, DriveFamily::VelkoQdr).Text;
  // A group given as {name, first parameter, count} is written as its name, its count, then its
  // parameter numbers. {"Basic Parameters", 1, 2} becomes 2, 1, 2, and {"Motor Parameters", 3, 1}
  // becomes 1, 3, each group followed by an empty line.
  EXPECT_EQ(text.substr(text.find("[Groups]")),
            "[Groups]\n" + Blanks(7) + "Group1=\n" + Blanks(15) +
                "\"Basic Parameters\",2, 1, 2;\n\n" + Blanks(7) + "Group2=\n" + Blanks(15) +
                "\"Motor Parameters\",1, 3;\n\n");
}

TEST(EdsWriterTest, EmptyGroupIsClosedAfterItsCount) {
  struct Case {
    const char* Layout;
    std::string ProdCode;
    DriveFamily Family;
    std::string Groups;  // the text from the [Groups] line on
  };
  const std::string g1 = Blanks(7) + "Group1=\n" + Blanks(15);
  const std::string g2 = Blanks(7) + "Group2=\n" + Blanks(15);
  const std::vector<Case> cases = {
      {"one row per group", "0x10", DriveFamily::OrsolanQrt410,
       "[Groups]\n" + g1 + "\"Empty\",0;\n\n" + g2 + "\"Full\",1, 1;\n\n"},
      {"single group", "0x10", DriveFamily::VelkoQdr, "[Groups]\n" + g1 + "\"Empty\",0;\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Layout);
    EdsDocument document;
    FillIdentity(document, c.ProdCode);
    FillParams(document, {kSpeedLimit});
    FillGroups(document, {{"Empty", 1, 0}, {"Full", 1, 1}});
    if (c.Family == DriveFamily::VelkoQdr) {
      // Cutting the group table to two rows with a group count of 1 gives this 0x10 VelkoQdr
      // document the single-group layout. The OrsolanQrt410 case keeps one row per group.
      document.GroupTable.SetRowCount(2);
      document.GroupCount = 1;
    }
    const std::string text = CreateEDS(document, c.Family).Text;
    EXPECT_EQ(text.substr(text.find("[Groups]")), c.Groups);
  }
}

TEST(EdsWriterTest, SingleGroupListRunsOverFurtherRows) {
  struct Case {
    std::uint32_t Count;
    std::string Tail;  // the text after the Group1 line
  };
  const std::vector<Case> cases = {
      // Split after the 25th number: a continuation line of 31 blanks.
      {30, Blanks(15) + "\"All\",30, " + fakes::NumberList(1, 25, false) + "\n" + Blanks(31) +
               "26, 27, 28, 29, 30;\n"},
      // The list closed a row of 25, so an empty row follows: the text ends in 31 blanks.
      {25, Blanks(15) + "\"All\",25, " + fakes::NumberList(1, 25) + "\n" + Blanks(31) + "\n"},
      // Only rows 0 and 1: no continuation and no empty line.
      {3, Blanks(15) + "\"All\",3, 1, 2, 3;\n"},
  };
  for (const Case& c : cases) {
    EdsDocument document;
    FillIdentity(document, "0x10");
    FillParams(document, std::vector<SampleParam>(c.Count, kSpeedLimit));
    FillSingleGroup(document, "All", c.Count);
    // Below 25 numbers the table is cut to rows 0 and 1, so no continuation or empty row is
    // written. The 25 and 30 cases keep the rows FillSingleGroup set.
    if (c.Count < 25) document.GroupTable.SetRowCount(2);
    const std::string text = CreateEDS(document, DriveFamily::VelkoQdr).Text;
    EXPECT_EQ(text.substr(text.find("[Groups]")), "[Groups]\n" + Blanks(7) + "Group1=\n" + c.Tail)
        << c.Count;
  }
}

// The single-group layout appears only for the exact text "0x10". "0X10", a trailing blank and
// "0x20" all fall back to one row per group, as do the OrsolanQrt410 family and a document with
// two groups.
TEST(EdsWriterTest, GroupsLayoutDependsOnExactProductCodeFamilyAndOneGroup) {
  struct Case {
    std::string ProdCode;
    DriveFamily Family;
    int Groups;
    bool Single;
  };
  const std::vector<Case> cases = {
      {"0x10", DriveFamily::VelkoQdr, 1, true},
      {"0x10", DriveFamily::OrsolanHlw620, 1, true},
      {"0x10", DriveFamily::LumetPx, 1, true},
      {"0x10", DriveFamily::OrsolanQrt410, 1, false},
      {"0X10", DriveFamily::VelkoQdr, 1, false},
      {"0x10 ", DriveFamily::VelkoQdr, 1, false},
      {"0x20", DriveFamily::VelkoQdr, 1, false},
      // A drive of code 0x10 reporting two groups has one row per group.
      {"0x10", DriveFamily::VelkoQdr, 2, false},
  };
  for (const Case& c : cases) {
    EdsDocument document;
    FillIdentity(document, c.ProdCode);
    FillParams(document, {kSpeedLimit, kSpeedLimit});
    if (c.Groups == 1) {
      // One group whose list the read-out spread over two rows.
      FillGroups(document, {{"All", 1, 2}});
      document.GroupTable.SetRowCount(3);
      // The list is split by hand as "1, " in row 1 and "2;" in row 2, so only the single-group
      // layout shows "2;" on a 31-blank continuation line.
      document.GroupTable.SetCell(GroupColumn::Params, 1, "1, ");
      document.GroupTable.SetCell(GroupColumn::Params, 2, "2;");
    } else {
      FillGroups(document, {{"First", 1, 1}, {"Second", 2, 1}});
    }
    const std::string text = CreateEDS(document, c.Family).Text;
    // The single-group layout writes the list of row 2 as a continuation.
    const bool single = text.find("\n" + Blanks(31) + "2;\n") != std::string::npos;
    EXPECT_EQ(single, c.Single) << c.ProdCode << " family " << static_cast<int>(c.Family)
                                << " groups " << c.Groups;
    if (c.Groups == 2) {
      // With two groups, one row per group always writes a Group2 entry.
      EXPECT_NE(text.find(Blanks(7) + "Group2=\n"), std::string::npos);
    }
  }
}

TEST(EdsWriterTest, QuotedValuesGetLookAlikesForWhatAnEdsStringCannotHold) {
  struct Case {
    std::string Cell;
    std::string Written;
    std::string Note;  // the described replacement, empty when nothing changed
  };
  // Control bytes, including NUL, tab, DEL and CR, become blanks, a double quote becomes an
  // apostrophe and a backslash a slash. One note per value counts each kind, in the order blanks,
  // apostrophes, slashes.
  const std::vector<Case> cases = {
      {std::string("Acc\0\0", 5), "Acc  ", "2 NUL or control characters became blanks"},
      {"Tab\there\x7f", "Tab here ", "2 NUL or control characters became blanks"},
      {"12\" disk", "12' disk", "1 double quote became an apostrophe"},
      {"C:\\\\x", "C://x", "2 backslashes became slashes"},
      {"a\"b\\c\r", "a'b/c ",
       "1 NUL or control character became a blank, 1 double quote became an apostrophe, 1 "
       "backslash became a slash"},
      // Nothing else changes: no trimming, bytes 128-255 pass.
      {"  \xb0"
       "C \xff ",
       "  \xb0"
       "C \xff ",
       ""},
  };
  for (const Case& c : cases) {
    EdsDocument document;
    FillIdentity(document, "0x20");
    SampleParam p = kSpeedLimit;
    p.Name = c.Cell;
    FillParams(document, {p});
    const EdsComposition composition = CreateEDS(document, DriveFamily::VelkoQdr);
    EXPECT_NE(composition.Text.find("\n" + Blanks(23) + "\"" + c.Written + "\",\"Hz\",\n"),
              std::string::npos)
        << c.Written;
    if (c.Note.empty()) {
      EXPECT_TRUE(composition.Notes.empty());
    } else {
      ASSERT_EQ(composition.Notes.size(), 1u) << c.Written;
      EXPECT_EQ(composition.Notes[0].Kind, EdsNoteKind::Replaced);
      EXPECT_EQ(composition.Notes[0].Message,
                "Param1 name: " + c.Note + " in the EDS (the table keeps the original)");
    }
    // The table keeps what the drive sent.
    EXPECT_EQ(document.ParamTable.Cell(ParamColumn::Name, 1), c.Cell);
  }
}

TEST(EdsWriterTest, EveryQuotedPlaceIsCleanedAndNamed) {
  EdsDocument document;
  FillIdentity(document, "0x20");
  SetValue(document.FileSection, FileRow::DescText, "a\"b");
  SetValue(document.DeviceSection, DeviceRow::VendName, "a\"b");
  SetValue(document.DeviceSection, DeviceRow::ProdTypeStr, "a\"b");
  SetValue(document.DeviceSection, DeviceRow::ProdName, "a\"b");
  SetValue(document.DeviceSection, DeviceRow::Catalog, "a\"b");
  SampleParam p = kSpeedLimit;
  p.Units = "a\"b";
  FillParams(document, {p});
  FillGroups(document, {{"a\"b", 1, 1}});
  // A quote in the address cell is cleaned as well and named "Param1 address", ahead of the units.
  document.ParamTable.SetCell(ParamColumn::Address, 1, "01\"00");
  const EdsComposition composition = CreateEDS(document, DriveFamily::VelkoQdr);
  std::vector<std::string> places;
  for (const EdsNote& note : composition.Notes)
    places.push_back(note.Message.substr(0, note.Message.find(':')));
  // The notes follow the order of the text: the [File] and [Device] values, then each parameter's
  // address and units, then the group names.
  EXPECT_EQ(places,
            (std::vector<std::string>{
                "[File] DescText", "[Device] VendName", "[Device] ProdTypeStr", "[Device] ProdName",
                "[Device] Catalog", "Param1 address", "Param1 units", "[Groups] Group1 name"}));
  // No raw double quote from any of these cells reaches the text.
  EXPECT_EQ(composition.Text.find("a\"b"), std::string::npos);
}

TEST(EdsWriterTest, EmptyAttributeAndScaleAreFilledAndCountedOnce) {
  EdsDocument document;
  FillIdentity(document, "0x20");
  SampleParam noAttribute = kSpeedLimit;
  noAttribute.Attribute.clear();
  SampleParam neither = noAttribute;
  neither.Scale.clear();
  FillParams(document, {kSpeedLimit, noAttribute, neither});
  const EdsComposition composition = CreateEDS(document, DriveFamily::VelkoQdr);
  const std::string& text = composition.Text;
  // at(3) is the fourth line of Param3's entry: its missing Attribute is written as descriptor
  // 0x00. at() throws if the entry has fewer lines, which fails the test.
  EXPECT_EQ(LinesFrom(text, Blanks(8) + "Param3" + Blanks(7) + "= ", 9).at(3),
            Blanks(23) + "0x00, 0xC7, 2,");
  // The last line ends in 0 where Scale was empty, while Param1 with Scale "1" ends in 1.
  EXPECT_EQ(LinesFrom(text, Blanks(8) + "Param3" + Blanks(7) + "= ", 9).at(8),
            Blanks(23) + "0, 0, 0, 0, 0;");
  EXPECT_EQ(LinesFrom(text, Blanks(8) + "Param1" + Blanks(7) + "= ", 9).at(8),
            Blanks(23) + "0, 0, 0, 0, 1;");
  // Param2 lacks only Attribute and Param3 lacks both, yet they are counted once each in a single
  // Filled note.
  EXPECT_EQ(composition.Notes,
            (std::vector<EdsNote>{{EdsNoteKind::Filled,
                                   "2 parameter entries have no Attribute or Scale; written with "
                                   "descriptor 0x00 and 0 decimal places"}}));
  // The filled values exist only in the text; the table cell stays empty.
  EXPECT_TRUE(document.ParamTable.Cell(ParamColumn::Attribute, 2).empty());
}

TEST(EdsWriterTest, EmptyRequiredValuesAreNamedWithWhereToFillThemIn) {
  EdsDocument document;
  FillIdentity(document, "");  // as a PX drive leaves ProdCode, MajRev and MinRev
  SetValue(document.DeviceSection, DeviceRow::MajRev, "");
  SetValue(document.DeviceSection, DeviceRow::MinRev, "");
  SetValue(document.DeviceSection, DeviceRow::Catalog, "");  // quoted: "" is valid
  // Only unquoted values are reported: the empty quoted Catalog gets no note. Each message names
  // the tab where the value is entered.
  const EdsComposition composition = CreateEDS(document, DriveFamily::LumetPx);
  std::vector<std::string> messages;
  for (const EdsNote& note : composition.Notes) {
    EXPECT_EQ(note.Kind, EdsNoteKind::EmptyRequired);
    messages.push_back(note.Message);
  }
  const std::string rest = ", and configuration tools reject";
  EXPECT_EQ(messages, (std::vector<std::string>{"ProdCode is empty" + rest +
                                                    " \"ProdCode = ;\": fill it in on the "
                                                    "Device tab and recompose",
                                                "MajRev is empty" + rest +
                                                    " \"MajRev = ;\": fill it in on the Device "
                                                    "tab and recompose",
                                                "MinRev is empty" + rest +
                                                    " \"MinRev = ;\": fill it in on the Device "
                                                    "tab and recompose",
                                                // MaxInst: no read-out filled it in this document.
                                                "MaxInst is empty" + rest +
                                                    " \"MaxInst = ;\": fill it in on the "
                                                    "ParamClass tab and recompose"}));
  // The text is still whole, as the tables hold it.
  EXPECT_NE(composition.Text.find(Blanks(8) + "ProdCode" + Blanks(5) + "= ;\n"), std::string::npos);
}

TEST(EdsWriterTest, UnconvertibleMinimumComposesNothingAndNamesTheParameter) {
  // Each of these is refused: empty, inner or outer blanks, a doubled or mixed sign, a fraction,
  // hexadecimal, and a number too large to hold. "-1" and "+5" pass elsewhere.
  for (const std::string minimum :
       {"", "abc", "1.5", " 5", "5 ", "--1", "+-1", "0x10", "99999999999999999999"}) {
    EdsDocument document;
    FillIdentity(document, "0x20");
    SampleParam bad = kSpeedLimit;
    bad.Min = minimum;
    FillParams(document, {kSpeedLimit, kSpeedLimit, bad});
    document.EdsText.AppendLine("before");
    try {
      const EdsComposition composition = CreateEDS(document, DriveFamily::VelkoQdr);
      // CreateEDS is expected to throw first, so AppendComposition is never reached and EdsText
      // keeps only "before\n".
      AppendComposition(document, composition);
      ADD_FAILURE() << "composed with minimum \"" << minimum << "\"";
    } catch (const EdsCompositionError& error) {
      EXPECT_EQ(std::string(error.what()),
                "Cannot compose the EDS: the minimum of Param3 (row 3) is \"" + minimum +
                    "\", which is not a whole number");
    }
    EXPECT_EQ(document.EdsText.Text(), "before\n");
  }
}

TEST(EdsWriterTest, CountsBeyondTheTablesAreRefusedWithAReason) {
  EdsDocument document;
  FillIdentity(document, "0x20");
  FillParams(document, {kSpeedLimit});
  document.ParamCount = 2;
  // Each count larger than what its table holds is refused: a ParamCount of 2 with one parameter
  // row, then a GroupCount of 2 with one group.
  EXPECT_THROW(CreateEDS(document, DriveFamily::VelkoQdr), EdsCompositionError);
  document.ParamCount = 1;
  FillGroups(document, {{"A", 1, 1}});
  document.GroupCount = 2;
  EXPECT_THROW(CreateEDS(document, DriveFamily::VelkoQdr), EdsCompositionError);
  document.GroupTable.SetRowCount(30);
  document.GroupCount = 21;  // more than GroupParamCounts holds
  EXPECT_THROW(CreateEDS(document, DriveFamily::VelkoQdr), EdsCompositionError);
}

TEST(EdsWriterTest, CompositionReachesTheEdsPageAsOneChange) {
  EdsDocument document;
  FillIdentity(document, "0x20");
  FillParams(document, std::vector<SampleParam>(50, kSpeedLimit));
  int changes = 0;
  const Subscription subscription =
      document.EdsText.Subscribe([&](std::size_t, std::size_t, std::size_t) { ++changes; });
  const EdsComposition composition = CreateEDS(document, DriveFamily::VelkoQdr);
  AppendComposition(document, composition);
  // The whole text of 50 parameter entries reaches EdsText as a single change notification.
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(document.EdsText.Text(), composition.Text);
}

// Golden files are whole EDS files as saved (CR LF). CORVANE_UPDATE_GOLDEN=1
// rewrites them from the writer; read the difference before committing it.
void ExpectGolden(const EdsComposition& composition, const std::string& name) {
  const std::string path = std::string(CORVANE_SOURCE_DIR) + "/tests/eds/golden/" + name;
  const std::string bytes = EdsFileBytes(composition.Text);
  if (std::getenv("CORVANE_UPDATE_GOLDEN") != nullptr) {
    // When CORVANE_UPDATE_GOLDEN is set the file is overwritten first, so the comparison below
    // passes against the new bytes.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << path;
  const std::string expected{std::istreambuf_iterator<char>(in), {}};
  // The first differing line reads better than two whole files.
  const std::vector<std::string> got = SplitLines(bytes);
  const std::vector<std::string> want = SplitLines(expected);
  // ASSERT stops at the first differing line; SplitLines keeps the carriage returns, so line ends
  // are compared too.
  for (std::size_t k = 0; k < std::min(got.size(), want.size()); ++k) {
    ASSERT_EQ(got[k], want[k]) << name << " line " << k + 1;
  }
  // Also catches differences the line loop cannot see: an extra or missing line, or trailing
  // bytes.
  EXPECT_TRUE(bytes == expected) << name << ": " << bytes.size() << " bytes, expected "
                                 << expected.size();
}

TEST(EdsWriterTest, GoldenSingleGroupDrive) {
  EdsDocument document;
  FillIdentity(document, "0x10", "Velko QDR-W");
  // The four parameters cover an empty unit, a signed negative minimum with the "V" marks, and
  // scales of 0, 1 and 2.
  FillParams(document, {{"0x74", "Drive Rating", "", "0", "65535", "43", "0"},
                        {"0x64", "Speed Limit", "Hz", "0", "600", "60", "1"},
                        {"0x30", "Torque Bias", "%", "-100", "100", "0", "1", "V", "V"},
                        {"0x20", "Accel Time", "s", "1", "36000", "100", "2"}});
  FillSingleGroup(document, "Parameters", 4);
  // Two group rows with the single group keep the list on one row, with no continuation line.
  document.GroupTable.SetRowCount(2);
  ExpectGolden(CreateEDS(document, DriveFamily::VelkoQdr), "single_group.eds");
}

TEST(EdsWriterTest, GoldenGroupPerRowDrive) {
  EdsDocument document;
  FillIdentity(document, "0x10", "QRT410 Drive");
  SetValue(document.DeviceSection, DeviceRow::VendName, "ORSOLAN");
  FillParams(document, {{"0x64", "Max Frequency", "Hz", "500", "4000", "600", "1"},
                        {"0x64", "Base Voltage", "V", "0", "5100", "4000", "1"},
                        {"0x20", "Stop Method", "", "0", "1", "0", "0"}});
  FillGroups(document, {{"Basic", 1, 2}, {"Stop", 3, 1}});
  // The family is OrsolanQrt410, so the two groups are written one row each.
  ExpectGolden(CreateEDS(document, DriveFamily::OrsolanQrt410), "group_per_row.eds");
}

}  // namespace
}  // namespace corvane
