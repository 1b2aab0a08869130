// The real corvane-cli against the stand-alone virtual drive on a
// pseudo-terminal: a whole read-out written to a file the checker accepts,
// and a drive that stops answering half-way leaves the old file in place.

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "cli_process.h"
#include "cli_run.h"
#include "sim_process.h"

namespace corvane {
namespace {

using fakes::CliFinished;
using fakes::RunCorvaneCli;

TEST(CliProcess, ReadsADriveOnAPtyIntoAFileTheCheckerAccepts) {
  fakes::SimProcess sim({"--profile", CORVANE_CLI_FIXTURES "/in_range.profile"});
  ASSERT_FALSE(sim.Path().isEmpty()) << sim.Error().toStdString();
  QTemporaryDir dir;
  const QString out = dir.filePath(QStringLiteral("drive.eds"));

  const CliFinished read =
      RunCorvaneCli({"read", "--port", sim.Path(), "--out", out, "--date", "2007-03-05T09:04:07"});
  ASSERT_EQ(read.Status, 0) << read.Err;
  EXPECT_EQ(read.Out, "");
  // Standard error is a pipe here: plain lines, no bar redrawn with \r.
  EXPECT_EQ(read.Err.find('\r'), std::string::npos) << read.Err;
  EXPECT_NE(read.Err.find("Read 7 parameters."), std::string::npos) << read.Err;
  EXPECT_EQ(read.Err.find("echoes"), std::string::npos) << read.Err;
  // The same drive on a real line gives the same bytes as in process.
  EXPECT_EQ(fakes::FileBytes(out.toStdString()),
            fakes::FileBytes(CORVANE_CLI_FIXTURES "/in_range.eds"));

  const CliFinished lint = RunCorvaneCli({"lint", out});
  EXPECT_EQ(lint.Status, 0) << lint.Out << lint.Err;
  EXPECT_EQ(lint.Out, "");
}

TEST(CliProcess, ADriveThatStopsAnsweringLeavesTheOldFile) {
  // The link test and the identification pass; the drive hangs up after that.
  fakes::SimProcess sim({"--profile", "qdr-r", "--fault", "disconnect-after=5"});
  ASSERT_FALSE(sim.Path().isEmpty()) << sim.Error().toStdString();
  QTemporaryDir dir;
  const std::string out = dir.filePath(QStringLiteral("drive.eds")).toStdString();
  const std::string old = "[File]\r\n$ the EDS from last week\r\n";
  fakes::WriteFileBytes(out, old);

  const CliFinished read = RunCorvaneCli(
      {"read", "--port", sim.Path(), "--out", QString::fromStdString(out), "--strict"});
  EXPECT_EQ(read.Status, 1) << read.Err;
  EXPECT_NE(read.Err.find("corvane-cli read: Read-out stopped: "), std::string::npos) << read.Err;
  EXPECT_EQ(fakes::FileBytes(out), old);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"drive.eds"})
      << "no temporary file left behind";
}

// A pseudo-terminal has no RS-485 mode: each command that opens a port fails
// with the reason and what to do, rather than running without it.
TEST(CliProcess, Rs485OnAPortWithoutTheModeFailsWithTheReason) {
  fakes::SimProcess sim({"--profile", "qdr-r"});
  ASSERT_FALSE(sim.Path().isEmpty()) << sim.Error().toStdString();
  const std::string reason =
      "this port has no RS-485 mode in its driver: use an adapter that switches by itself, or "
      "leave RS-485 mode off";
  QTemporaryDir dir;
  const QString out = dir.filePath(QStringLiteral("drive.eds"));
  const QStringList commands[] = {
      {"read", "--port", sim.Path(), "--rs485", "--out", out},
      {"link-test", "--port", sim.Path(), "--rs485"},
      {"eeprom", "read", "--port", sim.Path(), "--rs485"},
  };
  for (const QStringList& command : commands) {
    SCOPED_TRACE(command.join(' ').toStdString());
    const CliFinished run = RunCorvaneCli(command);
    EXPECT_EQ(run.Status, 1) << run.Err;
    EXPECT_NE(run.Err.find("Cannot open port " + sim.Path().toStdString() + ": " + reason),
              std::string::npos)
        << run.Err;
    EXPECT_EQ(run.Out, "");
  }
  EXPECT_FALSE(QFileInfo::exists(out));
}

// On a pty the driver refuses low-latency delivery: the read-out runs all the
// same, and the traffic log says so. A line that echoes is named in the summary.
TEST(CliProcess, ReadOnAnEchoingPtyNamesTheEchoAndLogsTheRefusedLowLatency) {
  fakes::SimProcess sim({"--profile", CORVANE_CLI_FIXTURES "/in_range.profile", "--echo"});
  ASSERT_FALSE(sim.Path().isEmpty()) << sim.Error().toStdString();
  QTemporaryDir dir;
  const QString out = dir.filePath(QStringLiteral("drive.eds"));
  const QString trace = dir.filePath(QStringLiteral("trace.txt"));

  const CliFinished read = RunCorvaneCli({"read", "--port", sim.Path(), "--out", out, "--trace",
                                          trace, "--date", "2007-03-05T09:04:07"});
  ASSERT_EQ(read.Status, 0) << read.Err;
  EXPECT_NE(read.Err.find("note: This line echoes what is sent"), std::string::npos) << read.Err;
  EXPECT_EQ(fakes::FileBytes(out.toStdString()),
            fakes::FileBytes(CORVANE_CLI_FIXTURES "/in_range.eds"));
  const std::string log = fakes::FileBytes(trace.toStdString());
  EXPECT_TRUE(log.starts_with("# low-latency delivery: refused by the driver\n")) << log;
  EXPECT_NE(log.find("# note: This line echoes what is sent"), std::string::npos) << log;
}

}  // namespace
}  // namespace corvane
