// Tools > Compare with EDS File... and File > Export Parameters... in the
// window: the EDS text opened into the window against a file, the export
// written where the (replaced) file question says, and the messages when
// there is nothing to compare or the file cannot be read.

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/application_windows.h"
#include "app/dialogs/compare_form.h"
#include "app/message_panel.h"
#include "eds/files/eds_open.h"
#include "manual_scheduler.h"
#include "scripted_questions.h"
#include "tests/eds/eds_edits.h"

namespace corvane {
namespace {

// Returns an empty string when the file cannot be opened, so an export that wrote nothing fails
// the starts_with check below rather than the read.
std::string FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// The ASSERT_TRUE ends only this helper: Write still returns the path, and a file that could not
// be written shows up later as a compare or read error.
void WriteFileBytes(const QString& path, const std::string& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

class EdsFileToolsTest : public ::testing::Test {
 protected:
  // Every question the windows ask goes to these scripted answers. Both path questions return the
  // member answer, so each test sets answer before it triggers an action. RunDialog records the
  // compare form's summary and table instead of showing the dialog.
  EdsFileToolsTest() {
    windows.UseQuestions(answers);
    answers.On.ShowError = [this](const QString& text) { errors.push_back(text.toStdString()); };
    answers.On.AskComparePath = [this](const QString&) { return answer; };
    answers.On.AskExportPath = [this](const QString&) { return answer; };
    answers.On.RunDialog = [this](QDialog& dialog) {
      auto* form = qobject_cast<TCompareForm*>(&dialog);
      ASSERT_NE(form, nullptr);
      shown = true;
      summary = form->Summary()->text().toStdString();
      for (int row = 0; row < form->Table()->rowCount(); ++row) {
        std::vector<std::string> cells;
        // The first three columns of each row hold the difference's label, the window's value and
        // the file's value, in the order the expected rows list them.
        for (int column = 0; column < 3; ++column) {
          cells.push_back(form->Table()->item(row, column)->text().toStdString());
        }
        rows.push_back(cells);
      }
    };
  }

  // Loads bytes into the main window's document and stops the test, printing ViewOnlyReason, if
  // the document opens only for viewing.
  void Open(const std::string& bytes) {
    const OpenedEds opened = OpenEds(main.Document(), bytes);
    ASSERT_TRUE(opened.Editable()) << opened.ViewOnlyReason;
  }

  QString Write(const char* name, const std::string& bytes) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    WriteFileBytes(path, bytes);
    return path;
  }

  std::string Log() const { return main.Messages().MessageMemo->toPlainText().toStdString(); }

  fakes::ManualScheduler scheduler;
  fakes::ScriptedQuestions answers;  // outlives the windows that ask
  // Members are built in declaration order, so the scheduler and answers exist before the windows,
  // and main binds to windows that are already built.
  ApplicationWindows windows{scheduler};
  TMainForm& main = windows.MainForm();
  QTemporaryDir dir;
  QString answer;
  std::vector<std::string> errors;
  bool shown = false;
  std::string summary;
  std::vector<std::vector<std::string>> rows;
  const std::string base = fakes::ReadGoldenEds("group_per_row.eds");
};

// Two edits to the golden text: field 10 of Param1 is set to 3000 and the [File] ModDate is
// changed. The summary counts them as 1 identity and 1 parameter difference, and the date change
// is also counted as a date or time.
TEST_F(EdsFileToolsTest, CompareShowsEachDifferenceWithTheWindowsAndTheFilesValue) {
  Open(base);
  std::string other = fakes::WithEntryField(base, "Param1", 10, "3000");
  other = fakes::Replaced(other, "ModDate      = 06-15-2007", "ModDate      = 01-31-2026");
  answer = Write("other.eds", other);
  main.Actions().CompareEds->trigger();
  EXPECT_TRUE(errors.empty()) << errors.front();
  ASSERT_TRUE(shown);
  const std::vector<std::vector<std::string>> expected = {
      {"[File] ModDate (date only)", "06-15-2007", "01-31-2026"},
      {"Param1 Max Frequency: maximum", "4000", "3000"},
  };
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(summary,
            "2 differences (1 in the identity, 1 in the parameters; 1 date or time): the files "
            "describe different drives.");
  // The panel names the compared file with the platform's native separators, so the expected text
  // is built the same way.
  EXPECT_NE(Log().find("Compared with " + QDir::toNativeSeparators(answer).toStdString() +
                       ": 2 "
                       "differences"),
            std::string::npos)
      << Log();
}

// The cases run in order against one window. The two cases that expect no EDS come first, because
// once Open has run the document stays loaded for the rest of the loop.
TEST_F(EdsFileToolsTest, CompareAndExportSayWhyTheyCannot) {
  const QString missing = dir.filePath(QStringLiteral("missing.eds"));
  const QString notes = Write("notes.eds", "shopping list\r\n");
  const struct {
    const char* what;
    bool open;
    QString path;
    QAction* action;
    std::string error;
  } cases[] = {
      {"nothing to compare", false, notes, main.Actions().CompareEds,
       "There is no EDS in the window to compare: read a drive with Start or open a file first."},
      {"nothing to export", false, notes, main.Actions().ExportParameters,
       "There is no EDS in the window to export: read a drive with Start or open a file first."},
      {"a missing file", true, missing, main.Actions().CompareEds,
       "Cannot read the EDS file " + QDir::toNativeSeparators(missing).toStdString() + ": "},
      {"no EDS", true, notes, main.Actions().CompareEds,
       "Cannot compare with " + QDir::toNativeSeparators(notes).toStdString() +
           ": this is no EDS file"},
      {"an export nowhere", true, dir.filePath(QStringLiteral("no such folder/p.csv")),
       main.Actions().ExportParameters, "Cannot save the parameter export to "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The error list and the shown flag are reset for each case, so the single-error and no-dialog
    // checks apply only to that case.
    errors.clear();
    shown = false;
    if (c.open) Open(base);
    answer = c.path;
    c.action->trigger();
    ASSERT_EQ(errors.size(), 1u);
    // A prefix match is used because the tail of these messages, such as the reason a read failed,
    // can vary.
    EXPECT_TRUE(errors.front().starts_with(c.error)) << errors.front();
    EXPECT_FALSE(shown);
  }
}

TEST_F(EdsFileToolsTest, ExportWritesTheFormatItsNameEndsIn) {
  // Field 11 of Param1 is set to -125, and both formats are expected to write this value back as
  // -12.5.
  Open(fakes::WithEntryField(fakes::WithEntryField(base, "Param1", 4, "0xC3"), "Param1", 11,
                             "-125"));
  for (const char* name : {"parameters.csv", "parameters.json"}) {
    SCOPED_TRACE(name);
    answer = dir.filePath(QString::fromLatin1(name));
    main.Actions().ExportParameters->trigger();
    EXPECT_TRUE(errors.empty());
    const std::string bytes = FileBytes(answer);
    // The format follows the chosen name's extension: JSON begins with an array, and CSV begins
    // with a UTF-8 byte-order mark and a quoted header.
    const bool json = answer.endsWith(QStringLiteral(".json"));
    EXPECT_TRUE(bytes.starts_with(json ? "[\n  {\n" : "\xEF\xBB\xBF\"number\",")) << bytes;
    EXPECT_NE(bytes.find(json ? "\"default\": -12.5," : ",-12.5,1,\"INT\","), std::string::npos)
        << bytes;
    // Three parameters are exported from the golden file, and the panel names the format and the
    // native path.
    EXPECT_NE(Log().find(std::string("Exported 3 parameters as ") + (json ? "JSON" : "CSV") +
                         " to " + QDir::toNativeSeparators(answer).toStdString() + "."),
              std::string::npos)
        << Log();
  }
}

}  // namespace
}  // namespace corvane
