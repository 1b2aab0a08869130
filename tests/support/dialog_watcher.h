#pragma once
// Answers the modal dialogs a test opens, from the event loop they run.

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>
#include <vector>

namespace corvane::fakes {

// Closes (or otherwise answers) every modal dialog that comes up, and records
// the order in which they came.
class DialogWatcher {
 public:
  explicit DialogWatcher(std::function<void(QDialog&)> answer = {}) : answer_(std::move(answer)) {
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dialog || !dialog->isVisible()) return;
      seen.push_back(dialog->windowTitle());
      parents.push_back(dialog->parentWidget());
      if (answer_) answer_(*dialog);
      if (dialog->isVisible()) dialog->reject();
    });
    timer_.start();
  }
  std::vector<QString> seen;
  std::vector<QWidget*> parents;

 private:
  std::function<void(QDialog&)> answer_;
  QTimer timer_;
};

}  // namespace corvane::fakes
