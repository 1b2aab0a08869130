// A whole read-out in the windows against the built-in virtual drive, on the
// manual clock: the progress window, the correction dialog, the save prompt,
// Cancel, failures, and the saved bytes against the command line's.

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QWindow>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>

#include "app/application_windows.h"
#include "app/eds_pages.h"
#include "app/message_panel.h"
#include "app/progress_window.h"
#include "cli/drive_reader.h"
#include "dialog_watcher.h"
#include "eds/eds_file_bytes.h"
#include "eds/keyword_sections.h"
#include "eds/param_table.h"
#include "manual_scheduler.h"
#include "scripted_questions.h"
#include "widgets/latin1_text.h"
#include "window_read_out.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using fakes::DialogWatcher;

constexpr CivilTime kDate{2007, 3, 5, 9, 4, 7};

class ReadOutWindowTest : public ::testing::Test {
 protected:
  ReadOutWindowTest() {
    windows.UseQuestions(answers);
    answers.On.Today = [] { return kDate; };
    answers.On.ShowError = [this](const QString& text) { errors.push_back(text); };
    answers.On.ShowNotice = [this](const QString& text) { notices.push_back(text); };
    answers.On.AskSavePath = [this](const QString&) { return savePath; };
    answers.On.Confirm = [this](const QString& question) {
      questions.push_back(question);
      return agree;
    };
  }

  // The read-out's timer for ms milliseconds of the manual clock.
  void RunFor(int ms) {
    for (int k = 0; k < ms; ++k) {
      scheduler.AdvanceBy(1ms);
      windows.Line().Tick();
    }
  }

  // The link test on the manual clock: its request may first wait out the
  // line's silence after an earlier exchange, on the line's pacer.
  void PassLinkTest(const QString& port) {
    TComSetupForm& comSetup = windows.ComSetupForm();
    comSetup.ComPortComboBox()->setCurrentText(port);
    comSetup.TestVrPowerButtonClick();
    scheduler.RunUntilIdle();
    for (int ms = 0; ms < 100 && !comSetup.LinkTested(); ++ms) {
      scheduler.AdvanceBy(1ms);
      windows.Line().Tick();
      scheduler.RunUntilIdle();
    }
    ASSERT_TRUE(comSetup.LinkTested()) << comSetup.StatusLabel()->text().toStdString();
  }

  QString LastMessage() const {
    const QStringList lines = main.Messages().MessageMemo->toPlainText().split('\n');
    return lines.isEmpty() ? QString() : lines.last();
  }
  // Whether a line of the message panel starts with prefix.
  bool PanelHasLine(const QString& prefix) const {
    const QStringList lines = main.Messages().MessageMemo->toPlainText().split('\n');
    return std::any_of(lines.begin(), lines.end(),
                       [&](const QString& line) { return line.startsWith(prefix); });
  }

  fakes::ManualScheduler scheduler;
  fakes::ScriptedQuestions answers;  // outlives the windows that ask
  ApplicationWindows windows{scheduler};
  TMainForm& main = windows.MainForm();
  // The document the window shows now: a read-out and Open swap in another.
  EdsDocument& Doc() { return main.Document(); }
  std::vector<QString> errors;
  std::vector<QString> notices;    // notes that are no failure
  std::vector<QString> questions;  // what Confirm asked, answered by agree
  bool agree = false;
  QTemporaryDir dir;
  QString savePath = dir.filePath("drive.eds");
};

TEST_F(ReadOutWindowTest, ReadOutRunsInTheProgressWindowAndEndsInTheSavePrompt) {
  PassLinkTest("virtual:qdr-t");
  DialogWatcher watcher;  // closes the correction dialog if the drive needs one
  main.StartVrPowerButtonClick();

  ProgressWindow* progress = windows.ReadOut().Progress();
  ASSERT_NE(progress, nullptr);
  EXPECT_TRUE(progress->isVisible());
  EXPECT_EQ(progress->windowTitle(), "Generate EDS File");
  EXPECT_EQ(progress->height(), 150);
  EXPECT_GE(progress->width(), 350);
  EXPECT_FALSE(main.isEnabled()) << "the main window waits for the read-out";
  EXPECT_EQ(LastMessage(), "Reading parameters from AC Motor drive ....");
  EXPECT_EQ(Doc().FileSection.Cell(KeywordColumn::Value, FileRow::CreateDate), "03-05-2007");

  // Half-way: what is being read, and how long it will take.
  for (int ms = 0; ms < 2000; ++ms) {
    scheduler.AdvanceBy(1ms);
    windows.Line().Tick();
  }
  EXPECT_EQ(progress->DriveCaptionLabel()->text(),
            "Reading the parameters from the QDR-T drive ...");
  EXPECT_TRUE(progress->ParameterCaptionLabel()->text().startsWith("Reading Pr  "))
      << progress->ParameterCaptionLabel()->text().toStdString();
  EXPECT_TRUE(progress->TimeLeftLabel()->text().endsWith("left"));

  fakes::RunWindowReadOut(windows, scheduler);
  EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
  EXPECT_TRUE(progress->IsSavePrompt());
  EXPECT_EQ(progress->SavePromptLabel()->text(), "Save the EDS File ?");
  EXPECT_EQ(progress->ProgressAnimation(), nullptr);
  EXPECT_TRUE(main.isEnabled());
  EXPECT_EQ(main.PageControl1().CurrentPage(), MainPage::Eds);
  EXPECT_EQ(LastMessage(), "EDS file has been finished !!");
  EXPECT_EQ(Doc().ParamCount, 128u);
  EXPECT_TRUE(Doc().EdsText.Text().starts_with("[File]\n"));
  EXPECT_FALSE(windows.Line().PacerActive());
}

