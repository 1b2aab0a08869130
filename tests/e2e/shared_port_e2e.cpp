// The main window's port stays open after a read-out while the setup dialog and
// the EEPROM dialog open ports of their own on the same device: all three must
// keep talking to the drive in one run.

#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include "app/application_windows.h"
#include "link/frames.h"
#include "link/qt/qt_scheduler.h"
#include "link/rtu_reply.h"
#include "sim_process.h"
#include "widgets/lamp_led.h"

namespace corvane {
namespace {

TEST(SharedPortOverPty, ReadOutPortSetupPortAndEepromPortAllWork) {
  fakes::SimProcess sim({"--profile", "qdr-w"});
  ASSERT_FALSE(sim.Path().isEmpty()) << sim.Error().toStdString();
  QtScheduler scheduler;
  ApplicationWindows windows(scheduler);
  TMainForm& main = windows.MainForm();
  TComSetupForm& comSetup = windows.ComSetupForm();

  // The setup dialog chooses the device and passes a link test.
  comSetup.show();
  comSetup.ComPortComboBox()->setCurrentText(sim.Path());
  comSetup.TestVrPowerButtonClick();
  ASSERT_TRUE(QTest::qWaitFor([&] { return comSetup.LinkTested(); }, 5000));
  comSetup.close();

  // A read-out opens the main window's port and leaves it open.
  std::vector<std::uint8_t> heard;
  const Subscription mainData =
      main.ApdComPort1().SubscribeData([&](std::span<const std::uint8_t> bytes) {
        heard.insert(heard.end(), bytes.begin(), bytes.end());
      });
  main.ApdComPort1().Open();
  SendCommandFrame(main.ApdComPort1(), "FF0321100003");
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return DecodeReply(heard, ExpectedReply::ReadRegisters(3)).Status == ReplyStatus::Complete;
      },
      5000));
  ASSERT_TRUE(main.ApdComPort1().IsOpen());

  // A new link test on the same device still works.
  comSetup.show();
  comSetup.PutOutLamps();
  comSetup.TestVrPowerButtonClick();
  ASSERT_TRUE(QTest::qWaitFor([&] { return comSetup.LinkTested(); }, 5000));
  comSetup.close();

  // So does the EEPROM dialog's port, which got the device when the dialog closed.
  SerialPort& eeprom = windows.EepromPort();
  ASSERT_EQ(eeprom.PortName(), sim.Path().toStdString());
  std::vector<std::uint8_t> received;
  const Subscription data = eeprom.SubscribeData([&](std::span<const std::uint8_t> bytes) {
    received.insert(received.end(), bytes.begin(), bytes.end());
  });
  eeprom.Open();
  SendCommandFrame(eeprom, "FF0371100001");
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return DecodeReply(received, ExpectedReply::ReadRegisters(1)).Status ==
               ReplyStatus::Complete;
      },
      5000));
  EXPECT_EQ(DecodeReply(received, ExpectedReply::ReadRegisters(1)).Registers.at(0), 0x0008);
  eeprom.Close();

  EXPECT_TRUE(main.ApdComPort1().IsOpen()) << "the read-out port is left alone";
  main.close();
}

}  // namespace
}  // namespace corvane
