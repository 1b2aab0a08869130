// corvane-cli diff and export in process: the comparison's listing and the
// status that says whether two files describe the same drive; the parameter
// export to a file or standard output; and a file that cannot be read or is no
// EDS, named, with status 2.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "cli_run.h"
#include "eds/files/parameter_export.h"
#include "tests/eds/eds_edits.h"

namespace corvane {
namespace {

using fakes::CliRun;
using fakes::Replaced;
using fakes::RunCli;
using fakes::WithEntryField;

// Each test gets a fresh temporary folder and two EDS texts: the golden file and a copy that
// differs only in its ModDate value.
class EdsFileCommands : public ::testing::Test {
 protected:
  // Writes the bytes into the fixture's folder and returns the full path, ready to pass straight
  // on a command line.
  std::string Write(const char* name, const std::string& bytes) {
    const std::string path = dir.filePath(name).toStdString();
    fakes::WriteFileBytes(path, bytes);
    return path;
  }
  QTemporaryDir dir;
  // Param1 "Max Frequency" 500..4000, one decimal place; Group2 "Stop".
  const std::string base = fakes::ReadGoldenEds("group_per_row.eds");
  // Because only ModDate changes, a diff of this text against base must report one date-only
  // difference and still call it the same drive.
  const std::string dated =
      Replaced(base, "ModDate      = 06-15-2007", "ModDate      = 01-31-2026");
};

// Every case is compared against the unchanged base. Status 0 means no difference or dates only;
// status 1 means the drive differs or one file is ambiguous. The whole standard output is
// compared, so wording, order and counts are all pinned.
TEST_F(EdsFileCommands, DiffListsTheDifferencesAndExitsByTheVerdict) {
  // In the case "numbers written otherwise", field 3 of Param1 is rewritten and still counts as no
  // difference, so the comparison must go by value rather than by text.
  const struct {
    const char* what;
    std::string b;
    int status;
    std::string out;
  } cases[] = {
      {"identical", base, 0, "No differences: the files describe the same drive.\n"},
      {"numbers written otherwise", WithEntryField(base, "Param1", 3, "100"), 0,
       "No differences: the files describe the same drive.\n"},
      {"dates only", dated, 0,
       "Identity:\n"
       "  [File] ModDate: 06-15-2007 -> 01-31-2026 (date only)\n"
       "1 difference, dates and times only: the files describe the same drive.\n"},
      {"a date, a maximum and a group name",
       Replaced(WithEntryField(dated, "Param1", 10, "3000"), "\"Stop\",1, 3;", "\"Halt\",1, 3;"), 1,
       "Identity:\n"
       "  [File] ModDate: 06-15-2007 -> 01-31-2026 (date only)\n"
       "Parameters:\n"
       "  Param1 Max Frequency: maximum 4000 -> 3000\n"
       "Groups:\n"
       "  Group2 Stop: name \"Stop\" -> \"Halt\"\n"
       "3 differences (1 in the identity, 1 in the parameters, 1 in the groups; 1 date or "
       "time): the files describe different drives.\n"},
      {"a group given twice, the copies apart",
       base + "       Group2=\r\n               \"Halt\",1, 2;\r\n", 1,
       "Groups:\n"
       "  Group2: given twice in the second file (lines 81, 84): that file is ambiguous, only "
       "the first is compared\n"
       "1 difference (1 in the groups; 1 place given more than once): the files cannot be "
       "called the same while one of them is ambiguous.\n"},
  };
  // a.eds is written once, and b.eds is rewritten for each case, so every comparison starts from
  // the same first file.
  const std::string a = Write("a.eds", base);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string b = Write("b.eds", c.b);
    const CliRun run = RunCli({"diff", a, b});
    // Standard error must stay empty even when the verdict is 1, because a difference is a result
    // and not an error.
    EXPECT_EQ(run.Status, c.status) << run.Err;
    EXPECT_EQ(run.Out, c.out);
    EXPECT_EQ(run.Err, "");
  }
}

// A changed date plus a changed maximum gives two differences, listed in order: the identity's
// date first, then the parameter.
TEST_F(EdsFileCommands, DiffJsonGivesEachDifferenceAndTheVerdict) {
  const std::string a = Write("a.eds", base);
  const std::string b = Write("b.eds", WithEntryField(dated, "Param1", 10, "3000"));
  const CliRun run = RunCli({"diff", "--json", a, b});
  EXPECT_EQ(run.Status, 1) << run.Err;
  QJsonParseError error;
  const QJsonObject root =
      QJsonDocument::fromJson(QByteArray::fromStdString(run.Out), &error).object();
  ASSERT_EQ(error.error, QJsonParseError::NoError) << run.Out;
  // "first" echoes the path exactly as it was given on the command line.
  EXPECT_EQ(root["first"].toString().toStdString(), a);
  EXPECT_FALSE(root["same_drive"].toBool());
  const QJsonArray differences = root["differences"].toArray();
  ASSERT_EQ(differences.size(), 2) << run.Out;
  EXPECT_EQ(differences[0].toObject()["place"].toString(), "[File] ModDate");
  EXPECT_TRUE(differences[0].toObject()["date_only"].toBool());
  const QJsonObject changed = differences[1].toObject();
  EXPECT_EQ(changed["section"].toString(), "parameters");
  // "number" is the parameter's number, 1 for Param1. "old" and "new" are strings even for a
  // numeric field such as the maximum.
  EXPECT_EQ(changed["number"].toInt(), 1);
  EXPECT_EQ(changed["field"].toString(), "maximum");
  EXPECT_EQ(changed["old"].toString(), "4000");
  EXPECT_EQ(changed["new"].toString(), "3000");
  EXPECT_FALSE(changed["date_only"].toBool());
}

// Each bad file argument (missing, a folder, plain text or binary) must fail with status 2. The
// message must name the file, and nothing may be printed on standard output.
TEST_F(EdsFileCommands, AFileThatCannotBeReadOrIsNoEdsIsNamedWithStatusTwo) {
  const std::string good = Write("good.eds", base);
  const std::string missing = dir.filePath("missing.eds").toStdString();
  const std::string text = Write("notes.eds", "shopping list\r\nmilk\r\n");
  const std::string folder = dir.path().toStdString();
  std::string noise(4096, '\0');
  // Fills the 4096 bytes with a fixed, repeatable pattern that begins with a zero byte, so the
  // file holds binary data rather than text.
  for (std::size_t k = 0; k < noise.size(); ++k) noise[k] = static_cast<char>(k * 7919 >> 3);
  const std::string binary = Write("noise.eds", noise);
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"diff", good, missing},
       "corvane-cli diff: cannot read " + missing + ": there is no such file"},
      {{"diff", missing, good}, "corvane-cli diff: cannot read " + missing},
      {{"diff", good, text}, "corvane-cli diff: " + text + ": this is no EDS file"},
      {{"diff", folder, good}, "corvane-cli diff: " + folder + " is a folder"},
      {{"export", missing, "--format", "csv"}, "corvane-cli export: cannot read " + missing},
      {{"export", text, "--format", "json"}, "corvane-cli export: " + text + ": this is no EDS"},
      {{"diff", binary, good},
       "corvane-cli diff: " + binary + ": this is no EDS file: it holds binary data, not text"},
      {{"export", binary, "--format", "csv"},
       "corvane-cli export: " + binary + ": this is no EDS file: it holds binary data"},
  };
  // Messages are matched as fragments, so a case may pin only the start of a longer reason, as the
  // export cases do.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const CliRun run = RunCli(c.args);
    EXPECT_EQ(run.Status, 2);
    EXPECT_NE(run.Err.find(c.message), std::string::npos) << run.Err;
    EXPECT_EQ(run.Out, "");
  }
}

