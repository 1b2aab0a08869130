// What the window program keeps between runs: the port and rate of
// Communication Setup beside RS-485 and the exchange settings; a port given
// on the command line wins for its run and is not kept.

#include <QComboBox>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/application_windows.h"
#include "app/kept_settings.h"
#include "manual_scheduler.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;

class KeptSettingsTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QSettings settings{dir.filePath("corvane.ini"), QSettings::IniFormat};
  fakes::ManualScheduler scheduler;
};

TEST_F(KeptSettingsTest, PortAndRateChosenInOneRunAreThereInTheNext) {
  {
    ApplicationWindows first(scheduler);
    RestoreKeptSettings(first, settings);  // nothing kept yet: the defaults
    EXPECT_EQ(first.State().PortName(), "1");
    EXPECT_EQ(first.State().Baud(), 19200);
    const Subscription keep = KeepSettings(first, settings);
    first.ComSetupForm().ComPortComboBox()->setCurrentText("/dev/ttyUSB1");
    first.ComSetupForm().BaudComboBox()->setCurrentText("38400");
    first.State().SetExchange({1500ms, 2});
  }
  settings.sync();
  {
    ApplicationWindows second(scheduler);
    RestoreKeptSettings(second, settings);
    EXPECT_EQ(second.State().PortName(), "/dev/ttyUSB1");
    EXPECT_EQ(second.ComSetupForm().ComPortComboBox()->currentText(), "/dev/ttyUSB1");
    EXPECT_EQ(second.State().Baud(), 38400);
    EXPECT_EQ(second.ComSetupForm().BaudComboBox()->currentText(), "38400");
    EXPECT_EQ(second.State().Exchange().ReplyTimeout, 1500ms);
    EXPECT_EQ(second.State().Exchange().Retries, 2);

    // The command line's port wins for this run, and the next run is as before.
    second.ChoosePort("virtual");
    const Subscription keep = KeepSettings(second, settings);
    EXPECT_EQ(second.State().PortName(), "virtual");
    second.State().SetFamily(DriveFamily::OrsolanHlw620);  // another change is no port choice
  }
  {
    ApplicationWindows third(scheduler);
    RestoreKeptSettings(third, settings);
    EXPECT_EQ(third.State().PortName(), "/dev/ttyUSB1");
  }
}

}  // namespace
}  // namespace corvane
