// The EEPROM dialog: the check-box and header rules, where typing goes, and
// Read / Write / Default run as a job on a serial line to the virtual drive, on
// a manual clock.

#include <QApplication>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "eeprom/ui/eeprom_form.h"
#include "fake_serial_port.h"
#include "holding_job.h"
#include "link/line_job.h"
#include "link/qt/serial_line.h"
#include "manual_scheduler.h"
#include "sim/builtin_profiles.h"
#include "sim/fault.h"
#include "sim/virtual_serial_port.h"
#include "widgets/glyph_button.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;

// These are column indices in the grid; the fifth column (index 4) is not used by these tests.
constexpr int kCheck = 0, kName = 1, kCurrent = 2, kUpdated = 3;

// Grid rows without an item are separators and have no check box.
bool HasItem(int row) {
  return EepromItemAt(row) != nullptr;
}

// The fixture owns a drive model, a virtual port on it and a SerialLine that takes ownership of
// that port. `port` is bound to the port object before `portOwned` is moved into `line`, which is
// only possible because the members are initialised in the order they are declared.
class EepromFormTest : public ::testing::Test {
 protected:
  explicit EepromFormTest(sim::DriveSettings settings = {})
      : drive(std::make_shared<sim::DriveModel>(sim::LoadBuiltinProfile(sim::kDefaultProfileName),
                                                settings)),
        portOwned(std::make_unique<sim::VirtualSerialPort>(scheduler, drive)),
        port(*portOwned) {
    // Messages are collected rather than shown, so the tests can count them and no modal box
    // blocks the run.
    form.ShowMessage = [this](const QString& text) { messages << text; };
  }

  void SetUp() override {
    form.show();
    QApplication::setActiveWindow(&form);
    // The form must be active for mouse clicks and key presses to reach its widgets and move the
    // focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  }

  QTableWidget& Grid() { return *form.EEPROMAdvStringGrid; }
  // Item rows are 1-based and grid rows are 0-based: row 8 is grid row 7, and row 0 has no grid
  // row at all.
  QTableWidgetItem* Cell(int row, int column) { return Grid().item(row - 1, column); }
  QPoint CellCentre(int row, int column) {
    return Grid().visualItemRect(Cell(row, column)).center();
  }
  void ClickCell(int row, int column) {
    QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {}, CellCentre(row, column));
  }
  void ClickHeader(int column) {
    QHeaderView& header = *Grid().horizontalHeader();
    // This is the middle of the column's section, in header-viewport coordinates, so that
    // scrolling does not shift the click.
    const int x = header.sectionViewportPosition(column) + header.sectionSize(column) / 2;
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, QPoint(x, header.height() / 2));
  }
  // Keys as the user types them: each goes where the focus is by then (the
  // first opens the editor).
  static void Type(const QString& text) {
    // The focus widget is looked up again for each key, because the first key opens an editor that
    // takes the focus.
    for (QChar c : text) QTest::keyClicks(QApplication::focusWidget(), QString(c));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The editor hands its text over by a queued call.
    QCoreApplication::processEvents();
  }
  int CheckedCount() {
    int count = 0;
    // Row 0 is not in the grid, so counting starts at 1.
    for (int row = 1; row < kEepromGridRows; ++row) count += form.Checked(row) ? 1 : 0;
    return count;
  }
  // The line's pacer every 1 ms of the manual clock (bounded).
  void RunSequence() {
    for (int k = 0; k < 60000 && form.Sequencer().Running(); ++k) {
      scheduler.AdvanceBy(1ms);
      line.Tick();
    }
    ASSERT_FALSE(form.Sequencer().Running());
  }
  // ButtonsEnabled and ButtonsDisabled are not opposites: each asks for all three buttons to
  // agree, so a mix of states fails both.
  bool ButtonsEnabled() {
    return form.ReadTransparentButton->isEnabled() && form.WriteTransparentButton->isEnabled() &&
           form.DefaultTransparentButton->isEnabled();
  }
  bool ButtonsDisabled() {
    return !form.ReadTransparentButton->isEnabled() && !form.WriteTransparentButton->isEnabled() &&
           !form.DefaultTransparentButton->isEnabled();
  }

  fakes::ManualScheduler scheduler;
  std::shared_ptr<sim::DriveModel> drive;
  std::unique_ptr<sim::VirtualSerialPort> portOwned;
  sim::VirtualSerialPort& port;
  // The line owns the port from here on; the tests reach the port through `port`.
  SerialLine line{std::move(portOwned), scheduler};
  TEEPROMForm form{line};
  QStringList messages;
};

