/*
 * Tests the main window through the shared fixture: its initial caption, size, page and state, the
 * one-shot start-up timer, the tool buttons and menu actions with their hooks, hint texts, File >
 * New, About and Exit, the read-only message log and its layout, and Tab in the EDS editor. Tests
 * reach the form only through its accessors (PageControl1, Actions, Tools, Hooks, Document). They
 * read the message log through the fixture's Log(). Hooks are replaced by lambdas that record
 * their calls, so the order of clicks and triggers can be compared with what ran.
 */
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <vector>

#include "app/eds_pages.h"
#include "app/message_panel.h"
#include "app/navigation_tree.h"
#include "main_form_fixture.h"
#include "widgets/lamp_button.h"

namespace corvane {
namespace {

// Checks the defaults right after construction, before any show(): no port open, no pacer running
// and an empty log, the baseline every later test starts from.
TEST_F(MainFormTest, FreshWindowShowsParamsWithCaptionAndInitialFields) {
  EXPECT_EQ(form->windowTitle(), "Corvane");
  EXPECT_EQ(form->size(), QSize(965, 734));
  EXPECT_EQ(form->PageControl1().CurrentPage(), MainPage::Params);
  EXPECT_EQ(form->PageControl1().tabText(form->PageControl1().currentIndex()), "Params");
  EXPECT_EQ(form->State().Family(), DriveFamily::VelkoQdr);
  EXPECT_EQ(form->State().ReplyWaitTicks(), 10);
  EXPECT_FALSE(form->Line().IsOpen());
  EXPECT_FALSE(form->Line().PacerActive());
  EXPECT_TRUE(Log().isEmpty());

  QStringList tabs;
  // Collects every tab caption in index order, so a renamed, missing or reordered page fails the
  // one comparison below.
  for (int i = 0; i < form->PageControl1().count(); ++i) tabs << form->PageControl1().tabText(i);
  EXPECT_EQ(tabs, QStringList({"File", "Device", "IO_Info", "ParamClass", "Params", "EnumPar",
                               "Groups", "EDS"}));
}

TEST_F(MainFormTest, StartUpHookRunsOnceFromTheOneShotTimerAfterTheWindowIsShown) {
  int startUps = 0;
  form->Hooks().StartUpDialogs = [&] { ++startUps; };
  EXPECT_FALSE(form->StartUpDialogsTimer().isActive());  // not before the window is on the screen

  // show() arms the timer as a single shot with a 1 ms interval; the test then calls its expiry
  // slot directly instead of waiting for it to fire.
  form->show();
  EXPECT_TRUE(form->StartUpDialogsTimer().isActive());
  EXPECT_TRUE(form->StartUpDialogsTimer().isSingleShot());
  EXPECT_EQ(form->StartUpDialogsTimer().interval(), 1);

  form->StartUpDialogsDue();  // what the timer's expiry calls
  EXPECT_EQ(startUps, 1);
  EXPECT_FALSE(form->StartUpDialogsTimer().isActive());
  // Hiding and showing again checks that the start-up hook is armed only for the first show.
  form->hide();
  form->show();
  EXPECT_FALSE(form->StartUpDialogsTimer().isActive());  // showing again does not repeat it
}

TEST_F(MainFormTest, ToolsAndLampButtonsCallTheirHooks) {
  std::vector<QString> calls;
  // The com-setup hook asserts its lamp is already lit when it runs, so the button must light
  // before it calls the hook.
  form->Hooks().ShowComSetup = [&] {
    EXPECT_TRUE(form->Tools().ComSetupVrPowerButton->IsActive());  // lit before the dialog
    calls.push_back("com setup");
  };
  form->Hooks().ShowVfdType = [&] { calls.push_back("vfd type"); };
  form->Hooks().ShowModifyEeprom = [&] { calls.push_back("eeprom"); };
  // The link test is marked as passed in the fixture's state before any click, so Start is clicked
  // with a passed link test.
  state.LinkTestPassed();
  form->Hooks().Start = [&] {
    EXPECT_TRUE(form->Tools().StartVrPowerButton->IsActive());  // lit while it runs
    calls.push_back("start");
  };
  form->Hooks().Save = [&] { calls.push_back("save"); };
  form->show();

  QTest::mouseClick(form->Tools().ComSetupVrPowerButton, Qt::LeftButton);
  form->Actions().Setup->trigger();
  form->Actions().ModifyEEPROM->trigger();
  QTest::mouseClick(form->Tools().StartVrPowerButton, Qt::LeftButton);
  // ToolButton2 and File > Save both lead to the Save hook, hence the two "save" entries expected
  // below.
  QTest::mouseClick(form->Tools().ToolButton2, Qt::LeftButton);
  form->Actions().FileSave1->trigger();

  // One entry per click or trigger, in the same order; Setup reaches the VFD type hook and
  // ModifyEEPROM the eeprom hook.
  EXPECT_EQ(calls,
            (std::vector<QString>{"com setup", "vfd type", "eeprom", "start", "save", "save"}));
  EXPECT_TRUE(form->Tools().ComSetupVrPowerButton->IsActive());  // stays lit
  // Start's lamp is lit only while its hook runs and goes out afterwards, unlike the com-setup
  // lamp.
  EXPECT_FALSE(form->Tools().StartVrPowerButton->IsActive());
}

TEST_F(MainFormTest, MenusHaveTheirCaptionsShortcutsAndEnabledStates) {
  const MainActions& a = form->Actions();
  struct Case {
    QAction* action;
    const char* caption;
    const char* shortcut;
    bool enabled;
  };
  // Each row gives an action's caption (& marks the accelerator), its shortcut (empty means none)
  // and whether it starts enabled; Close and the three edit actions start disabled.
  const std::vector<Case> cases = {
      {a.FileNew1, "&New", "Ctrl+N", true},          {a.FileOpen1, "&Open", "Ctrl+O", true},
      {a.FileClose1, "&Close", "", false},           {a.FileSave1, "&Save", "Ctrl+S", true},
      {a.FileSaveAs1, "Save &As...", "", true},      {a.FileExit1, "E&xit", "", true},
      {a.EditCut, "Cu&t", "Ctrl+X", false},          {a.EditCopy, "&Copy", "Ctrl+C", false},
      {a.EditPaste, "&Paste", "Ctrl+V", false},      {a.Setup, "VFD Type", "", true},
      {a.ModifyEEPROM, "Modify EEPROM", "", true},   {a.HelpAbout1, "&About...", "", true},
      {a.CheckRanges, "Check Ra&nges...", "", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.action->text(), c.caption);
    // QKeySequence("") is the empty sequence, so an empty string asserts that no shortcut is
    // bound.
    EXPECT_EQ(c.action->shortcut(), QKeySequence(c.shortcut)) << c.caption;
    EXPECT_EQ(c.action->isEnabled(), c.enabled) << c.caption;
  }

  QStringList menus;
  // Only visible menu-bar entries are collected, so the Window menu is left out even though it
  // exists with five actions.
  for (QAction* menu : form->menuBar()->actions()) {
    if (menu->isVisible()) menus << menu->text();
  }
  EXPECT_EQ(menus, QStringList({"&File", "&Edit", "&Tools", "&Help"}));  // Window hidden
  EXPECT_FALSE(a.WindowMenu->menuAction()->isVisible());
  EXPECT_EQ(a.WindowMenu->actions().size(), 5);
}

TEST_F(MainFormTest, HintsSplitIntoToolTipAndStatusBarText) {
  const MainActions& a = form->Actions();
  const MainToolBar& t = form->Tools();
  struct Case {
    QString toolTip, statusTip, shownToolTip, shownStatusTip;
  };
  // Each case puts the expected tooltip and status-bar text next to what the action or tool button
  // actually carries, so a single hint is checked in both of its parts.
  const std::vector<Case> cases = {
      {"New", "Create a new file", a.FileNew1->toolTip(), a.FileNew1->statusTip()},
      {"Open", "Open a file", t.ToolButton1->toolTip(), t.ToolButton1->statusTip()},
      {"Save", "Save current file", t.ToolButton2->toolTip(), t.ToolButton2->statusTip()},
      {"Exit", "Exit application", a.FileExit1->toolTip(), a.FileExit1->statusTip()},
      {"Cut", "Cuts the selection and puts it on the Clipboard", t.ToolButton4->toolTip(),
       t.ToolButton4->statusTip()},
      {"Copy", "Copies the selection and puts it on the Clipboard", t.ToolButton5->toolTip(),
       t.ToolButton5->statusTip()},
      {"Paste", "Inserts Clipboard contents", t.ToolButton6->toolTip(), t.ToolButton6->statusTip()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.shownToolTip, c.toolTip);
    EXPECT_EQ(c.shownStatusTip, c.statusTip) << c.toolTip.toStdString();
  }
  // The cut, copy and paste tool buttons start disabled, like the edit actions in the menu test.
  for (QToolButton* edit : {t.ToolButton4, t.ToolButton5, t.ToolButton6}) {
    EXPECT_FALSE(edit->isEnabled());
  }
  EXPECT_EQ(t.VrLabel1->text(), "<- Please Press the Button to Start...");
}

// File > New empties the document as at start-up, once the user may lose an
// unsaved EDS; declined, nothing changes.
TEST_F(MainFormTest, NewAsksBeforeAnUnsavedEdsGoesAndThenEmptiesEveryTable) {
  // Puts content into every part of the document (a device cell, a param row and the EDS text) and
  // sets its Origin to ReadOut, so New has something unsaved to discard.
  EdsDocument& doc = form->Document();
  doc.DeviceSection.SetCell(KeywordColumn::Value, DeviceRow::ProdName, "HLW620 Drives");
  doc.ParamTable.SetRowCount(5);
  doc.ParamTable.SetCell(ParamColumn::Name, 4, "Accel Time");
  doc.EdsText.AppendLine("[File]");
  doc.Origin = {TablesHold::ReadOut, {}, {}};
  bool agree = false;
  int asked = 0;
  // The hook counts its calls and returns whatever agree holds, so the same action is declined
  // first and accepted second.
  form->Hooks().MayDiscardEds = [&] {
    ++asked;
    return agree;
  };

  form->Actions().FileNew1->trigger();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(doc.EdsText.Text(), "[File]\n") << "declined: nothing goes";
  EXPECT_EQ(doc.ParamTable.RowCount(), 5);

  agree = true;
  form->Actions().FileNew1->trigger();
  EXPECT_EQ(asked, 2);
  // A new document in place of the old one, and the pages show it.
  const EdsDocument& fresh = form->Document();
  EXPECT_TRUE(fresh.EdsText.Empty());
  EXPECT_FALSE(fresh.TablesComplete());
  // A fresh table has two rows, the heading plus one empty data row; the Params grid shows 2 - 1 =
  // 1 model row, because the heading row becomes the header.
  EXPECT_EQ(fresh.ParamTable.RowCount(), 2);
  EXPECT_EQ(fresh.ParamTable.Cell(ParamColumn::Name, 1), "");
  EXPECT_EQ(fresh.DeviceSection.Cell(KeywordColumn::Value, DeviceRow::ProdName), "");
  // ProdType reads "12" in the fresh document, so New restores defaults rather than blanking every
  // cell.
  EXPECT_EQ(fresh.DeviceSection.Cell(KeywordColumn::Value, DeviceRow::ProdType), "12");
  EXPECT_EQ(form->PageControl1().StringGrid5->model()->rowCount(), 1);
  EXPECT_TRUE(form->PageControl1().Memo4->toPlainText().isEmpty());
  EXPECT_EQ(Log(), "New document: the tables and the EDS text are empty.");
}

TEST_F(MainFormTest, AboutLeavesTheDocument) {
  form->show();
  form->PageControl1().ShowPage(MainPage::Groups);
  // Top-level windows are counted before and after, so a dialog opened by About would show up as
  // an extra window.
  const QWidgetList windowsBefore = QApplication::topLevelWidgets();
  form->Actions().HelpAbout1->trigger();  // the hook is empty here
  QApplication::processEvents();
  EXPECT_EQ(QApplication::topLevelWidgets().size(), windowsBefore.size());
  EXPECT_EQ(form->PageControl1().CurrentPage(), MainPage::Groups);
  EXPECT_TRUE(form->Document().EdsText.Empty());
  EXPECT_TRUE(Log().isEmpty());
}

// A job that waits on the line until the port goes.
class WaitingJob : public LineJob {
 public:
  std::string JobName() const override { return "a waiting job"; }
  void Begin(std::chrono::microseconds) override {}
  void Received(std::span<const std::uint8_t>, std::chrono::microseconds) override {}
  void Tick(std::chrono::microseconds) override {}
  // Always asks to be ticked again in one second, which keeps the line's pacer running while the
  // job is lent.
  std::optional<std::chrono::microseconds> NextDue() const override {
    return std::chrono::seconds(1);
  }
  void PortLost(const std::string& why) override { reason = why; }
  // Done turns true only once PortLost has stored a non-empty reason; an empty reason string would
  // leave the job unfinished.
  bool Done() const override { return !reason.empty(); }
  std::string reason;
};

TEST_F(MainFormTest, ExitClosesTheWindowAndAnOpenPortReportsPortClose) {
  form->show();
  // The job never finishes by itself, so only the port closing on Exit can end it and fill its
  // reason.
  WaitingJob job;
  line->Lend(job);
  ASSERT_TRUE(port->IsOpen());
  ASSERT_TRUE(line->PacerActive());
  form->Actions().FileExit1->trigger();
  EXPECT_FALSE(form->isVisible());
  EXPECT_FALSE(port->IsOpen());
  scheduler.RunUntilIdle();  // the port reports its closing afterwards
  EXPECT_EQ(Log(), "Port close");
  EXPECT_FALSE(line->PacerActive());
  EXPECT_FALSE(job.reason.empty()) << "the job on the line ends with the port";
}

// No port is opened here, so closing writes nothing; the "Port close" line comes only from a port
// that was open.
TEST_F(MainFormTest, ClosingWithoutAReadOutAddsNoPortCloseLine) {
  form->show();
  form->close();
  scheduler.RunUntilIdle();
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(Log().isEmpty());
}

// The message panel is a log: keys typed into it (or arriving after Tab from
// the EDS page) change nothing, and its lines can be selected and copied.
TEST_F(MainFormTest, MessageLogTakesNoTypingButItsLinesCanBeCopied) {
  form->show();
  QPlainTextEdit& memo = *form->Messages().MessageMemo;
  // Two lines are added by the program; typed keys, Return, Backspace and paste must then each
  // leave the log unchanged.
  form->AddMessage("Reading parameters from AC Motor drive ....");
  form->AddMessage("EDS file has been finished !!");
  memo.setFocus();
  memo.moveCursor(QTextCursor::End);
  QTest::keyClicks(&memo, " note");
  QTest::keyClick(&memo, Qt::Key_Return);
  QTest::keyClick(&memo, Qt::Key_Backspace);
  QTest::keyClick(&memo, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Log(),
            "Reading parameters from AC Motor drive ....\n"
            "EDS file has been finished !!");

  // Clears the clipboard first, so the copy that follows is the only way it can come to hold the
  // last line.
  QApplication::clipboard()->clear();
  QTest::keyClick(&memo, Qt::Key_Home);
  // The cursor was left at the end, so Home then Shift+End selects only the last line.
  QTest::keyClick(&memo, Qt::Key_End, Qt::ShiftModifier);
  QTest::keyClick(&memo, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "EDS file has been finished !!");
  memo.selectAll();
  memo.copy();
  EXPECT_EQ(QApplication::clipboard()->text(),
            "Reading parameters from AC Motor drive ....\n"
            "EDS file has been finished !!");
  // A program message still goes in after the user's attempts, appended after a newline.
  form->AddMessage("Port close");
  EXPECT_TRUE(Log().endsWith("\nPort close"));
}

TEST_F(MainFormTest, MessageMemoFollowsThePanelSize) {
  form->show();
  MessagePanel& panel = form->Messages();
  QPlainTextEdit& memo = *panel.MessageMemo;
  EXPECT_EQ(memo.pos(), QPoint(13, 20));

  struct Case {
    int panel, memo;
  };
  // The panel keeps room for a few lines: asked for 30 pixels it stays at 85.
  for (Case c : {Case{145, 100}, Case{98, 53}, Case{300, 255}, Case{30, 40}}) {
    panel.resize(panel.width(), c.panel);
    // In every case the memo is 45 pixels shorter than the panel: 145 gives 100, 98 gives 53, 300
    // gives 255, and the 85-pixel floor gives 40.
    EXPECT_EQ(memo.height(), c.memo) << "panel " << c.panel;
  }
  // The panel spans the window: the log ends 18 pixels inside its right edge
  // whatever the window's width, and never runs past it.
  for (int width : {form->minimumWidth(), 800, 965, 1600}) {
    form->resize(width, 700);
    QApplication::processEvents();
    // geometry().right() is inclusive, hence the minus one: the memo's last pixel column is 18
    // pixels left of the panel's last one.
    EXPECT_EQ(memo.geometry().right(), panel.width() - 1 - 18) << "window " << width;
    EXPECT_LE(memo.mapTo(form.get(), QPoint(memo.width(), 0)).x(), form->width())
        << "window " << width;
  }
  EXPECT_EQ(panel.Heading->text(), "Message");
  // The heading's shadow label sits one pixel right of and one pixel below the heading.
  EXPECT_EQ(panel.HeadingShadow->pos() - panel.Heading->pos(), QPoint(1, 1));
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

// Tab in the EDS text moves on instead of typing a tab character into what
// gets saved.
TEST_F(MainFormTest, TabInTheEdsTextIsNoCharacterOfIt) {
  QPlainTextEdit* eds = form->PageControl1().Memo4;
  eds->setPlainText("[File]");
  eds->moveCursor(QTextCursor::End);
  // After Tab, the A lands right after "[File]", so the text kept no tab character.
  QTest::keyClick(eds, Qt::Key_Tab);
  QTest::keyClick(eds, Qt::Key_A);
  EXPECT_EQ(eds->toPlainText(), "[File]a");
}

}  // namespace
}  // namespace corvane
