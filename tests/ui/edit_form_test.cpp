/*
 * Tests the dialog that edits parameter defaults and limits against a document's parameter table.
 * The fixture fills table rows 1 to 3 and lists two of them in the dialog's grid. Messages and the
 * question about unapplied values go to lambdas, so tests can read what was said and choose the
 * answer. Tests drive the grid with real mouse and key events or set cell text directly. They then
 * press Update or leave the dialog, and check which columns take typing and what reached the
 * table.
 */
#include "eds/ui/edit_form.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eds/eds_document.h"
#include "widgets/glyph_button.h"

namespace corvane {
namespace {

class EditFormTest : public ::testing::Test {
 protected:
  // Each table row gets default 5, min 10 and max 100. The grid's two listed rows match table rows
  // 1 and 3 by name, not by position.
  EditFormTest() : form(document.ParamTable) {
    document.ParamTable.SetRowCount(4);
    for (int n = 1; n <= 3; ++n) {
      WriteParameterEntry(document.ParamTable, n,
                          {ParamKeyword(static_cast<std::uint32_t>(n)), "", "0x64", "P", "Hz", "10",
                           "100", "5", "0", "V", ""});
    }
    form.ShowMessage = [this](const QString& caption, const QString& text) {
      messages.push_back(caption + QStringLiteral(": ") + text);
    };
    // Both listed defaults break min < default < max: 5 is below 10 and 500 is above 100. So a
    // test must type before a row can be written.
    form.SetRows({{"Param1", "Speed", "5", "10", "100", "Hz"},
                  {"Param3", "Torque", "500", "10", "100", "%"}});
  }

  QTableWidget& Grid() { return *form.ParameterAdvStringGrid; }
  // The rectangle is in viewport coordinates, which is where ClickCell sends the click. It only
  // means something once the form is shown and laid out.
  QRect CellRect(int row, int column) {
    return Grid().visualRect(Grid().model()->index(row, column));
  }
  void ClickCell(int row, int column) {
    QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {}, CellRect(row, column).center());
  }
  // This sets the item's text without the cell editor or the click-driven editing switch. Update
  // tests use it on a form that is never shown.
  void Type(int row, int column, const char* text) {
    Grid().item(row, column)->setText(QString::fromLatin1(text));
  }
  // The arguments are column then row, the reverse of the grid helpers' row, column order.
  std::string Cell(int column, int row) { return document.ParamTable.Cell(column, row); }

  // The document must be declared before the form. Members are built in declaration order, and the
  // form's constructor takes the document's table.
  EdsDocument document;
  TEditForm form;
  std::vector<QString> messages;
};

TEST_F(EditFormTest, ShowsTheBannerHeadingsAndListedRows) {
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit"));
  EXPECT_EQ(form.Panel1->text(),
            QStringLiteral("Please modify the parameter(s) to fit the rule: min < default < max"));
  QStringList headings;
  for (int column = 0; column < 6; ++column) {
    headings << Grid().horizontalHeaderItem(column)->text();
  }
  EXPECT_EQ(headings, (QStringList{"", "Parameter Name", "Default", "Min", "Max", "Units"}));
  ASSERT_EQ(Grid().rowCount(), 2);
  QStringList second;
  for (int column = 0; column < 6; ++column) second << Grid().item(1, column)->text();
  EXPECT_EQ(second, (QStringList{"Param3", "Torque", "500", "10", "100", "%"}));

  // A pass that lists nothing leaves the rows; the next listing replaces them.
  form.SetRows({});
  // An empty listing keeps the old rows.
  EXPECT_EQ(Grid().rowCount(), 2);
  form.SetRows({{"Param2", "Gain", "1", "2", "3", ""}});
  ASSERT_EQ(Grid().rowCount(), 1);
  EXPECT_EQ(Grid().item(0, 0)->text(), QStringLiteral("Param2"));
}

// Each opening starts with no row chosen, whatever the last one left selected.
TEST_F(EditFormTest, NewRowsOpenWithNoneSelected) {
  form.show();
  ClickCell(0, 2);
  Grid().selectAll();
  ASSERT_FALSE(Grid().selectedItems().isEmpty());
  form.hide();
  form.SetRows({{"Param2", "Accel", "0", "1", "600", "s"}});
  form.show();
  QApplication::processEvents();
  EXPECT_TRUE(Grid().selectedItems().isEmpty());
  EXPECT_EQ(Grid().currentItem(), nullptr);
}

TEST_F(EditFormTest, EditingFollowsTheLastClickedCell) {
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_FALSE(form.EditingOn());
  // Editing is on only while the last clicked cell is in column 2 or 4.
  ClickCell(0, 2);  // Default
  EXPECT_TRUE(form.EditingOn());
  ClickCell(1, 3);  // Min
  EXPECT_FALSE(form.EditingOn());
  ClickCell(1, 4);  // Max
  EXPECT_TRUE(form.EditingOn());
  const QHeaderView& header = *Grid().horizontalHeader();
  // This clicks 5 pixels into the Default column's header. It leaves editing off even though that
  // column is editable.
  QTest::mouseClick(header.viewport(), Qt::LeftButton, {},
                    QPoint(header.sectionViewportPosition(2) + 5, header.height() / 2));
  EXPECT_FALSE(form.EditingOn());
  // Whatever the clicks, only Default and Max ever take typing.
  for (int column = 0; column < 6; ++column) {
    EXPECT_EQ((Grid().item(0, column)->flags() & Qt::ItemIsEditable) != 0,
              column == 2 || column == 4)
        << column;
  }
}

TEST_F(EditFormTest, TypingIntoADefaultCellAfterClickingItReachesTheCell) {
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  ClickCell(0, 2);
  // The key's text '2' opens the editor already holding "2", so the "0" typed next makes "20".
  QTest::keyClick(&Grid(), Qt::Key_2, {}, '2');  // opens the cell editor with the key
  auto* editor = Grid().viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, "0");
  QTest::keyClick(editor, Qt::Key_Return);
  // The view commits the editor's text from its event queue.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return Grid().item(0, 2)->text() == QStringLiteral("20"); }, 2000));
}