TEST_F(EepromFormTest, FirstOpeningShowsTwentyOneCheckedItemsAndNoValues) {
  EXPECT_EQ(form.windowTitle(), "EEPROM");
  EXPECT_EQ(Grid().columnCount(), 5);
  // The grid has one row fewer than kEepromGridRows, because row 0 is not shown.
  EXPECT_EQ(Grid().rowCount() + 1, kEepromGridRows);
  EXPECT_EQ(Grid().horizontalHeaderItem(kCurrent)->text(), "Current Value");
  for (int row = 1; row < kEepromGridRows; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(form.Checked(row), HasItem(row));
    // A check-state role exists only where there is an item, so separator rows show no box.
    EXPECT_EQ(Cell(row, kCheck)->data(Qt::CheckStateRole).isValid(), HasItem(row));
    EXPECT_TRUE(Cell(row, kCurrent)->text().isEmpty());
    EXPECT_TRUE(Cell(row, kUpdated)->text().isEmpty());
  }
  EXPECT_EQ(Cell(8, kName)->text(), "data_in[1]");
  EXPECT_EQ(CheckedCount(), 21);
  EXPECT_TRUE(
      form.Memo1->toPlainText().startsWith("Read:  Read the value from the TQ-31's EEPROM"));
  // The port stays closed until a Read, Write or Default actually runs.
  EXPECT_FALSE(port.IsOpen()) << "nothing is read when the dialog opens";
}

TEST_F(EepromFormTest, HeaderAboveTheBoxesFollowsRowOne) {
  ClickHeader(kCheck);
  EXPECT_EQ(CheckedCount(), 0);
  ClickHeader(kCheck);
  EXPECT_EQ(CheckedCount(), 21);
  // Row 1 clear, the rest mixed: the header checks them all.
  ClickCell(1, kCheck);
  ClickCell(9, kCheck);
  EXPECT_EQ(CheckedCount(), 19);
  ClickHeader(kCheck);
  EXPECT_EQ(CheckedCount(), 21);
  // Header clicks never give a box to rows that have no item.
  for (int row : {6, 15, 24, 29}) {
    EXPECT_FALSE(Cell(row, kCheck)->data(Qt::CheckStateRole).isValid()) << row;
  }
}

TEST_F(EepromFormTest, OneMouseClickOrOneSpaceTogglesABoxOnce) {
  ClickCell(8, kCheck);
  EXPECT_FALSE(form.Checked(8));
  EXPECT_EQ(CheckedCount(), 20);
  ClickCell(8, kCheck);
  EXPECT_TRUE(form.Checked(8));
  // A click on the box's own square is one click too.
  const QRect rect = Grid().visualItemRect(Cell(4, kCheck));
  // Six pixels in from the cell's left edge lands on the check indicator itself, not on the rest
  // of the cell.
  QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {},
                    rect.topLeft() + QPoint(6, rect.height() / 2));
  EXPECT_FALSE(form.Checked(4));

  Grid().setFocus();
  Grid().setCurrentCell(8 - 1, kCheck);
  QTest::keyClick(&Grid(), Qt::Key_Space);
  EXPECT_FALSE(form.Checked(8));
  Grid().setCurrentCell(4 - 1, kCheck);
  QTest::keyClick(&Grid(), Qt::Key_Space);
  EXPECT_TRUE(form.Checked(4));
  Grid().setCurrentCell(9 - 1, kName);  // Space elsewhere toggles nothing
  QTest::keyClick(&Grid(), Qt::Key_Space);
  // That makes 20: row 8 is unchecked again and row 4 is checked again.
  EXPECT_EQ(CheckedCount(), 20);
  // Clicks on a separator's box cell create no box.
  ClickCell(6, kCheck);
  EXPECT_FALSE(Cell(6, kCheck)->data(Qt::CheckStateRole).isValid());
}

