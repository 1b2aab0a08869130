// The link test against the built-in virtual drive, on a manual clock, and the
// port that chooses between the virtual drive and a real device.

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include "app/dialogs/com_setup_form.h"
#include "app/line_follows_state.h"
#include "fake_serial_port.h"
#include "link/frames.h"
#include "link/qt/serial_line.h"
#include "link/rtu_reply.h"
#include "ports/device_port.h"
#include "sim/builtin_profiles.h"
#include "sim/drive_model.h"
#include "sim/fault.h"
#include "sim/virtual_serial_port.h"
#include "widgets/lamp_led.h"

namespace corvane {
namespace {

using fakes::ManualScheduler;

// Handed to VirtualDrives as a callable, and also used to name the same drive as "virtual:"
// followed by this name.
std::string Profile() {
  return sim::kDefaultProfileName;
}

// gtest builds a new fixture for each test, so the drives and their shared EEPROM never carry over
// from one test to the next.
class VirtualLinkTest : public ::testing::Test {
 protected:
  ManualScheduler scheduler;
  VirtualDrives drives{Profile};
  AppState state;
};

// The dialog's serial line over port, following appState as the program's does.
struct LineOver {
  // port is bound to *owned before line takes ownership of it; this works because port is declared
  // before line, so a different order would dereference a moved-from pointer.
  LineOver(std::unique_ptr<SerialPort> owned, ManualScheduler& scheduler, AppState& appState)
      : port(*owned), line(std::move(owned), scheduler), follow(FollowState(appState, line)) {}
  SerialPort& port;
  SerialLine line;
  // Declared after line, so it is built from a complete line and destroyed before it.
  Subscription follow;
};

TEST_F(VirtualLinkTest, PassesAgainstTheVirtualDrive) {
  LineOver rig(std::make_unique<DevicePort>(scheduler, drives), scheduler, state);
  TComSetupForm form(rig.line, state);
  form.ComPortComboBox()->setCurrentText("virtual");
  form.TestVrPowerButtonClick();
  // The reply is only scheduled on the manual clock; nothing has arrived until the scheduler runs.
  EXPECT_FALSE(form.SuccessAbLED()->IsChecked()) << "the answer takes wire time";
  scheduler.RunUntilIdle();
  EXPECT_TRUE(form.SuccessAbLED()->IsChecked()) << form.StatusLabel()->text().toStdString();
  EXPECT_FALSE(form.FailAbLED()->IsChecked());
  EXPECT_TRUE(form.GoBitBtn()->isEnabled());
  EXPECT_TRUE(form.GoBitBtn()->isDefault()) << "Enter goes on to the read-out";
}

TEST_F(VirtualLinkTest, FailsWhenTheDriveIsSilentOrAtAnotherBaudRate) {
  const struct {
    const char* what;
    sim::DriveSettings settings;
    int portBaud;
  } cases[] = {
      {"silent drive", {.Faults = {sim::ParseFault("no-reply")}}, 19200},
      {"drive at 19200, port at 9600", {}, 9600},
  };
  // Each case builds its own drive, rig and form, but shares the fixture's state, whose exchange
  // settings decide the loop below.
  for (const auto& c : cases) {
    auto drive = std::make_shared<sim::DriveModel>(sim::LoadBuiltinProfile(Profile()), c.settings);
    LineOver rig(std::make_unique<sim::VirtualSerialPort>(scheduler, drive), scheduler, state);
    TComSetupForm form(rig.line, state);
    form.BaudComboBox()->setCurrentText(QString::number(c.portBaud));
    form.TestVrPowerButtonClick();
    scheduler.RunUntilIdle();
    EXPECT_FALSE(form.SuccessAbLED()->IsChecked()) << c.what;
    // Every attempt's time-out, and the quiet after it, passes, whatever came.
    for (int attempt = 0; attempt <= state.Exchange().Retries; ++attempt) {
      // Each round goes 50 ms past the reply time-out, so Tick sees the attempt as expired, and
      // the second step covers the quiet that follows.
      scheduler.AdvanceBy(state.Exchange().ReplyTimeout + std::chrono::milliseconds(50));
      rig.line.Tick();
      scheduler.AdvanceBy(std::chrono::milliseconds(50));
      rig.line.Tick();
    }
    EXPECT_TRUE(form.FailAbLED()->IsChecked()) << c.what;
    EXPECT_FALSE(form.SuccessAbLED()->IsChecked()) << c.what;
    EXPECT_FALSE(form.StatusLabel()->text().isEmpty()) << c.what;
  }
}

// Reads one register through a port, on the manual clock.
std::optional<std::uint16_t> ReadRegister(SerialPort& port, ManualScheduler& scheduler,
                                          const char* frame) {
  std::vector<std::uint8_t> bytes;
  // Held in a const so it keeps collecting every chunk until the function returns.
  const Subscription data = port.SubscribeData([&](std::span<const std::uint8_t> chunk) {
    bytes.insert(bytes.end(), chunk.begin(), chunk.end());
  });
  port.Open();
  SendCommandFrame(port, frame);
  scheduler.RunUntilIdle();
  // The decoder is told to expect a one-register read reply, so reading index 0 below is valid
  // only once the reply is complete and is not an exception.
  const RtuReply reply = DecodeReply(bytes, ExpectedReply::ReadRegisters(1));
  // A partial reply, such as garbage at a mismatched rate, or an exception reply both give
  // nullopt, so callers can compare with std::nullopt.
  if (reply.Status != ReplyStatus::Complete || reply.IsException()) return std::nullopt;
  return reply.Registers.at(0);
}

TEST_F(VirtualLinkTest, PortsOnOneVirtualDriveShareItsEeprom) {
  DevicePort writer(scheduler, drives), reader(scheduler, drives);
  writer.SetPortName("virtual");
  // The two ports reach the drive by different names; the value written through one is read back
  // through the other only if both reach one drive and its EEPROM.
  reader.SetPortName("virtual:" + Profile());  // the same drive by its name
  writer.Open();
  SendCommandFrame(writer, "FF0671132002");
  scheduler.RunUntilIdle();
  EXPECT_EQ(ReadRegister(reader, scheduler, "FF0371130001"), 0x2002);
}

// A benchmark wants a drive that answers at once at the fastest rate: the
// settings reach every drive loaded after them.
TEST_F(VirtualLinkTest, DrivesLoadedAfterNewSettingsKeepThem) {
  using namespace std::chrono_literals;
  // Set before either port is opened, so the drive that is loaded at the first Open already has
  // them.
  drives.SetDriveSettings({.LineBaud = 38400, .Turnaround = 0us, .Faults = {}});
  DevicePort fast(scheduler, drives), slow(scheduler, drives);
  for (DevicePort* port : {&fast, &slow}) port->SetPortName("virtual:qdr-t");
  fast.SetBaud(38400);
  slow.SetBaud(19200);
  EXPECT_EQ(ReadRegister(fast, scheduler, "FF0321020001"), 0x1770);
  EXPECT_EQ(ReadRegister(slow, scheduler, "FF0321020001"), std::nullopt)
      << "the drive is at 38400 and hears garbage at 19200";
  // The drive looked up by profile name keeps the zero turnaround it was loaded with.
  EXPECT_EQ(drives.Drive("qdr-t")->Settings().Turnaround, 0us);
}

TEST_F(VirtualLinkTest, PortTextDecidesTheDeviceAtOpen) {
  DevicePort port(scheduler, drives);
  int closes = 0;
  const Subscription closed = port.SubscribePortClose([&] { ++closes; });
  port.SetPortName("virtual");
  EXPECT_TRUE(ReadRegister(port, scheduler, "FF0371100001").has_value());

  port.SetPortName("/dev/corvane-no-such-device");
  // Open must throw PortError, and its message must name the path that failed.
  try {
    port.Open();
    FAIL() << "opened a device that does not exist";
  } catch (const PortError& error) {
    EXPECT_NE(std::string(error.what()).find("/dev/corvane-no-such-device"), std::string::npos);
  }
  // The earlier virtual drive is released when the port is switched, even though the new device
  // failed to open.
  EXPECT_FALSE(port.IsOpen()) << "the virtual drive was let go";

  port.SetPortName("virtual:no-such-profile");
  EXPECT_THROW(port.Open(), PortError);
}

// Detect: the drive's rate and family from the drive itself, set in the boxes
// and the program's state, with Success lit; a silent port says what it tried
// and leaves the rate as it was.
TEST_F(VirtualLinkTest, DetectSetsTheRateAndFamilyTheDriveAnswersWith) {
  struct Case {
    const char* what;
    sim::DriveSettings settings;
    bool found;
  };
  const Case cases[] = {
      {"HLW620 at 9600", {.LineBaud = 9600}, true},
      {"silent", {.Faults = {sim::ParseFault("no-reply")}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AppState appState;
    auto drive = std::make_shared<sim::DriveModel>(sim::LoadBuiltinProfile("hlw620"), c.settings);
    LineOver rig(std::make_unique<sim::VirtualSerialPort>(scheduler, drive), scheduler, appState);
    TComSetupForm form(rig.line, appState);
    // Simulated time is measured from here, because the loop below steps the clock itself.
    const auto start = scheduler.Now();
    form.DetectClick();
    EXPECT_FALSE(form.DetectButton()->isEnabled()) << "one detection at a time";
    // The 10 s bound only stops a detection that never ends; the ASSERT below reports that case,
    // and the 5 s check is the real limit.
    for (int ms = 0; ms < 10000 && !form.DetectButton()->isEnabled(); ++ms) {
      scheduler.AdvanceBy(std::chrono::milliseconds(1));
      scheduler.RunUntilIdle();
      rig.line.Tick();
    }
    ASSERT_TRUE(form.DetectButton()->isEnabled()) << "still looking";
    EXPECT_LT(scheduler.Now() - start, std::chrono::seconds(5));
    const std::string status = form.StatusLabel()->text().toStdString();
    if (c.found) {
      EXPECT_EQ(form.BaudComboBox()->currentText(), "9600");
      EXPECT_EQ(appState.Baud(), 9600);
      EXPECT_EQ(appState.Family(), DriveFamily::OrsolanHlw620);
      EXPECT_TRUE(form.SuccessAbLED()->IsChecked());
      EXPECT_TRUE(form.GoBitBtn()->isEnabled());
      EXPECT_TRUE(form.GoBitBtn()->isDefault()) << "Enter goes on to the read-out";
      EXPECT_TRUE(status.starts_with("Found HLW620 Drives (Orsolan HLW620)")) << status;
    } else {
      // A silent port leaves the box at 19200 and the port at the same rate, so the box never
      // shows a rate the line is not using.
      EXPECT_EQ(form.BaudComboBox()->currentText(), "19200");
      EXPECT_EQ(rig.port.Baud(), 19200) << "the rate the box shows";
      EXPECT_EQ(appState.Family(), DriveFamily::VelkoQdr);
      EXPECT_FALSE(form.SuccessAbLED()->IsChecked());
      EXPECT_FALSE(form.GoBitBtn()->isEnabled());
      EXPECT_TRUE(status.starts_with("No drive answered")) << status;
      // The status must list each rate it tried, with 4800 among them.
      EXPECT_NE(status.find("4800 baud: no reply"), std::string::npos) << status;
    }
  }
}

}  // namespace
}  // namespace corvane
