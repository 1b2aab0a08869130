/*
 * Checks the EDS linter and the save-readiness judge against files the writer produced. Golden
 * files and a composed 60-parameter single-group file must lint with no finding at all. Each
 * one-rule change to a golden file must be reported with the expected severity, message text, line
 * and a hint. Binary input and a flood of findings give a bounded list. JudgeSave must turn empty
 * text, warnings and errors into Refuse, Ready and AskFirst. Every change is a plain
 * find-and-replace on the golden bytes, so each From string must occur in the file, and the
 * expected line is counted from the newlines before the match.
 */
#include "eds/lint/eds_lint.h"
#include "eds/lint/save_readiness.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Reads in binary mode so the file's CR LF line ends reach the linter unchanged; a missing file
// gives an empty string, which FilesOfTheWriterPass stops on with ASSERT_FALSE.
std::string ReadGolden(const char* name) {
  std::ifstream in(std::string(CORVANE_SOURCE_DIR) + "/tests/eds/golden/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Each finding formatted under the fixed name drive.eds, one per line; an empty result means no
// findings, so comparing it with "" prints every finding when a check fails.
std::string Describe(const std::vector<LintFinding>& findings) {
  std::string text;
  for (const LintFinding& finding : findings) text += FormatFinding("drive.eds", finding) + "\n";
  return text;
}

// Any finding, warnings included, makes Describe non-empty, so the writer's output must draw no
// finding of either severity.
TEST(EdsLintTest, FilesOfTheWriterPass) {
  std::vector<std::string> files = {ReadGolden("single_group.eds"),
                                    ReadGolden("group_per_row.eds")};
  // A longer single-group list whose rows continue the Group1 entry.
  EdsDocument document;
  fakes::FillIdentity(document, "0x10");
  document.DeviceSection.SetCell(KeywordColumn::Value, DeviceRow::ProdName, "Velko QDR-W");
  // The name holds a quote and a backslash, so the writer's string escaping is linted too; sixty
  // rows make the Group1 entry run over several lines.
  std::vector<fakes::SampleParam> params(
      60, {"0x64", "Speed \"Limit\"\\", "Hz", "0", "600", "60", "1"});
  // Row 7 gets a range reaching below zero, with a default equal to its minimum, which must count
  // as in range.
  params[7] = {"0x30", "Bias", "%", "-100", "100", "-100", "0"};
  fakes::FillParams(document, params);
  fakes::FillSingleGroup(document, "All", 60);
  // The bytes a save of the writer's text would produce, linted like the golden files.
  files.push_back(EdsFileBytes(CreateEDS(document, DriveFamily::VelkoQdr).Text));
  for (const std::string& file : files) {
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(Describe(LintEds(file)), "");
  }
}

// One find-and-replace on the golden text and what it must draw; an empty Message means the change
// must draw no finding at all.
struct Mutation {
  std::string From;
  std::string To;
  LintSeverity Severity;
  std::string Message;  // part of the finding's message
  int Line = 0;         // where it is reported when not on the changed line
};

// Each variant of a good file breaks one rule; the finding must name it on the
// line of the change.
TEST(EdsLintTest, EachBrokenVariantIsCaughtOnItsLine) {
  const std::string good = ReadGolden("group_per_row.eds");
  const auto E = LintSeverity::Error;
  const auto W = LintSeverity::Warning;
  const std::vector<Mutation> mutations = {
      {"ProdCode     = 0x10;", "ProdCode     = ;", E, "ProdCode is empty"},
      {"MajRev       = 1;", "MajRev       = one;", E, "MajRev \"one\" is not a number"},
      {"MaxInst      = 3;", "MaxInst      = 4;", E, "MaxInst is 4 but [Params] holds 3"},
      {"0x20, 0xC7, 2,", ", 0xC7, 2,", E, "Param3: the descriptor \"\" is not a number"},
      {"0, 0, 0, 0, 0;", "0, 0, 0, 0, ;", E, "Param3: the decimal places \"\" is not a number"},
      {"0x64, 0xC7, 2,", "0x64, 0xC7, 4,", E, "Param1: data size 4 does not match UINT"},
      {"0x64, 0xC7, 2,", "0x64, 0xB7, 2,", E, "Param1: unknown data type 0xB7"},
      {"500, 4000, 600,", "500, 4000, 400,", W, "Param1: the default 400 lies outside 500 to 4000"},
      {"500, 4000, 600,", "500, 4000, 4000,", E, ""},  // the maximum itself is in range
      {"0, 5100, 4000,", "-1, 5100, 4000,", E, "Param2: the minimum -1 does not fit UINT"},
      // No value is valid: an error, whichever way the numbers are written.
      {"0, 5100, 4000,", "65436, 100, 0,", E,
       "Param2: the minimum 65436 lies above the maximum 100: no value is valid"},
      {"0x64, 0xC7, 2,\r\n                       \"Max Frequency\",\"Hz\",\r\n"
       "                       \"\",\r\n                       500, 4000, 600,",
       "0x64, 0xC3, 2,\r\n                       \"Max Frequency\",\"Hz\",\r\n"
       "                       \"\",\r\n                       100, -100, 0,",
       E, "Param1: the minimum 100 lies above the maximum -100", 53},
      {"500, 4000, 600,", "4000, 4000, 4000,", E, ""},
      {"0, 5100, 4000,", "0, 70000, 4000,", E, "Param2: the maximum 70000 does not fit UINT"},
      {"7, \"20 0F 25 01 00 30 01\"", "6, \"20 0F 25 01 00 30 01\"", E,
       "Param1: the path holds 7 bytes but its size says 6"},
      {"7, \"20 0F 25 01 00 30 01\"", "7, \"20 0F 25 1 00 30 01\"", E,
       "is not a list of hexadecimal bytes"},
      {"1, 1, 1, 0,", "1, 1, 1,", E, "Param1 has 20 fields instead of 21",
       47},  // at the entry's keyword
      {"\"Max Frequency\"", "Max Frequency", E, "Param1: the name must be a quoted string"},
      {"\"Max Frequency\"", "\"Max \"Frequency\"", E, "expected ',' or ';'"},
      {"\"Sample EDS File\";", "\"Sample EDS File;", E, "string not closed on its line"},
      {"MinRev       = 2;", "MinRev       = 2", E, "entry MinRev: expected ',' or ';'"},
      {"\"Basic\",2, 1, 2;", "\"Basic\",3, 1, 2;", E, "Group1 counts 3 members but lists 2"},
      {"\"Stop\",1, 3;", "\"Stop\",1, 4;", E, "Group2: member \"4\" is no parameter of [Params]"},
      {"\"Hz\"",
       "\"\xb0"
       "C\"",
       W, "byte 176 is outside ASCII"},
      {"\"Hz\"", "\"H\x01z\"", E, "control character 1"},
      {"\"Hz\"", "\"H\\\\z\"", W, "backslash inside a string"},
      {"[File]\r\n", "[File]\n", E, "line(s) not ended by CR LF"},
      {"[File]", "[Fyle]", E, "no [File] section"},
      {"[ParamClass]", "[Device]", E, "section [Device] appears twice"},
      {"MinRev       = 2;", "MinRev       = 2;\r\n        MinRev = 3;", E,
       "MinRev appears twice in [Device]", 17},
      {"VendName     = \"ORSOLAN\";", "VendName     = ORSOLAN;", E,
       "VendName must be one quoted string"},
      {"ModTime      = 10:20:30;", "ModTime      = 10:20:30; $ \"comment\", \\ ;", E, ""},
  };
  for (const Mutation& m : mutations) {
    const std::size_t at = good.find(m.From);
    ASSERT_NE(at, std::string::npos) << m.From;
    std::string bad = good;
    bad.replace(at, m.From.size(), m.To);
    const int line =
        m.Line != 0 ? m.Line
                    : static_cast<int>(std::count(
                          good.begin(), good.begin() + static_cast<std::ptrdiff_t>(at), '\n')) +
                          1;
    const std::vector<LintFinding> findings = LintEds(bad);
    // A case with no message passes only if the changed file draws no finding of any severity.
    if (m.Message.empty()) {
      EXPECT_EQ(Describe(findings), "") << m.To;
      continue;
    }
    // A match needs the same severity, the expected words within the message, a non-empty hint and
    // the right line. The line is not checked when the expected words mention a section, since
    // those findings need not sit on the changed line.
    const bool caught = std::any_of(findings.begin(), findings.end(), [&](const LintFinding& f) {
      return f.Severity == m.Severity && f.Message.find(m.Message) != std::string::npos &&
             (f.Line == line || m.Message.find("section") != std::string::npos) && !f.Hint.empty();
    });
    EXPECT_TRUE(caught) << "line " << line << ": " << m.Message << "\n" << Describe(findings);
  }
}

// Random bytes are told to be no EDS at once, with one finding; a text that
// breaks on every line lists a bounded number of findings and counts the rest.
TEST(EdsLintTest, BinaryDataIsToldAtOnceAndAFloodOfFindingsIsCounted) {
  // 256 KiB from a linear congruential sequence seeded with 1, keeping the top byte of each state,
  // so the bytes are the same on every run.
  std::string random(256 * 1024, '\0');
  std::uint32_t state = 1;
  for (char& c : random) {
    state = state * 1664525u + 1013904223u;
    c = static_cast<char>(state >> 24);
  }
  const std::vector<LintFinding> binary = LintEds(random);
  ASSERT_FALSE(binary.empty());
  // At most three findings, and the binary notice must come first.
  EXPECT_LE(binary.size(), 3u) << Describe(binary);  // and no [File], no [Device]
  EXPECT_NE(binary[0].Message.find("the file holds binary data, not text"), std::string::npos)
      << binary[0].Message;

  // A drive's file keeps NUL padding and Latin-1 units: text all the same.
  std::string padded = ReadGolden("group_per_row.eds");
  for (std::size_t at = padded.find("\"Hz\""); at != std::string::npos;
       at = padded.find("\"Hz\"", at + 1)) {
    padded.replace(at, 4, std::string("\"\xb5s\0\0\0\"", 8));
  }
  // Other findings may appear, but none may call the padded file binary.
  for (const LintFinding& finding : LintEds(padded)) {
    EXPECT_EQ(finding.Message.find("binary"), std::string::npos) << finding.Message;
  }

  // 5000 bad lines, each with a control character. The summary must count 9000 findings beyond
  // those listed, while fewer than 1010 are returned, so listing stops long before the end.
  std::string flood = "[File]\r\n";
  for (int k = 0; k < 5000; ++k) flood += "? a line that is no entry, with a \x01 in it\r\n";
  const std::vector<LintFinding> findings = LintEds(flood);
  EXPECT_LT(findings.size(), 1010u);
  EXPECT_TRUE(std::any_of(findings.begin(), findings.end(), [](const LintFinding& f) {
    return f.Message == "9000 more findings from here on are not listed (9000 errors, 0 warnings)";
  })) << findings.back().Message;
}

TEST(EdsLintTest, FindingPointsAtTheFieldAndSaysWhatToDo) {
  const std::string good = ReadGolden("group_per_row.eds");
  std::string bad = good;
  // 20 is the length of "ProdCode     = 0x10;": eight letters, five blanks, "= " and "0x10;".
  bad.replace(bad.find("ProdCode     = 0x10;"), 20, "ProdCode     = ;");
  const std::vector<LintFinding> findings = LintEds(bad);
  ASSERT_EQ(findings.size(), 1u) << Describe(findings);
  EXPECT_EQ(FormatFinding("drive.eds", findings[0]),
            "drive.eds:14:9: error: ProdCode is empty (hint: fill in ProdCode (in the program: on "
            "the Device tab, then recompose))");
  std::string wrongType = good;
  // The 15 characters of "500, 4000, 600," are replaced with a letter O in place of a zero in the
  // default. The finding must point at the default's own column, 35, rather than at the start of
  // the entry.
  wrongType.replace(wrongType.find("500, 4000, 600,"), 15, "500, 4000, 6O0,");
  const std::vector<LintFinding> typed = LintEds(wrongType);
  ASSERT_EQ(typed.size(), 1u) << Describe(typed);
  EXPECT_EQ(typed[0].Column, 35);  // the default's own column
}

// What Save may write: never an empty text over a file; a text with errors only
// once the user has been told the first one; warnings alone do not hold it up.
TEST(SaveReadinessTest, EmptyTextIsRefusedErrorsAskFirstWarningsPass) {
  std::string good = ReadGolden("group_per_row.eds");
  // JudgeSave is given text with LF line ends only, so the golden text is stripped of CR to match.
  std::erase(good, '\r');  // the text as the window holds it
  // With no third argument the edit is made on good; passing an earlier result applies two edits,
  // as the "two errors" case does.
  const auto replaced = [&](const std::string& from, const std::string& to, std::string text = {}) {
    if (text.empty()) text = good;
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  struct Case {
    std::string name;
    std::string text;
    SaveVerdict verdict;
    std::vector<std::string> says;
  } cases[] = {
      {"empty", "", SaveVerdict::Refuse, {"There is no EDS text to save", "Start"}},
      {"blank lines", " \n\t\n\n", SaveVerdict::Refuse, {"There is no EDS text to save"}},
      {"good", good, SaveVerdict::Ready, {}},
      {"a warning only", replaced("500, 4000, 600,", "500, 4000, 400,"), SaveVerdict::Ready, {}},
      {"one error",
       replaced("MaxInst      = 3;", "MaxInst      = 4;"),
       SaveVerdict::AskFirst,
       {"has 1 error,", "MaxInst is 4 but [Params] holds 3", "Save it anyway?"}},
      {"two errors",
       replaced("ProdCode     = 0x10;", "ProdCode     = ;",
                replaced("MaxInst      = 3;", "MaxInst      = 4;")),
       SaveVerdict::AskFirst,
       {"has 2 errors", "ProdCode is empty"}},
  };
  // Each phrase listed in says must appear somewhere in the verdict's message.
  for (const Case& c : cases) {
    const SaveReadiness readiness = JudgeSave(c.text);
    EXPECT_EQ(readiness.Verdict, c.verdict) << c.name << ": " << readiness.Message;
    for (const std::string& words : c.says) {
      EXPECT_NE(readiness.Message.find(words), std::string::npos)
          << c.name << ": " << readiness.Message;
    }
  }
  // The first error is named where the file has it.
  const std::string text = replaced("MaxInst      = 3;", "MaxInst      = 4;");
  // The line holding MaxInst is one more than the newlines before it, and the message must give
  // that line followed by a column.
  const std::size_t line = std::count(text.begin(), text.begin() + text.find("MaxInst"), '\n') + 1;
  EXPECT_NE(JudgeSave(text).Message.find("line " + std::to_string(line) + ", column"),
            std::string::npos)
      << JudgeSave(text).Message;
}

}  // namespace
}  // namespace corvane
