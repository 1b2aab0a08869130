/*
 * Compare and Export both start from WhatTheWindowShows, which gives the EDS text, or, when the
 * tables hold edits newer than it, a fresh composition of the tables that leaves the window's text
 * alone. That text is parsed by ReadEdsContents; Compare diffs it with another file parsed the
 * same way and shows the result in TCompareForm, while Export turns it into parameter rows written
 * as CSV or JSON. CurrentEdsPath, when set, places the file dialogs, and every error goes through
 * the swappable WindowQuestions pointer.
 */
#include "app/eds_file_tools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>
#include <sstream>

#include "app/dialogs/compare_form.h"
#include "app/main_form.h"
#include "app/window_questions.h"
#include "eds/eds_file_bytes.h"
#include "eds/eds_writer.h"
#include "eds/files/eds_diff.h"
#include "eds/files/parameter_export.h"
#include "eds/qt/eds_save.h"
#include "widgets/latin1_text.h"

namespace corvane {
namespace {

// Shown when the window's shown text is empty and there is no composition failure to report
// instead.
constexpr const char* kNoEds =
    "There is no EDS in the window to compare: read a drive with Start or open a file first.";
constexpr const char* kNoEdsToExport =
    "There is no EDS in the window to export: read a drive with Start or open a file first.";
// Said when the tables hold edits the EDS text does not have yet.
constexpr const char* kFromTables = "the tables (their edits are not in the EDS text yet)";
// done fills the first gap as a past participle: "compared" gives "...so nothing was compared: "
// followed by why.
QString CannotCompose(const QString& done, const std::string& why) {
  return QStringLiteral(
             "The tables hold edits that are not in the EDS text, and they cannot be "
             "composed, so nothing was %1: %2")
      .arg(done, Latin1(why));
}

}  // namespace

// Only the questions are held by pointer so UseQuestions can swap them.
EdsFileTools::EdsFileTools(TMainForm& main, WindowQuestions& questions)
    : main_(main), questions_(&questions) {}

// Text is empty with Failure set only when composing threw; the family is the opened file's layout
// family or else the chosen one, the same choice Recompose makes.
EdsFileTools::ShownEds EdsFileTools::WhatTheWindowShows() const {
  const EdsDocument& document = main_.Document();
  // Tables not edited since composing: the text as it stands, which may be empty.
  if (!document.TablesEditedSinceComposed()) return {document.EdsText.Text(), false, {}};
  // The tables are newer than the text: what they hold is what the window
  // shows, composed as Recompose would (the window's text stays as it is).
  try {
    return {CreateEDS(document, document.LayoutFamily().value_or(main_.State().Family())).Text,
            true,
            {}};
  } catch (const EdsCompositionError& error) {
    return {std::string(), true, error.what()};
  }
}

void EdsFileTools::CompareEds() {
  const ShownEds shown = WhatTheWindowShows();
  const std::string& text = shown.Text;
  // Failure is tested before emptiness, because a failed composition also leaves Text empty.
  if (!shown.Failure.empty()) {
    questions_->ShowError(CannotCompose(QStringLiteral("compared"), shown.Failure));
    return;
  }
  if (text.empty()) {
    questions_->ShowError(QString::fromLatin1(kNoEds));
    return;
  }
  // CurrentEdsPath may be unset or give an empty path; the dialog then starts at its default.
  const QString current = CurrentEdsPath ? CurrentEdsPath() : QString();
  const QString path =
      questions_->AskComparePath(current.isEmpty() ? QString() : QFileInfo(current).absolutePath());
  if (path.isEmpty()) return;
  const QString name = QDir::toNativeSeparators(path);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    questions_->ShowError(
        QStringLiteral("Cannot read the EDS file %1: %2").arg(name, file.errorString()));
    return;
  }
  const QByteArray bytes = file.readAll();
  std::optional<EdsContents> window;
  std::optional<EdsContents> other;
  try {
    // The window's text and the file's bytes are parsed separately, each with its own message, so
    // the user is told which side could not be read.
    window = ReadEdsContents(EdsFileBytes(text));
  } catch (const EdsReadError& error) {
    questions_->ShowError(QStringLiteral("The EDS text in the window cannot be compared: %1.")
                              .arg(QString::fromLatin1(error.what())));
    return;
  }
  try {
    other = ReadEdsContents(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  } catch (const EdsReadError& error) {
    questions_->ShowError(
        QStringLiteral("Cannot compare with %1: %2.").arg(name, QString::fromLatin1(error.what())));
    return;
  }
  const std::vector<EdsDifference> differences = DiffEds(*window, *other);
  main_.AddMessage(
      QStringLiteral("Compared %1with %2: %3")
          .arg(shown.FromTables ? QStringLiteral("%1 ").arg(QLatin1String(kFromTables)) : QString(),
               name, Latin1(DiffSummary(differences))));
  // The form lives on the stack and RunDialog shows it, so it must finish before this method
  // returns.
  TCompareForm form(&main_);
  form.SetComparison(name, differences);
  questions_->RunDialog(form);
}

void EdsFileTools::ExportParameters() {
  const ShownEds shown = WhatTheWindowShows();
  const std::string& text = shown.Text;
  if (!shown.Failure.empty()) {
    questions_->ShowError(CannotCompose(QStringLiteral("exported"), shown.Failure));
    return;
  }
  if (text.empty()) {
    questions_->ShowError(QString::fromLatin1(kNoEdsToExport));
    return;
  }
  std::vector<ParameterExportRow> rows;
  try {
    rows = ParameterExportRows(ReadEdsContents(EdsFileBytes(text)));
  } catch (const EdsReadError& error) {
    questions_->ShowError(QStringLiteral("The EDS text in the window cannot be exported: %1.")
                              .arg(QString::fromLatin1(error.what())));
    return;
  }
  // Beside the EDS, under its name: drive.eds gives drive.csv.
  const QString current = CurrentEdsPath ? CurrentEdsPath() : QString();
  // Path derivation: C:/x/drive.v2.eds has completeBaseName drive.v2, giving C:/x/drive.v2.csv;
  // with no current file the suggestion is parameters.csv.
  const QString path = questions_->AskExportPath(
      current.isEmpty() ? QStringLiteral("parameters.csv")
                        : QFileInfo(current).absoluteDir().filePath(
                              QFileInfo(current).completeBaseName() + QStringLiteral(".csv")));
  if (path.isEmpty()) return;
  // The format follows the chosen suffix, case aside: out.JSON writes JSON; any other suffix, or
  // none, writes CSV.
  const bool json =
      QFileInfo(path).suffix().compare(QStringLiteral("json"), Qt::CaseInsensitive) == 0;
  std::string bytes;
  if (json) {
    std::ostringstream out;
    WriteParametersJson(out, rows);
    bytes = out.str();
  } else {
    bytes = ParametersCsv(rows);
  }
  // The description names the export in SaveFileBytes' error text.
  const SaveResult saved = SaveFileBytes(bytes, path, QStringLiteral("the parameter export"));
  if (!saved.Ok()) {
    questions_->ShowError(saved.Error);
    return;
  }
  // rows.size() counts exported parameters; the "from the tables" part appears only for a
  // composition of edited tables.
  main_.AddMessage(QStringLiteral("Exported %1 parameters %2as %3 to %4.")
                       .arg(rows.size())
                       .arg(shown.FromTables
                                ? QStringLiteral("from %1 ").arg(QLatin1String(kFromTables))
                                : QString(),
                            json ? QStringLiteral("JSON") : QStringLiteral("CSV"),
                            QDir::toNativeSeparators(path)));
}

}  // namespace corvane
