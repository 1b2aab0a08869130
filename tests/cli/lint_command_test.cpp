// corvane-cli lint and link-test in process: findings as FILE:LINE:COLUMN
// lines and the exit status that says whether the file has errors; the link
// test's verdict as its status.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "cli_run.h"

namespace corvane {
namespace {

using fakes::CliRun;
using fakes::RunCli;

// Each test gets its own temporary folder and a copy of the in_range.eds fixture's bytes, which
// tests edit by string replacement.
class LintCommand : public ::testing::Test {
 protected:
  // Returns the full path because that is what the command echoes back in its findings and
  // summary.
  std::string Write(const char* name, const std::string& bytes) {
    const std::string path = dir.filePath(name).toStdString();
    fakes::WriteFileBytes(path, bytes);
    return path;
  }
  QTemporaryDir dir;
  // An empty string here means the fixture could not be read, which the first test asserts
  // against.
  const std::string good = fakes::FileBytes(CORVANE_CLI_FIXTURES "/in_range.eds");
};

TEST_F(LintCommand, AGoodFileHasNoFindingsAndStatusZero) {
  ASSERT_FALSE(good.empty());
  const std::string path = Write("good.eds", good);
  const CliRun run = RunCli({"lint", path});
  EXPECT_EQ(run.Status, 0) << run.Out;
  EXPECT_EQ(run.Out, "");
  // The per-file summary goes to standard error, so standard output stays empty for a file without
  // findings.
  EXPECT_EQ(run.Err, path + ": 0 errors, 0 warnings\n");
}

TEST_F(LintCommand, ErrorsAndWarningsAreListedWithLineAndColumn) {
  // A byte beyond ASCII in a name is a warning; a default its data type cannot
  // hold an error.
  std::string warned = good;
  // Swaps the three bytes "Max" for "M", a Latin-1 byte and "x", so the file keeps its length and
  // line layout.
  warned.replace(warned.find("Max Output Freq"), 3, "M\xE4x");
  std::string broken = good;
  const std::size_t range = broken.find("5000, 60000, 6000,");
  ASSERT_NE(range, std::string::npos);
  // The 18 characters "5000, 60000, 6000," become the same line with 70000 as the third value,
  // which the lint must report as an error.
  broken.replace(range, 18, "5000, 60000, 70000,");
  const struct {
    const char* name;
    std::string bytes;
    int status;
    const char* severity;
  } cases[] = {
      {"warned.eds", warned, 0, ": warning: "},
      {"broken.eds", broken, 1, ": error: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write(c.name, c.bytes);
    const CliRun run = RunCli({"lint", path});
    // Warnings alone leave the status at 0, and any error makes it 1.
    EXPECT_EQ(run.Status, c.status) << run.Out;
    ASSERT_FALSE(run.Out.empty());
    // FILE:LINE:COLUMN: severity: message (hint: ...)
    EXPECT_TRUE(run.Out.starts_with(path + ":")) << run.Out;
    const std::size_t severity = run.Out.find(c.severity);
    ASSERT_NE(severity, std::string::npos) << run.Out;
    // This is the text between "path:" and the severity. For example, in "/tmp/x/broken.eds:12:7:
    // error: …" it is "12:7", which must hold a colon and nothing but digits and colons.
    const std::string where = run.Out.substr(path.size() + 1, severity - path.size() - 1);
    EXPECT_NE(where.find(':'), std::string::npos) << where;
    EXPECT_EQ(where.find_first_not_of("0123456789:"), std::string::npos) << where;
    EXPECT_NE(run.Out.find("(hint: "), std::string::npos) << run.Out;
  }
}

TEST_F(LintCommand, AFileThatCannotBeReadIsBadUsage) {
  // A missing file and a folder both count as unreadable. The status is 2, the error names the
  // path, and standard output stays empty.
  for (const std::string& path :
       {dir.filePath("missing.eds").toStdString(), dir.path().toStdString()}) {
    SCOPED_TRACE(path);
    const CliRun run = RunCli({"lint", path});
    EXPECT_EQ(run.Status, 2);
    EXPECT_NE(run.Err.find(path), std::string::npos) << run.Err;
    EXPECT_EQ(run.Out, "");
  }
}

// Several files in one run: each counted on its own, the status the worst;
// what a file holds reaches the terminal with its control bytes spelled out.
TEST_F(LintCommand, SeveralFilesAndControlBytes) {
  // Puts an ESC sequence into a name and a BEL byte before "[Device]". The second file's own name
  // also carries an ESC byte, so file names are checked as well as contents.
  std::string hostile = good;
  hostile.replace(hostile.find("Max Output Freq"), 3, "\x1B[2J");
  hostile.replace(hostile.find("[Device]"), 0, "\x07");
  const std::string goodPath = Write("good.eds", good);
  const std::string hostilePath = Write("hostile\x1B.eds", hostile);
  const CliRun run =
      RunCli({"lint", goodPath, hostilePath, dir.filePath("none.eds").toStdString()});
  // The status is the worst over all files: the missing none.eds makes it 2. The good file is
  // still counted and reported on its own.
  EXPECT_EQ(run.Status, 2) << run.Err;
  EXPECT_NE(run.Err.find(goodPath + ": 0 errors, 0 warnings\n"), std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find("none.eds"), std::string::npos) << run.Err;
  ASSERT_FALSE(run.Out.empty());
  // Every byte on either stream must be printable or a newline. The check after the loop shows the
  // ESC in the file name printed as the four characters \x1B.
  for (const std::string* stream : {&run.Out, &run.Err}) {
    for (char c : *stream) {
      const auto byte = static_cast<unsigned char>(c);
      EXPECT_TRUE(byte >= 0x20 || c == '\n') << "control byte " << int(byte) << " in " << *stream;
    }
  }
  EXPECT_NE(run.Out.find("hostile\\x1B.eds:"), std::string::npos) << run.Out;

  // Naming the same clean file twice still gives status 0.
  const CliRun twoGood = RunCli({"lint", goodPath, goodPath});
  EXPECT_EQ(twoGood.Status, 0) << twoGood.Err;
}

TEST_F(LintCommand, JsonListsTheFindingsWithLineAndColumn) {
  std::string broken = good;
  broken.replace(broken.find("5000, 60000, 6000,"), 18, "5000, 60000, 70000,");
  const std::string path = Write("broken.eds", broken);
  // The text form is run too, so the JSON line and column can be compared with it.
  const CliRun text = RunCli({"lint", path});
  const CliRun run = RunCli({"lint", "--json", path});
  EXPECT_EQ(run.Status, 1);
  QJsonParseError error{};
  const QJsonObject json =
      QJsonDocument::fromJson(QByteArray::fromStdString(run.Out), &error).object();
  ASSERT_EQ(error.error, QJsonParseError::NoError) << run.Out;
  const QJsonArray files = json["files"].toArray();
  ASSERT_EQ(files.size(), 1);
  const QJsonObject file = files[0].toObject();
  EXPECT_EQ(file["file"].toString().toStdString(), path);
  EXPECT_EQ(file["errors"].toInt(), 1);
  const QJsonObject finding = file["findings"].toArray()[0].toObject();
  EXPECT_EQ(finding["severity"].toString(), "error");
  // The same place as the text form gives.
  const std::string where = path + ":" + std::to_string(finding["line"].toInt()) + ":" +
                            std::to_string(finding["column"].toInt()) + ": error: ";
  // The first text finding must begin with the same path, line and column as the first JSON
  // finding.
  EXPECT_TRUE(text.Out.starts_with(where)) << text.Out << " vs " << where;
}

// Each case runs link-test three times: plain, with --json and with -q. All three runs must give
// the same status. A pass is printed to standard output and a failure to standard error.
TEST(LinkTestCommand, TheVerdictIsTheExitStatus) {
  const struct {
    std::vector<std::string> args;
    int status;
    const char* message;
    bool onOut;
  } cases[] = {
      {{"--port", "virtual:qdr-h"}, 0, "Link test passed: The drive answered at station FF.", true},
      {{"--port", "virtual:qdr-h", "--baud", "38400"},
       1,
       "Link test failed: No reply within 1 s",
       false},
      {{"--port", "/dev/corvane-no-such-port"},
       1,
       "Link test failed: Cannot open port /dev/corvane-no-such-port",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> args = {"link-test"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.Status, c.status);
    EXPECT_NE((c.onOut ? run.Out : run.Err).find(c.message), std::string::npos)
        << run.Out << run.Err;

    // The same verdict as JSON on standard output, or as the status alone.
    args.push_back("--json");
    const CliRun json = RunCli(args);
    EXPECT_EQ(json.Status, c.status);
    const QJsonObject verdict =
        QJsonDocument::fromJson(QByteArray::fromStdString(json.Out)).object();
    EXPECT_EQ(verdict["passed"].toBool(), c.status == 0) << json.Out;
    // c.message + 18 skips exactly "Link test passed: " or "Link test failed: ", both 18
    // characters long. The JSON message must hold the words after that prefix.
    EXPECT_NE(verdict["message"].toString().toStdString().find(c.message + 18), std::string::npos)
        << json.Out;
    // Replaces --json in place, so the quiet run keeps the port and baud arguments. Both streams
    // must stay empty, leaving the status alone to tell the verdict.
    args.back() = "-q";
    const CliRun quiet = RunCli(args);
    EXPECT_EQ(quiet.Status, c.status);
    EXPECT_EQ(quiet.Out + quiet.Err, "");
  }
}

}  // namespace
}  // namespace corvane
