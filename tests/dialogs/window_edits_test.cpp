// The window holds the drive twice, as tables and as EDS text; nothing the
// user edits in either is dropped or passed over without a question. Save,
// Compare and Export after table edits not yet recomposed, Recompose after
// typed text, the read-only tables of a file shown for viewing, and
// Tools > Check Ranges, with files opened through File > Open.

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "app/application_windows.h"
#include "app/dialogs/compare_form.h"
#include "app/eds_pages.h"
#include "app/message_panel.h"
#include "eds/eds_file_bytes.h"
#include "eds/keyword_sections.h"
#include "eds/param_table.h"
#include "eds/ui/edit_form.h"
#include "manual_scheduler.h"
#include "scripted_questions.h"
#include "tests/eds/eds_edits.h"

namespace corvane {
namespace {

constexpr CivilTime kDate{2027, 1, 2, 3, 4, 5};

std::string FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

class WindowEditsTest : public ::testing::Test {
 protected:
  WindowEditsTest() {
    main.Hooks().StartUpDialogs = {};  // the window is shown to type into it
    windows.UseQuestions(answers);
    answers.On.Today = [] { return kDate; };
    answers.On.ShowError = [this](const QString& text) { errors.push_back(text.toStdString()); };
    answers.On.ShowNotice = [this](const QString& text) { notices.push_back(text.toStdString()); };
    answers.On.AskOpenPath = [this](const QString&) { return openPath; };
    answers.On.AskSavePath = [this](const QString&) { return savePath; };
    answers.On.Confirm = [this](const QString& question) {
      questions.push_back(question.toStdString());
      return agree;
    };
    answers.On.Choose = [this](const QString& question, const QStringList& answers) {
      questions.push_back(question.toStdString());
      choices = answers;
      return choice;
    };
    answers.On.AskComparePath = [this](const QString&) { return openPath; };
    answers.On.AskExportPath = [this](const QString&) { return dir.filePath("parameters.csv"); };
    answers.On.RunDialog = [this](QDialog& dialog) {
      auto* form = qobject_cast<TCompareForm*>(&dialog);
      ASSERT_NE(form, nullptr) << "only Compare shows a dialog here";
      compared.clear();
      for (int row = 0; row < form->Table()->rowCount(); ++row) {
        compared.push_back(form->Table()->item(row, 0)->text().toStdString() + ": " +
                           form->Table()->item(row, 1)->text().toStdString());
      }
    };
  }

  // File > Open of a file holding bytes.
  void Open(const std::string& bytes, const char* name = "drive.eds") {
    openPath = dir.filePath(QString::fromLatin1(name));
    QFile file(openPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    file.close();
    main.Actions().FileOpen1->trigger();
    ASSERT_TRUE(errors.empty()) << errors.front();
  }

  // Types text into a value cell of a grid as the user does; false when the
  // cell takes no typing.
  bool TypeIntoCell(QTableView& view, int tableRow, int tableColumn, const QString& text) {
    main.show();
    main.PageControl1().setCurrentWidget(&view);
    const QModelIndex index = view.model()->index(tableRow - 1, tableColumn - 1);
    view.setCurrentIndex(index);
    view.edit(index);
    QLineEdit* editor = nullptr;  // an earlier cell's editor may not be gone yet
    for (QLineEdit* open : view.viewport()->findChildren<QLineEdit*>()) {
      if (open->isVisible()) editor = open;
    }
    if (editor == nullptr) return false;
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();  // the delegate commits through a queued call
    return true;
  }

  // Types text at the end of the EDS page.
  void TypeAtTheEndOfTheText(const QString& text) {
    QPlainTextEdit& memo = *main.PageControl1().Memo4;
    memo.moveCursor(QTextCursor::End);
    QTest::keyClicks(&memo, text);
  }

  std::string Log() const { return main.Messages().MessageMemo->toPlainText().toStdString(); }
  bool Logged(const std::string& part) const { return Log().find(part) != std::string::npos; }

  fakes::ManualScheduler scheduler;
  fakes::ScriptedQuestions answers;  // outlives the windows that ask
  ApplicationWindows windows{scheduler};
  TMainForm& main = windows.MainForm();
  // The document the window shows now: a read-out and Open swap in another.
  EdsDocument& Doc() { return main.Document(); }
  QTemporaryDir dir;
  QString openPath;
  QString savePath = dir.filePath("saved.eds");
  std::vector<std::string> errors;
  std::vector<std::string> notices;
  std::vector<std::string> questions;
  bool agree = false;                 // Confirm's answer
  int choice = -1;                    // Choose's answer
  QStringList choices;                // what Choose offered
  std::vector<std::string> compared;  // the comparison's rows: "what: window's value"
  const std::string base = fakes::ReadGoldenEds("group_per_row.eds");
};

// A product name typed into the Device grid and not recomposed: Save asks
// whether to recompose first, and Compare and Export work on what the tables
// hold, never on the older text.
TEST_F(WindowEditsTest, SaveCompareAndExportNeverActOnATextOlderThanTheTables) {
  const std::string renamed = fakes::Replaced(base, "\"QRT410 Drive\"", "\"Renamed Drive\"");
  struct Case {
    const char* what;
    int choice;
    std::string saved;  // the file's bytes afterwards; empty: none written
  };
  const Case cases[] = {
      {"recompose and save", 0,
       fakes::Replaced(
           fakes::Replaced(renamed, "ModDate      = 06-15-2007", "ModDate      = 01-02-2027"),
           "ModTime      = 10:20:30", "ModTime      = 03:04:05")},
      {"save the text as it is", 1, base},
      {"cancel", 2, ""},
      {"the close box", -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    agree = true;  // New may discard the last case's edit
    main.Actions().FileNew1->trigger();
    Open(base);
    ASSERT_TRUE(TypeIntoCell(*main.PageControl1().StringGrid2, DeviceRow::ProdName,
                             KeywordColumn::Value, "Renamed Drive"));
    questions.clear();
    choice = c.choice;
    savePath = dir.filePath(QStringLiteral("saved-%1.eds").arg(c.choice));
    main.Actions().FileSave1->trigger();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0],
              "The tables hold edits that are not in the EDS text. Recompose the text from the "
              "tables and save it, or save the text as it is?");
    EXPECT_EQ(choices, QStringList({"Recompose and Save", "Save the Text as It Is", "Cancel"}));
    EXPECT_EQ(FileBytes(savePath), c.saved);
    EXPECT_TRUE(errors.empty()) << errors.front();
  }

