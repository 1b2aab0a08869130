// corvane-cli lint and link-test in process: findings as FILE:LINE:COLUMN
// lines and the exit status that says whether the file has errors; the link
// test's verdict as its status.

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "cli_run.h"

namespace corvane {
namespace {

using fakes::CliRun;
using fakes::RunCli;

class LintCommand : public ::testing::Test {
 protected:
  std::string Write(const char* name, const std::string& bytes) {
    const std::string path = dir.filePath(name).toStdString();
    fakes::WriteFileBytes(path, bytes);
    return path;
  }
  QTemporaryDir dir;
  const std::string good = fakes::FileBytes(CORVANE_CLI_FIXTURES "/in_range.eds");
};

TEST_F(LintCommand, AGoodFileHasNoFindingsAndStatusZero) {
  ASSERT_FALSE(good.empty());
  const std::string path = Write("good.eds", good);
  const CliRun run = RunCli({"lint", path});
  EXPECT_EQ(run.Status, 0) << run.Out;
  EXPECT_EQ(run.Out, "");
  EXPECT_EQ(run.Err, path + ": 0 errors, 0 warnings\n");
}

TEST_F(LintCommand, ErrorsAndWarningsAreListedWithLineAndColumn) {
  // A byte beyond ASCII in a name is a warning; a default its data type cannot
  // hold an error.
  std::string warned = good;
  warned.replace(warned.find("Max Output Freq"), 3, "M\xE4x");
  std::string broken = good;
  const std::size_t range = broken.find("5000, 60000, 6000,");
  ASSERT_NE(range, std::string::npos);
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
    EXPECT_EQ(run.Status, c.status) << run.Out;
    ASSERT_FALSE(run.Out.empty());
    // FILE:LINE:COLUMN: severity: message (hint: ...)
    EXPECT_TRUE(run.Out.starts_with(path + ":")) << run.Out;
    const std::size_t severity = run.Out.find(c.severity);
    ASSERT_NE(severity, std::string::npos) << run.Out;
    const std::string where = run.Out.substr(path.size() + 1, severity - path.size() - 1);
    EXPECT_NE(where.find(':'), std::string::npos) << where;
    EXPECT_EQ(where.find_first_not_of("0123456789:"), std::string::npos) << where;
    EXPECT_NE(run.Out.find("(hint: "), std::string::npos) << run.Out;
  }
}

TEST_F(LintCommand, AFileThatCannotBeReadIsBadUsage) {
  for (const std::string& path :
       {dir.filePath("missing.eds").toStdString(), dir.path().toStdString()}) {
    SCOPED_TRACE(path);
    const CliRun run = RunCli({"lint", path});
    EXPECT_EQ(run.Status, 2);
    EXPECT_NE(run.Err.find(path), std::string::npos) << run.Err;
    EXPECT_EQ(run.Out, "");
  }
}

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
  }
}

}  // namespace
}  // namespace corvane
