// Whole read-outs through corvane-cli read in process, on the in-process
// virtual drive: what reaches the file or standard output, what is said on
// standard error, and that a failure leaves the output file as it was.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "cli/drive_reader.h"
#include "cli_run.h"
#include "eds/eds_file_bytes.h"
#include "output_targets.h"

namespace corvane {
namespace {

using fakes::CliRun;
using fakes::FileBytes;
using fakes::InRangePort;
using fakes::RunCli;
using fakes::WriteFileBytes;

constexpr const char* kDate = "2007-03-05T09:04:07";
constexpr CivilTime kCivilDate{2007, 3, 5, 9, 4, 7};

bool AllLinesEndWithCrLf(const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) return false;
  }
  return bytes.ends_with("\r\n");
}

class ReadCommand : public ::testing::Test {
 protected:
  std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }
  QTemporaryDir dir;
};

// One read of the 238 parameters of series H, shared: it takes the wire time
// of a real line.
class ReadQdrH : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    run_ = new CliRun(RunCli({"read", "--port", "virtual:qdr-h", "--date", kDate}));
  }
  static void TearDownTestSuite() {
    delete run_;
    run_ = nullptr;
  }
  static const CliRun& Run() { return *run_; }

 private:
  static CliRun* run_;
};
CliRun* ReadQdrH::run_ = nullptr;

TEST_F(ReadQdrH, WritesTheEdsToStandardOutputWithCrLfLineEnds) {
  ASSERT_EQ(Run().Status, 0) << Run().Err;
  const std::string& eds = Run().Out;
  EXPECT_TRUE(eds.starts_with("[File]\r\n")) << eds.substr(0, 100);
  EXPECT_TRUE(AllLinesEndWithCrLf(eds));
  EXPECT_NE(eds.find("CreateDate   = 03-05-2007;\r\n"), std::string::npos);
  EXPECT_NE(eds.find("CreateTime   = 09:04:07;\r\n"), std::string::npos);
  EXPECT_NE(eds.find("Param238 "), std::string::npos);
  EXPECT_EQ(eds.find("Param239 "), std::string::npos);
  EXPECT_NE(eds.find("[IO_Info]"), std::string::npos);
}

TEST_F(ReadQdrH, ListsTheOutOfRangeRowsAndKeepsThem) {
  ASSERT_EQ(Run().Status, 0) << Run().Err;
  const std::string& err = Run().Err;
  EXPECT_NE(err.find("Drive: "), std::string::npos) << err;
  EXPECT_NE(err.find("Read 238 parameters.\n"), std::string::npos) << err;
  EXPECT_NE(err.find("2 parameters have a default outside their range:\n"
                     "  Param23  Max Output Volt  default 2600, range 1 .. 2550 V\n"
                     "  Param142  Over-Curr Accel  default 10, range 20 .. 200 %\n"
                     "They are kept as the drive reported them.\n"),
            std::string::npos)
      << err;
  // Kept as read: the EDS holds the default the drive sent.
  const std::size_t param23 = Run().Out.find("Param23 ");
  ASSERT_NE(param23, std::string::npos);
  EXPECT_NE(Run().Out.find("1, 2550, 2600,", param23), std::string::npos);
  // The padding of every name is summed up in one note, not one per cell.
  EXPECT_NE(err.find("note: 447 quoted values held NUL padding"), std::string::npos) << err;
  EXPECT_EQ(err.find("note: Param2 name"), std::string::npos) << err;
  EXPECT_EQ(err.find('\0'), std::string::npos);
}

// A small drive with no faults, compared with its EDS byte for byte; --out and
// standard output carry the same bytes, which are EdsFileBytes of the text the
// window's EDS page would hold.
TEST_F(ReadCommand, TheFileAndStandardOutputHoldTheSameBytesAsTheGoldenFile) {
  const std::string golden = FileBytes(CORVANE_CLI_FIXTURES "/in_range.eds");
  ASSERT_FALSE(golden.empty());
  const CliRun toStdout = RunCli({"read", "--port", InRangePort(), "--date", kDate});
  ASSERT_EQ(toStdout.Status, 0) << toStdout.Err;
  EXPECT_EQ(toStdout.Out, golden);

  const CliRun toFile =
      RunCli({"read", "--port", InRangePort(), "--date", kDate, "--out", Path("drive.eds")});
  ASSERT_EQ(toFile.Status, 0) << toFile.Err;
  EXPECT_EQ(toFile.Out, "");
  EXPECT_EQ(FileBytes(Path("drive.eds")), golden);
  EXPECT_NE(toFile.Err.find("EDS written to " + Path("drive.eds")), std::string::npos);

  const DriveReadResult direct =
      ReadDriveToEds({InRangePort(), 19200, DriveFamily::VelkoQdr, kCivilDate, {}, {}, nullptr});
  ASSERT_TRUE(direct.Ok()) << direct.Failure;
  EXPECT_EQ(EdsFileBytes(direct.EdsText), golden);
  EXPECT_TRUE(direct.OutOfRange.empty());
}

