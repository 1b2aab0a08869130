// The link test of the communication setup dialog through a real serial port on
// a pseudo-terminal, served in real time by the stand-alone virtual drive.

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "app/dialogs/com_setup_form.h"
#include "app/line_follows_state.h"
#include "link/qt/qt_scheduler.h"
#include "ports/device_port.h"
#include "sim_process.h"
#include "widgets/lamp_led.h"

namespace corvane {
namespace {

class LinkTestOverPty : public ::testing::Test {
 protected:
  QtScheduler scheduler;
  VirtualDrives drives{[] { return std::string("qdr-w"); }};
  SerialLine line{std::make_unique<DevicePort>(scheduler, drives), scheduler};
  AppState state;
  Subscription lineSettings = FollowState(state, line);
  TComSetupForm form{line, state};
};

TEST_F(LinkTestOverPty, DriveOnTheLineLightsSuccess) {
  fakes::SimProcess sim({"--profile", "qdr-t", "--baud", "19200"});
  ASSERT_FALSE(sim.Path().isEmpty()) << sim.Error().toStdString();
  form.show();
  form.ComPortComboBox()->setCurrentText(sim.Path());
  form.TestVrPowerButtonClick();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.SuccessAbLED()->IsChecked(); }, 5000))
      << form.StatusLabel()->text().toStdString();
  EXPECT_FALSE(form.FailAbLED()->IsChecked());
  EXPECT_TRUE(form.GoBitBtn()->isEnabled());
  EXPECT_EQ(line.PortName(), sim.Path().toStdString()) << "the read-out's line follows";

  form.close();  // the close box
  EXPECT_FALSE(line.IsOpen());
  EXPECT_FALSE(line.Busy());
}

// A drive at another rate hears garbage: by default it stays silent, and with
// the noise fault it answers with bytes of no meaning. Either way Fail lights
// and the line under the lamps points at the baud rate.
TEST_F(LinkTestOverPty, DriveAtAnotherBaudRateLightsFailAndNamesTheRate) {
  const struct {
    QStringList extra;
    const char* status;
  } cases[] = {
      {{}, "No reply within 1 s"},
      {{"--fault", "noise"}, "Reply garbled"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    fakes::SimProcess sim(QStringList{"--profile", "qdr-w", "--baud", "9600"} + c.extra);
    ASSERT_FALSE(sim.Path().isEmpty()) << sim.Error().toStdString();
    form.PutOutLamps();
    form.ComPortComboBox()->setCurrentText(sim.Path());
    form.TestVrPowerButtonClick();  // the port runs at 19200
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.FailAbLED()->IsChecked(); }, 5000));
    EXPECT_FALSE(form.SuccessAbLED()->IsChecked());
    const std::string status = form.StatusLabel()->text().toStdString();
    EXPECT_TRUE(status.starts_with(c.status)) << status;
    EXPECT_NE(status.find("baud rate"), std::string::npos) << status;
  }
}

}  // namespace
}  // namespace corvane