// Fields 4, 9 and 11 of Param1 are rewritten, and the expected CSV is built with the library's own
// export functions. The ASSERT first checks that the one decimal place is applied: -1000 becomes
// -100.0, 4000 becomes 400.0 and -125 becomes -12.5.
TEST_F(EdsFileCommands, ExportWritesEitherFormatToAFileOrStandardOutput) {
  const std::string edited = WithEntryField(
      WithEntryField(WithEntryField(base, "Param1", 4, "0xC3"), "Param1", 9, "-1000"), "Param1", 11,
      "-125");
  const std::string path = Write("drive.eds", edited);
  const std::string csv = ParametersCsv(ParameterExportRows(ReadEdsContents(edited)));
  ASSERT_NE(csv.find(",-100.0,400.0,-12.5,1,\"INT\","), std::string::npos) << csv;

  const std::string out = dir.filePath("drive.csv").toStdString();
  // The stale content must be replaced entirely. The byte comparison below would catch any
  // leftover or appended bytes.
  fakes::WriteFileBytes(out, "an older export");
  const CliRun toFile = RunCli({"export", path, "--format", "csv", "--out", out});
  EXPECT_EQ(toFile.Status, 0) << toFile.Err;
  EXPECT_EQ(toFile.Out, "");
  // When writing to a file, the report goes to standard error, so standard output stays empty.
  EXPECT_EQ(toFile.Err, "Exported 3 parameters to " + out + ".\n");
  EXPECT_EQ(fakes::FileBytes(out), csv);

  // Without --out, and with "--out -", the CSV goes to standard output byte for byte.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"export", path, "--format", "csv"}, {"export", path, "--format=csv", "--out", "-"}}) {
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, csv);
  }

  // -q is passed here, and the run is still expected to succeed. The JSON rows carry the scaled
  // values as numbers and the data type as text.
  const CliRun json = RunCli({"export", path, "--format", "json", "-q"});
  EXPECT_EQ(json.Status, 0) << json.Err;
  const QJsonArray rows = QJsonDocument::fromJson(QByteArray::fromStdString(json.Out)).array();
  ASSERT_EQ(rows.size(), 3) << json.Out;
  EXPECT_EQ(rows[0].toObject()["minimum"].toDouble(), -100.0);
  EXPECT_EQ(rows[0].toObject()["default"].toDouble(), -12.5);
  EXPECT_EQ(rows[0].toObject()["data_type"].toString(), "INT");
}