// Tools > Save Traffic Log: refused while there is nothing to save; after a
// read-out, the line's facts and every request and reply, in the file the
// user names.
TEST_F(ReadOutWindowTest, SaveTrafficLogWritesEveryExchangeWhereTheUserSays) {
  const QString logPath = dir.filePath("traffic.txt");
  int asked = 0;
  answers.On.AskTrafficLogPath = [&] {
    ++asked;
    return logPath;
  };
  main.Actions().SaveTrafficLog->trigger();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "There is no traffic to save: run a read-out first.");
  EXPECT_EQ(asked, 0) << "no file is asked for with nothing to write";

  PassLinkTest("virtual:qdr-t");
  DialogWatcher watcher;
  main.StartVrPowerButtonClick();
  fakes::RunWindowReadOut(windows, scheduler);
  errors.clear();
  main.Actions().SaveTrafficLog->trigger();
  EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
  EXPECT_EQ(asked, 1);
  QFile file(logPath);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromLatin1(file.readAll()).split('\n', Qt::SkipEmptyParts);
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_TRUE(lines.front().startsWith("# ")) << "the line's facts come first";
  const auto exchanges = std::count_if(lines.begin(), lines.end(),
                                       [](const QString& line) { return !line.startsWith('#'); });
  const std::size_t entries = windows.ReadOut().Sequencer().Traffic().Entries().size();
  EXPECT_GT(entries, 100u);
  EXPECT_EQ(static_cast<std::size_t>(exchanges), entries);
  EXPECT_TRUE(PanelHasLine("Traffic log saved to ")) << LastMessage().toStdString();
}

// qdr-r's Max Output Volt (Param3) defaults to 2600 in a range of 1 to 2550, its
// Over-Torque Lvl (Param41) to 5 in a range of 10 to 200.
TEST_F(ReadOutWindowTest, CorrectionDialogComesBeforeTheTextAndItsUpdateIsInTheText) {
  PassLinkTest("virtual:qdr-r");
  bool textBeforeDialog = true;
  bool progressVisibleWithDialog = true;
  std::vector<QString> messages;
  DialogWatcher watcher([&](QDialog& dialog) {
    auto* edit = qobject_cast<TEditForm*>(&dialog);
    if (!edit) return;
    edit->ShowMessage = [&](const QString&, const QString& text) { messages.push_back(text); };
    textBeforeDialog = !Doc().EdsText.Text().empty();
    progressVisibleWithDialog = windows.ReadOut().Progress()->isVisible();
    ASSERT_EQ(edit->ParameterAdvStringGrid->rowCount(), 2);
    edit->ParameterAdvStringGridClickCell(1, 2);
    edit->ParameterAdvStringGrid->item(0, 2)->setText("2500");  // Param3's Default
    edit->ParameterAdvStringGrid->item(1, 2)->setText("20");    // Param41's Default
    edit->UpdateTransparentButtonClick();
    edit->OKTransparentButtonClick();
  });
  main.StartVrPowerButtonClick();
  fakes::RunWindowReadOut(windows, scheduler);

  EXPECT_EQ(watcher.seen, (std::vector<QString>{windows.EditForm().windowTitle()}));
  // Update says what it wrote.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(
      messages[0].startsWith("Written to the parameter table:\nParam3 Max Output Volt: "
                             "default 2500, min 1, max 2550\nParam41 "))
      << messages[0].toStdString();
  EXPECT_FALSE(textBeforeDialog);
  EXPECT_FALSE(progressVisibleWithDialog) << "the progress window steps aside for the dialog";
  EXPECT_EQ(Doc().ParamTable.Cell(ParamColumn::Default, 3), "2500");
  EXPECT_EQ(Doc().ParamTable.Cell(ParamColumn::Default, 41), "20");
  const std::string& text = Doc().EdsText.Text();
  for (const char* entry : {"Param3 ", "Param41 "}) {
    const std::size_t at = text.find(entry);
    ASSERT_NE(at, std::string::npos) << entry;
    const std::string block = text.substr(at, text.find(';', at) - at);
    EXPECT_NE(block.find(std::string(entry) == "Param3 " ? "1, 2550, 2500," : "10, 200, 20,"),
              std::string::npos)
        << block;
  }
  EXPECT_TRUE(windows.ReadOut().Progress()->IsSavePrompt());
}

TEST_F(ReadOutWindowTest, CancelStopsCleanlyAndTheNextReadOutWorks) {
  PassLinkTest("virtual:qdr-t");
  DialogWatcher watcher;
  main.StartVrPowerButtonClick();
  for (int ms = 0; ms < 500; ++ms) {
    scheduler.AdvanceBy(1ms);
    windows.Line().Tick();
  }
  ProgressWindow* progress = windows.ReadOut().Progress();
  ASSERT_NE(progress, nullptr);
  progress->CancelButton()->click();
  QApplication::processEvents();

  EXPECT_FALSE(windows.ReadOut().Sequencer().Running());
  EXPECT_EQ(windows.ReadOut().Progress(), nullptr);
  EXPECT_TRUE(main.isEnabled());
  EXPECT_TRUE(PanelHasLine("Read-out cancelled at "));
  EXPECT_TRUE(LastMessage().startsWith("The tables hold only what was read before the stop"));
  EXPECT_TRUE(Doc().EdsText.Text().empty()) << "nothing composed";
  EXPECT_TRUE(windows.Line().IsOpen()) << "the port stays usable";
  EXPECT_TRUE(errors.empty());
  scheduler.RunUntilIdle();  // replies still on the way are let through and ignored

  main.StartVrPowerButtonClick();
  fakes::RunWindowReadOut(windows, scheduler);
  EXPECT_EQ(LastMessage(), "EDS file has been finished !!");
  EXPECT_EQ(Doc().ParamCount, 128u);
}

TEST_F(ReadOutWindowTest, PortThatCannotOpenAtStartIsNamedAndTheWindowComesBack) {
  PassLinkTest("virtual:qdr-t");
  windows.State().SetPortName("virtual:no-such-profile");  // changed behind the test's back
  main.StartVrPowerButtonClick();

  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].contains("no-such-profile")) << errors[0].toStdString();
  EXPECT_EQ(windows.ReadOut().Progress(), nullptr);
  EXPECT_TRUE(main.isEnabled());
  EXPECT_FALSE(windows.Line().PacerActive());
}