TEST_F(EepromFormTest, OnlyUpdatedValueCellsTakeTyping) {
  const auto type = [&](int row, int column, const char* text) {
    ClickCell(row, column);
    Type(text);
    return Cell(row, column)->text();
  };
  // Typing into a name cell leaves its text unchanged.
  EXPECT_EQ(type(8, kName, "12"), "data_in[1]");
  EXPECT_FALSE(form.EditingOn());
  // The Current Value column shows only what was read, so typed text never reaches it.
  EXPECT_EQ(type(8, kCurrent, "12"), "");
  EXPECT_EQ(type(8, kUpdated, "2002"), "2002");
  EXPECT_EQ(type(6, kUpdated, "77"), "77");  // possible, never used
  // A header click takes editing mode away, even from the Updated Value column.
  ClickHeader(kUpdated);
  EXPECT_FALSE(form.EditingOn());
  ClickCell(9, kUpdated);
  EXPECT_TRUE(form.EditingOn());
  ClickHeader(kName);
  EXPECT_FALSE(form.EditingOn());
}

// The grid from the keyboard alone: arrows onto Updated Value, F2 edits it,
// and Tab leaves the grid for the buttons instead of walking its cells.
TEST_F(EepromFormTest, KeyboardEditsUpdatedValueAndTabLeavesTheGrid) {
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  Grid().setFocus();
  Grid().setCurrentCell(8 - 1, kName);
  EXPECT_FALSE(form.EditingOn());
  while (Grid().currentColumn() < kUpdated) QTest::keyClick(&Grid(), Qt::Key_Right);
  EXPECT_TRUE(form.EditingOn());
  QTest::keyClick(&Grid(), Qt::Key_F2);
  Type("2002");
  EXPECT_EQ(Cell(8, kUpdated)->text(), "2002");
  QTest::keyClick(&Grid(), Qt::Key_Left);
  EXPECT_FALSE(form.EditingOn());
  // The column is remembered so that the next check can show Tab did not move the current cell
  // along the row.
  const int column = Grid().currentColumn();
  QTest::keyClick(&Grid(), Qt::Key_Tab);
  EXPECT_NE(QApplication::focusWidget(), &Grid());
  EXPECT_EQ(Grid().currentColumn(), column) << "Tab moved on from the grid, not along it";
  // On past the notes to the buttons.
  for (int k = 0; k < 3 && !qobject_cast<GlyphButton*>(QApplication::focusWidget()); ++k) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  EXPECT_EQ(QApplication::focusWidget(), form.ReadTransparentButton);
}

