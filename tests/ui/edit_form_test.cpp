#include "eds/ui/edit_form.h"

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
    form.SetRows({{"Param1", "Speed", "5", "10", "100", "Hz"},
                  {"Param3", "Torque", "500", "10", "100", "%"}});
  }

  QTableWidget& Grid() { return *form.ParameterAdvStringGrid; }
  QRect CellRect(int row, int column) {
    return Grid().visualRect(Grid().model()->index(row, column));
  }
  void ClickCell(int row, int column) {
    QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {}, CellRect(row, column).center());
  }
  void Type(int row, int column, const char* text) {
    Grid().item(row, column)->setText(QString::fromLatin1(text));
  }
  std::string Cell(int column, int row) { return document.ParamTable.Cell(column, row); }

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
  EXPECT_EQ(Grid().rowCount(), 2);
  form.SetRows({{"Param2", "Gain", "1", "2", "3", ""}});
  ASSERT_EQ(Grid().rowCount(), 1);
  EXPECT_EQ(Grid().item(0, 0)->text(), QStringLiteral("Param2"));
}

TEST_F(EditFormTest, EditingFollowsTheLastClickedCell) {
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_FALSE(form.EditingOn());
  ClickCell(0, 2);  // Default
  EXPECT_TRUE(form.EditingOn());
  ClickCell(1, 3);  // Min
  EXPECT_FALSE(form.EditingOn());
  ClickCell(1, 4);  // Max
  EXPECT_TRUE(form.EditingOn());
  const QHeaderView& header = *Grid().horizontalHeader();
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
  QTest::keyClick(&Grid(), Qt::Key_2, {}, '2');  // opens the cell editor with the key
  auto* editor = Grid().viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, "0");
  QTest::keyClick(editor, Qt::Key_Return);
  // The view commits the editor's text from its event queue.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return Grid().item(0, 2)->text() == QStringLiteral("20"); }, 2000));
}

TEST_F(EditFormTest, UpdateWritesBackUntilTheFirstWrongRowAndSaysSoOnce) {
  Type(0, 2, "0050");  // in range now
  form.UpdateTransparentButton->click();
  EXPECT_EQ(messages, std::vector<QString>{QStringLiteral("Close: Parameter has wrong range")});
  EXPECT_EQ(Cell(ParamColumn::Default, 1), "50");
  EXPECT_EQ(Cell(ParamColumn::Default, 3), "5");  // the wrong row is not written
  EXPECT_EQ(Cell(ParamColumn::Illegal, 1), "V");

  // Corrected and pressed again: everything is written, nothing is said.
  messages.clear();
  Type(1, 4, "500");
  form.UpdateTransparentButton->click();
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(Cell(ParamColumn::Default, 3), "500");
  EXPECT_EQ(Cell(ParamColumn::Max, 3), "500");
  EXPECT_EQ(Grid().rowCount(), 2);  // the rows stay listed
}

TEST_F(EditFormTest, UpdateNamesACellThatIsNoNumber) {
  Type(0, 4, "1OO");
  form.UpdateTransparentButton->click();
  EXPECT_EQ(messages, std::vector<QString>{QStringLiteral(
                          "Edit: Param1: the maximum \"1OO\" is not a whole number")});
  EXPECT_EQ(Cell(ParamColumn::Max, 1), "100");
}

TEST_F(EditFormTest, OkClosesWithoutWritingAnything) {
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  Type(0, 2, "50");
  QTest::mouseClick(form.OKTransparentButton, Qt::LeftButton);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(Cell(ParamColumn::Default, 1), "5");
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(Grid().item(0, 2)->text(), QStringLiteral("50"));  // still in the grid
}

}  // namespace
}  // namespace corvane