// Another job on the line (an EEPROM sequence, a detection) keeps it: Start
// says so and leaves that job alone.
TEST_F(ReadOutWindowTest, StartWhileAnotherJobHoldsTheLineIsRefusedWithTheReason) {
  struct OtherJob : LineJob {
    std::string JobName() const override { return "the EEPROM sequence"; }
    void Begin(std::chrono::microseconds) override {}
    void Received(std::span<const std::uint8_t> bytes, std::chrono::microseconds) override {
      heard += bytes.size();
    }
    void Tick(std::chrono::microseconds) override {}
    std::optional<std::chrono::microseconds> NextDue() const override { return std::nullopt; }
    void PortLost(const std::string&) override {}
    bool Done() const override { return false; }
    std::size_t heard = 0;
  } other;
  PassLinkTest("virtual:qdr-t");
  windows.Line().Lend(other);
  main.StartVrPowerButtonClick();

  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0],
            "Cannot start the read-out: the EEPROM sequence holds port virtual:qdr-t until it is "
            "done");
  EXPECT_TRUE(PanelHasLine("Read-out not started: Cannot start the read-out"));
  EXPECT_EQ(windows.ReadOut().Progress(), nullptr);
  EXPECT_TRUE(main.isEnabled());
  EXPECT_FALSE(windows.ReadOut().Sequencer().Running());
  EXPECT_EQ(windows.Line().Holder(), &other);
  RunFor(300);
  EXPECT_EQ(other.heard, 0u) << "the refused read-out sent nothing";
  windows.Line().Return(other);
}

TEST_F(ReadOutWindowTest, PortLostMidReadStopsWithTheReason) {
  PassLinkTest("virtual:qdr-t");
  main.StartVrPowerButtonClick();
  RunFor(300);
  windows.Line().Close();  // as a pulled cable closes it
  scheduler.RunUntilIdle();
  QApplication::processEvents();

  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].contains("closed")) << errors[0].toStdString();
  EXPECT_EQ(windows.ReadOut().Progress(), nullptr);
  EXPECT_TRUE(main.isEnabled());
  EXPECT_TRUE(Doc().EdsText.Text().empty());
}

// The same drive and the same clock give the same file, whether the window's
// save prompt or the command line writes it.
TEST_F(ReadOutWindowTest, SavePromptWritesTheBytesTheCommandLineWrites) {
  PassLinkTest("virtual:qdr-r");
  DialogWatcher watcher;  // the correction dialog closed with nothing changed
  main.StartVrPowerButtonClick();
  fakes::RunWindowReadOut(windows, scheduler);
  ProgressWindow* progress = windows.ReadOut().Progress();
  ASSERT_NE(progress, nullptr);
  ASSERT_TRUE(progress->IsSavePrompt());
  progress->SavePromptOkButton()->click();
  EXPECT_FALSE(progress->isVisible());
  EXPECT_TRUE(errors.empty());

  QFile saved(savePath);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QByteArray bytes = saved.readAll();
  EXPECT_TRUE(bytes.startsWith("[File]\r\n"));
  EXPECT_TRUE(bytes.endsWith("\r\n"));

  DriveReadSettings settings;
  settings.Port = "virtual:qdr-r";
  settings.Date = kDate;
  const DriveReadResult cli = ReadDriveToEds(settings);
  ASSERT_TRUE(cli.Ok()) << cli.Failure;
  EXPECT_EQ(bytes.toStdString(), EdsFileBytes(cli.EdsText));
}

// A parameter the drive does not mark signed whose range holds only as signed
// numbers is written signed, and the message panel says so.
TEST_F(ReadOutWindowTest, AnUnmarkedRowReadAsSignedIsSaidOnThePanel) {
  PassLinkTest("virtual:" CORVANE_SOURCE_DIR "/tests/cli/fixtures/unmarked_signed.profile");
  DialogWatcher watcher;
  main.StartVrPowerButtonClick();
  fakes::RunWindowReadOut(windows, scheduler);
  EXPECT_TRUE(PanelHasLine("Param7 Trim Bias: the drive does not mark it signed"))
      << main.Messages().MessageMemo->toPlainText().toStdString();
  EXPECT_NE(Doc().EdsText.Text().find("-100, 100, 0, "), std::string::npos);
}

TEST_F(ReadOutWindowTest, SaveThatFailsSaysWhyAndKeepsTheText) {
  PassLinkTest("virtual:qdr-r");
  DialogWatcher watcher;
  main.StartVrPowerButtonClick();
  fakes::RunWindowReadOut(windows, scheduler);
  const QString good = savePath;
  main.ToolButton2Click();  // the Save command
  ASSERT_TRUE(errors.empty());
  EXPECT_EQ(windows.FileActions().LastSavedPath(), good);
  savePath = dir.filePath("no-such-folder/drive.eds");
  main.ToolButton2Click();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].contains("no-such-folder")) << errors[0].toStdString();
  EXPECT_FALSE(Doc().EdsText.Text().empty());
  EXPECT_EQ(windows.FileActions().LastSavedPath(), good)
      << "the next dialog starts where a save worked";
  // A FIFO chosen in the dialog is no place for a file: refused, left a FIFO.
  savePath = dir.filePath("fifo");
  ASSERT_EQ(mkfifo(savePath.toLocal8Bit().constData(), 0666), 0);
  main.ToolButton2Click();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_TRUE(errors[1].contains("not a regular file")) << errors[1].toStdString();
  EXPECT_TRUE(QFileInfo(savePath).exists() && !QFileInfo(savePath).isFile());
  EXPECT_EQ(windows.FileActions().LastSavedPath(), good);
}

