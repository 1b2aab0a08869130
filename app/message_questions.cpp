#include "app/message_questions.h"

#include <QMessageBox>
#include <QPushButton>

namespace corvane {

int AskChoice(QWidget& over, const QString& question, const QStringList& answers) {
  QMessageBox box(QMessageBox::Question, QStringLiteral("Corvane"), question, QMessageBox::NoButton,
                  &over);
  QList<QPushButton*> buttons;
  for (qsizetype k = 0; k < answers.size(); ++k) {
    const bool last = k + 1 == answers.size();
    buttons << box.addButton(answers[k],
                             last ? QMessageBox::RejectRole
                                  : (k == 0 ? QMessageBox::AcceptRole : QMessageBox::ActionRole));
  }
  if (!buttons.isEmpty()) {
    box.setDefaultButton(buttons.first());
    box.setEscapeButton(buttons.last());
  }
  box.exec();
  return static_cast<int>(buttons.indexOf(qobject_cast<QPushButton*>(box.clickedButton())));
}

}  // namespace corvane
