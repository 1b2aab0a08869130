// Tools > Modify EEPROM in the program: the dialog over the main window, on
// the program's serial line at the port the communication setup named, reading the built-in virtual
// drive.

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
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
  windows.ChoosePort("virtual");
  TEEPROMForm& form = windows.EEPROMForm();
  fakes::DialogWatcher watcher([&](QDialog& dialog) {
    if (&dialog != &form) return;
    form.ReadTransparentButtonClick();
    for (int k = 0; k < 60000 && form.Sequencer().Running(); ++k) {
      scheduler.AdvanceBy(1ms);
      windows.Line().Tick();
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
  EXPECT_FALSE(windows.Line().IsOpen()) << "closing the dialog closes the line's port";
}

// Reads through Tools > Modify EEPROM as the user would, after Communication
// Setup closed with the given rate in its box (or found by Detect).
struct EepromAtRate {
  explicit EepromAtRate(int moduleBaud) {
    windows.Drives().SetDriveSettings({.LineBaud = moduleBaud});
    windows.ChoosePort("virtual");
  }
  void SetRate(int baud) {
    windows.ComSetupForm().BaudComboBox()->setCurrentText(QString::number(baud));
  }
  void Detect() {
    TComSetupForm& setup = windows.ComSetupForm();
    setup.DetectClick();
    for (int ms = 0; ms < 20000 && !setup.DetectButton()->isEnabled(); ++ms) {
      scheduler.AdvanceBy(1ms);
      windows.Line().Tick();
    }
  }
  void Read() {
    windows.ComSetupForm().reject();  // closing frees the line
    TEEPROMForm& form = windows.EEPROMForm();
    fakes::DialogWatcher watcher([&](QDialog& dialog) {
      if (&dialog != &form) return;
      shownLine = form.LineLabel->text();
      form.ReadTransparentButtonClick();
      for (int k = 0; k < 120000 && form.Sequencer().Running(); ++k) {
        scheduler.AdvanceBy(1ms);
        windows.Line().Tick();
      }
    });
    windows.MainForm().Actions().ModifyEEPROM->trigger();
  }
  int ItemsRead() {
    int read = 0;
    for (const EepromItem& item : EepromItems()) {
      const QString value = windows.EEPROMForm().EEPROMAdvStringGrid->item(item.Row - 1, 2)->text();
      if (value.size() == 4 && value != "----") ++read;
    }
    return read;
  }
  QString Memo() { return windows.EEPROMForm().Memo1->toPlainText(); }

  fakes::ManualScheduler scheduler;
  ApplicationWindows windows{scheduler};
  QString shownLine;
};

// The dialog talks at the rate Communication Setup set, typed or detected, and
// says so: a module at 4800, 9600 or 38400 gives all 21 items at once.
TEST(EepromWindow, ReadsEveryItemAtTheRateCommunicationSetupSet) {
  for (int baud : {4800, 9600, 38400}) {
    for (bool detect : {false, true}) {
      SCOPED_TRACE(::testing::Message() << baud << (detect ? " by Detect" : " typed"));
      EepromAtRate rig(baud);
      if (detect) {
        rig.Detect();
        ASSERT_EQ(rig.windows.State().Baud(), baud)
            << rig.windows.ComSetupForm().StatusLabel()->text().toStdString();
      } else {
        rig.SetRate(baud);
      }
      rig.Read();
      EXPECT_EQ(rig.ItemsRead(), 21) << rig.Memo().toStdString();
      EXPECT_EQ(rig.shownLine,
                QStringLiteral("Port virtual at %1 baud, as set in Communication Setup").arg(baud));
      EXPECT_TRUE(rig.Memo().contains("Done: all items read.")) << rig.Memo().toStdString();
      EXPECT_FALSE(rig.Memo().contains("did not answer")) << rig.Memo().toStdString();
    }
  }
}

// A module at another rate than the one set: the dialog finds it at its own
// rate, reads it there and names that rate; the setting stays as it was.
TEST(EepromWindow, AModuleAtAnotherRateIsReadThereAndTheRateNamed) {
  EepromAtRate rig(38400);
  rig.SetRate(19200);
  rig.Read();
  EXPECT_EQ(rig.ItemsRead(), 21);
  EXPECT_TRUE(rig.Memo().contains("The module did not answer at 19200 baud but did at 38400 baud"))
      << rig.Memo().toStdString();
  EXPECT_EQ(rig.windows.Line().Baud(), 19200) << "the line is back at the set rate";
  EXPECT_EQ(rig.windows.State().Baud(), 19200);
}

}  // namespace
}  // namespace corvane