// A good file on disk survives every Save that has nothing sound to write: an
// empty text after a cancelled read-out is refused before any file is asked
// for, and a text with errors is written only once the user agrees.
TEST_F(ReadOutWindowTest, SaveNeverReplacesAGoodFileWithNothingAndAsksBeforeWritingErrors) {
  const QByteArray good = "[File]\r\n        DescText = \"a good file\";\r\n";
  const auto fileBytes = [&] {
    QFile file(savePath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  {
    QFile file(savePath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(good);
  }
  int pathAsked = 0;
  answers.On.AskSavePath = [&](const QString&) {
    ++pathAsked;
    return savePath;
  };

  // A read-out cancelled part-way leaves no text: Save says so and asks nothing.
  PassLinkTest("virtual:qdr-r");
  DialogWatcher watcher;
  main.StartVrPowerButtonClick();
  RunFor(300);
  ASSERT_NE(windows.ReadOut().Progress(), nullptr);
  windows.ReadOut().Progress()->CancelButton()->click();
  QApplication::processEvents();
  scheduler.RunUntilIdle();
  ASSERT_TRUE(Doc().EdsText.Text().empty());
  main.ToolButton2Click();  // the Save command
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].startsWith("There is no EDS text to save")) << errors[0].toStdString();
  EXPECT_EQ(pathAsked, 0);
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(fileBytes(), good);

  // A text with an error: declined, nothing is written; agreed, it is.
  main.StartVrPowerButtonClick();
  fakes::RunWindowReadOut(windows, scheduler);
  windows.ReadOut().Progress()->SavePromptCancelButton()->click();
  std::string text = Doc().EdsText.Text();
  const auto maxInst = text.find("MaxInst");
  ASSERT_NE(maxInst, std::string::npos);
  text.insert(text.find(';', maxInst), "0");  // ten times the parameters it holds
  Doc().EdsText.SetText(text);
  main.ToolButton2Click();
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_TRUE(questions[0].contains("MaxInst")) << questions[0].toStdString();
  EXPECT_TRUE(questions[0].endsWith("Save it anyway?")) << questions[0].toStdString();
  EXPECT_EQ(pathAsked, 0);
  EXPECT_EQ(fileBytes(), good);

  agree = true;
  main.ToolButton2Click();
  EXPECT_EQ(pathAsked, 1);
  EXPECT_EQ(fileBytes().toStdString(), EdsFileBytes(text));
  EXPECT_EQ(errors.size(), 1u) << "no new error";
}

// An EDS that was composed but not saved is not thrown away without asking:
// not by Start, not by closing the program. Once saved, nothing is asked.
TEST_F(ReadOutWindowTest, StartAndCloseAskBeforeAnUnsavedEdsIsDiscarded) {
  PassLinkTest("virtual:qdr-r");
  DialogWatcher watcher;
  main.StartVrPowerButtonClick();
  EXPECT_TRUE(questions.empty()) << "nothing to lose yet";
  fakes::RunWindowReadOut(windows, scheduler);
  windows.ReadOut().Progress()->SavePromptCancelButton()->click();
  const std::string composed = Doc().EdsText.Text();
  ASSERT_FALSE(composed.empty());

  main.StartVrPowerButtonClick();  // declined: the text stays, no read-out
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0], "The EDS has not been saved. Discard it?");
  EXPECT_EQ(Doc().EdsText.Text(), composed);
  EXPECT_FALSE(windows.ReadOut().Sequencer().Running());

  main.show();
  EXPECT_FALSE(main.close()) << "declined: the window stays";
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[1], "The EDS has not been saved. Discard it?");
  EXPECT_TRUE(main.isVisible());

  main.ToolButton2Click();  // saved: nothing is lost any more
  ASSERT_TRUE(QFile::exists(savePath));
  main.StartVrPowerButtonClick();
  EXPECT_EQ(questions.size(), 2u);
  EXPECT_TRUE(windows.ReadOut().Sequencer().Running());
  fakes::RunWindowReadOut(windows, scheduler);

  // The same drive on the same clock gives the saved text again: nothing to
  // lose. Edited, it is unsaved once more: Start asks, and agreed, reads again.
  windows.ReadOut().Progress()->SavePromptCancelButton()->click();
  main.StartVrPowerButtonClick();
  EXPECT_EQ(questions.size(), 2u);
  fakes::RunWindowReadOut(windows, scheduler);
  windows.ReadOut().Progress()->SavePromptCancelButton()->click();
  Doc().EdsText.AppendLine("$ checked by hand");
  agree = true;
  main.StartVrPowerButtonClick();
  EXPECT_EQ(questions.size(), 3u);
  EXPECT_TRUE(windows.ReadOut().Sequencer().Running());
  EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
}

// Table edits live only in the tables until a recompose puts them into the
// text: Start, New, Open and closing ask before they clear them, even when the
// text itself was saved. The range check's marks are no edit.
TEST_F(ReadOutWindowTest, TableEditsNotYetRecomposedAreAskedAboutBeforeTheyAreCleared) {
  PassLinkTest("virtual:qdr-r");
  DialogWatcher watcher;  // the correction dialog, kept as it stands
  main.StartVrPowerButtonClick();
  fakes::RunWindowReadOut(windows, scheduler);
  windows.ReadOut().Progress()->SavePromptOkButton()->click();  // saved
  ASSERT_TRUE(QFile::exists(savePath));
  const std::string saved = Doc().EdsText.Text();

  int inRange = 1;
  while (!Doc().ParamTable.Cell(ParamColumn::Illegal, inRange).empty()) ++inRange;
  Doc().ParamTable.SetCell(ParamColumn::Illegal, inRange, "V");
  main.show();
  ASSERT_TRUE(windows.FileActions().MayDiscardEds()) << "a range mark is not the user's edit";
  EXPECT_TRUE(questions.empty());

  answers.On.AskOpenPath = [this](const QString&) { return savePath; };
  Doc().ParamTable.SetCell(ParamColumn::Name, 3, "RENAMED");
  const std::string tablesQuestion =
      "The tables hold edits that are not in the EDS text yet (Tools > Recompose EDS puts them "
      "there, then Save keeps them). Discard the edits?";
  main.StartVrPowerButtonClick();  // declined
  main.Actions().FileNew1->trigger();
  main.Actions().FileOpen1->trigger();
  EXPECT_FALSE(main.close());
  ASSERT_EQ(questions.size(), 4u);
  for (const QString& question : questions) EXPECT_EQ(question.toStdString(), tablesQuestion);
  EXPECT_EQ(Doc().ParamTable.Cell(ParamColumn::Name, 3), "RENAMED") << "declined: the edit stays";
  EXPECT_EQ(Doc().EdsText.Text(), saved);
  EXPECT_FALSE(windows.ReadOut().Sequencer().Running());

  // Recomposed, the edit is in the text, which is then what is unsaved.
  windows.FileActions().RecomposeEds();
  questions.clear();
  EXPECT_FALSE(windows.FileActions().MayDiscardEds());
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0], "The EDS has not been saved. Discard it?");
  main.ToolButton2Click();
  questions.clear();
  EXPECT_TRUE(windows.FileActions().MayDiscardEds());
  EXPECT_TRUE(questions.empty());

  // The same for a file opened, edited and not recomposed.
  main.Actions().FileOpen1->trigger();
  ASSERT_EQ(Doc().ParamTable.Cell(ParamColumn::Name, 3), "RENAMED");
  EXPECT_TRUE(questions.empty());
  Doc().GroupTable.SetCell(GroupColumn::Name, 1, "Renamed group");
  agree = true;
  main.Actions().FileNew1->trigger();
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].toStdString(), tablesQuestion);
  EXPECT_TRUE(Doc().EdsText.Empty()) << "agreed: New cleared the document";
  EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
}

