// The program's one serial line to a device, taken in turn by the setup
// dialog's link test, a job as the read-out's, and the EEPROM dialog: all three
// keep talking to the drive in one run, through the one port.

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

// One request on the line, done once its whole reply is heard.
class OneRequest : public LineJob {
 public:
  OneRequest(SerialLine& line, std::string hex, int registers)
      : line_(line), hex_(std::move(hex)), registers_(registers) {}
  std::string JobName() const override { return "a request"; }
  void Begin(std::chrono::microseconds) override { line_.Send(CompleteFrame(hex_).Bytes); }
  void Received(std::span<const std::uint8_t> bytes, std::chrono::microseconds) override {
    heard.insert(heard.end(), bytes.begin(), bytes.end());
  }
  void Tick(std::chrono::microseconds) override {}
  std::optional<std::chrono::microseconds> NextDue() const override { return std::nullopt; }
  void PortLost(const std::string&) override {}
  bool Done() const override {
    return DecodeReply(heard, ExpectedReply::ReadRegisters(registers_)).Status ==
           ReplyStatus::Complete;
  }
  std::vector<std::uint8_t> heard;

 private:
  SerialLine& line_;
  std::string hex_;
  int registers_;
};

TEST(SharedPortOverPty, LinkTestReadOutAndEepromTakeTurnsOnTheOneLine) {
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

  // A job on the line, as a read-out, opens its port and leaves it open.
  SerialLine& line = windows.Line();
  OneRequest request(line, "FF0321100003", 3);
  line.Lend(request);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !line.Busy(); }, 5000));
  ASSERT_TRUE(request.Done());
  ASSERT_TRUE(line.IsOpen());

  // A new link test on the same device still works.
  comSetup.show();
  comSetup.PutOutLamps();
  comSetup.TestVrPowerButtonClick();
  ASSERT_TRUE(QTest::qWaitFor([&] { return comSetup.LinkTested(); }, 5000));
  comSetup.close();

  // So does the EEPROM dialog, on the same line.
  TEEPROMForm& eeprom = windows.EEPROMForm();
  QStringList told;
  eeprom.ShowMessage = [&](const QString& text) { told << text; };
  eeprom.show();
  eeprom.ReadTransparentButtonClick();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !eeprom.Sequencer().Running(); }, 10000));
  EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
  ASSERT_TRUE(eeprom.Sequencer().CurrentValue(4).Value.has_value());
  EXPECT_EQ(*eeprom.Sequencer().CurrentValue(4).Value, 0x0008);
  eeprom.close();

  EXPECT_FALSE(line.Busy());
  EXPECT_FALSE(line.IsOpen()) << "Exit closes the line's port";
  main.close();
}

}  // namespace
}  // namespace corvane