  // Compare and Export, with the edit in the tables only.
  main.Actions().FileNew1->trigger();
  Open(base);
  ASSERT_TRUE(TypeIntoCell(*main.PageControl1().StringGrid2, DeviceRow::ProdName,
                           KeywordColumn::Value, "Renamed Drive"));
  ASSERT_TRUE(TypeIntoCell(*main.PageControl1().StringGrid6, 1, GroupColumn::Name, "Renamed"));
  const std::string text = Doc().EdsText.Text();
  main.Actions().CompareEds->trigger();
  EXPECT_EQ(compared, (std::vector<std::string>{"[Device] ProdName: Renamed Drive",
                                                "Group1 Renamed: name: Renamed"}));
  EXPECT_TRUE(Logged("Compared the tables (their edits are not in the EDS text yet) with "))
      << Log();
  main.Actions().ExportParameters->trigger();
  const std::string csv = FileBytes(dir.filePath("parameters.csv"));
  EXPECT_NE(csv.find("\"Renamed\""), std::string::npos) << csv;
  EXPECT_EQ(csv.find("\"Basic\""), std::string::npos) << csv;
  EXPECT_TRUE(
      Logged("Exported 3 parameters from the tables (their edits are not in the EDS text "
             "yet) as CSV to "))
      << Log();
  EXPECT_EQ(Doc().EdsText.Text(), text) << "neither changes the window's text";
  EXPECT_TRUE(errors.empty()) << errors.front();

  // Recomposed, the text is what they act on again, without a question.
  agree = true;
  windows.FileActions().RecomposeEds();
  questions.clear();
  savePath = dir.filePath("recomposed.eds");
  main.Actions().FileSave1->trigger();
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(FileBytes(savePath), EdsFileBytes(Doc().EdsText.Text()));
  main.Actions().CompareEds->trigger();
  EXPECT_TRUE(Logged("Compared with ")) << Log();
}

// Text typed into the EDS page is saved as typed, and Recompose asks before
// it replaces it; a text nobody typed into is recomposed without a question.
TEST_F(WindowEditsTest, RecomposeAsksBeforeItReplacesTypedTextAndSaveKeepsIt) {
  Open(base);
  windows.FileActions().RecomposeEds();
  EXPECT_TRUE(questions.empty()) << "nothing typed: nothing to ask";

  main.show();
  TypeAtTheEndOfTheText("$ checked on site");
  const std::string typed = Doc().EdsText.Text();
  ASSERT_TRUE(typed.ends_with("$ checked on site"));
  const std::string question =
      "The EDS text holds changes typed into it. Recomposing replaces the whole text with one "
      "composed from the tables, and the typed changes go. Recompose?";
  agree = false;
  main.Actions().RecomposeEds->trigger();
  EXPECT_EQ(questions, std::vector<std::string>{question});
  EXPECT_EQ(Doc().EdsText.Text(), typed) << "declined: the typed text stays";

  main.Actions().FileSave1->trigger();
  EXPECT_EQ(FileBytes(savePath), EdsFileBytes(typed));

  // A table edit as well: Save's question says what recomposing would replace.
  ASSERT_TRUE(TypeIntoCell(*main.PageControl1().StringGrid1, FileRow::DescText,
                           KeywordColumn::Value, "Edited"));
  questions.clear();
  choice = 2;
  main.Actions().FileSave1->trigger();
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0],
            "The tables hold edits that are not in the EDS text. The EDS text holds changes "
            "typed into it, which recomposing replaces. Recompose the text from the tables and "
            "save it, or save the text as it is?");