// Closing the program during a read-out asks first; agreed, the read-out is
// cancelled (nobody blames the cable) and no window of it stays behind.
TEST_F(ReadOutWindowTest, ClosingDuringAReadOutAsksThenCancelsItAndLeavesNoWindow) {
  PassLinkTest("virtual:qdr-t");
  DialogWatcher watcher;
  main.show();
  main.StartVrPowerButtonClick();
  RunFor(300);
  QPointer<ProgressWindow> progress = windows.ReadOut().Progress();
  ASSERT_NE(progress, nullptr);

  EXPECT_FALSE(main.close());
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0], "A read-out is running. Stop it and quit Corvane?");
  EXPECT_TRUE(windows.ReadOut().Sequencer().Running()) << "declined: it reads on";

  agree = true;
  EXPECT_TRUE(main.close());
  EXPECT_FALSE(windows.ReadOut().Sequencer().Running());
  QApplication::processEvents();
  scheduler.RunUntilIdle();
  EXPECT_TRUE(progress.isNull() || !progress->isVisible());
  EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
  EXPECT_TRUE(PanelHasLine("Read-out cancelled at "));
  for (const QString& line : main.Messages().MessageMemo->toPlainText().split('\n')) {
    EXPECT_FALSE(line.startsWith("The port closed")) << line.toStdString();
  }
}

// Closing the main window during a read-out asks with the program's own
// message box, over the progress window: that box is the active modal window
// and the progress window's child (a window manager keeps it above it), and
// the progress window is kept above the main window only, never above the
// program's questions.
TEST(ReadOutQuestions, TheQuitQuestionDuringAReadOutIsAboveTheProgressWindow) {
  fakes::ManualScheduler scheduler;
  ApplicationWindows windows{scheduler};
  TMainForm& main = windows.MainForm();
  TComSetupForm& comSetup = windows.ComSetupForm();
  comSetup.ComPortComboBox()->setCurrentText("virtual:qdr-t");
  comSetup.TestVrPowerButtonClick();
  for (int ms = 0; ms < 100 && !comSetup.LinkTested(); ++ms) {
    scheduler.RunUntilIdle();
    scheduler.AdvanceBy(1ms);
    windows.Line().Tick();
  }
  ASSERT_TRUE(comSetup.LinkTested());
  main.Hooks().StartUpDialogs = {};  // only the question is to come up
  main.show();
  main.StartVrPowerButtonClick();
  for (int ms = 0; ms < 300; ++ms) {
    scheduler.AdvanceBy(1ms);
    windows.Line().Tick();
  }
  QPointer<ProgressWindow> progress = windows.ReadOut().Progress();
  ASSERT_NE(progress, nullptr);
  ASSERT_TRUE(progress->isVisible());
  EXPECT_FALSE(progress->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
      << "above every window, it would hide the program's questions";
  ASSERT_NE(progress->windowHandle(), nullptr);
  EXPECT_EQ(progress->windowHandle()->transientParent(), main.windowHandle());

  struct Seen {
    QString text;
    bool messageBox = false;
    bool activeModal = false;
    QWidget* parent = nullptr;
    QWindow* transientParent = nullptr;
    bool progressShown = false;
  };
  std::vector<Seen> seen;
  DialogWatcher watcher([&](QDialog& dialog) {
    auto* box = qobject_cast<QMessageBox*>(&dialog);
    seen.push_back({box ? box->text() : dialog.windowTitle(), box != nullptr,
                    QApplication::activeModalWidget() == &dialog, dialog.parentWidget(),
                    dialog.windowHandle() ? dialog.windowHandle()->transientParent() : nullptr,
                    progress && progress->isVisible()});
  });  // then rejected: No
  EXPECT_FALSE(main.close());
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0].messageBox);
  EXPECT_EQ(seen[0].text, "A read-out is running. Stop it and quit Corvane?");
  EXPECT_TRUE(seen[0].activeModal);
  EXPECT_EQ(seen[0].parent, progress.data());
  EXPECT_EQ(seen[0].transientParent, progress->windowHandle());
  EXPECT_TRUE(seen[0].progressShown);
  EXPECT_TRUE(windows.ReadOut().Sequencer().Running()) << "No: it reads on";
  EXPECT_EQ(&windows.ReadOut().QuestionParent(), progress.data());
  windows.ReadOut().Cancel();
  EXPECT_EQ(&windows.ReadOut().QuestionParent(), &main) << "with no progress window";
}

// The seconds a time-left text says: "About 1 min 05 s left" is 65.
int SecondsLeft(const QString& text) {
  const QStringList words = text.split(' ');
  if (words.size() == 6) return words[1].toInt() * 60 + words[3].toInt();  // About M min S s left
  if (words.size() == 4) return words[1].toInt();                          // About S s left
  return 0;
}

