// The windows wired together: the start-up walk, "Com Setup", and Start's link
// check, with modal dialogs answered by a watcher on the event loop.

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/application_windows.h"
#include "app/main_toolbar.h"
#include "dialog_watcher.h"
#include "link/frames.h"
#include "link/rtu_reply.h"
#include "manual_scheduler.h"
#include "scripted_questions.h"
#include "sim/builtin_profiles.h"
#include "widgets/lamp_button.h"
#include "widgets/lamp_led.h"
#include "window_read_out.h"

namespace corvane {
namespace {

using fakes::DialogWatcher;
using fakes::ManualScheduler;

// Each test gets a fresh fixture; the members are built in the order listed, so windows is built
// after scheduler and answers, and destroyed before them.
class StartUpTest : public ::testing::Test {
 protected:
  // A passed link test against the built-in virtual drive.
  void PassLinkTest() {
    // The virtual drive answers on the manual clock, so running the scheduler until idle delivers
    // the reply before LinkTested is read; an ASSERT failure here ends only this helper, and the
    // calling test runs on.
    TComSetupForm& comSetup = windows.ComSetupForm();
    comSetup.ComPortComboBox()->setCurrentText("virtual");
    comSetup.TestVrPowerButtonClick();
    scheduler.RunUntilIdle();
    ASSERT_TRUE(comSetup.LinkTested());
  }

