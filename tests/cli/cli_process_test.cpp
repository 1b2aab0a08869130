// The real corvane-cli against the stand-alone virtual drive on a
// pseudo-terminal: a whole read-out written to a file the checker accepts,
// and a drive that stops answering half-way leaves the old file in place.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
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

// A drive whose rate and family nobody wrote down: scan finds them, and a read
// with --baud auto --family auto writes the bytes the right values give.
TEST(CliProcess, ScanAndAutoFindTheRateAndFamilyAndReadTheSameBytes) {
  struct Case {
    const char* profile;
    const char* baud;
    const char* family;
    const char* product;
    bool echo;  // through a two-wire adapter that hands back what it sends
  };
  for (const Case c : {Case{"qrt410", "38400", "qrt410", "QRT410 Drives(1.05)", true},
                       Case{"px", "9600", "lumet", "Lumet PX Series", false}}) {
    SCOPED_TRACE(c.profile);
    QStringList simArgs = {"--profile", c.profile, "--baud", c.baud};
    if (c.echo) simArgs << "--echo";
    fakes::SimProcess sim(simArgs);
    ASSERT_FALSE(sim.Path().isEmpty()) << sim.Error().toStdString();
    const CliFinished scan = RunCorvaneCli({"scan", "--port", sim.Path()});
    ASSERT_EQ(scan.Status, 0) << scan.Err;
    EXPECT_NE(scan.Out.find(std::string(": ") + c.baud + " baud, "), std::string::npos) << scan.Out;
    EXPECT_NE(scan.Out.find(c.product), std::string::npos) << scan.Out;
    EXPECT_NE(scan.Out.find(std::string("--family ") + c.family), std::string::npos) << scan.Out;
    EXPECT_EQ(scan.Err.find("note: This line echoes what is sent") != std::string::npos, c.echo)
        << scan.Err;
    const CliFinished json = RunCorvaneCli({"scan", "--port", sim.Path(), "--json", "-q"});
    ASSERT_EQ(json.Status, 0) << json.Err;
    EXPECT_EQ(json.Err, "");
    for (const std::string& field :
         {std::string("\"found\": true"), std::string("\"baud\": ") + c.baud,
          std::string("\"family\": \"") + c.family + "\""}) {
      EXPECT_NE(json.Out.find(field), std::string::npos) << field << " in " << json.Out;
    }

    QTemporaryDir dir;
    const QString given = dir.filePath("given.eds");
    const QString found = dir.filePath("found.eds");
    const CliFinished right =
        RunCorvaneCli({"read", "--port", sim.Path(), "--baud", c.baud, "--family", c.family,
                       "--out", given, "--date", "2007-03-05T09:04:07", "--allow-errors"});
    const CliFinished automatic =
        RunCorvaneCli({"read", "--port", sim.Path(), "--baud", "auto", "--family", "auto", "--out",
                       found, "--date", "2007-03-05T09:04:07", "--allow-errors"});
    ASSERT_EQ(right.Status, 0) << right.Err;
    ASSERT_EQ(automatic.Status, 0) << automatic.Err;
    EXPECT_NE(automatic.Err.find("Found "), std::string::npos) << automatic.Err;
    EXPECT_EQ(fakes::FileBytes(found.toStdString()), fakes::FileBytes(given.toStdString()));
  }
}

// A port with no drive is done with in seconds, with what was tried.
TEST(CliProcess, ScanOfASilentPortSaysWhatItTried) {
  fakes::SimProcess sim({"--profile", "qdr-h", "--fault", "no-reply"});
  ASSERT_FALSE(sim.Path().isEmpty()) << sim.Error().toStdString();
  const CliFinished scan = RunCorvaneCli({"scan", "--port", sim.Path()});
  EXPECT_EQ(scan.Status, 1);
  EXPECT_EQ(scan.Out, "");
  for (const char* tried : {"19200 baud: no reply", "9600 baud: no reply", "38400 baud: no reply",
                            "4800 baud: no reply"}) {
    EXPECT_NE(scan.Err.find(tried), std::string::npos) << scan.Err;
  }
}

// The real program with its standard streams on files: standard output on
// /dev/full fails every write, which must show in the status and on standard
// error, not pass as success.
struct Redirected {
  int Status = -1;
  std::string Err;
};