// A drive slower than the reply time-out: every reply needs a repeat. The
// time left follows the pace measured, repeats included, and the end names
// the time an exchange took and where the time-out is raised.
TEST_F(ReadOutWindowTest, ADriveSlowerThanTheTimeOutGetsAnHonestTimeLeftAndAClosingAdvice) {
  windows.Drives().SetDriveSettings({.Turnaround = std::chrono::milliseconds(300)});
  windows.State().SetExchange({std::chrono::milliseconds(200), 2});
  windows.ChoosePort("virtual:qdr-t");
  windows.State().LinkTestStarted();
  windows.State().LinkTestPassed();
  DialogWatcher watcher;
  main.StartVrPowerButtonClick();
  ProgressWindow* progress = windows.ReadOut().Progress();
  ASSERT_NE(progress, nullptr);
  RunFor(20000);
  ASSERT_TRUE(windows.ReadOut().Sequencer().Running());
  const auto& sequencer = windows.ReadOut().Sequencer();
  ASSERT_GT(sequencer.AttributeReplies(), 10u);
  EXPECT_EQ(sequencer.RepeatedReplies(), sequencer.AttributeReplies());
  const int remaining = static_cast<int>(sequencer.ParamCount() - sequencer.ProgressPosition());
  const QString shown = progress->TimeLeftLabel()->text();
  EXPECT_GE(SecondsLeft(shown), remaining * 300 / 1000) << shown.toStdString();

  fakes::RunWindowReadOut(windows, scheduler);
  EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
  ASSERT_TRUE(PanelHasLine("Most parameter replies (128 of 128) came late or needed a repeat"))
      << main.Messages().MessageMemo->toPlainText().toStdString();
  const QString panel = main.Messages().MessageMemo->toPlainText();
  EXPECT_TRUE(panel.contains("against a reply time-out of 200 ms")) << panel.toStdString();
  EXPECT_TRUE(panel.contains("(Communication Setup > Advanced)")) << panel.toStdString();
}

// The progress window's close box, where a window manager draws one, is Cancel:
// while reading it stops the read-out, on the prompt it closes without saving.
TEST_F(ReadOutWindowTest, ProgressWindowsCloseBoxIsCancel) {
  PassLinkTest("virtual:qdr-r");
  DialogWatcher watcher;
  main.StartVrPowerButtonClick();
  RunFor(300);
  ASSERT_NE(windows.ReadOut().Progress(), nullptr);
  windows.ReadOut().Progress()->close();
  QApplication::processEvents();
  EXPECT_FALSE(windows.ReadOut().Sequencer().Running());
  EXPECT_TRUE(main.isEnabled());
  EXPECT_TRUE(PanelHasLine("Read-out cancelled at "));
  EXPECT_TRUE(LastMessage().startsWith("The tables hold only what was read before the stop"));
  scheduler.RunUntilIdle();

  main.StartVrPowerButtonClick();
  fakes::RunWindowReadOut(windows, scheduler);
  ProgressWindow* prompt = windows.ReadOut().Progress();
  ASSERT_NE(prompt, nullptr);
  ASSERT_TRUE(prompt->IsSavePrompt());
  prompt->close();
  EXPECT_FALSE(prompt->isVisible());
  EXPECT_TRUE(main.isEnabled());
  EXPECT_FALSE(QFile::exists(savePath)) << "closing the prompt saves nothing";
  EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
}

// Recompose composes the tables of a completed read-out, and nothing else: not
// before the first, not after one that failed or was cancelled (the tables are
// then half-way, or another drive's). What it composes is checked at once.
TEST_F(ReadOutWindowTest, RecomposeTakesOnlyACompletedReadOutAndSaysWhatTheCheckFound) {
  const auto recompose = [&] {
    errors.clear();
    windows.FileActions().RecomposeEds();
  };
  recompose();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].startsWith("There is nothing to recompose")) << errors[0].toStdString();
  EXPECT_TRUE(Doc().EdsText.Text().empty());

  PassLinkTest("virtual:qdr-r");
  DialogWatcher watcher;
  main.StartVrPowerButtonClick();
  fakes::RunWindowReadOut(windows, scheduler);
  windows.ReadOut().Progress()->SavePromptCancelButton()->click();
  const std::string composed = Doc().EdsText.Text();
  recompose();
  EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
  EXPECT_EQ(Doc().EdsText.Text(), composed) << "the same tables on the same clock";
  EXPECT_TRUE(main.Messages().MessageMemo->toPlainText().contains(
      "Check of the recomposed EDS: 0 errors, "));

  Doc().DeviceSection.SetCell(KeywordColumn::Value, DeviceRow::ProdCode, "");  // edited by hand
  recompose();
  const QString memo = main.Messages().MessageMemo->toPlainText();
  const QString check = memo.mid(memo.lastIndexOf("Check of the recomposed EDS: "));
  EXPECT_FALSE(check.startsWith("Check of the recomposed EDS: 0 errors")) << check.toStdString();
  EXPECT_TRUE(check.contains("error: ProdCode is empty")) << check.toStdString();

  agree = true;  // the edited text may go
  main.StartVrPowerButtonClick();
  RunFor(300);
  windows.ReadOut().Progress()->CancelButton()->click();
  QApplication::processEvents();
  recompose();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].startsWith("There is nothing to recompose")) << errors[0].toStdString();
  EXPECT_TRUE(Doc().EdsText.Text().empty()) << "nothing half-read is composed";
}