TEST_F(EepromFormTest, CurrentValueHeaderReadsEveryItemWhileTheButtonsWait) {
  ClickHeader(kCurrent);
  ASSERT_TRUE(form.Sequencer().Running());
  EXPECT_TRUE(ButtonsDisabled());
  EXPECT_TRUE(line.PacerActive());
  // Clicks meanwhile change nothing.
  form.ReadTransparentButtonClick();
  form.DefaultTransparentButtonClick();
  ClickHeader(kCurrent);
  RunSequence();
  EXPECT_EQ(drive->RequestCount(), 21u);
  EXPECT_TRUE(ButtonsEnabled());
  EXPECT_FALSE(line.PacerActive());
  for (const EepromItem& item : EepromItems()) {
    EXPECT_EQ(Cell(item.Row, kCurrent)->text().toStdString(),
              EepromValueText(*drive->Registers().Value(item.Register)))
        << item.Name;
  }
  // Separator rows get no value.
  for (int row : {6, 15, 24}) EXPECT_TRUE(Cell(row, kCurrent)->text().isEmpty()) << row;
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(EepromFormTest, WriteOfOneEditedItemChangesExactlyThatRegister) {
  ClickCell(8, kUpdated);
  Type("2002");
  std::vector<std::uint16_t> before;
  for (const EepromItem& item : EepromItems()) {
    before.push_back(*drive->Registers().Value(item.Register));
  }
  QTest::mouseClick(form.WriteTransparentButton, Qt::LeftButton);
  EXPECT_TRUE(ButtonsDisabled());
  RunSequence();
  std::size_t k = 0;
  for (const EepromItem& item : EepromItems()) {
    const std::uint16_t expected = item.Row == 8 ? 0x2002 : before[k];
    ++k;
    EXPECT_EQ(drive->Registers().Value(item.Register), expected) << item.Name;
    // The Current cells show the values read back after the write, including 2002 on row 8.
    EXPECT_EQ(Cell(item.Row, kCurrent)->text().toStdString(), EepromValueText(expected));
  }
  EXPECT_EQ(Cell(8, kUpdated)->text(), "2002") << "the typed value stays";
  EXPECT_TRUE(form.Memo1->toPlainText().contains("verified"));
}

// setText fills the cells directly, without going through an editor.
TEST_F(EepromFormTest, WriteRefusesATypedValueThatIsNotHexAndSendsNothing) {
  Cell(8, kUpdated)->setText("2002");
  // Five digits is rejected by the one-to-four-hex-digit rule, so the whole Write is refused
  // before anything is sent.
  Cell(17, kUpdated)->setText("12345");
  form.WriteTransparentButtonClick();
  EXPECT_FALSE(form.Sequencer().Running());
  EXPECT_EQ(drive->RequestCount(), 0u);
  EXPECT_TRUE(ButtonsEnabled());
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains("data_out[1] (row 17)")) << messages[0].toStdString();
  // Unchecked, the same row is not written, so Write goes ahead.
  ClickCell(17, kCheck);
  form.WriteTransparentButtonClick();
  RunSequence();
  EXPECT_EQ(drive->Registers().Value(0x7113), 0x2002);
}

// A dialog and line of its own use a fake port whose open fails with the given text, so the
// fixture's virtual port is not involved.
TEST_F(EepromFormTest, APortThatCannotOpenIsReportedAndLeavesTheDialogIdle) {
  auto failing = std::make_unique<fakes::FakeSerialPort>(scheduler);
  failing->openError = "Cannot open port /dev/ttyUSB9: No such file or directory";
  SerialLine failingLine(std::move(failing), scheduler);
  TEEPROMForm dialog(failingLine);
  QStringList told;
  dialog.ShowMessage = [&](const QString& text) { told << text; };
  dialog.DefaultTransparentButtonClick();
  EXPECT_FALSE(dialog.Sequencer().Running());
  // A failed open must leave the line neither busy nor pacing, or no later job could start on it.
  EXPECT_FALSE(failingLine.Busy());
  EXPECT_FALSE(failingLine.PacerActive());
  EXPECT_TRUE(dialog.ReadTransparentButton->isEnabled());
  ASSERT_EQ(told.size(), 1);
  EXPECT_TRUE(told[0].contains("/dev/ttyUSB9: No such file")) << told[0].toStdString();
  EXPECT_TRUE(dialog.Memo1->toPlainText().contains("/dev/ttyUSB9"));
}