Redirected RunRedirected(const QStringList& arguments, const QString& in, const QString& out) {
  QProcess cli;
  cli.setProgram(QStringLiteral(CORVANE_BIN_DIR "/corvane-cli"));
  cli.setArguments(arguments);
  if (!in.isEmpty()) cli.setStandardInputFile(in);
  cli.setStandardOutputFile(out);
  cli.start();
  if (!cli.waitForFinished(60000)) {
    cli.kill();
    cli.waitForFinished(5000);
    return {-1, "corvane-cli did not finish"};
  }
  return {cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1,
          cli.readAllStandardError().toStdString()};
}

// diff and lint say their verdict with 1, so for them a failed output is 2,
// as a file they cannot read is; for every other command it is 1. Either way
// it is said, also when the command's own verdict was not 0.
TEST(CliProcess, AWriteErrorOnStandardOutputIsAnError) {
  const QString eds = QStringLiteral(CORVANE_CLI_FIXTURES "/in_range.eds");
  QTemporaryDir dir;
  QFile file(eds);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  const QString other = dir.filePath(QStringLiteral("other.eds"));
  const QString broken = dir.filePath(QStringLiteral("broken.eds"));
  for (const auto& [path, text] :
       {std::pair{other, QByteArray(bytes).replace("MinRev       = ", "MinRev       = 9")},
        std::pair{broken, QByteArray("[File]\r\nno keyword here\r\n")}}) {
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text);
  }
  const QStringList commands[] = {
      {"diff", eds, other},
      {"lint", broken},
      {"export", eds, "--format", "csv", "--out", "-"},
      {"read", "--port", "virtual:" CORVANE_CLI_FIXTURES "/in_range.profile", "--json", "--out",
       dir.filePath(QStringLiteral("drive.eds"))},
      {"lint", "--help"},
      {"--version"},
      {"--help"},
      {"lint", "--json", eds},
      {"ports"},
      {"link-test", "--port", "virtual"},
      {"read", "--port", "virtual:" CORVANE_CLI_FIXTURES "/in_range.profile"},
      {"eeprom", "read", "--port", "virtual"},
      {"diff", eds, eds},
      {"export", eds, "--format", "csv"},
  };
  for (const QStringList& command : commands) {
    SCOPED_TRACE(command.join(' ').toStdString());
    const Redirected run = RunRedirected(command, {}, QStringLiteral("/dev/full"));
    const bool verdict = command.front() == "lint" || command.front() == "diff";
    EXPECT_EQ(run.Status, verdict ? 2 : 1) << run.Err;
    const std::string said = ": writing to standard output failed: the result is incomplete\n";
    EXPECT_NE(run.Err.find(said), std::string::npos) << run.Err;
    EXPECT_EQ(run.Err.find(said), run.Err.rfind(said)) << "said twice: " << run.Err;
  }
}

TEST(CliProcess, LintReadsStandardInputForADash) {
  QTemporaryDir dir;
  const QString out = dir.filePath(QStringLiteral("out.txt"));
  const Redirected run = RunRedirected({"lint", "-"}, CORVANE_CLI_FIXTURES "/in_range.eds", out);
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Err, "<stdin>: 0 errors, 0 warnings\n");
}

TEST(CliProcess, DiffAndExportReadStandardInputForADash) {
  QTemporaryDir dir;
  const QString eds = QStringLiteral(CORVANE_CLI_FIXTURES "/in_range.eds");
  QFile file(eds);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QByteArray edited = file.readAll();
  ASSERT_TRUE(edited.contains("MinRev       = "));
  edited.replace("MinRev       = ", "MinRev       = 9");
  const QString in = dir.filePath(QStringLiteral("edited.eds"));
  {
    QFile out(in);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(edited);
  }
  const QString out = dir.filePath(QStringLiteral("out.txt"));
  const auto output = [&out] {
    QFile text(out);
    return text.open(QIODevice::ReadOnly) ? text.readAll().toStdString() : std::string();
  };

  Redirected run = RunRedirected({"diff", eds, "-"}, in, out);
  EXPECT_EQ(run.Status, 1) << run.Err;
  EXPECT_NE(output().find("[Device] MinRev: "), std::string::npos) << output();

  run = RunRedirected({"export", "-", "--format", "json"}, eds, out);
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_TRUE(output().starts_with("[")) << output();
  EXPECT_NE(output().find("\"number\": 1,"), std::string::npos) << output();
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
