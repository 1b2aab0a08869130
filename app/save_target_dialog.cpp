/*
 * Wraps the file dialog for saving. A name typed without an ending gets the ending of the selected
 * filter. The overwrite question is then asked for that final name, and No returns to the dialog.
 */
#include "app/save_target_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>

namespace corvane {

QString WithEnding(const QString& typed, const QString& ending) {
  if (typed.isEmpty() || ending.isEmpty() || !QFileInfo(typed).suffix().isEmpty()) return typed;
  return typed + QLatin1Char('.') + ending;
}

QString AskSaveTarget(QWidget& over, const QString& caption, const QString& suggested,
                      const std::vector<SaveKind>& kinds) {
  QFileDialog dialog(&over, caption);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // The dialog would ask about the name before the ending is added: the
  // question comes below, for the name that is written.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  QStringList filters;
  for (const SaveKind& kind : kinds) filters << kind.Filter;
  dialog.setNameFilters(filters);
  // The ending comes from the kind whose filter is selected. An unmatched filter falls back to the
  // first kind's ending, and an empty kinds list gives no ending, so the name is kept as typed.
  const auto endingOf = [&kinds](const QString& filter) {
    for (const SaveKind& kind : kinds) {
      if (kind.Filter == filter) return kind.Ending;
    }
    return kinds.empty() ? QString() : kinds.front().Ending;
  };
  QString path = suggested;
  for (;;) {
    // Each pass preselects the last name, so after No the dialog reopens on the name just refused,
    // ending included.
    if (!path.isEmpty()) dialog.selectFile(path);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    path = WithEnding(dialog.selectedFiles().first(), endingOf(dialog.selectedNameFilter()));
    const QFileInfo target(path);
    if (!target.exists()) return path;
    const QString question =
        QStringLiteral("%1 already exists in %2.\nDo you want to replace it?")
            .arg(target.fileName(), QDir::toNativeSeparators(target.absolutePath()));
    if (QMessageBox::question(&over, caption, question, QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No) == QMessageBox::Yes) {
      return path;
    }
  }
}

}  // namespace corvane
