#include "app/read_out_controller.h"

#include <QDir>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <fstream>

#include "app/composition_report.h"
#include "app/eds_pages.h"
#include "app/main_form.h"
#include "app/progress_window.h"
#include "app/window_questions.h"
#include "eds/eds_completion.h"
#include "eds/range_check.h"
#include "eds/ui/edit_form.h"
#include "link/frames.h"
#include "link/qt/serial_line.h"
#include "link/scheduler.h"
#include "widgets/latin1_text.h"

namespace corvane {
namespace {

// After a read-out that stopped: the tables hold only what came before the
// stop, and nothing may pass them for a whole drive.
const QString kHalfReadNote = QStringLiteral(
    "The tables hold only what was read before the stop: they cannot be composed or recomposed. "
    "Start reads the drive again.");

}  // namespace

ReadOutController::ReadOutController(TMainForm& main, AppState& state, TEditForm& editForm,
                                     SerialLine& line, Scheduler& scheduler,
                                     WindowQuestions& questions)
    : main_(main),
      state_(state),
      editForm_(editForm),
      line_(line),
      scheduler_(scheduler),
      questions_(&questions),
      sequencer_(*this, *this) {}

ReadOutController::~ReadOutController() {
  line_.Return(*this);
  delete progress_.data();
}

QWidget& ReadOutController::QuestionParent() const {
  if (progress_ && progress_->isVisible()) return *progress_;
  return main_;
}

std::chrono::microseconds ReadOutController::Now() const {
  return scheduler_.Now();
}

void ReadOutController::Start() {
  if (sequencer_.Running()) return;  // the window is disabled meanwhile; a second Go waits
  delete progress_.data();           // an earlier save prompt no one answered
  progress_ = new ProgressWindow(main_);
  connect(progress_, &ProgressWindow::CancelReadOut, this, &ReadOutController::Cancel);
  connect(progress_, &ProgressWindow::SavePromptOk, this, [this] {
    progress_->close();
    main_.setEnabled(true);
    emit SaveRequested();
  });
  connect(progress_, &ProgressWindow::SavePromptCancel, this, [this] {
    progress_->close();
    main_.setEnabled(true);
  });
  main_.setEnabled(false);
  progress_->show();
  progress_->raise();

  try {
    // The line opens its port and hands it to Begin.
    line_.Lend(*this);
  } catch (const PortError& error) {
    EndWithout(QStringLiteral("Read-out not started: %1").arg(QString::fromLocal8Bit(error.what())),
               QString::fromLocal8Bit(error.what()));
  }
}

void ReadOutController::Begin(std::chrono::microseconds now) {
  main_.AddMessage(QStringLiteral("Reading parameters from AC Motor drive ...."));
  // The read-out fills a new document, which the window shows from now on:
  // nothing of an earlier drive, or of the user's edits to it, can reach it.
  auto reading = std::make_unique<EdsDocument>();
  reading->KeepSavedTextOf(main_.Document());
  EdsDocument& into = *reading;
  main_.SwapInDocument(std::move(reading));
  // The family is chosen in the Setup dialog, under the Tools menu.
  const auto chooseFamily = [](DriveFamily) {
    return std::string("choose it under Tools > VFD Type");
  };
  sequencer_.Start(into, {state_.Family(), line_.Baud(), line_.Settings().Exchange, chooseFamily},
                   questions_->Today(), now);
}

void ReadOutController::Tick(std::chrono::microseconds now) {
  sequencer_.Tick(now);
}

void ReadOutController::Received(std::span<const std::uint8_t> bytes,
                                 std::chrono::microseconds now) {
  if (!sequencer_.Running()) return;
  sequencer_.OnReceived(bytes, now);
}

std::optional<std::chrono::microseconds> ReadOutController::NextDue() const {
  return sequencer_.NextDue();
}

void ReadOutController::PortLost(const std::string& reason) {
  if (!sequencer_.Running()) return;
  sequencer_.PortLost(reason);
}

bool ReadOutController::Done() const {
  return !sequencer_.Running();
}

void ReadOutController::Cancel() {
  if (!sequencer_.Running()) return;
  const std::string where = sequencer_.ProgressSummary();
  sequencer_.Cancel();
  EndWithout(QStringLiteral("Read-out cancelled at %1; nothing was composed.").arg(Latin1(where)),
             QString());
  ShowLineNotes();
  main_.AddMessage(kHalfReadNote);
}

void ReadOutController::EndWithout(const QString& panelLine, const QString& message) {
  line_.Return(*this);
  if (progress_) {
    progress_->close();
    progress_->deleteLater();
    progress_ = nullptr;
  }
  main_.setEnabled(true);
  if (!panelLine.isEmpty()) main_.AddMessage(panelLine);
  if (!message.isEmpty()) questions_->ShowError(message);
}

void ReadOutController::Send(const std::vector<std::uint8_t>& frame) {
  line_.Send(frame);
}

void ReadOutController::DriveCaption(const std::string& text) {
  if (progress_) progress_->SetDriveCaption(Latin1(text));
}

void ReadOutController::ParameterCaption(const std::string& text) {
  // Drives pad names with zero bytes; a label would cut the caption there.
  std::string shown = text;
  for (char& c : shown) {
    if (c == '\0') c = ' ';
  }
  if (progress_) progress_->SetParameterCaption(Latin1(shown));
}

void ReadOutController::Progress(std::uint32_t position, std::uint32_t maximum) {
  if (progress_) progress_->SetProgress(position, maximum);
}

void ReadOutController::TimeLeft(std::chrono::milliseconds estimate) {
  if (progress_) progress_->SetTimeLeft(estimate);
}

// The completion may show a modal dialog: it runs once the sequencer's call
// has returned, never inside it.
void ReadOutController::WalkFinished() {
  line_.Return(*this);
  QMetaObject::invokeMethod(this, &ReadOutController::Complete, Qt::QueuedConnection);
}

void ReadOutController::Failed(const std::string& message) {
  main_.AddMessage(QStringLiteral("Read-out stopped: %1").arg(Latin1(message)));
  ShowLineNotes();
  main_.AddMessage(kHalfReadNote);
  EndWithout(QString(), Latin1(message));
}

void ReadOutController::Complete() {
  EdsDocument& document = main_.Document();
  main_.PageControl1().ShowPage(MainPage::Eds);
  if (progress_) {
    progress_->ProgressBar()->setEnabled(false);
    progress_->ProgressBar()->hide();
  }
  if (!sequencer_.FamilyConfirmed()) {
    // An EDS of the wrong family (no parameters, or another maker's identity)
    // is composed only once the user says so.
    const QString why = Latin1(sequencer_.UnconfirmedFamilyMessage());
    main_.AddMessage(why + QLatin1Char('.'));
    bool compose = false;
    AskAside([&] {
      compose = questions_->Confirm(QStringLiteral("%1.\n\nCompose the EDS as %2 anyway?")
                                        .arg(why, Latin1(FamilyName(state_.Family()))));
    });
    if (!compose) {
      EndWithout(QStringLiteral("No EDS text was composed: the drive did not confirm the "
                                "chosen family."),
                 QString());
      return;
    }
  }
  if (sequencer_.NoParameters()) {
    main_.AddMessage(QStringLiteral(
        "The drive reported no parameters: the EDS lists its identity and no parameters."));
  }
  // A drive that reports no product identity: the user gives it, or the EDS
  // names no product (and Save says so); never an earlier drive's.
  std::vector<IdentityValue> identity = MissingIdentity(document);
  if (!identity.empty()) {
    bool given = false;
    AskAside([&] { given = questions_->AskIdentity(identity); });
    if (given) FillIdentity(document, identity);
  }
  const EdsCompletion completion =
      CompleteEds(document, state_.Family(), [this](std::vector<RangeRow>& rows) {
        editForm_.SetRows(rows);
        AskAside([this] { editForm_.exec(); });
      });
  if (!ShowComposition(main_, *questions_, completion)) {
    EndWithout(QStringLiteral("No EDS text was composed."), QString());
    return;
  }
  ShowLineNotes();
  if (progress_) progress_->TurnIntoSavePrompt();
  main_.AddMessage(QStringLiteral("EDS file has been finished !!"));
  main_.setEnabled(true);
  if (progress_) {
    progress_->setEnabled(true);
    progress_->activateWindow();
  }
}

void ReadOutController::AskAside(const std::function<void()>& ask) {
  main_.setEnabled(true);
  if (progress_) progress_->hide();
  ask();
  if (progress_) progress_->show();
}

void ReadOutController::ShowLineNotes() {
  for (const std::string& line : LineNotes(line_.Report(), sequencer_.LineEchoes())) {
    main_.AddMessage(Latin1(line));
  }
  // A drive slower than the time-out: each reply waits out a repeat.
  const std::string slow = sequencer_.SlowReplyNote("Communication Setup > Advanced");
  if (!slow.empty()) main_.AddMessage(Latin1(slow));
}

bool ReadOutController::MayStop() {
  if (!sequencer_.Running()) return true;
  if (!questions_->Confirm(QStringLiteral("A read-out is running. Stop it and quit Corvane?"))) {
    return false;
  }
  Cancel();
  return true;
}

// The window is a top-level one of its own: left open, the program would go
// on running without its main window.
void ReadOutController::CloseWindow() {
  delete progress_.data();
}

void ReadOutController::SaveTrafficLog() {
  if (sequencer_.Traffic().Empty()) {
    questions_->ShowError(QStringLiteral("There is no traffic to save: run a read-out first."));
    return;
  }
  const QString path = questions_->AskTrafficLogPath();
  if (path.isEmpty()) return;
  std::ofstream out(path.toLocal8Bit().toStdString(), std::ios::binary);
  const LineReport line = line_.Report();
  for (const std::string& fact : LineFacts(line)) out << "# " << fact << '\n';
  for (const std::string& note : LineNotes(line, sequencer_.LineEchoes())) {
    out << "# note: " << note << '\n';
  }
  sequencer_.Traffic().Write(out);
  out.close();
  if (!out) {
    questions_->ShowError(
        QStringLiteral("Cannot write the traffic log to %1.").arg(QDir::toNativeSeparators(path)));
    return;
  }
  main_.AddMessage(QStringLiteral("Traffic log saved to %1.").arg(QDir::toNativeSeparators(path)));
  main_.statusBar()->showMessage(QStringLiteral("Saved %1").arg(QDir::toNativeSeparators(path)),
                                 8000);
}

}  // namespace corvane