TEST_F(ReadCommand, StrictMakesAnOutOfRangeDefaultAnErrorAndWritesNothing) {
  const std::string old = "[File]\r\n$ the EDS from last week\r\n";
  WriteFileBytes(Path("kept.eds"), old);
  const CliRun run = RunCli(
      {"read", "--port", "virtual:qdr-r", "--strict", "--date", kDate, "--out", Path("kept.eds")});
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Err.find("Param3  Max Output Volt  default 2600"), std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find("Range check failed (--strict): no EDS written."), std::string::npos)
      << run.Err;
  EXPECT_EQ(FileBytes(Path("kept.eds")), old);

  // Without the file, none appears; without --out, standard output stays empty.
  const CliRun noFile =
      RunCli({"read", "--port", "virtual:qdr-r", "--strict", "--out", Path("new.eds")});
  EXPECT_EQ(noFile.Status, 1);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("new.eds"))));
  const CliRun noStdout = RunCli({"read", "--port", "virtual:qdr-r", "--strict"});
  EXPECT_EQ(noStdout.Status, 1);
  EXPECT_EQ(noStdout.Out, "");
}

// Failures before or during the read-out name their step, exit 1 and leave an
// existing output file byte for byte as it was.
TEST_F(ReadCommand, AFailedReadLeavesTheOutputFileAsItWas) {
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--port", "/dev/corvane-no-such-port"},
       "Link test failed on port /dev/corvane-no-such-port: Cannot open"},
      // The virtual drive listens at 19200 and keeps quiet at any other rate.
      {{"--port", "virtual:qdr-r", "--baud", "9600"},
       "Link test failed on port virtual:qdr-r: No reply"},
      {{"--port", "virtual:no-such-profile"}, "Cannot open the virtual drive \"no-such-profile\""},
  };
  const std::string old = "[File]\r\n$ the EDS from last week\r\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    WriteFileBytes(Path("kept.eds"), old);
    std::vector<std::string> args = {"read", "--out", Path("kept.eds")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find(c.message), std::string::npos) << run.Err;
    EXPECT_EQ(FileBytes(Path("kept.eds")), old);
    EXPECT_EQ(run.Out, "");
  }
}

// A drive read with the wrong --family: the failure says which family it
// answers as, in the words of the option that chooses it.
TEST_F(ReadCommand, TheWrongFamilyIsNamedWithTheOptionThatChoosesTheRightOne) {
  const struct {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"--port", "virtual:hlw620", "--family", "velko"},
       "corvane-cli read: Read-out stopped: The drive answered with exception 02 (illegal data "
       "address) while identifying the drive. This drive answers as an Orsolan HLW620, not as a "
       "Velko QDR Series: use --family hlw620\n"},
      {{"--port", "virtual:qdr-r", "--family", "qrt410"},
       "corvane-cli read: Read-out stopped: The drive answered with exception 02 (illegal data "
       "address) while identifying the drive. This drive answers as a Velko QDR Series, not as an "
       "Orsolan QRT410: use --family velko\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[1]);
    std::vector<std::string> args = {"read", "--out", Path("drive.eds")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.Status, 1);
    EXPECT_TRUE(run.Err.ends_with(c.line)) << run.Err;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("drive.eds"))));
  }
}

// A --family the drive does not confirm that still reads to the end (PX on a
// QDR drive finds no parameters, HLW620 on a PX reads a group count of 0):
// exit 1 naming the family that answered, nothing written, unless
// --allow-errors, which writes it with a note.
TEST_F(ReadCommand, AFamilyTheDriveDoesNotConfirmWritesNothingWithoutAllowErrors) {
  const struct {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"--port", "virtual:qdr-h", "--family", "lumet"},
       "corvane-cli read: The read-out as a Lumet PX Series found no parameters. This drive "
       "answers as a Velko QDR Series, not as a Lumet PX Series: use --family velko: no EDS "
       "written; --allow-errors writes it anyway.\n"},
      {{"--port", "virtual:px", "--family", "hlw620"},
       "corvane-cli read: The read-out as an Orsolan HLW620 found no parameters. This drive "
       "answers as a Lumet PX Series, not as an Orsolan HLW620: use --family lumet: no EDS "
       "written; --allow-errors writes it anyway.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[1]);
    std::vector<std::string> args = {"read",     "--out",      Path("drive.eds"),
                                     "--device", "ProdCode=1", "--device",
                                     "MajRev=1", "--device",   "MinRev=1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.Status, 1);
    EXPECT_TRUE(run.Err.ends_with(c.line)) << run.Err;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("drive.eds"))));

    args.push_back("--allow-errors");
    const CliRun allowed = RunCli(args);
    EXPECT_EQ(allowed.Status, 0) << allowed.Err;
    EXPECT_NE(allowed.Err.find("(--allow-errors): written anyway."), std::string::npos)
        << allowed.Err;
    EXPECT_TRUE(QFile::exists(QString::fromStdString(Path("drive.eds"))));
    QFile::remove(QString::fromStdString(Path("drive.eds")));
  }
}

