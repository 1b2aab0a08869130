#pragma once
// What the windows ask the user, and tell them, outside the main window itself:
// file names, yes or no, a choice, the identity a drive did not report, errors
// and notes, and the date a file is stamped with. One interface, so that a
// program run asks through message boxes and file dialogs (MessageBoxQuestions)
// and a test answers every question of a run from one fake.

#include <QString>
#include <QStringList>

#include <vector>

#include "acquire/read_out_sequencer.h"
#include "eds/identity_values.h"

class QDialog;

namespace corvane {

class WindowQuestions {
 public:
  virtual ~WindowQuestions() = default;

  // The date written into [File] when an EDS is composed or recomposed.
  virtual CivilTime Today() = 0;
  // Where Save writes the EDS text, the dialog starting at startAt (the last
  // file written, or empty); empty: cancelled.
  virtual QString AskSavePath(const QString& startAt) = 0;
  // Where Save Traffic Log writes; empty: cancelled.
  virtual QString AskTrafficLogPath() = 0;
  // The file File > Open reads, the dialog starting in startFolder; empty:
  // cancelled.
  virtual QString AskOpenPath(const QString& startFolder) = 0;
  // The EDS file Compare reads, the dialog starting in startFolder; empty:
  // cancelled.
  virtual QString AskComparePath(const QString& startFolder) = 0;
  // Where Export Parameters writes, suggested first; empty: cancelled. A name
  // ending in .json gets JSON, any other CSV.
  virtual QString AskExportPath(const QString& suggested) = 0;
  // Runs a filled dialog modal over the main window: the comparison, the
  // correction dialog on demand.
  virtual void RunDialog(QDialog& dialog) = 0;
  // A failure the user should act on.
  virtual void ShowError(const QString& text) = 0;
  // A note that is no failure, such as a file opened for viewing only.
  virtual void ShowNotice(const QString& text) = 0;
  // A yes-or-no question before something the user may not want; true: go
  // ahead.
  virtual bool Confirm(const QString& question) = 0;
  // A question with more answers than yes and no: the index of the answer
  // chosen; the last answer, or -1 for the close box and Escape, is Cancel.
  virtual int Choose(const QString& question, const QStringList& answers) = 0;
  // The identity values the drive did not report; false: the user declined,
  // and the cells stay empty.
  virtual bool AskIdentity(std::vector<IdentityValue>& values) = 0;
};

}  // namespace corvane