TEST_F(EditFormTest, UpdateWritesBackUntilTheFirstWrongRowAndSaysWhatItWrote) {
  // "0050" is stored as "50". With it, 10 < 50 < 100 holds, so row 1 is written before the check
  // reaches Param3.
  Type(0, 2, "0050");  // in range now
  form.UpdateTransparentButton->click();
  // A wrong row stops the writing under the caption "Close". The message names the row and lists
  // what was written before it.
  EXPECT_EQ(messages, std::vector<QString>{QStringLiteral(
                          "Close: Parameter has wrong range\n"
                          "Param3 Torque: the default 500 is not within 10 to 100\n\n"
                          "Written to the parameter table:\n"
                          "Param1 Speed: default 50, min 10, max 100")});
  EXPECT_EQ(Cell(ParamColumn::Default, 1), "50");
  EXPECT_EQ(Cell(ParamColumn::Default, 3), "5");  // the wrong row is not written
  // Columns the dialog does not list keep their table values.
  EXPECT_EQ(Cell(ParamColumn::Illegal, 1), "V");

  // Corrected and pressed again: everything is written, and said.
  messages.clear();
  // After this, Param3 has default 500 and max 500, and it passes. The range check therefore takes
  // a default equal to the max as within 10 to 500.
  Type(1, 4, "500");
  form.UpdateTransparentButton->click();
  EXPECT_EQ(messages,
            std::vector<QString>{QStringLiteral("Update: Written to the parameter table:\n"
                                                "Param1 Speed: default 50, min 10, max 100\n"
                                                "Param3 Torque: default 500, min 10, max 500")});
  EXPECT_EQ(Cell(ParamColumn::Default, 3), "500");
  EXPECT_EQ(Cell(ParamColumn::Max, 3), "500");
  EXPECT_EQ(Grid().rowCount(), 2);  // the rows stay listed
  // Once every listed row is written, nothing counts as unapplied, and the rows stay in the grid.
  EXPECT_FALSE(form.HasUnappliedValues());
}

TEST_F(EditFormTest, UpdateNamesACellThatIsNoNumber) {
  // The letters O make this no number. Nothing is written, and the message comes under the caption
  // "Edit".
  Type(0, 4, "1OO");
  form.UpdateTransparentButton->click();
  EXPECT_EQ(messages, std::vector<QString>{QStringLiteral(
                          "Edit: Param1: the maximum \"1OO\" is not a whole number")});
  EXPECT_EQ(Cell(ParamColumn::Max, 1), "100");
}

TEST_F(EditFormTest, ClosingWithNothingTypedAsksNothing) {
  int asked = 0;
  form.AskUnapplied = [&](const QString&) {
    ++asked;
    return TEditForm::Unapplied::Stay;
  };
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // OK with untouched rows closes at once, and it writes nothing from the listing: the default
  // stays 5.
  QTest::mouseClick(form.OKTransparentButton, Qt::LeftButton);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(Cell(ParamColumn::Default, 1), "5");
}