// A file or a traffic log that cannot be written is found before the drive is
// read: no link test, no progress, nothing written.
TEST_F(ReadCommand, AnOutputThatCannotBeWrittenIsRefusedBeforeTheRead) {
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--out", Path("missing-folder/drive.eds")},
       "Cannot write the EDS to %/missing-folder/drive.eds: the folder"},
      {{"--trace", Path("missing-folder/t.txt")}, "Cannot write the traffic log to"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> args = {"read", "--port", InRangePort()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.Status, 1);
    std::string message = c.message;
    if (message.find('%') != std::string::npos)
      message.replace(message.find('%'), 1, dir.path().toStdString());
    EXPECT_NE(run.Err.find(message), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("The drive was not read."), std::string::npos) << run.Err;
    EXPECT_EQ(run.Err.find("Testing"), std::string::npos) << run.Err;
    EXPECT_EQ(run.Err.find("Read "), std::string::npos) << run.Err;
    EXPECT_EQ(run.Out, "");
  }
}

// An EDS or an export is saved by putting a new regular file in the target's
// place: a device, a FIFO, a socket or a folder there (or a link to one) is a
// mistyped argument, refused with status 2 and left as it was.
TEST_F(ReadCommand, OnlyARegularFileOrANewNameTakesTheOutput) {
  const std::string eds = FileBytes(CORVANE_CLI_FIXTURES "/in_range.eds");
  ASSERT_FALSE(eds.empty());
  const std::string input = Path("input.eds");
  WriteFileBytes(input, eds);
  const struct {
    const char* What;
    std::vector<std::string> Args;
    const char* Refusal;
  } commands[] = {
      {"read",
       {"read", "--port", InRangePort(), "--date", kDate, "--out"},
       "corvane-cli read: Cannot write the EDS to "},
      {"export",
       {"export", input, "--format", "csv", "--out"},
       "corvane-cli export: Cannot write the parameter export to "},
  };
  for (const auto& command : commands) {
    QTemporaryDir folder;
    std::vector<fakes::OutputTarget> targets =
        fakes::MakeOutputTargets(folder.path().toStdString());
    targets.push_back({"standard output", "-", true});
    for (const fakes::OutputTarget& target : targets) {
      SCOPED_TRACE(std::string(command.What) + " --out " + target.Name);
      std::vector<std::string> args = command.Args;
      args.push_back(target.Path);
      const auto kindBefore = fakes::KindAt(target.Path);
      const CliRun run = RunCli(args);
      if (target.TakesAFile) {
        EXPECT_EQ(run.Status, 0) << run.Err;
        const std::string written = target.Path == "-" ? run.Out : FileBytes(target.Path);
        EXPECT_TRUE(
            written.starts_with(command.What == std::string("read") ? "[File]" : "\xEF\xBB\xBF"))
            << written.substr(0, 20);
        continue;
      }
      EXPECT_EQ(run.Status, 2) << run.Err;
      EXPECT_NE(run.Err.find(command.Refusal + target.Path + ": it is "), std::string::npos)
          << run.Err;
      EXPECT_NE(run.Err.find("not a regular file"), std::string::npos) << run.Err;
      EXPECT_EQ(run.Err.find("Reading"), std::string::npos) << run.Err;
      EXPECT_EQ(run.Out, "");
      EXPECT_EQ(fakes::KindAt(target.Path), kindBefore);
    }
  }
}

