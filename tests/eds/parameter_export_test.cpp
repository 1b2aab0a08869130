// The parameter list as CSV and JSON: decimal places applied to the range and
// default, text quoted the way a spreadsheet reads it back, Latin-1 units as
// UTF-8, each parameter with the first group that lists it.

#include "eds/files/parameter_export.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "eds_edits.h"

namespace corvane {
namespace {

using fakes::WithEntryField;

// The writer's file with Param1 a signed speed of one decimal place whose name
// holds a comma and escaped quotes and whose units a Latin-1 degree sign; Param2 read
// only; Param3 a default that is no number and a maximum too long for a
// spreadsheet's digits.
std::string EditedFile() {
  std::string bytes = fakes::ReadGoldenEds("group_per_row.eds");
  const struct {
    const char* keyword;
    std::size_t field;
    const char* value;
  } edits[] = {
      {"Param1", 4, "0xC3"},         {"Param1", 6, "\"Speed, \\\"fast\\\"\""},
      {"Param1", 7, "\"\xB0\x43\""}, {"Param1", 9, "-1000"},
      {"Param1", 10, "1000"},        {"Param1", 11, "-125"},
      {"Param2", 3, "0x74"},         {"Param3", 10, "12345678901234567"},
      {"Param3", 11, "n/a"},
  };
  for (const auto& edit : edits) {
    bytes = WithEntryField(bytes, edit.keyword, edit.field, edit.value);
  }
  return bytes;
}

TEST(ParameterExportTest, CsvHasAHeaderQuotedTextUnquotedNumbersAndCrLf) {
  const std::string csv = ParametersCsv(ParameterExportRows(ReadEdsContents(EditedFile())));
  EXPECT_EQ(csv,
            "\xEF\xBB\xBF"
            "\"number\",\"group\",\"group_name\",\"name\",\"units\",\"minimum\",\"maximum\","
            "\"default\",\"decimal_places\",\"data_type\",\"read_only\",\"monitor\","
            "\"descriptor\"\r\n"
            "1,1,\"Basic\",\"Speed, \"\"fast\"\"\",\"\xC2\xB0\x43\",-100.0,100.0,-12.5,1,\"INT\","
            "\"no\",\"yes\",\"0x64\"\r\n"
            "2,1,\"Basic\",\"Base Voltage\",\"V\",0.0,510.0,400.0,1,\"UINT\",\"yes\",\"yes\","
            "\"0x74\"\r\n"
            "3,2,\"Stop\",\"Stop Method\",\"\",0,\"12345678901234567\",\"n/a\",0,\"UINT\",\"no\","
            "\"yes\",\"0x20\"\r\n");
}

// A name from a file made elsewhere must not run as a formula when the CSV is
// opened; a text that only starts like a negative number stays as it is.
TEST(ParameterExportTest, CsvTextThatASpreadsheetWouldRunIsShownAsText) {
  const struct {
    const char* name;
    const char* cell;
  } cases[] = {
      {"=HYPERLINK(\\\"x\\\")", "\"'=HYPERLINK(\"\"x\"\")\""},
      {"+SUM(A1)", "\"'+SUM(A1)\""},
      {"@cmd", "\"'@cmd\""},
      {"-SPEED", "\"'-SPEED\""},
      {"-5 mA", "\"-5 mA\""},
      {"- offset", "\"- offset\""},
      {"Speed=1", "\"Speed=1\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = WithEntryField(fakes::ReadGoldenEds("group_per_row.eds"), "Param1", 6,
                                             std::string("\"") + c.name + "\"");
    const std::string csv = ParametersCsv(ParameterExportRows(ReadEdsContents(bytes)));
    EXPECT_NE(csv.find(std::string("\r\n1,1,\"Basic\",") + c.cell + ","), std::string::npos) << csv;
  }
}

TEST(ParameterExportTest, AParameterNoGroupListsHasAnEmptyGroup) {
  std::string bytes =
      fakes::Replaced(fakes::ReadGoldenEds("group_per_row.eds"), "\"Stop\",1, 3;", "\"Stop\",0;");
  const std::vector<ParameterExportRow> rows = ParameterExportRows(ReadEdsContents(bytes));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2].GroupNumber, 0u);
  EXPECT_EQ(rows[2].GroupName, "");
  const std::string csv = ParametersCsv(rows);
  EXPECT_NE(csv.find("\r\n3,,\"\",\"Stop Method\","), std::string::npos) << csv;
  std::ostringstream json;
  WriteParametersJson(json, rows);
  EXPECT_NE(json.str().find("\"number\": 3,\n    \"group\": null,\n    \"group_name\": \"\","),
            std::string::npos)
      << json.str();
}