// The document belongs to one read-out. A later drive's read-out starts from
// empty tables, so nothing of the earlier one reaches its EDS; one that stops
// leaves what it read marked as such, and no text.
TEST_F(ReadOutWindowTest, EveryReadOutStartsFromEmptyTablesAndAStoppedOneIsMarked) {
  PassLinkTest("virtual:qdr-w");
  DialogWatcher watcher;
  main.StartVrPowerButtonClick();
  fakes::RunWindowReadOut(windows, scheduler);
  windows.ReadOut().Progress()->SavePromptCancelButton()->click();
  const auto value = [&](const EdsTable& table, int row) {
    return table.Cell(KeywordColumn::Value, row);
  };
  ASSERT_EQ(value(Doc().DeviceSection, DeviceRow::ProdName), "Velko QDR-W");
  const int qdrWRows = Doc().ParamTable.RowCount();
  const int qdrWGroups = Doc().GroupTable.RowCount();
  ASSERT_FALSE(value(Doc().ParamClassSection, ParamClassRow::MaxInst).empty());
  agree = true;  // its EDS may go

  struct Case {
    const char* how;
    std::function<void()> stop;
  };
  const Case cases[] = {
      {"cable pulled at once", [&] { windows.Line().Close(); }},
      {"cancelled part-way",
       [&] {
         RunFor(400);
         windows.ReadOut().Progress()->CancelButton()->click();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    PassLinkTest("virtual:qdr-t");
    main.StartVrPowerButtonClick();
    c.stop();
    QApplication::processEvents();
    scheduler.RunUntilIdle();
    ASSERT_FALSE(windows.ReadOut().Sequencer().Running());
    EXPECT_NE(value(Doc().DeviceSection, DeviceRow::ProdName), "Velko QDR-W");
    EXPECT_NE(value(Doc().FileSection, FileRow::DescText), "TQ-31W EDS File");
    EXPECT_EQ(value(Doc().ParamClassSection, ParamClassRow::MaxInst), "");
    EXPECT_LT(Doc().ParamTable.RowCount(), qdrWRows);
    EXPECT_LE(Doc().GroupTable.RowCount(), qdrWGroups);
    for (int row = 1; row < Doc().GroupTable.RowCount(); ++row) {
      EXPECT_EQ(Doc().GroupTable.Cell(GroupColumn::Params, row).find("200"), std::string::npos);
    }
    EXPECT_TRUE(Doc().EdsText.Text().empty());
    EXPECT_FALSE(Doc().TablesComplete());
    EXPECT_EQ(LastMessage(),
              "The tables hold only what was read before the stop: they cannot be composed or "
              "recomposed. Start reads the drive again.");
  }
}

// A PX drive reports no product identity: after another drive's read-out its
// EDS names that other product nowhere, and the user is asked for the values.
TEST_F(ReadOutWindowTest, DriveWithoutIdentityIsAskedForItAndNeverNamesTheEarlierDrive) {
  windows.State().SetFamily(DriveFamily::OrsolanHlw620);
  PassLinkTest("virtual:hlw620");
  DialogWatcher watcher;
  main.StartVrPowerButtonClick();
  fakes::RunWindowReadOut(windows, scheduler);
  windows.ReadOut().Progress()->SavePromptCancelButton()->click();
  ASSERT_NE(Doc().EdsText.Text().find("HLW620"), std::string::npos);
  agree = true;

  std::vector<std::string> asked;
  bool give = true;
  answers.On.AskIdentity = [&](std::vector<IdentityValue>& values) {
    asked.clear();
    for (IdentityValue& v : values) {
      asked.push_back(v.Keyword);
      if (v.Keyword == "ProdCode") v.Value = "0x2A";
      if (v.Keyword == "MajRev") v.Value = "2";
      if (v.Keyword == "MinRev") v.Value = "7";
      if (v.Keyword == "ProdName") v.Value = "PX Series";
    }
    return give;
  };
  windows.State().SetFamily(DriveFamily::LumetPx);
  for (const bool given : {true, false}) {
    SCOPED_TRACE(given ? "values given" : "declined");
    give = given;
    PassLinkTest("virtual:px");
    main.StartVrPowerButtonClick();
    fakes::RunWindowReadOut(windows, scheduler);
    ASSERT_NE(windows.ReadOut().Progress(), nullptr);
    windows.ReadOut().Progress()->SavePromptCancelButton()->click();
    EXPECT_EQ(asked, (std::vector<std::string>{"ProdCode", "MajRev", "MinRev", "ProdName",
                                               "Catalog", "DescText"}));
    const std::string& text = Doc().EdsText.Text();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find("HLW"), std::string::npos) << "nothing of the earlier drive";
    if (given) {
      for (const char* line : {"ProdCode     = 0x2A;", "MajRev       = 2;", "MinRev       = 7;",
                               "ProdName     = \"PX Series\";"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
      }
    } else {
      // Declined: the empty product code is said before anything is saved.
      questions.clear();
      agree = false;
      main.ToolButton2Click();
      ASSERT_EQ(questions.size(), 1u);
      EXPECT_TRUE(questions[0].contains("ProdCode")) << questions[0].toStdString();
      agree = true;
    }
  }
  EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
}

// A family the drive does not confirm "succeeds" with no parameters (PX on a
// QDR drive) or another maker's identity (HLW620 on a PX): the panel and a
// question name the family that answered, and nothing is composed unless the
// user says so (No is the default). A PX read as a PX asks nothing.
TEST_F(ReadOutWindowTest, AFamilyTheDriveDoesNotConfirmIsNamedAndComposedOnlyOnYes) {
  struct Case {
    const char* port;
    DriveFamily chosen;
    const char* answers;  // the family the question names, empty: no question
  };
  const Case cases[] = {
      {"virtual:qdr-h", DriveFamily::LumetPx, "a Velko QDR Series, not as a Lumet PX Series"},
      {"virtual:px", DriveFamily::OrsolanHlw620, "a Lumet PX Series, not as an Orsolan HLW620"},
      {"virtual:px", DriveFamily::LumetPx, ""},
  };
  DialogWatcher watcher;
  int identityAsked = 0;
  answers.On.AskIdentity = [&](std::vector<IdentityValue>&) {
    ++identityAsked;
    return false;
  };
  for (const Case& c : cases) {
    for (const bool yes : {false, true}) {
      SCOPED_TRACE(std::string(c.port) + " as " + std::string(FamilyName(c.chosen)) +
                   (yes ? ", Yes" : ", No"));
      if (!*c.answers && !yes) continue;
      windows.State().SetFamily(c.chosen);
      agree = true;
      main.FileNew1Execute();  // the last case's text goes, with no question left over
      questions.clear();
      identityAsked = 0;
      agree = yes;
      PassLinkTest(c.port);
      main.StartVrPowerButtonClick();
      fakes::RunWindowReadOut(windows, scheduler);
      QApplication::processEvents();
      EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
      if (!*c.answers) {
        EXPECT_TRUE(questions.empty()) << questions.front().toStdString();
        EXPECT_FALSE(Doc().EdsText.Text().empty());
        windows.ReadOut().Progress()->SavePromptCancelButton()->click();
        continue;
      }
      ASSERT_EQ(questions.size(), 1u);
      EXPECT_TRUE(questions[0].contains(QStringLiteral("This drive answers as %1: choose it "
                                                       "under Tools > VFD Type")
                                            .arg(c.answers)))
          << questions[0].toStdString();
      EXPECT_TRUE(questions[0].endsWith(
          QStringLiteral("Compose the EDS as %1 anyway?").arg(Latin1(FamilyName(c.chosen)))))
          << questions[0].toStdString();
      EXPECT_TRUE(PanelHasLine(QStringLiteral("The read-out as ")));
      if (yes) {
        EXPECT_FALSE(Doc().EdsText.Text().empty());
        ASSERT_NE(windows.ReadOut().Progress(), nullptr);
        windows.ReadOut().Progress()->SavePromptCancelButton()->click();
      } else {
        EXPECT_EQ(Doc().EdsText.Text(), "") << "nothing composed";
        EXPECT_EQ(identityAsked, 0) << "nothing more is asked";
        EXPECT_TRUE(windows.ReadOut().Progress() == nullptr ||
                    !windows.ReadOut().Progress()->isVisible());
        EXPECT_TRUE(main.isEnabled());
        EXPECT_EQ(LastMessage(),
                  "No EDS text was composed: the drive did not confirm the chosen family.");
      }
    }
  }
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// A saved read-out opens as it was read: edited, recomposed (dated then) and
// saved again, it differs only where it was edited. A file the tables cannot
// reproduce is shown, never recomposed; bad files leave the window as it was.
TEST_F(ReadOutWindowTest, OpenedFileIsEditedRecomposedAndSavedAndAForeignOneIsOnlyShown) {
  PassLinkTest("virtual:qdr-t");
  DialogWatcher watcher;
  main.StartVrPowerButtonClick();
  fakes::RunWindowReadOut(windows, scheduler);
  windows.ReadOut().Progress()->SavePromptOkButton()->click();
  const QByteArray read = FileBytes(savePath);
  ASSERT_FALSE(read.isEmpty());

  QString openPath = savePath;
  answers.On.AskOpenPath = [&](const QString&) { return openPath; };
  main.Actions().FileNew1->trigger();
  main.Actions().FileOpen1->trigger();
  EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
  EXPECT_TRUE(Doc().TablesComplete());
  EXPECT_EQ(Doc().ParamCount, 128u);
  EXPECT_EQ(QByteArray::fromStdString(EdsFileBytes(Doc().EdsText.Text())), read);
  EXPECT_EQ(main.PageControl1().CurrentPage(), MainPage::Eds);
  EXPECT_TRUE(PanelHasLine(QStringLiteral("Opened %1: 128 parameters in ").arg(savePath)));
  EXPECT_TRUE(PanelHasLine("Check of drive.eds: 0 errors, "));

  // The edit and the date are all that changes.
  answers.On.Today = [] { return CivilTime{2027, 1, 2, 3, 4, 5}; };
  Doc().ParamTable.SetCell(ParamColumn::Name, 5, "RENAMED");
  windows.FileActions().RecomposeEds();
  EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
  savePath = dir.filePath("edited.eds");
  main.ToolButton2Click();
  const QList<QByteArray> before = read.split('\n');
  const QList<QByteArray> after = FileBytes(savePath).split('\n');
  ASSERT_EQ(after.size(), before.size());
  QStringList changed;
  for (qsizetype k = 0; k < after.size(); ++k) {
    if (after[k] != before[k]) changed << QString::fromLatin1(after[k].trimmed());
  }
  EXPECT_EQ(changed.join(" | ").toStdString(),
            "ModDate      = 01-02-2027; | ModTime      = 03:04:05; | \"RENAMED\",\"    \",");

  // Another tool's file: shown as it stands, never recomposed.
  QByteArray foreign = read;
  foreign.replace("[ParamClass]", "[Assembly]\r\n        Revision = 1;\r\n\r\n[ParamClass]");
  openPath = dir.filePath("foreign.eds");
  WriteFile(openPath, foreign);
  errors.clear();
  main.Actions().FileOpen1->trigger();
  EXPECT_TRUE(errors.empty()) << "a file shown for viewing is no failure";
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_TRUE(
      notices[0].startsWith("foreign.eds is open for viewing only: it has a [Assembly] "
                            "section"))
      << notices[0].toStdString();
  EXPECT_EQ(QByteArray::fromStdString(EdsFileBytes(Doc().EdsText.Text())), foreign);
  errors.clear();
  windows.FileActions().RecomposeEds();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].startsWith("foreign.eds is open for viewing only"))
      << errors[0].toStdString();
  EXPECT_EQ(QByteArray::fromStdString(EdsFileBytes(Doc().EdsText.Text())), foreign);

  // Files that are no EDS, or no file: the window keeps what it shows.
  const QString shown = QString::fromStdString(Doc().EdsText.Text());
  WriteFile(dir.filePath("notes.txt"), "shopping list\r\n");
  for (const QString& path : {dir.filePath("notes.txt"), dir.filePath("missing.eds")}) {
    openPath = path;
    errors.clear();
    main.Actions().FileOpen1->trigger();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].startsWith("Cannot open " + path + ": ")) << errors[0].toStdString();
    EXPECT_EQ(QString::fromStdString(Doc().EdsText.Text()), shown);
  }

  // An unsaved text is asked about first; No keeps it.
  Doc().EdsText.AppendLine("$ a note typed by hand");
  openPath = savePath;
  agree = false;
  questions.clear();
  main.Actions().FileOpen1->trigger();
  EXPECT_EQ(questions, std::vector<QString>{"The EDS has not been saved. Discard it?"});
  EXPECT_TRUE(Doc().EdsText.Text().ends_with("$ a note typed by hand\n"));
}

}  // namespace
}  // namespace corvane
