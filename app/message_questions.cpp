/*
 * Answers the windows' questions through Qt message boxes and file dialogs. File and form dialogs
 * open over main_. Errors, notices and yes-or-no questions open over whatever over_ returns at the
 * moment of asking, so they can appear above a window that covers the main one. Each call blocks
 * until the user answers. Cancelling an open dialog gives an empty path. AskChoice covers
 * questions whose answers need names of their own.
 */
#include "app/message_questions.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "app/dialogs/identity_form.h"
#include "app/save_target_dialog.h"
#include "ports/system_clock.h"
#include "widgets/window_frames.h"

namespace corvane {

int AskChoice(QWidget& over, const QString& question, const QStringList& answers) {
  QMessageBox box(QMessageBox::Question, QStringLiteral("Corvane"), question, QMessageBox::NoButton,
                  &over);
  QList<QPushButton*> buttons;
  // Roles by position: the first answer gets Accept, middle ones get Action, the last gets Reject.
  // For "Recompose and Save", "Save the Text as It Is", "Cancel" that is Accept, Action, Reject. A
  // single answer is also the last one, so it gets Reject.
  for (qsizetype k = 0; k < answers.size(); ++k) {
    const bool last = k + 1 == answers.size();
    buttons << box.addButton(answers[k],
                             last ? QMessageBox::RejectRole
                                  : (k == 0 ? QMessageBox::AcceptRole : QMessageBox::ActionRole));
  }
  // With no answers there are no buttons, so there is no default or escape button to set.
  if (!buttons.isEmpty()) {
    box.setDefaultButton(buttons.first());
    box.setEscapeButton(buttons.last());
  }
  box.exec();
  // A clicked button that is not among the answers, or no button at all, has no index in the list
  // and gives -1.
  return static_cast<int>(buttons.indexOf(qobject_cast<QPushButton*>(box.clickedButton())));
}

MessageBoxQuestions::MessageBoxQuestions(QWidget& main, std::function<QWidget&()> over)
    : main_(main), over_(std::move(over)) {}

CivilTime MessageBoxQuestions::Today() {
  return SystemCivilTime();
}

QString MessageBoxQuestions::AskSavePath(const QString& startAt) {
  // From the last file that was written: a folder where a save failed (one
  // that cannot hold files, such as /proc) may hang the next dialog.
  return AskSaveTarget(main_, QStringLiteral("Save the EDS File"), startAt,
                       {{QStringLiteral("EDS Files (*.eds *.EDS)"), QStringLiteral("eds")}});
}

QString MessageBoxQuestions::AskTrafficLogPath() {
  return AskSaveTarget(main_, QStringLiteral("Save Traffic Log"),
                       QStringLiteral("corvane-traffic.txt"),
                       {{QStringLiteral("Text files (*.txt)"), QStringLiteral("txt")}});
}

// Opening offers the EDS filter first and an all-files filter second, so a file with another
// extension can still be picked.
QString MessageBoxQuestions::AskOpenPath(const QString& startFolder) {
  return QFileDialog::getOpenFileName(&main_, QStringLiteral("Open an EDS File"), startFolder,
                                      QStringLiteral("EDS Files (*.eds *.EDS);;All Files (*)"));
}

QString MessageBoxQuestions::AskComparePath(const QString& startFolder) {
  return QFileDialog::getOpenFileName(&main_, QStringLiteral("Compare with EDS File"), startFolder,
                                      QStringLiteral("EDS Files (*.eds *.EDS);;All files (*)"));
}

QString MessageBoxQuestions::AskExportPath(const QString& suggested) {
  return AskSaveTarget(main_, QStringLiteral("Export Parameters"), suggested,
                       {{QStringLiteral("CSV files (*.csv)"), QStringLiteral("csv")},
                        {QStringLiteral("JSON files (*.json)"), QStringLiteral("json")}});
}

void MessageBoxQuestions::RunDialog(QDialog& dialog) {
  ExecCentred(dialog, main_);
}

void MessageBoxQuestions::ShowError(const QString& text) {
  QMessageBox::critical(&over_(), QStringLiteral("Corvane"), text);
}

void MessageBoxQuestions::ShowNotice(const QString& text) {
  QMessageBox::information(&over_(), QStringLiteral("Corvane"), text);
}

bool MessageBoxQuestions::Confirm(const QString& question) {
  // No is the default, so pressing Enter does not agree by accident.
  return QMessageBox::question(&over_(), QStringLiteral("Corvane"), question,
                               QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

int MessageBoxQuestions::Choose(const QString& question, const QStringList& answers) {
  return AskChoice(main_, question, answers);
}

// values is read only on acceptance; if the form is cancelled it stays as given and the result is
// false.
bool MessageBoxQuestions::AskIdentity(std::vector<IdentityValue>& values) {
  TIdentityForm form(&main_);
  form.SetValues(values);
  if (form.exec() != QDialog::Accepted) return false;
  values = form.Values();
  return true;
}

}  // namespace corvane