TEST(ParameterExportTest, JsonHasNumbersWhereTheyArePlainAndUtf8Text) {
  std::ostringstream json;
  WriteParametersJson(json, ParameterExportRows(ReadEdsContents(EditedFile())));
  EXPECT_EQ(json.str(),
            "[\n"
            "  {\n"
            "    \"number\": 1,\n"
            "    \"group\": 1,\n"
            "    \"group_name\": \"Basic\",\n"
            "    \"name\": \"Speed, \\\"fast\\\"\",\n"
            "    \"units\": \"\xC2\xB0\x43\",\n"
            "    \"minimum\": -100.0,\n"
            "    \"maximum\": 100.0,\n"
            "    \"default\": -12.5,\n"
            "    \"decimal_places\": 1,\n"
            "    \"data_type\": \"INT\",\n"
            "    \"read_only\": false,\n"
            "    \"monitor\": true,\n"
            "    \"descriptor\": \"0x64\"\n"
            "  },\n"
            "  {\n"
            "    \"number\": 2,\n"
            "    \"group\": 1,\n"
            "    \"group_name\": \"Basic\",\n"
            "    \"name\": \"Base Voltage\",\n"
            "    \"units\": \"V\",\n"
            "    \"minimum\": 0.0,\n"
            "    \"maximum\": 510.0,\n"
            "    \"default\": 400.0,\n"
            "    \"decimal_places\": 1,\n"
            "    \"data_type\": \"UINT\",\n"
            "    \"read_only\": true,\n"
            "    \"monitor\": true,\n"
            "    \"descriptor\": \"0x74\"\n"
            "  },\n"
            "  {\n"
            "    \"number\": 3,\n"
            "    \"group\": 2,\n"
            "    \"group_name\": \"Stop\",\n"
            "    \"name\": \"Stop Method\",\n"
            "    \"units\": \"\",\n"
            "    \"minimum\": 0,\n"
            "    \"maximum\": 12345678901234567,\n"
            "    \"default\": \"n/a\",\n"
            "    \"decimal_places\": 0,\n"
            "    \"data_type\": \"UINT\",\n"
            "    \"read_only\": false,\n"
            "    \"monitor\": true,\n"
            "    \"descriptor\": \"0x20\"\n"
            "  }\n"
            "]\n");
}

// An entry that cannot be read is in no list: exporting the rest would give
// a parameter list one short without a word. The export fails naming it.
TEST(ParameterExportTest, AnEntryThatCannotBeReadFailsTheExportNamingItsLine) {
  const std::string base = fakes::ReadGoldenEds("group_per_row.eds");
  const struct {
    const char* what;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"a field without its comma", fakes::Replaced(base, "\"Stop Method\",", "\"Stop Method\" x,"),
       "line 67: the entry Param3 in [Params] cannot be read (entry Param3: expected ',' or ';' "
       "after a field)"},
      {"a keyword without =", fakes::Replaced(base, "        Param2       = ", "        Param2 "),
       "line 57: the entry Param2 in [Params] cannot be read (keyword Param2 without '=')"},
      {"a string not closed", fakes::Replaced(base, "\"Stop Method\",", "\"Stop Method,"),
       "line 67: the entry Param3 in [Params] cannot be read (string not closed on its line)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const EdsContents contents = ReadEdsContents(c.bytes);
    try {
      ParameterExportRows(contents);
      ADD_FAILURE() << "exported " << contents.Parameters.size() << " of 3 parameters";
    } catch (const EdsReadError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
      EXPECT_NE(std::string(error.what()).find("none is exported"), std::string::npos)
          << error.what();
    }
  }
  EXPECT_EQ(ParameterExportRows(ReadEdsContents(base)).size(), 3u);
}

}  // namespace
}  // namespace corvane
