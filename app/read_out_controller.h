#pragma once
// The window's side of a read-out: Start's progress window, the sequencer run
// as a job on the serial line (which hands it what arrives and calls it when it
// is next due), the completion (range pass, correction
// dialog, EDS text, save prompt), Cancel, failures, Save and the traffic log.
// The read-out logic itself is the core's ReadOutSequencer.

#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "acquire/app_state.h"
#include "acquire/read_out_sequencer.h"
#include "app/progress_window.h"
#include "eds/eds_completion.h"
#include "eds/identity_values.h"
#include "eds/lint/eds_lint.h"
#include "link/line_job.h"

namespace corvane {

class ProgressWindow;
class Scheduler;
class SerialLine;
class TEditForm;
class TMainForm;

class ReadOutController : public QObject,
                          private ReadOutLink,
                          private ReadOutView,
                          private LineJob {
  Q_OBJECT

 public:
  // The read-out runs on line; scheduler gives the monotonic time the ports
  // deliver by; Today gives the date written into [File].
  ReadOutController(TMainForm& main, AppState& state, TEditForm& editForm, SerialLine& line,
                    Scheduler& scheduler);
  ~ReadOutController() override;

  std::function<CivilTime()> Today;
  // Where Save asks for a file name (a dialog unless replaced); empty: cancelled.
  std::function<QString()> AskSavePath;
  // How a failure reaches the user (a message box unless replaced).
  std::function<void(const QString& text)> ShowError;
  // How a note that is no failure reaches the user, such as a file opened for
  // viewing only (a message box unless replaced).
  std::function<void(const QString& text)> ShowNotice;
  // A yes-or-no question before something the user may not want (a message box
  // unless replaced); true: go ahead.
  std::function<bool(const QString& question)> Confirm;
  // A question with more answers than yes and no (a message box unless
  // replaced): the index of the answer chosen; the last answer, or -1 for the
  // close box and Escape, is Cancel.
  std::function<int(const QString& question, const QStringList& answers)> Choose;
  // Where File > Open asks for a file (a dialog unless replaced); empty: cancelled.
  std::function<QString()> AskOpenPath;
  // Asks for the identity values the drive did not report (a dialog unless
  // replaced); false: the user declined, and the cells stay empty.
  std::function<bool(std::vector<IdentityValue>& values)> AskIdentity;

  // After PrepareStart passed: steps of Start from the progress window on.
  void Start();
  void Cancel();

  // The completion: range pass, correction dialog, EDS text, save prompt.
  void Complete();
  // Composes the EDS text again from the tables, replacing what the page holds;
  // a text with changes typed into it is replaced only once Confirm agrees.
  void RecomposeEds();
  // The Save command: asks for a file name and writes the EDS text. An empty
  // text is refused, and a text with errors is saved only once Confirm agrees.
  // Table edits not yet in the text are recomposed into it first, or the text
  // is saved as it stands, as the user chooses.
  void Save();
  void SaveTrafficLog();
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

  const ReadOutSequencer& Sequencer() const { return sequencer_; }
  // Where the save dialog starts: the last file written (a failed save leaves it).
  const QString& LastSavedPath() const { return lastSavedPath_; }
  // The file the document was opened from; empty when a read-out (or New) made it.
  const QString& OpenedPath() const { return openedPath_; }
  ProgressWindow* Progress() const { return progress_; }
  // What the read-out's questions and messages are shown over: the window on
  // top of the program's, the progress window while it shows, else the main
  // window. A question over the main window would open under it.
  QWidget& QuestionParent() const;

 private:
  // ReadOutLink
  void Send(const std::vector<std::uint8_t>& frame) override;
  // LineJob: the sequencer on the line.
  std::string JobName() const override { return "the read-out"; }
  void Begin(std::chrono::microseconds now) override;
  void Received(std::span<const std::uint8_t> bytes, std::chrono::microseconds now) override;
  void Tick(std::chrono::microseconds now) override;
  std::optional<std::chrono::microseconds> NextDue() const override;
  void PortLost(const std::string& reason) override;
  bool Done() const override;
  // ReadOutView
  void DriveCaption(const std::string& text) override;
  void ParameterCaption(const std::string& text) override;
  void Progress(std::uint32_t position, std::uint32_t maximum) override;
  void TimeLeft(std::chrono::milliseconds estimate) override;
  void WalkFinished() override;
  void Failed(const std::string& message) override;

  std::chrono::microseconds Now() const;
  // The read-out is over without an EDS: the window goes, the main window is
  // usable again, and the panel and a message say why.
  void EndWithout(const QString& panelLine, const QString& message);
  // A modal question during the completion: the progress window steps aside
  // (it would cover the question and offer a Cancel that can do nothing now)
  // and the main window takes input again, as the question is modal over it.
  void AskAside(const std::function<void()>& ask);
  // Recompose: the tables as they stand, without a range pass.
  bool ComposeEds();
  // RecomposeEds' work, the question about typed text asked or not; true when
  // the text now holds the tables.
  bool Recompose(bool askAboutTypedText);
  // Before Save: true once the text holds the tables' edits, or the user
  // chose to save it as it stands.
  bool TextHoldsTheTables();
  // What a completion gave, on the panel; false when nothing was composed.
  // What the port showed of its line and whether it echoed, with the fixes.
  void ShowLineNotes();
  bool ShowComposition(const EdsCompletion& completion);
  // The checker's findings on the panel under a heading line: the first ten,
  // each as fileName:line:column.
  void ShowFindings(const QString& heading, const QString& fileName,
                    const std::vector<LintFinding>& findings);

  TMainForm& main_;
  AppState& state_;
  TEditForm& editForm_;
  SerialLine& line_;
  Scheduler& scheduler_;
  ReadOutSequencer sequencer_;
  QPointer<ProgressWindow> progress_;
  QString lastSavedPath_;  // the save dialog starts from the last file written
  QString openedPath_;
};

}  // namespace corvane
