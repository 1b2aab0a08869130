// The real corvane-drive-sim on its pseudo-terminal, asked by Qt's own Modbus
// RTU client (an implementation we did not write), checked against the profile.

#include <signal.h>
#include <sys/wait.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include <QElapsedTimer>
#include <QModbusDataUnit>
#include <QModbusReply>
#include <QModbusRtuSerialClient>
#include <QProcess>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "sim/profile_loader.h"
#include "sim_process.h"

namespace corvane::sim {
namespace {

// The program path comes from the CORVANE_BIN_DIR build definition, so these tests run the built
// binary itself.
const QString kProgram = QStringLiteral(CORVANE_BIN_DIR "/corvane-drive-sim");

using fakes::SimProcess;

class SimPeer : public ::testing::Test {
 protected:
  // Spawns the drive with qdr-w plus ExtraArgs, which is virtual and called here rather than in a
  // constructor, so a subclass's override takes effect. It then sets up Qt's RTU client for 19200
  // 8N2 and waits up to 50 times 100 ms for the connected state.
  void SetUp() override {
    profile_ = LoadProfileFile(CORVANE_SOURCE_DIR "/sim/profiles/qdr-w.profile");
    sim_ = std::make_unique<SimProcess>(QStringList{"--profile", "qdr-w"} + ExtraArgs());
    path_ = sim_->Path();
    // A working drive gives a /dev/ path. Otherwise the assertion prints the process's error text.
    ASSERT_TRUE(path_.startsWith("/dev/")) << sim_->Error().toStdString();

    client_.setConnectionParameter(QModbusDevice::SerialPortNameParameter, path_);
    client_.setConnectionParameter(QModbusDevice::SerialBaudRateParameter, QSerialPort::Baud19200);
    client_.setConnectionParameter(QModbusDevice::SerialDataBitsParameter, QSerialPort::Data8);
    client_.setConnectionParameter(QModbusDevice::SerialParityParameter, QSerialPort::NoParity);
    client_.setConnectionParameter(QModbusDevice::SerialStopBitsParameter, QSerialPort::TwoStop);
    client_.setTimeout(1000);
    // With no retries, a missing or bad reply shows up as one failure rather than as repeated
    // requests to the drive.
    client_.setNumberOfRetries(0);
    ASSERT_TRUE(client_.connectDevice());
    QSignalSpy connected(&client_, &QModbusDevice::stateChanged);
    // The loop tests the state before waiting, so a connection made before the spy existed is not
    // missed.
    for (int k = 0; k < 50 && client_.state() != QModbusDevice::ConnectedState; ++k) {
      connected.wait(100);
    }
    ASSERT_EQ(client_.state(), QModbusDevice::ConnectedState)
        << client_.errorString().toStdString();
  }

  void TearDown() override { client_.disconnectDevice(); }

  virtual QStringList ExtraArgs() const { return {}; }

  // Sends a request at station FF and waits, bounded, for its outcome.
  QModbusDataUnit Finish(QModbusReply* reply) {
    EXPECT_NE(reply, nullptr) << client_.errorString().toStdString();
    if (!reply) return {};
    if (!reply->isFinished()) {
      QSignalSpy finished(reply, &QModbusReply::finished);
      EXPECT_TRUE(finished.wait(3000)) << "no answer within 3 s";
    }
    EXPECT_EQ(reply->error(), QModbusDevice::NoError) << reply->errorString().toStdString();
    const QModbusDataUnit unit = reply->result();
    reply->deleteLater();
    return unit;
  }

  QList<quint16> ReadRegisters(int address, int count) {
    return Finish(client_.sendReadRequest(
                      QModbusDataUnit(QModbusDataUnit::HoldingRegisters, address, count), 0xFF))
        .values();
  }