  ManualScheduler scheduler;
  // Declared before windows, so the scripted answers are destroyed after the windows that may
  // still ask through them.
  fakes::ScriptedQuestions answers;  // once a test asks for them
  ApplicationWindows windows{scheduler};
  // Bound after windows is built, because members are initialised in the order they are declared.
  TMainForm& main = windows.MainForm();
};

TEST_F(StartUpTest, FamilyDialogThenSetupDialogOverTheMaximisedWindow) {
  windows.Show();
  EXPECT_TRUE(main.windowState() & Qt::WindowMaximized);
  // With no handler given, the watcher only records each dialog's title and parent; the two
  // vectors below are filled in the order the dialogs appear.
  DialogWatcher watcher;
  main.StartUpDialogsDue();
  EXPECT_EQ(watcher.seen, (std::vector<QString>{"Setup", "Communication Setup"}));
  EXPECT_EQ(watcher.parents, (std::vector<QWidget*>{&main, &main}));
  EXPECT_TRUE(main.isEnabled()) << "closing both leaves the main window idle";
}

TEST_F(StartUpTest, FamilyChosenAtStartUpPicksTheVirtualDrive) {
  // Only the Setup dialog is answered, by choosing the HLW620 family; the Communication Setup
  // dialog that follows is left as it stands.
  DialogWatcher watcher([](QDialog& dialog) {
    if (auto* setup = qobject_cast<TSetupForm*>(&dialog)) setup->HLW620AbLEDClick();
  });
  main.StartUpDialogsDue();
  EXPECT_EQ(windows.State().Family(), DriveFamily::OrsolanHlw620);
  PassLinkTest();  // every profile answers the link test: the identity tells them apart
  ASSERT_EQ(windows.Line().PortName(), "virtual") << "the read-out port follows the test";

  // The read-out asks the HLW620 family's questions of an HLW620 drive; a drive
  // of the maker's own family would answer with another identity and 11 groups.
  windows.UseQuestions(answers);
  // Any error the read-out shows fails the test, with its text in the report.
  answers.On.ShowError = [](const QString& text) { ADD_FAILURE() << text.toStdString(); };
  main.StartVrPowerButtonClick();
  fakes::RunWindowReadOut(windows, scheduler);
  const EdsDocument& doc = main.Document();
  EXPECT_EQ(doc.DeviceSection.Cell(KeywordColumn::Value, DeviceRow::ProdName), "HLW620 Drives");
  EXPECT_EQ(doc.DeviceSection.Cell(KeywordColumn::Value, DeviceRow::VendName), "Orsolan");
  // The read-out's group count must match the built-in HLW620 profile, which has a different count
  // from the maker's own family.
  EXPECT_EQ(doc.GroupCount, sim::LoadBuiltinProfile("hlw620").Groups.size());
}

TEST_F(StartUpTest, StartWithoutAPassedTestResetsAndShowsTheSetupDialog) {
  // The document is filled as if from an earlier read-out and a user edit, so the reset below can
  // be checked cell by cell.
  EdsDocument& doc = main.Document();
  doc.EdsText.AppendLine("[File]");
  doc.ParamTable.SetRowCount(4);
  doc.ParamTable.SetCell(ParamColumn::Illegal, 3, "V");
  doc.GroupTable.SetCell(GroupColumn::Params, 1, "1, 2, 3;");  // edited by the user
  // With the test marked failed, Start may not read out and must offer the Communication Setup
  // dialog instead.
  windows.State().LinkTestFailed();
  std::vector<QString> questions;  // the unsaved text is discarded once the user agrees
  windows.UseQuestions(answers);
  answers.On.Confirm = [&](const QString& question) {
    questions.push_back(question);
    return true;
  };

  bool readOut = false;
  main.Hooks().Start = [&] { readOut = true; };
  // Starts true so that the expectation below fails if the watcher never sees a dialog.
  bool failLampAtShow = true;
  DialogWatcher watcher([&](QDialog& dialog) {
    failLampAtShow = windows.ComSetupForm().FailAbLED()->IsChecked();
    EXPECT_TRUE(main.Tools().StartVrPowerButton->IsActive()) << "lit while Start runs";
    (void)dialog;
  });
  main.StartVrPowerButtonClick();

  EXPECT_EQ(watcher.seen, (std::vector<QString>{"Communication Setup"}));
  EXPECT_EQ(questions, (std::vector<QString>{"The EDS has not been saved. Discard it?"}));
  EXPECT_FALSE(failLampAtShow) << "the Fail lamp is put out first";
  EXPECT_FALSE(readOut);
  EXPECT_EQ(doc.EdsText.Text(), "");
  // The four rows set above go back to two, and row 1's Illegal cell is empty, while the user's
  // group list survives because no read-out began.
  EXPECT_EQ(doc.ParamTable.RowCount(), 2);
  EXPECT_EQ(doc.ParamTable.Cell(ParamColumn::Illegal, 1), "");
  EXPECT_EQ(doc.GroupTable.Cell(GroupColumn::Params, 1), "1, 2, 3;");
  EXPECT_FALSE(windows.Line().IsOpen()) << "nothing is sent";
  EXPECT_FALSE(main.Tools().StartVrPowerButton->IsActive());
}

TEST_F(StartUpTest, GoAfterAPassedTestHandsOverToTheReadOut) {
  int readOuts = 0;
  main.Hooks().Start = [&] { ++readOuts; };
  DialogWatcher watcher([&](QDialog& dialog) {
    // Only Communication Setup is answered: the link test is passed and Go is clicked inside that
    // dialog.
    if (&dialog != &windows.ComSetupForm()) return;
    PassLinkTest();
    windows.ComSetupForm().GoBitBtnClick();
  });
  main.StartUpDialogsDue();
  // Go posts the read-out instead of calling it inside the dialog's event loop, so it runs only
  // when events are processed.
  EXPECT_EQ(readOuts, 0) << "not inside the dialog's event loop";
  QCoreApplication::processEvents();
  EXPECT_EQ(readOuts, 1);
  EXPECT_FALSE(windows.ComSetupForm().isVisible());

  // The link is still marked tested, so Start calls the hook directly and no third dialog is
  // recorded.
  main.StartVrPowerButtonClick();  // the lamp stays lit: no new test needed
  EXPECT_EQ(readOuts, 2);
  EXPECT_EQ(watcher.seen, (std::vector<QString>{"Setup", "Communication Setup"}));
}

TEST_F(StartUpTest, GoInTheDialogARefusedStartOpenedRunsTheReadOutOnce) {
  // A group list that the read-out must clear, unlike the earlier case where Start was refused and
  // no read-out ran.
  main.Document().GroupTable.SetCell(GroupColumn::Params, 1, "1, 2;");
  int readOuts = 0;
  main.Hooks().Start = [&] {
    ++readOuts;
    EXPECT_EQ(main.Document().GroupTable.Cell(GroupColumn::Params, 1), "")
        << "a read-out that starts clears the old lists";
  };
  DialogWatcher watcher([&](QDialog&) {
    PassLinkTest();
    windows.ComSetupForm().GoBitBtnClick();
  });
  main.StartVrPowerButtonClick();
  QCoreApplication::processEvents();
  EXPECT_EQ(readOuts, 1);
  EXPECT_EQ(watcher.seen, (std::vector<QString>{"Communication Setup"}));
  EXPECT_FALSE(main.Tools().StartVrPowerButton->IsActive());
}

TEST_F(StartUpTest, ComSetupPutsOutBothLampsAndStaysLit) {
  PassLinkTest();
  // The passed test is undone, so both lamps are lit or out only through what ComSetup does before
  // it shows the dialog.
  windows.State().LinkTestFailed();
  bool lampsOutAtShow = false;
  DialogWatcher watcher([&](QDialog&) {
    lampsOutAtShow = !windows.ComSetupForm().SuccessAbLED()->IsChecked() &&
                     !windows.ComSetupForm().FailAbLED()->IsChecked();
  });
  main.ComSetupVrPowerButtonClick();
  EXPECT_TRUE(lampsOutAtShow);
  EXPECT_TRUE(main.Tools().ComSetupVrPowerButton->IsActive());

  int readOuts = 0;
  main.Hooks().Start = [&] { ++readOuts; };
  main.StartVrPowerButtonClick();  // untested now: the dialog comes instead
  EXPECT_EQ(readOuts, 0);
  // Two dialogs: one from ComSetup and one from the refused Start.
  EXPECT_EQ(watcher.seen.size(), 2u);
}

TEST_F(StartUpTest, PortChosenOnTheCommandLineReachesTheLineAndTheEepromDialog) {
  // The port chosen here must reach both the serial line and the label of the EEPROM dialog.
  windows.ChoosePort("virtual:qdr-k");
  EXPECT_EQ(windows.Line().PortName(), "virtual:qdr-k");
  DialogWatcher watcher;
  main.ComSetupVrPowerButtonClick();
  windows.EEPROMForm().show();
  EXPECT_TRUE(windows.EEPROMForm().LineLabel->text().startsWith("Port virtual:qdr-k at 19200 baud"))
      << windows.EEPROMForm().LineLabel->text().toStdString();
  windows.EEPROMForm().close();
}

}  // namespace
}  // namespace corvane
