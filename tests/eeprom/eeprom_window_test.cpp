// Tools > Modify EEPROM in the program: the dialog over the main window, on
// the port the communication setup named, reading the built-in virtual drive.

#include <QAction>
#include <QTableWidget>

#include <gtest/gtest.h>

#include "app/application_windows.h"
#include "dialog_watcher.h"
#include "manual_scheduler.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;

TEST(EepromWindow, ModifyEepromReadsTheVirtualDriveIntoTheDialog) {
  fakes::ManualScheduler scheduler;
  ApplicationWindows windows{scheduler};
  windows.EepromPort().SetPortName("virtual");
  TEEPROMForm& form = windows.EEPROMForm();
  fakes::DialogWatcher watcher([&](QDialog& dialog) {
    if (&dialog != &form) return;
    form.ReadTransparentButtonClick();
    for (int k = 0; k < 60000 && form.Sequencer().Running(); ++k) {
      scheduler.AdvanceBy(1ms);
      form.Timer1Timer();
    }
  });
  windows.MainForm().Actions().ModifyEEPROM->trigger();

  ASSERT_EQ(watcher.seen, std::vector<QString>{"EEPROM"});
  EXPECT_EQ(watcher.parents, std::vector<QWidget*>{&windows.MainForm()});
  EXPECT_EQ(form.size(), QSize(715, 605));
  for (const EepromItem& item : EepromItems()) {
    const QString value = form.EEPROMAdvStringGrid->item(item.Row - 1, 2)->text();
    EXPECT_EQ(value.size(), 4) << item.Name;
    EXPECT_NE(value, "----") << item.Name;
  }
  EXPECT_FALSE(windows.EepromPort().IsOpen()) << "closing the dialog closes its port";
}

}  // namespace
}  // namespace corvane
