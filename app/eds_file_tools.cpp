#include "app/eds_file_tools.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include <optional>
#include <sstream>

#include "app/dialogs/compare_form.h"
#include "app/main_form.h"
#include "eds/eds_file_bytes.h"
#include "eds/files/eds_diff.h"
#include "eds/files/parameter_export.h"
#include "eds/qt/eds_save.h"
#include "widgets/latin1_text.h"
#include "widgets/window_frames.h"

namespace corvane {
namespace {

constexpr const char* kNoEds =
    "There is no EDS in the window to compare: read a drive with Start or open a file first.";
constexpr const char* kNoEdsToExport =
    "There is no EDS in the window to export: read a drive with Start or open a file first.";
const QString kCsvFilter = QStringLiteral("CSV files (*.csv)");
const QString kJsonFilter = QStringLiteral("JSON files (*.json)");

}  // namespace

EdsFileTools::EdsFileTools(TMainForm& main) : main_(main) {
  AskComparePath = [this] {
    const QString current = CurrentEdsPath ? CurrentEdsPath() : QString();
    return QFileDialog::getOpenFileName(
        &main_, QStringLiteral("Compare with EDS File"),
        current.isEmpty() ? QString() : QFileInfo(current).absolutePath(),
        QStringLiteral("EDS Files (*.eds *.EDS);;All files (*)"));
  };
  AskExportPath = [this] {
    // Beside the EDS, under its name: drive.eds gives drive.csv.
    const QString current = CurrentEdsPath ? CurrentEdsPath() : QString();
    const QString suggested =
        current.isEmpty() ? QStringLiteral("parameters.csv")
                          : QFileInfo(current).absoluteDir().filePath(
                                QFileInfo(current).completeBaseName() + QStringLiteral(".csv"));
    QString filter = kCsvFilter;
    QString path =
        QFileDialog::getSaveFileName(&main_, QStringLiteral("Export Parameters"), suggested,
                                     kCsvFilter + QStringLiteral(";;") + kJsonFilter, &filter);
    // A name typed without its ending takes the chosen filter's.
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) {
      path += filter == kJsonFilter ? QStringLiteral(".json") : QStringLiteral(".csv");
    }
    return path;
  };
  ShowError = [this](const QString& text) {
    QMessageBox::critical(&main_, QStringLiteral("Corvane"), text);
  };
  ShowComparison = [this](TCompareForm& form) { ExecCentred(form, main_); };
}

void EdsFileTools::CompareEds() {
  const std::string& text = main_.Document().EdsText.Text();
  if (text.empty()) {
    if (ShowError) ShowError(QString::fromLatin1(kNoEds));
    return;
  }
  const QString path = AskComparePath ? AskComparePath() : QString();
  if (path.isEmpty()) return;
  const QString shown = QDir::toNativeSeparators(path);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (ShowError) {
      ShowError(QStringLiteral("Cannot read the EDS file %1: %2").arg(shown, file.errorString()));
    }
    return;
  }
  const QByteArray bytes = file.readAll();
  std::optional<EdsContents> window;
  std::optional<EdsContents> other;
  try {
    window = ReadEdsContents(EdsFileBytes(text));
  } catch (const EdsReadError& error) {
    if (ShowError) {
      ShowError(QStringLiteral("The EDS text in the window cannot be compared: %1.")
                    .arg(QString::fromLatin1(error.what())));
    }
    return;
  }
  try {
    other = ReadEdsContents(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  } catch (const EdsReadError& error) {
    if (ShowError) {
      ShowError(QStringLiteral("Cannot compare with %1: %2.")
                    .arg(shown, QString::fromLatin1(error.what())));
    }
    return;
  }
  const std::vector<EdsDifference> differences = DiffEds(*window, *other);
  main_.AddMessage(
      QStringLiteral("Compared with %1: %2").arg(shown, Latin1(DiffSummary(differences))));
  TCompareForm form(&main_);
  form.SetComparison(shown, differences);
  if (ShowComparison) ShowComparison(form);
}

void EdsFileTools::ExportParameters() {
  const std::string& text = main_.Document().EdsText.Text();
  if (text.empty()) {
    if (ShowError) ShowError(QString::fromLatin1(kNoEdsToExport));
    return;
  }
  std::vector<ParameterExportRow> rows;
  try {
    rows = ParameterExportRows(ReadEdsContents(EdsFileBytes(text)));
  } catch (const EdsReadError& error) {
    if (ShowError) {
      ShowError(QStringLiteral("The EDS text in the window cannot be exported: %1.")
                    .arg(QString::fromLatin1(error.what())));
    }
    return;
  }
  const QString path = AskExportPath ? AskExportPath() : QString();
  if (path.isEmpty()) return;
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
  const SaveResult saved = SaveFileBytes(bytes, path, QStringLiteral("the parameter export"));
  if (!saved.Ok()) {
    if (ShowError) ShowError(saved.Error);
    return;
  }
  main_.AddMessage(QStringLiteral("Exported %1 parameters as %2 to %3.")
                       .arg(rows.size())
                       .arg(json ? QStringLiteral("JSON") : QStringLiteral("CSV"),
                            QDir::toNativeSeparators(path)));
}

}  // namespace corvane