  questions.clear();
  agree = true;
  main.Actions().RecomposeEds->trigger();
  EXPECT_EQ(questions, std::vector<std::string>{question});
  EXPECT_EQ(Doc().EdsText.Text().find("$ checked on site"), std::string::npos);
  EXPECT_NE(Doc().EdsText.Text().find("DescText     = \"Edited\";"), std::string::npos);
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// The tables of a file shown for viewing only cannot reproduce it: they take
// no typing (the panel says so), so New, Open and Start have nothing of them
// to drop. A file the tables can hold makes them editable again.
TEST_F(WindowEditsTest, TablesOfAFileShownForViewingTakeNoTyping) {
  const std::string foreign = fakes::Replaced(
      base, "[ParamClass]", "[Assembly]\r\n        Revision = 1;\r\n\r\n[ParamClass]");
  Open(foreign, "foreign.eds");
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_TRUE(Logged("so they are read-only")) << Log();
  EdsPages& pages = main.PageControl1();
  struct Grid {
    const char* name;
    QTableView* view;
    int row;
    int column;
  };
  const Grid grids[] = {
      {"File", pages.StringGrid1, FileRow::DescText, KeywordColumn::Value},
      {"Device", pages.StringGrid2, DeviceRow::ProdName, KeywordColumn::Value},
      {"ParamClass", pages.StringGrid4, ParamClassRow::MaxInst, KeywordColumn::Value},
      {"Groups", pages.StringGrid6, 1, GroupColumn::Name},
  };
  for (const Grid& g : grids) {
    SCOPED_TRACE(g.name);
    const QModelIndex cell = g.view->model()->index(g.row - 1, g.column - 1);
    const QString before = cell.data(Qt::EditRole).toString();
    EXPECT_FALSE(TypeIntoCell(*g.view, g.row, g.column, "typed"));
    EXPECT_FALSE(g.view->model()->setData(cell, "typed", Qt::EditRole));
    EXPECT_EQ(cell.data(Qt::EditRole).toString(), before);
  }
  agree = false;
  main.Actions().FileNew1->trigger();
  EXPECT_TRUE(questions.empty()) << questions.front();

  Open(base);
  for (const Grid& g : grids) {
    SCOPED_TRACE(g.name);
    EXPECT_TRUE(TypeIntoCell(*g.view, g.row, g.column, "typed"));
  }
}

// Tools > Check Ranges: the correction dialog for an opened file whose default
// lies outside its range; the correction goes into the tables, and Recompose
// puts it into the text.
TEST_F(WindowEditsTest, CheckRangesCorrectsAnOpenedFilesDefaultInTheTables) {
  main.Actions().CheckRanges->trigger();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0],
            "There is nothing to check: the tables hold neither a completed read-out nor an "
            "opened file.");
  errors.clear();

  Open(fakes::WithEntryField(base, "Param2", 11, "6000"));  // default over its maximum 5100
  const int row = 2;
  ASSERT_EQ(Doc().ParamTable.Cell(ParamColumn::Illegal, row), "V");
  int shown = 0;
  answers.On.RunDialog = [&](QDialog& dialog) {
    auto& form = dynamic_cast<TEditForm&>(dialog);
    ++shown;
    QTableWidget& grid = *form.ParameterAdvStringGrid;
    EXPECT_TRUE(grid.selectedItems().isEmpty()) << "opens with no row chosen";
    ASSERT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(grid.item(0, 0)->text(), "Param2");
    form.ShowMessage = [](const QString&, const QString&) {};
    grid.item(0, 2)->setText("4500");
    form.UpdateTransparentButtonClick();
  };
  main.Actions().CheckRanges->trigger();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(Doc().ParamTable.Cell(ParamColumn::Default, row), "4500");
  EXPECT_TRUE(
      Logged("Check Ranges: the corrections are in the tables. Tools > Recompose EDS puts "
             "them into the EDS text; Save offers to."))
      << Log();
  EXPECT_TRUE(Doc().TablesEditedSinceComposed());

  main.Actions().CheckRanges->trigger();
  EXPECT_EQ(shown, 1) << "nothing left to correct";
  EXPECT_TRUE(Logged("Check Ranges: every default lies within its range.")) << Log();

  main.Actions().RecomposeEds->trigger();
  EXPECT_NE(Doc().EdsText.Text().find("0, 5100, 4500,"), std::string::npos);
  EXPECT_TRUE(errors.empty()) << errors.front();

  // A file shown for viewing only takes no corrections.
  agree = true;
  Open(fakes::Replaced(fakes::WithEntryField(base, "Param2", 11, "6000"), "[ParamClass]",
                       "[Assembly]\r\n        Revision = 1;\r\n\r\n[ParamClass]"),
       "foreign.eds");
  main.Actions().CheckRanges->trigger();
  EXPECT_EQ(shown, 1);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].starts_with("The EDS in the window is open for viewing only")) << errors[0];
}

}  // namespace
}  // namespace corvane