// A missing folder in the --out path fails at run time with status 1. The bad usages below fail
// with status 2 and print the command's usage.
TEST_F(EdsFileCommands, ExportThatCannotBeWrittenFailsAndBadUsageIsRefused) {
  const std::string path = Write("drive.eds", base);
  const std::string nowhere = dir.filePath("no such folder/drive.csv").toStdString();
  const CliRun unwritable = RunCli({"export", path, "--format", "csv", "--out", nowhere});
  EXPECT_EQ(unwritable.Status, 1);
  EXPECT_NE(unwritable.Err.find("Cannot save the parameter export to " + nowhere + ": "),
            std::string::npos)
      << unwritable.Err;

  const struct {
    std::vector<std::string> args;
    const char* reason;
  } cases[] = {
      {{"export", path}, "--format is missing"},
      {{"export", path, "--format", "xlsx"}, "--format takes csv or json"},
      {{"export", "--format", "csv"}, "give one EDS file"},
      {{"diff", path}, "give two EDS files"},
      {{"diff", "-", "-"}, "only one of the two files can be standard input"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    const CliRun run = RunCli(c.args);
    EXPECT_EQ(run.Status, 2);
    EXPECT_NE(run.Err.find(c.reason), std::string::npos) << run.Err;
    // args.front() is the command name, so each case also checks that the usage shown belongs to
    // that same command.
    EXPECT_NE(run.Err.find("usage: corvane-cli " + c.args.front()), std::string::npos) << run.Err;
  }
}

// One parameter entry that cannot be read fails the whole export, naming its
// line, rather than writing a list one short; an existing output stays.
TEST_F(EdsFileCommands, ExportOfAFileWithAnEntryThatCannotBeReadFailsNamingItsLine) {
  // A stray word after Param3's quoted name makes that one entry unreadable.
  const std::string path =
      Write("drive.eds", Replaced(base, "\"Stop Method\",", "\"Stop Method\" x,"));
  const std::string out = dir.filePath("drive.csv").toStdString();
  fakes::WriteFileBytes(out, "an older export");
  // Both a file target and standard output are tried. Each run must fail before writing anything
  // to either.
  for (const std::string& target : {out, std::string("-")}) {
    const CliRun run = RunCli({"export", path, "--format", "csv", "--out", target});
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Err, "corvane-cli export: " + path +
                           ": line 67: the entry Param3 in [Params] cannot be read (entry Param3: "
                           "expected ',' or ';' after a field); the parameter list would miss "
                           "it, so none is exported\n");
    EXPECT_EQ(run.Out, "");
  }
  // The older export is still byte for byte intact after both failed runs.
  EXPECT_EQ(fakes::FileBytes(out), "an older export");
}

}  // namespace
}  // namespace corvane
