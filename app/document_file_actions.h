#pragma once
// What the user does with the EDS the window shows: Open, Save, Recompose, and
// the questions before Start, New, Open or closing throw away an EDS that was
// not saved.

#include <QObject>
#include <QString>

namespace corvane {

class AppState;
class ReadOutController;
class TMainForm;
class WindowQuestions;

class DocumentFileActions : public QObject {
  Q_OBJECT

 public:
  // questions are asked until UseQuestions gives others.
  DocumentFileActions(TMainForm& main, AppState& state, ReadOutController& readOut,
                      WindowQuestions& questions);

  void UseQuestions(WindowQuestions& questions) { questions_ = &questions; }

  // Composes the EDS text again from the tables, replacing what the page holds;
  // a text with changes typed into it is replaced only once Confirm agrees.
  void RecomposeEds();
  // The Save command: asks for a file name and writes the EDS text. An empty
  // text is refused, and a text with errors is saved only once Confirm agrees.
  // Table edits not yet in the text are recomposed into it first, or the text
  // is saved as it stands, as the user chooses.
  void Save();
  // File > Open: an EDS file's tables and text take the document's place, once
  // an unsaved EDS may be discarded. A file the tables cannot reproduce is for
  // viewing only, and the user is told what of it they cannot hold.
  void Open();
  // Before Start, New, Open or closing clear an EDS text that was not saved, or
  // table edits not yet recomposed into it: asks whether to discard them; true
  // when there is nothing to lose or the user agrees.
  bool MayDiscardEds();
  // Before the program closes: a running read-out is stopped once the user
  // agrees, an unsaved EDS discarded likewise, and the read-out's window goes.
  bool MayClose();

  // Where the save dialog starts: the last file written (a failed save leaves it).
  const QString& LastSavedPath() const { return lastSavedPath_; }
  // The file the document was opened from; empty when a read-out (or New) made it.
  const QString& OpenedPath() const { return openedPath_; }

 private:
  // Recompose: the tables as they stand, without a range pass.
  bool ComposeEds();
  // RecomposeEds' work, the question about typed text asked or not; true when
  // the text now holds the tables.
  bool Recompose(bool askAboutTypedText);
  // Before Save: true once the text holds the tables' edits, or the user
  // chose to save it as it stands.
  bool TextHoldsTheTables();

  TMainForm& main_;
  AppState& state_;
  ReadOutController& readOut_;
  WindowQuestions* questions_;
  QString lastSavedPath_;  // the save dialog starts from the last file written
  QString openedPath_;
};

}  // namespace corvane