TEST_F(EepromFormTest, ClosingWhileASequenceRunsClosesThePortWhenItEnds) {
  form.ReadTransparentButtonClick();
  // This closes the dialog while the read is still running: the port stays open until the sequence
  // ends.
  form.TransparentButton1Click();
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(port.IsOpen());
  RunSequence();
  EXPECT_FALSE(port.IsOpen());
  // The value of row 23 is the last item's reply, and it still arrived after the dialog had
  // closed.
  EXPECT_EQ(Cell(23, kCurrent)->text(), "2108") << "the last item's reply was not cut off";

  // Closing after a sequence has ended closes the port at once.
  form.show();
  form.ReadTransparentButtonClick();
  RunSequence();
  form.TransparentButton1Click();
  EXPECT_FALSE(port.IsOpen());
}

// The dialog and the read-out take turns on the one line: neither starts while
// the other holds it, and the refusal names the holder.
TEST_F(EepromFormTest, TheSequenceAndTheReadOutTakeTurnsOnTheLine) {
  fakes::HoldingJob readOut;
  // While the read-out holds the line, the dialog may not start.
  line.Lend(readOut);
  form.ReadTransparentButtonClick();
  EXPECT_FALSE(form.Sequencer().Running());
  EXPECT_TRUE(ButtonsEnabled());
  EXPECT_EQ(drive->RequestCount(), 0u);
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(
      messages[0],
      "Stopped: Cannot start the EEPROM sequence: the read-out holds port 1 until it is done");
  EXPECT_EQ(line.Holder(), &readOut);
  // Returning the read-out frees the line, so the next Read can start.
  line.Return(readOut);

  form.ReadTransparentButtonClick();
  ASSERT_TRUE(form.Sequencer().Running());
  try {
    // While the sequence holds the line, Lend throws LineBusy, and the message names the holder.
    line.Lend(readOut);
    ADD_FAILURE() << "the read-out started under the EEPROM sequence";
  } catch (const LineBusy& busy) {
    EXPECT_STREQ(busy.what(),
                 "Cannot start the read-out: the EEPROM sequence holds port 1 until it is done");
  }
  RunSequence();
  EXPECT_EQ(drive->RequestCount(), 21u);
  EXPECT_FALSE(line.Busy()) << "the line is free once the sequence ends";
  // Once the sequence has ended, the read-out can take the line again.
  line.Lend(readOut);
  EXPECT_EQ(line.Holder(), &readOut);
  line.Return(readOut);
}

class EepromFormFaultTest : public EepromFormTest {
 protected:
  // Every read of data_in[1] (register 7113), its repeats included.
  static sim::DriveSettings WrongStationOnEveryReadOfDataIn1() {
    sim::DriveSettings settings;
    settings.Faults.push_back(sim::ParseFault("wrong-station@03:7113"));
    return settings;
  }
  // The fault settings reach the drive through the base constructor, before the drive model is
  // built.
  EepromFormFaultTest() : EepromFormTest(WrongStationOnEveryReadOfDataIn1()) {}
};

TEST_F(EepromFormFaultTest, AnUnreadableItemShowsItAndWhyTheOthersTheirValues) {
  form.ReadTransparentButtonClick();
  RunSequence();
  for (const EepromItem& item : EepromItems()) {
    if (item.Row == 8) continue;
    EXPECT_EQ(Cell(item.Row, kCurrent)->text().toStdString(),
              EepromValueText(*drive->Registers().Value(item.Register)))
        << item.Name;
  }
  // An unreadable item shows "----", and its reason is in the cell's tool tip.
  EXPECT_EQ(Cell(8, kCurrent)->text(), "----");
  EXPECT_TRUE(Cell(8, kCurrent)->toolTip().contains("wrong station after 3 attempts"))
      << Cell(8, kCurrent)->toolTip().toStdString();
  EXPECT_TRUE(form.Memo1->toPlainText().contains("data_in[1]: could not be read"));
  EXPECT_TRUE(messages.isEmpty()) << "an unreadable item is shown, not a message box";
}

}  // namespace
}  // namespace corvane