// Typed values are never dropped without asking, however the dialog is left:
// OK, the close box or Escape; the answer decides.
TEST_F(EditFormTest, LeavingWithTypedValuesAsksAndDoesWhatTheUserSays) {
  using Unapplied = TEditForm::Unapplied;
  struct Case {
    const char* how;
    Unapplied answer;
    const char* typedDefault;
    bool staysOpen;
    const char* writtenDefault;
  };
  const Case cases[] = {
      {"ok", Unapplied::Apply, "50", false, "50"},
      {"ok", Unapplied::Drop, "50", false, "5"},
      {"ok", Unapplied::Stay, "50", true, "5"},
      {"close", Unapplied::Apply, "50", false, "50"},
      {"close", Unapplied::Stay, "50", true, "5"},
      {"escape", Unapplied::Apply, "50", false, "50"},
      {"escape", Unapplied::Drop, "50", false, "5"},
      // Written as far as it goes, the wrong row said, and the dialog stays.
      {"ok", Unapplied::Apply, "500", true, "5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.how) + " " + c.typedDefault);
    // Each case builds its own document and form, so one case's writes or open dialog never reach
    // the next.
    EdsDocument doc;
    doc.ParamTable.SetRowCount(2);
    WriteParameterEntry(doc.ParamTable, 1,
                        {"Param1", "", "0x64", "P", "Hz", "10", "100", "5", "0", "V", ""});
    TEditForm edit(doc.ParamTable);
    std::vector<QString> said;
    edit.ShowMessage = [&](const QString& caption, const QString&) { said.push_back(caption); };
    std::vector<QString> questions;
    edit.AskUnapplied = [&](const QString& question) {
      questions.push_back(question);
      return c.answer;
    };
    edit.SetRows({{"Param1", "Speed", "5", "10", "100", "Hz"}});
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    // Setting the text alone counts as typed, so leaving the dialog asks first.
    edit.ParameterAdvStringGrid->item(0, 2)->setText(QString::fromLatin1(c.typedDefault));
    if (std::string(c.how) == "ok") {
      QTest::mouseClick(edit.OKTransparentButton, Qt::LeftButton);
    } else if (std::string(c.how) == "close") {
      edit.close();
    } else {
      QTest::keyClick(&edit, Qt::Key_Escape);
    }
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], QStringLiteral("The values you typed have not been written to the "
                                           "parameter table. Write them now?"));
    EXPECT_EQ(edit.isVisible(), c.staysOpen);
    EXPECT_EQ(doc.ParamTable.Cell(ParamColumn::Default, 1), c.writtenDefault);
    // Only Apply says anything: either what was written or the wrong row. In the last case, 500 is
    // outside 10 to 100, so the dialog stays open, says the wrong row, and leaves 5 in the table.
    EXPECT_EQ(said.size(), c.answer == Unapplied::Apply ? 1u : 0u);
  }
}

// The grid from the keyboard alone: arrows onto Default, F2 edits it, and Tab
// leaves the grid for the buttons instead of walking its cells.
TEST_F(EditFormTest, KeyboardEditsDefaultAndMaxAndTabLeavesTheGrid) {
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  Grid().setFocus();
  // Column 0 is where editing starts off. Two Right presses then reach Default.
  Grid().setCurrentCell(0, 0);
  EXPECT_FALSE(form.EditingOn());
  QTest::keyClick(&Grid(), Qt::Key_Right);
  QTest::keyClick(&Grid(), Qt::Key_Right);  // Default
  ASSERT_EQ(Grid().currentColumn(), 2);
  EXPECT_TRUE(form.EditingOn());
  QTest::keyClick(&Grid(), Qt::Key_F2);
  auto* editor = Grid().viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  // Selecting the editor's "5" first makes the typed "50" replace it rather than add to it.
  editor->selectAll();
  QTest::keyClicks(editor, "50");
  QTest::keyClick(editor, Qt::Key_Return);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return Grid().item(0, 2)->text() == QStringLiteral("50"); }, 2000));
  QTest::keyClick(&Grid(), Qt::Key_Right);  // Min: read-only
  EXPECT_FALSE(form.EditingOn());

  // Tab leaves the grid rather than moving to the next cell, so focus lands on the Update button.
  QTest::keyClick(&Grid(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), form.UpdateTransparentButton);
}

}  // namespace
}  // namespace corvane