// A drive of a series that marks no parameter signed sends one whose range
// -100 .. 100 reads, unsigned, as 65436 .. 100: it is written as the signed
// parameter it is, and the read-out says so.
TEST_F(ReadCommand, AnUnmarkedRowWhoseRangeHoldsOnlyAsSignedIsWrittenSignedAndSaid) {
  const CliRun run =
      RunCli({"read", "--port", "virtual:" CORVANE_CLI_FIXTURES "/unmarked_signed.profile",
              "--date", kDate, "--out", Path("drive.eds")});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(run.Err.find("note: Param7 Trim Bias: the drive does not mark it signed, but read "
                         "unsigned its range 65436 to 100 holds no value; read as signed: -100 to "
                         "100, default 0 (written as INT)\n"),
            std::string::npos)
      << run.Err;
  const std::string eds = FileBytes(Path("drive.eds"));
  const std::size_t param7 = eds.find("Param7");
  ASSERT_NE(param7, std::string::npos);
  const std::string entry = eds.substr(param7, eds.find(';', param7) - param7);
  EXPECT_NE(entry.find(", 0xC3, 2,"), std::string::npos) << entry;
  EXPECT_NE(entry.find("-100, 100, 0, "), std::string::npos) << entry;
  // Every other row as before: the file of the same drive without that row.
  EXPECT_EQ(eds.substr(0, eds.find("Param7")),
            FileBytes(CORVANE_CLI_FIXTURES "/in_range.eds")
                .substr(0, FileBytes(CORVANE_CLI_FIXTURES "/in_range.eds").find("Param7")));
}

TEST_F(ReadCommand, TraceWritesEveryExchange) {
  const CliRun run = RunCli(
      {"read", "--port", InRangePort(), "--trace", Path("trace.txt"), "--out", Path("d.eds")});
  ASSERT_EQ(run.Status, 0) << run.Err;
  const std::string trace = FileBytes(Path("trace.txt"));
  EXPECT_NE(trace.find("identify"), std::string::npos) << trace;
  EXPECT_NE(trace.find("parameter 1-1"), std::string::npos) << trace;
  EXPECT_NE(trace.find("FF 03"), std::string::npos) << trace;

  // No read-out, no traffic: the command says so instead of leaving an empty log.
  const CliRun failed =
      RunCli({"read", "--port", "/dev/corvane-no-such-port", "--trace", Path("none.txt")});
  EXPECT_EQ(failed.Status, 1);
  EXPECT_NE(failed.Err.find("No traffic log written"), std::string::npos) << failed.Err;
  EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("none.txt"))));
}

// The family picks the identification frame and the range rules: the HLW620's
// signed row is compared as a signed number, and a drive without parameters
// still gives its identity, with the empty keywords named.
TEST_F(ReadCommand, FamiliesReadTheirOwnDrives) {
  const DriveReadResult hlw = ReadDriveToEds(
      {"virtual:hlw620", 19200, DriveFamily::OrsolanHlw620, kCivilDate, {}, {}, nullptr});
  ASSERT_TRUE(hlw.Ok()) << hlw.Failure;
  ASSERT_EQ(hlw.OutOfRange.size(), 2u);
  EXPECT_EQ(hlw.OutOfRange[0].Default, "-4000");
  EXPECT_EQ(hlw.OutOfRange[0].Min, "-3000");

  const CliRun px = RunCli({"read", "--port", "virtual:px", "--family", "lumet", "--device",
                            "ProdCode=0x21", "--device", "MajRev=1", "--device", "MinRev=3"});
  ASSERT_EQ(px.Status, 0) << px.Err;
  EXPECT_NE(px.Err.find("The drive reported no parameters"), std::string::npos) << px.Err;
  EXPECT_NE(px.Out.find("[Device]"), std::string::npos);
  EXPECT_NE(px.Out.find("= 0x21;"), std::string::npos) << px.Out;
}

