#pragma once
// The window's side of a read-out: Start's progress window, the sequencer run
// as a job on the serial line (which hands it what arrives and calls it when it
// is next due), the completion (range pass, correction dialog, EDS text, save
// prompt), Cancel, failures and the traffic log. The read-out logic itself is
// the core's ReadOutSequencer; what the user does with the EDS afterwards is
// DocumentFileActions'.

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
#include "link/line_job.h"

namespace corvane {

class ProgressWindow;
class Scheduler;
class SerialLine;
class TEditForm;
class TMainForm;
class WindowQuestions;

class ReadOutController : public QObject,
                          private ReadOutLink,
                          private ReadOutView,
                          private LineJob {
  Q_OBJECT

 public:
  // The read-out runs on line; scheduler gives the monotonic time the ports
  // deliver by; questions are asked until UseQuestions gives others.
  ReadOutController(TMainForm& main, AppState& state, TEditForm& editForm, SerialLine& line,
                    Scheduler& scheduler, WindowQuestions& questions);
  ~ReadOutController() override;

  void UseQuestions(WindowQuestions& questions) { questions_ = &questions; }

  // After PrepareStart passed: steps of Start from the progress window on.
  void Start();
  void Cancel();

  // The completion: range pass, correction dialog, EDS text, save prompt.
  void Complete();
  void SaveTrafficLog();
  // Before the program closes: a running read-out is stopped once the user
  // agrees; false keeps it running.
  bool MayStop();
  // The read-out's window goes, an unanswered save prompt with it (it would
  // save whatever the window shows by then).
  void CloseWindow();

  const ReadOutSequencer& Sequencer() const { return sequencer_; }
  ProgressWindow* Progress() const { return progress_; }
  // What the read-out's questions and messages are shown over: the window on
  // top of the program's, the progress window while it shows, else the main
  // window. A question over the main window would open under it.
  QWidget& QuestionParent() const;

 signals:
  // OK on the save prompt: the EDS just composed is to be saved.
  void SaveRequested();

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
  // What the port showed of its line and whether it echoed, with the fixes.
  void ShowLineNotes();

  TMainForm& main_;
  AppState& state_;
  TEditForm& editForm_;
  SerialLine& line_;
  Scheduler& scheduler_;
  WindowQuestions* questions_;
  ReadOutSequencer sequencer_;
  QPointer<ProgressWindow> progress_;
};

}  // namespace corvane