  DriveProfile profile_;
  std::unique_ptr<SimProcess> sim_;
  QString path_;
  QModbusRtuSerialClient client_;
};

TEST_F(SimPeer, QtClientReadsIdentificationAttributesAndEeprom) {
  const auto id = ReadRegisters(0x2110, 3);
  ASSERT_EQ(id.size(), 3);
  // Bits 8 to 11 of the first id register hold the series code, 4 for W, as the profile loader's
  // SeriesCode also gives for W.
  EXPECT_EQ((id[0] >> 8) & 0x0F, 4) << "series W";
  EXPECT_EQ(id[1] & 0xFF, profile_.Groups.size());

  const SimParameter& p = profile_.Groups[1].Parameters[2];
  // 0x0102 is group 1 parameter 2, laid out in QDR's 15-register block.
  const auto block = ReadRegisters(0x0102, 15);
  ASSERT_EQ(block.size(), 15);
  EXPECT_EQ(block[1], p.Maximum);
  EXPECT_EQ(block[2], p.Minimum);
  EXPECT_EQ(block[4], p.DefaultValue);
  EXPECT_EQ((block[3] >> 8) & 0x03, p.Decimals);
  QByteArray name;
  // Each register carries two name characters, high byte first, so the bytes come out in text
  // order.
  for (int k = 5; k < 13; ++k) name.append(char(block[k] >> 8)).append(char(block[k] & 0xFF));
  EXPECT_EQ(name.left(int(p.Name.size())).toStdString(), p.Name);
  // qdr-w pads with zero bytes, so everything after the name up to 16 bytes must be zero.
  EXPECT_EQ(name.mid(int(p.Name.size())), QByteArray(16 - int(p.Name.size()), '\0'));

  // 0x7110 and 0x7111 both start at 0x0008, as in qdr-w's EEPROM table.
  EXPECT_EQ(ReadRegisters(0x7110, 2), (QList<quint16>{0x0008, 0x0008}));
}

TEST_F(SimPeer, QtClientWritesAnEepromRegisterThatReadsBack) {
  QModbusDataUnit write(QModbusDataUnit::HoldingRegisters, 0x7112, 1);
  write.setValue(0, 0x2002);
  // For a single-register write Qt's result carries the echoed address. The value is then checked
  // by reading it back.
  const QModbusDataUnit echoed = Finish(client_.sendWriteRequest(write, 0xFF));
  EXPECT_EQ(echoed.startAddress(), 0x7112);
  EXPECT_EQ(ReadRegisters(0x7112, 1), QList<quint16>{0x2002});
}

TEST_F(SimPeer, ExceptionReachesTheClientAsAProtocolError) {
  // 0x1234 is no register of the drive, so it answers with exception 02, illegal data address.
  QModbusReply* reply =
      client_.sendReadRequest(QModbusDataUnit(QModbusDataUnit::HoldingRegisters, 0x1234, 1), 0xFF);
  ASSERT_NE(reply, nullptr);
  QSignalSpy finished(reply, &QModbusReply::finished);
  ASSERT_TRUE(reply->isFinished() || finished.wait(3000));
  EXPECT_EQ(reply->error(), QModbusDevice::ProtocolError);
  // The exception code is the PDU's one data byte. (QModbusPdu::exceptionCode
  // reads the function code as an enum value it does not have: undefined
  // behaviour the sanitizer rightly stops on.)
  const QByteArray data = reply->rawResult().data();
  ASSERT_EQ(data.size(), 1);
  EXPECT_EQ(static_cast<quint8>(data.at(0)), QModbusPdu::IllegalDataAddress);
  reply->deleteLater();
}

class SimPeerDisconnect : public SimPeer {
  // The override adds a fault that closes the drive after its first reply.
  QStringList ExtraArgs() const override { return {"--fault", "disconnect-after=1"}; }
};

TEST_F(SimPeerDisconnect, TerminalClosesAfterTheLastReply) {
  // The one reply must arrive whole before the terminal closes.
  EXPECT_EQ(ReadRegisters(0x2101, 2).size(), 2) << "the last reply is read in full";
  QProcess& process = sim_->Process();
  ASSERT_TRUE(process.state() == QProcess::NotRunning || process.waitForFinished(5000));
  EXPECT_EQ(process.exitCode(), 0);
  // The trailing space after "request" keeps the plural "requests" from matching.
  EXPECT_TRUE(process.readAllStandardError().contains("disconnected after 1 request "));
}

// An unknown profile exits with 1 and a malformed or missing argument with 2. Either way nothing
// goes to stdout and the message goes to stderr.
TEST(SimProgram, BadArgumentsExitNonZeroWithAClearLine) {
  struct Case {
    QStringList args;
    int exitCode;
    const char* says;
  } cases[] = {
      {{"--profile", "qdr-x"}, 1, "no built-in profile"},
      {{"--profile", "qdr-w", "--baud", "fast"}, 2, "--baud needs"},
      {{}, 2, "--profile NAME|PATH is required"},
  };
  for (const auto& c : cases) {
    QProcess process;
    process.start(kProgram, c.args);
    ASSERT_TRUE(process.waitForFinished(5000));
    EXPECT_EQ(process.exitCode(), c.exitCode) << c.says;
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(process.readAllStandardError().contains(c.says)) << c.says;
  }
}

TEST(SimProgram, ListsProfilesAndStopsCleanlyOnTerminate) {
  QProcess list;
  list.start(kProgram, {"--list-profiles"});
  ASSERT_TRUE(list.waitForFinished(5000));
  // The list order matches BuiltinProfileNames as checked in the profile loader test.
  EXPECT_EQ(list.readAllStandardOutput(),
            "qdr-r\nqdr-t\nqdr-h\nqdr-n\nqdr-w\nqdr-k\nqdr-p\nqrt410\nhlw620\npx\n");
  QProcess version;
  version.start(kProgram, {"--version"});
  ASSERT_TRUE(version.waitForFinished(5000));
  EXPECT_EQ(version.exitCode(), 0);
  EXPECT_EQ(version.readAllStandardOutput(), "corvane-drive-sim " CORVANE_VERSION "\n");

  SimProcess sim({"--profile", "px"});
  ASSERT_TRUE(sim.Path().startsWith("/dev/")) << sim.Error().toStdString();
  // On Unix QProcess::terminate sends SIGTERM, and the drive must take it as a normal exit with
  // code 0.
  sim.Process().terminate();
  ASSERT_TRUE(sim.Process().waitForFinished(5000));
  EXPECT_EQ(sim.Process().exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(sim.Process().exitCode(), 0);
}

#if defined(__linux__)
// While it lives, a drive whose parent dies is adopted by this test process,
// which can then reap it and see how it ended.
class Adopter {
 public:
  // As child subreaper, this process inherits orphaned descendants rather than init, so waitpid
  // can reap the drive once the shell dies. The destructor clears the flag. Copying is deleted so
  // the flag is set and cleared once.
  Adopter() { prctl(PR_SET_CHILD_SUBREAPER, 1); }
  ~Adopter() { prctl(PR_SET_CHILD_SUBREAPER, 0); }
  Adopter(const Adopter&) = delete;
  Adopter& operator=(const Adopter&) = delete;
};

TEST(SimProgram, EndsWithTheProcessThatStartedItWhenAsked) {
  Adopter adopter;
  // A shell starts the drive, says its process id and waits; then it is killed,
  // as a test process may be. The drive's log goes to /dev/null: a write to the
  // dead shell's pipe would end the drive whether it follows its parent or not.
  QProcess shell;
  shell.start(
      QStringLiteral("/bin/sh"),
      {"-c", "\"$0\" --profile px --exit-with-parent 2>/dev/null & echo $!; read line", kProgram});
  pid_t drive = 0;
  bool serving = false;
  QElapsedTimer waited;
  waited.start();
  // The shell's pid line and the drive's /dev/ line can come in either order, so both are
  // collected, for up to 10 s.
  while ((drive == 0 || !serving) && waited.elapsed() < 10000) {
    if (!shell.canReadLine()) {
      shell.waitForReadyRead(100);
      continue;
    }
    const QByteArray line = shell.readLine().trimmed();
    if (line.startsWith("/dev/")) {
      serving = true;  // the drive's first line
    } else {
      drive = static_cast<pid_t>(line.toLong());
    }
  }
  ASSERT_GT(drive, 0);
  // Killing the shell orphans the drive, which the Adopter makes this process's child.
  shell.kill();
  ASSERT_TRUE(shell.waitForFinished(5000));
  EXPECT_TRUE(serving) << "the drive did not start";

  int status = 0;
  pid_t reaped = 0;
  waited.restart();
  // WNOHANG polling for up to 5 s, with qWait keeping Qt's event loop running between tries.
  while ((reaped = waitpid(drive, &status, WNOHANG)) == 0 && waited.elapsed() < 5000) {
    QTest::qWait(10);
  }
  // Kills and reaps a drive that is still running so it does not outlive the test. reaped stays 0,
  // so the assertion below still fails.
  if (reaped == 0) {  // still serving: end it by its id
    ::kill(drive, SIGKILL);
    waitpid(drive, &status, 0);
  }
  ASSERT_EQ(reaped, drive) << "the drive outlived the process that started it";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "it stops as on SIGTERM";
}
#endif

}  // namespace
}  // namespace corvane::sim
