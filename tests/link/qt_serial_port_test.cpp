/*
 * Exercises QtSerialPort against a pseudo-terminal pair: the port opens the pair's slave path as
 * its device, while the pair's other end reads what the port wrote and writes what the port should
 * receive. Endpoint bundles a port with subscriptions that collect incoming bytes and count close
 * notifications. The helpers wait by spinning the Qt event loop through QTest::qWaitFor, because
 * the port delivers data and close reports as queued calls rather than inside the calls that cause
 * them. The tests cover byte transparency, rate changes on an open port, refusing a second
 * opening, error messages, refusal of RS-485 mode, and how closes and failures are reported,
 * including data still queued when the port closes.
 */
#include "link/qt/qt_serial_port.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <QtCore/qtestsupport_core.h>
#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>

#include <gtest/gtest.h>

#include "link/frames.h"
#include "pty_pair.h"

namespace corvane {
namespace {

using Bytes = std::vector<std::uint8_t>;
// Upper bound for each wait, in milliseconds; qWaitFor returns as soon as its condition holds, so
// a passing test rarely waits this long and a hung one fails after five seconds.
constexpr int kWaitMs = 5000;

// A port with what it has received and how often it was told of a close.
struct Endpoint {
  // Both callbacks capture this, so the Endpoint has to stay at its address while the port can
  // still call them; received and closes only change while the event loop runs, which is why the
  // tests read them after a qWaitFor or a drain.
  explicit Endpoint(const std::string& device, int baud = 19200) {
    port.SetPortName(device);
    port.SetBaud(baud);
    data = port.SubscribeData([this](std::span<const std::uint8_t> bytes) {
      received.insert(received.end(), bytes.begin(), bytes.end());
    });
    closed = port.SubscribePortClose([this] { ++closes; });
  }
  QtSerialPort port;
  Subscription data;
  Subscription closed;
  Bytes received;
  int closes = 0;
};

// Lets every notification queued so far be delivered.
void DrainQueuedNotifications() {
  // A queued call on a fresh object is posted behind every call already queued for this thread, so
  // once it has run, the notifications queued before it have been delivered too.
  QObject marker;
  bool reached = false;
  QMetaObject::invokeMethod(
      &marker, [&] { reached = true; }, Qt::QueuedConnection);
  // On timeout, ASSERT_TRUE in a helper that returns void leaves only this helper; the calling
  // test goes on with the failure recorded.
  ASSERT_TRUE(QTest::qWaitFor([&] { return reached; }, kWaitMs));
}

Bytes ReadFromSlave(fakes::PtyPair& pty, std::size_t count) {
  Bytes got;
  // The condition is polled repeatedly while events are processed, and each poll appends whatever
  // the terminal has, so the result can hold more than count bytes if more arrived.
  const bool arrived = QTest::qWaitFor(
      [&] {
        const Bytes more = pty.ReadFromSlave();
        got.insert(got.end(), more.begin(), more.end());
        return got.size() >= count;
      },
      kWaitMs);
  // On timeout the partial bytes are still returned, so the caller's comparison also fails and
  // shows what did arrive.
  if (!arrived) ADD_FAILURE() << "only " << got.size() << " of " << count << " bytes arrived";
  return got;
}

// A symbolic link in the temporary folder, removed however the test ends.
class TempSymlink {
 public:
  TempSymlink(const std::string& target, const std::string& stem)
      : path_(std::filesystem::temp_directory_path() / (stem + "-" + std::to_string(getpid()))) {
    // A leftover link with the same name would make create_symlink throw, so it is removed first.
    std::filesystem::remove(path_);
    std::filesystem::create_symlink(target, path_);
  }
  ~TempSymlink() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing, even if the link is already
    // gone.
    std::filesystem::remove(path_, ignored);
  }
  // Copying is refused because each copy's destructor would remove the same link.
  TempSymlink(const TempSymlink&) = delete;
  TempSymlink& operator=(const TempSymlink&) = delete;

