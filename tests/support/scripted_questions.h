#pragma once
// The windows' questions answered by the test: each one a handler the test
// sets; one left unset answers as a user who cancels would (no file, no, the
// Cancel answer, no identity) and shows nothing.

#include <functional>
#include <vector>

#include "app/window_questions.h"

namespace corvane::fakes {

class ScriptedQuestions : public WindowQuestions {
 public:
  struct Handlers {
    std::function<CivilTime()> Today;
    std::function<QString(const QString& startAt)> AskSavePath;
    std::function<QString()> AskTrafficLogPath;
    std::function<QString(const QString& startFolder)> AskOpenPath;
    std::function<QString(const QString& startFolder)> AskComparePath;
    std::function<QString(const QString& suggested)> AskExportPath;
    std::function<void(QDialog& dialog)> RunDialog;
    std::function<void(const QString& text)> ShowError;
    std::function<void(const QString& text)> ShowNotice;
    std::function<bool(const QString& question)> Confirm;
    std::function<int(const QString& question, const QStringList& answers)> Choose;
    std::function<bool(std::vector<IdentityValue>& values)> AskIdentity;
  };
  Handlers On;

  // Unset, the date of every test that does not care which.
  CivilTime Today() override { return On.Today ? On.Today() : CivilTime{2027, 1, 2, 3, 4, 5}; }
  QString AskSavePath(const QString& startAt) override {
    return On.AskSavePath ? On.AskSavePath(startAt) : QString();
  }
  QString AskTrafficLogPath() override {
    return On.AskTrafficLogPath ? On.AskTrafficLogPath() : QString();
  }
  QString AskOpenPath(const QString& startFolder) override {
    return On.AskOpenPath ? On.AskOpenPath(startFolder) : QString();
  }
  QString AskComparePath(const QString& startFolder) override {
    return On.AskComparePath ? On.AskComparePath(startFolder) : QString();
  }
  QString AskExportPath(const QString& suggested) override {
    return On.AskExportPath ? On.AskExportPath(suggested) : QString();
  }
  // Unset, a dialog is closed as soon as it would show: Cancel.
  void RunDialog(QDialog& dialog) override {
    if (On.RunDialog) On.RunDialog(dialog);
  }
  void ShowError(const QString& text) override {
    if (On.ShowError) On.ShowError(text);
  }
  void ShowNotice(const QString& text) override {
    if (On.ShowNotice) On.ShowNotice(text);
  }
  bool Confirm(const QString& question) override { return On.Confirm && On.Confirm(question); }
  int Choose(const QString& question, const QStringList& answers) override {
    return On.Choose ? On.Choose(question, answers) : -1;
  }
  bool AskIdentity(std::vector<IdentityValue>& values) override {
    return On.AskIdentity && On.AskIdentity(values);
  }
};

}  // namespace corvane::fakes