// Replacing an existing EDS keeps who may read it.
TEST_F(ReadCommand, ReplacingAFileKeepsItsPermissions) {
  for (const QFileDevice::Permissions permissions :
       {QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup,
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther}) {
    WriteFileBytes(Path("kept.eds"), "old");
    ASSERT_TRUE(QFile::setPermissions(dir.filePath("kept.eds"), permissions));
    const CliRun run = RunCli({"read", "--port", InRangePort(), "--out", Path("kept.eds"), "-q"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(FileBytes(Path("kept.eds")), "old");
    // Owner, group and others (the "user" bits are whoever runs the test).
    constexpr int kModeBits = 0x7077;
    EXPECT_EQ(QFile::permissions(dir.filePath("kept.eds")).toInt() & kModeBits,
              permissions.toInt() & kModeBits);
  }
}

// A virtual drive's profile names its family: no --family needed, and an
// explicit one still wins (see the wrong-family test above).
TEST_F(ReadCommand, AVirtualProfileImpliesItsFamily) {
  const CliRun run =
      RunCli({"read", "--port", "virtual:qrt410", "--date", kDate, "--out", Path("q.eds")});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_TRUE(QFile::exists(dir.filePath("q.eds")));
}

// A drive that reports no product code or revision: the EDS would be one a
// DeviceNet tool rejects, so it is not written unless --device gives them or
// --allow-errors is said.
TEST_F(ReadCommand, AnEdsTheCheckerRejectsIsNotWrittenWithoutDeviceValues) {
  const std::vector<std::string> px = {"read", "--port", "virtual:px", "--date", kDate};
  const auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> args = px;
    args.insert(args.end(), more.begin(), more.end());
    return RunCli(args);
  };
  const CliRun refused = with({"--out", Path("px.eds")});
  EXPECT_EQ(refused.Status, 1);
  EXPECT_NE(refused.Err.find("no EDS written"), std::string::npos) << refused.Err;
  EXPECT_NE(refused.Err.find("--device ProdCode=... --device MajRev=... --device MinRev=..."),
            std::string::npos)
      << refused.Err;
  EXPECT_FALSE(QFile::exists(dir.filePath("px.eds")));

  const CliRun allowed = with({"--out", Path("px.eds"), "--allow-errors"});
  EXPECT_EQ(allowed.Status, 0) << allowed.Err;
  EXPECT_TRUE(QFile::exists(dir.filePath("px.eds")));

  const CliRun filled =
      with({"--out", Path("filled.eds"), "--device", "ProdCode=33", "--device", "MajRev=1",
            "--device", "MinRev=0x2", "--device", "ProdName=PX 7 \u00c4\u00d6\u00fc"});
  ASSERT_EQ(filled.Status, 0) << filled.Err;
  const CliRun lint = RunCli({"lint", Path("filled.eds")});
  EXPECT_EQ(lint.Status, 0) << lint.Out;
  // The shell's UTF-8 as the EDS's single-byte text.
  EXPECT_NE(FileBytes(Path("filled.eds")).find("= \"PX 7 \xC4\xD6\xFC\";"), std::string::npos);

  // A value the drive reports itself is kept, and the user told so.
  const CliRun kept = RunCli({"read", "--port", InRangePort(), "--device", "ProdCode=9"});
  EXPECT_EQ(kept.Status, 0) << kept.Err;
  EXPECT_NE(kept.Err.find("--device ProdCode ignored"), std::string::npos) << kept.Err;
}

TEST_F(ReadCommand, JsonSummarisesIdentityCountsFileAndWarnings) {
  const CliRun run = RunCli({"read", "--port", "virtual:hlw620", "--json", "--out", Path("h.eds"),
                             "--date", kDate, "-q"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  QJsonParseError error{};
  const QJsonObject json =
      QJsonDocument::fromJson(QByteArray::fromStdString(run.Out), &error).object();
  ASSERT_EQ(error.error, QJsonParseError::NoError) << run.Out;
  EXPECT_EQ(json["ok"].toBool(), true);
  EXPECT_EQ(json["family"].toString(), "hlw620");
  EXPECT_EQ(json["file"].toString().toStdString(), Path("h.eds"));
  EXPECT_TRUE(json["identity"].toObject()["ProdCode"].isDouble()) << run.Out;
  EXPECT_GT(json["counts"].toObject()["parameters"].toInt(), 0) << run.Out;
  EXPECT_EQ(json["counts"].toObject()["out_of_range"].toInt(), 2) << run.Out;
  EXPECT_EQ(json["out_of_range"].toArray().size(), 2);
  EXPECT_TRUE(json["warnings"].isArray());
}

// --out - is standard output; -v shows the traffic as it goes, -q leaves
// nothing but the result.
TEST_F(ReadCommand, StandardOutputAndTheVerbosityOptions) {
  const CliRun dash =
      RunCli({"read", "--port", InRangePort(), "--out", "-", "--date", kDate, "-v"});
  ASSERT_EQ(dash.Status, 0) << dash.Err;
  EXPECT_EQ(dash.Out, FileBytes(CORVANE_CLI_FIXTURES "/in_range.eds"));
  EXPECT_NE(dash.Err.find(" ms  >  FF 03"), std::string::npos) << dash.Err;
  EXPECT_NE(dash.Err.find(" ms  <  FF 03"), std::string::npos) << dash.Err;

  const CliRun quiet = RunCli({"read", "--port", InRangePort(), "--date", kDate, "-q"});
  ASSERT_EQ(quiet.Status, 0) << quiet.Err;
  EXPECT_EQ(quiet.Err, "");
  EXPECT_EQ(quiet.Out, dash.Out);
}

}  // namespace
}  // namespace corvane