  std::string Path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

Bytes AllByteValues() {
  Bytes all;
  // Every value from 0 through 255 exactly once, so any byte the line changes, drops or adds
  // breaks the comparison.
  for (int value = 0; value < 256; ++value) all.push_back(static_cast<std::uint8_t>(value));
  return all;
}

TEST(QtSerialPortTest, AllByteValuesPassBothWaysUnchanged) {
  fakes::PtyPair pty;
  Endpoint drive(pty.SlavePath());
  drive.port.Open();

  pty.WriteToSlave(AllByteValues());
  // EXPECT rather than ASSERT: after a timeout the equality below still runs and prints what was
  // received.
  EXPECT_TRUE(QTest::qWaitFor([&] { return drive.received.size() >= 256; }, kWaitMs));
  EXPECT_EQ(drive.received, AllByteValues());

  drive.port.PutBlock(AllByteValues());
  EXPECT_EQ(ReadFromSlave(pty, 256), AllByteValues());
}

TEST(QtSerialPortTest, WorkedFramesGoOutByteExact) {
  fakes::PtyPair pty;
  QtSerialPort port;
  port.SetPortName(pty.SlavePath());
  port.Open();
  // Each text names six bytes in hex; the wire form expected from SendCommandFrame is those six
  // bytes followed by two more that the function adds.
  const std::pair<const char*, Bytes> frames[] = {
      {"FF0321100003", {0xFF, 0x03, 0x21, 0x10, 0x00, 0x03, 0x1B, 0xEC}},
      {"FF0323000004", {0xFF, 0x03, 0x23, 0x00, 0x00, 0x04, 0x5A, 0x53}},
      {"FF0321100002", {0xFF, 0x03, 0x21, 0x10, 0x00, 0x02, 0xDA, 0x2C}},
      {"FF0321010002", {0xFF, 0x03, 0x21, 0x01, 0x00, 0x02, 0x8A, 0x29}},
  };
  // Each frame is read back before the next one is sent, so the streamed text names the frame that
  // went wrong.
  for (const auto& [text, wire] : frames) {
    SendCommandFrame(port, text);
    EXPECT_EQ(ReadFromSlave(pty, wire.size()), wire) << text;
  }
}

TEST(QtSerialPortTest, ThePortTalksAtItsRateChangesItAtOnceAndReopens) {
  fakes::PtyPair pty;
  // Reopened, it names the device through a symbolic link.
  const TempSymlink link(pty.SlavePath(), "corvane-link");
  // The port first opens the device by its real path; the link is used only after the reopen
  // below.
  Endpoint line(pty.SlavePath(), 19200);

  line.port.Open();
  line.port.PutBlock(Bytes{0x01});
  EXPECT_EQ(ReadFromSlave(pty, 1), Bytes{0x01});
  // SlaveBaud reads the rate from the terminal itself, so this checks that Open applied the
  // configured 19200.
  EXPECT_EQ(pty.SlaveBaud(), 19200);
  pty.WriteToSlave({0xA1});
  EXPECT_TRUE(QTest::qWaitFor([&] { return line.received.size() == 1; }, kWaitMs));

  // A job trying another rate: applied at once, while open.
  line.port.SetBaud(9600);
  // With no Close and Open in between, the terminal's rate has to follow SetBaud while the port
  // stays open.
  EXPECT_EQ(pty.SlaveBaud(), 9600);
  line.port.PutBlock(Bytes{0x02});
  EXPECT_EQ(ReadFromSlave(pty, 1), Bytes{0x02});
  pty.WriteToSlave({0xB1, 0xB2});
  EXPECT_TRUE(QTest::qWaitFor([&] { return line.received.size() == 3; }, kWaitMs));
  // received keeps growing across the rate change: one byte before it, two after it, three in all.
  EXPECT_EQ(line.received, (Bytes{0xA1, 0xB1, 0xB2}));

  line.port.Close();
  // The close is reported through a queued call, so it is counted only after the queued
  // notifications are drained.
  DrainQueuedNotifications();
  EXPECT_EQ(line.closes, 1);
  EXPECT_FALSE(line.port.IsOpen());

  // Name and rate are changed while closed and take effect at the next Open; the terminal
  // reporting 4800 shows the link led to the same device.
  line.port.SetPortName(link.Path());
  line.port.SetBaud(4800);
  line.port.Open();
  EXPECT_EQ(pty.SlaveBaud(), 4800);
  line.port.PutBlock(Bytes{0x04});
  EXPECT_EQ(ReadFromSlave(pty, 1), Bytes{0x04});
}

// One port object per device: a second one on a device already open is
// refused, as Windows refuses a second opening of a COM port.
TEST(QtSerialPortTest, ASecondPortOnAnOpenDeviceIsRefused) {
  fakes::PtyPair pty;
  Endpoint first(pty.SlavePath());
  Endpoint second(pty.SlavePath());
  first.port.Open();
  // If the second Open returns, the failure is recorded and both ports are still checked below.
  try {
    second.port.Open();
    ADD_FAILURE() << "a second port opened the device";
  } catch (const PortError& error) {
    // rfind starting at position 0 can only match at the beginning, so this is a starts-with test;
    // the reason after the colon comes from the system and is not pinned.
    EXPECT_EQ(std::string(error.what()).rfind("Cannot open port " + pty.SlavePath() + ": ", 0), 0u)
        << error.what();
  }
  EXPECT_FALSE(second.port.IsOpen());
  first.port.PutBlock(Bytes{0x01});
  EXPECT_EQ(ReadFromSlave(pty, 1), Bytes{0x01}) << "the first keeps the device";
}

TEST(QtSerialPortTest, OpenFailuresNameThePortTheDeviceAndTheReason) {
  struct Case {
    std::string portText;
    std::string message;
  };
  // Covers each way a name becomes a device: a path is used as given, a number N opens
  // /dev/ttyS(N-1), so 250 becomes /dev/ttyS249, a bare name is put under /dev, and 0 names no
  // port.
  const Case cases[] = {
      {"/dev/corvane-no-such-device",
       "Cannot open port /dev/corvane-no-such-device: No such file or directory"},
      {"250", "Cannot open port 250 (/dev/ttyS249): No such file or directory"},
      {"corvane-no-such-device",
       "Cannot open port corvane-no-such-device (/dev/corvane-no-such-device): No such file"},
      {"0", "Cannot open port 0: no port chosen"},
  };
  for (const Case& c : cases) {
    QtSerialPort port;
    port.SetPortName(c.portText);
    try {
      port.Open();
      ADD_FAILURE() << c.portText << " opened";
    } catch (const PortError& error) {
      // A substring match, not equality: the expected text may be only the start of the system's
      // message, as with the shortened No such file.
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
    EXPECT_FALSE(port.IsOpen());
    try {
      // The write error names the port as it was given, such as 250, not the device behind it.
      port.PutBlock(Bytes{0x01});
      ADD_FAILURE() << "wrote to a closed port";
    } catch (const PortError& error) {
      EXPECT_NE(std::string(error.what()).find("Cannot write to port " + c.portText),
                std::string::npos)
          << error.what();
    }
  }
}

// A pseudo-terminal has neither low-latency delivery nor RS-485 mode: the
// first is only slower and the port works; without the second the line would
// garble, so the open fails and says what to do.
TEST(QtSerialPortTest, PtyRefusesLowLatencyAndWorksButRefusesRs485Mode) {
  fakes::PtyPair pty;
  {
    Endpoint plain(pty.SlavePath());
    plain.port.Open();
    const LineReport line = plain.port.Line();
    // The optional must hold false; an empty optional fails this check.
    EXPECT_EQ(line.LowLatency, std::optional<bool>(false));
    EXPECT_FALSE(line.LatencyTimerMs);
    EXPECT_FALSE(line.Rs485);
    // A whole frame is written and read back to show the port still works without low latency.
    const Bytes frame = CompleteFrame("FF0321010002").Bytes;
    plain.port.PutBlock(frame);
    EXPECT_EQ(ReadFromSlave(pty, frame.size()), frame);
    plain.port.Close();
  }
  Endpoint rs485(pty.SlavePath());
  rs485.port.SetRs485(true);
  try {
    rs485.port.Open();
    ADD_FAILURE() << "opened in RS-485 mode";
  } catch (const PortError& error) {
    // The whole message is compared, so its wording is part of what this test pins down.
    EXPECT_EQ(std::string(error.what()),
              "Cannot open port " + pty.SlavePath() +
                  ": this port has no RS-485 mode in its driver: use an adapter that switches "
                  "by itself, or leave RS-485 mode off");
  }
  EXPECT_FALSE(rs485.port.IsOpen());
  // The refusal left the device closed: without the mode it opens again.
  rs485.port.SetRs485(false);
  rs485.port.Open();
  EXPECT_TRUE(rs485.port.IsOpen());
}

TEST(QtSerialPortTest, PortClosedIsReportedLaterAndOnlyForAnOpenPort) {
  fakes::PtyPair pty;
  Endpoint drive(pty.SlavePath());
  drive.port.Close();  // never opened
  // Drained so that a report Close might have queued would be counted.
  DrainQueuedNotifications();
  EXPECT_EQ(drive.closes, 0);

  drive.port.Open();
  drive.port.Open();  // stays open, once
  drive.port.Close();
  EXPECT_EQ(drive.closes, 0) << "reported inside Close";
  EXPECT_FALSE(drive.port.IsOpen());
  DrainQueuedNotifications();
  EXPECT_EQ(drive.closes, 1);

  // Closing a port that is already closed queues no second report.
  drive.port.Close();
  DrainQueuedNotifications();
  EXPECT_EQ(drive.closes, 1);
}

// Calls a function just before the first queued call to a plain QObject (the
// handle's notifications) is delivered, i.e. while that notification is queued.
class BeforeFirstQueuedCall : public QObject {
 public:
  // Filtering on the application object sees events delivered to every object, not only the
  // port's; instance() is dereferenced, so a QCoreApplication must exist before this is built.
  explicit BeforeFirstQueuedCall(std::function<void()> action) : action_(std::move(action)) {
    QCoreApplication::instance()->installEventFilter(this);
  }
  ~BeforeFirstQueuedCall() override { QCoreApplication::instance()->removeEventFilter(this); }
  bool Fired() const { return fired_; }

  bool eventFilter(QObject* receiver, QEvent* event) override {
    // MetaCall is the event a queued invocation posts; comparing metaObject with QObject's own
    // matches plain QObject receivers only, not subclasses. A DrainQueuedNotifications marker is
    // also a plain QObject, so draining before this fires would trigger the action.
    if (!fired_ && event->type() == QEvent::MetaCall &&
        receiver->metaObject() == &QObject::staticMetaObject) {
      fired_ = true;
      action_();
    }
    // Returning false lets the event go on to its receiver, so the notification is still delivered
    // after the action has run.
    return false;
  }

 private:
  std::function<void()> action_;
  bool fired_ = false;
};

TEST(QtSerialPortTest, DataNotificationsQueuedAtCloseAreNotDelivered) {
  // Runs once with a Close alone and once with Close then Open, both done inside the filter while
  // the data notification for 0x33 is already queued.
  for (const bool reopen : {false, true}) {
    SCOPED_TRACE(reopen ? "closed and opened again" : "closed");
    fakes::PtyPair pty;
    Endpoint drive(pty.SlavePath());
    int dataNotifications = 0;
    // A second subscriber counts calls, so even a delivery of no bytes would show.
    const Subscription counting =
        drive.port.SubscribeData([&](std::span<const std::uint8_t>) { ++dataNotifications; });
    drive.port.Open();
    BeforeFirstQueuedCall closer([&] {
      drive.port.Close();
      if (reopen) drive.port.Open();
    });
    pty.WriteToSlave({0x33});
    // ASSERT: if the filter never fired, the checks below would not test the queued case.
    ASSERT_TRUE(QTest::qWaitFor([&] { return closer.Fired(); }, kWaitMs));
    // Drained only after the filter fired, because the drain's marker would otherwise trip it.
    DrainQueuedNotifications();

    // Neither subscriber got the queued 0x33, yet the close is reported once, whether or not the
    // port was reopened.
    EXPECT_EQ(dataNotifications, 0);
    EXPECT_EQ(drive.closes, 1) << "the close is still reported, also after a new open";
    EXPECT_EQ(drive.port.IsOpen(), reopen);
    EXPECT_TRUE(drive.received.empty());
  }
}

TEST(QtSerialPortTest, DeviceThatGoesAwayClosesThePort) {
  // Held through a pointer so the pair can be destroyed while the port still has its device open.
  auto pty = std::make_unique<fakes::PtyPair>();
  Endpoint line(pty->SlavePath());
  line.port.Open();
  pty.reset();

  // Here the event loop notices the loss: the port closes itself, reports the close and keeps a
  // reason.
  EXPECT_TRUE(QTest::qWaitFor([&] { return line.closes == 1; }, kWaitMs));
  EXPECT_FALSE(line.port.IsOpen());
  EXPECT_FALSE(line.port.FailureReason().empty());
  EXPECT_THROW(line.port.PutBlock(Bytes{0x01}), PortError);
}

// A write can come before the event loop has noticed the device is gone: the
// write itself finds out. The reason must still close the port and stay known.
TEST(QtSerialPortTest, ThePortLearnsWhyTheDeviceWentAwayEvenAfterAWriteFoundOut) {
  fakes::PtyPair pty;
  Endpoint writer(pty.SlavePath());
  writer.port.Open();
  // The other end is closed but the event loop is not run, so the PutBlock below is the first to
  // find out.
  pty.CloseMaster();

  std::string reason;
  try {
    writer.port.PutBlock(Bytes{0x01});
    ADD_FAILURE() << "wrote to a device that is gone";
  } catch (const PortError& error) {
    const std::string message = error.what();
    const std::string prefix = "Cannot write to port " + pty.SlavePath() + ": ";
    ASSERT_EQ(message.rfind(prefix, 0), 0u) << message;
    // What follows the prefix is the system's reason, kept to compare with the later messages.
    reason = message.substr(prefix.size());
  }
  // ASSERT: the comparisons below mean nothing with an empty reason.
  ASSERT_FALSE(reason.empty());
  try {
    writer.port.PutBlock(Bytes{0x02});
    ADD_FAILURE() << "wrote again to a device that is gone";
  } catch (const PortError& error) {
    // A second write, made before the close is reported, gives exactly the same reason.
    EXPECT_EQ(std::string(error.what()), "Cannot write to port " + pty.SlavePath() + ": " + reason);
  }

  // Once the loop runs, the port closes and FailureReason keeps the reason the write found.
  EXPECT_TRUE(QTest::qWaitFor([&] { return writer.closes == 1; }, kWaitMs));
  EXPECT_FALSE(writer.port.IsOpen());
  EXPECT_EQ(writer.port.FailureReason(), reason);
  try {
    writer.port.PutBlock(Bytes{0x03});
    ADD_FAILURE() << "wrote to a closed port";
  } catch (const PortError& error) {
    // A write after the close names the kept reason in parentheses.
    EXPECT_NE(std::string(error.what()).find("closed after a failure (" + reason + ")"),
              std::string::npos)
        << error.what();
  }
}

TEST(QtSerialPortTest, PortNumbersAreThePlatformsPorts) {
  // Numbers count from 1 while ttyS devices count from 0; names without a slash go under /dev,
  // paths are kept as given, and 0 or an empty name give no device.
  EXPECT_EQ(QtSerialPort::DeviceForPortName("1"), "/dev/ttyS0");
  EXPECT_EQ(QtSerialPort::DeviceForPortName("3"), "/dev/ttyS2");
  EXPECT_EQ(QtSerialPort::DeviceForPortName("ttyUSB0"), "/dev/ttyUSB0");
  EXPECT_EQ(QtSerialPort::DeviceForPortName("/dev/pts/7"), "/dev/pts/7");
  EXPECT_EQ(QtSerialPort::DeviceForPortName("0"), "");
  EXPECT_EQ(QtSerialPort::DeviceForPortName(""), "");
}

}  // namespace
}  // namespace corvane
