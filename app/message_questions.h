#pragma once
// The windows' questions as message boxes and file dialogs, and a question
// with answers of its own, for choices that yes and no cannot name
// ("Recompose and Save", "Save the Text as It Is", "Cancel").

#include <QString>
#include <QStringList>

#include <functional>

#include "app/window_questions.h"

class QWidget;

namespace corvane {

// Asks over over; the first answer is the default (Enter), the last one Cancel
// (Escape and the close box). Returns the index of the answer chosen, -1 when
// the question was closed without one.
int AskChoice(QWidget& over, const QString& question, const QStringList& answers);

class MessageBoxQuestions : public WindowQuestions {
 public:
  // Dialogs open over main; messages and yes-or-no questions over what over
  // gives at the time (the read-out's window while it shows: one over the main
  // window would open under it).
  MessageBoxQuestions(QWidget& main, std::function<QWidget&()> over);

  CivilTime Today() override;
  QString AskSavePath(const QString& startAt) override;
  QString AskTrafficLogPath() override;
  QString AskOpenPath(const QString& startFolder) override;
  QString AskComparePath(const QString& startFolder) override;
  QString AskExportPath(const QString& suggested) override;
  void RunDialog(QDialog& dialog) override;
  void ShowError(const QString& text) override;
  void ShowNotice(const QString& text) override;
  bool Confirm(const QString& question) override;
  int Choose(const QString& question, const QStringList& answers) override;
  bool AskIdentity(std::vector<IdentityValue>& values) override;

 private:
  QWidget& main_;
  std::function<QWidget&()> over_;
};

}  // namespace corvane
