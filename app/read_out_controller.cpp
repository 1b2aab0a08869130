#include "app/read_out_controller.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <fstream>

#include "app/dialogs/identity_form.h"
#include "app/eds_pages.h"
#include "app/main_form.h"
#include "app/message_questions.h"
#include "app/progress_window.h"
#include "app/save_target_dialog.h"
#include "eds/eds_completion.h"
#include "eds/eds_file_bytes.h"
#include "eds/eds_writer.h"
#include "eds/files/eds_open.h"
#include "eds/keyword_sections.h"
#include "eds/lint/eds_lint.h"
#include "eds/lint/save_readiness.h"
#include "eds/qt/eds_save.h"
#include "eds/range_check.h"
#include "eds/ui/edit_form.h"
#include "link/frames.h"
#include "link/qt/serial_line.h"
#include "link/scheduler.h"
#include "ports/system_clock.h"
#include "widgets/latin1_text.h"

namespace corvane {
namespace {

// After a read-out that stopped: the tables hold only what came before the
// stop, and nothing may pass them for a whole drive.
const QString kHalfReadNote = QStringLiteral(
    "The tables hold only what was read before the stop: they cannot be composed or recomposed. "
    "Start reads the drive again.");

const QString kTypedTextQuestion = QStringLiteral(
    "The EDS text holds changes typed into it. Recomposing replaces the whole text with one "
    "composed from the tables, and the typed changes go. Recompose?");

}  // namespace

ReadOutController::ReadOutController(TMainForm& main, AppState& state, TEditForm& editForm,
                                     SerialLine& line, Scheduler& scheduler)
    : main_(main),
      state_(state),
      editForm_(editForm),
      line_(line),
      scheduler_(scheduler),
      sequencer_(main.Document(), *this, *this) {
  Today = SystemCivilTime;
  AskSavePath = [this] {
    // From the last file that was written: a folder where a save failed (one
    // that cannot hold files, such as /proc) may hang the next dialog.
    return AskSaveTarget(main_, QStringLiteral("Save the EDS File"), lastSavedPath_,
                         {{QStringLiteral("EDS Files (*.eds *.EDS)"), QStringLiteral("eds")}});
  };
  AskOpenPath = [this] {
    return QFileDialog::getOpenFileName(
        &main_, QStringLiteral("Open an EDS File"),
        lastSavedPath_.isEmpty() ? QString() : QFileInfo(lastSavedPath_).absolutePath(),
        QStringLiteral("EDS Files (*.eds *.EDS);;All Files (*)"));
  };
  ShowError = [this](const QString& text) {
    QMessageBox::critical(&QuestionParent(), QStringLiteral("Corvane"), text);
  };
  ShowNotice = [this](const QString& text) {
    QMessageBox::information(&QuestionParent(), QStringLiteral("Corvane"), text);
  };
  Confirm = [this](const QString& question) {
    return QMessageBox::question(&QuestionParent(), QStringLiteral("Corvane"), question,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
  };
  Choose = [this](const QString& question, const QStringList& answers) {
    return AskChoice(main_, question, answers);
  };
  AskIdentity = [this](std::vector<IdentityValue>& values) {
    TIdentityForm form(&main_);
    form.SetValues(values);
    if (form.exec() != QDialog::Accepted) return false;
    values = form.Values();
    return true;
  };
}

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
  progress_->OnCancelReadOut = [this] { Cancel(); };
  progress_->OnSavePromptOk = [this] {
    progress_->close();
    main_.setEnabled(true);
    Save();
  };
  progress_->OnSavePromptCancel = [this] {
    progress_->close();
    main_.setEnabled(true);
  };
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
  // The family is chosen in the Setup dialog, under the Tools menu.
  const auto chooseFamily = [](DriveFamily) {
    return std::string("choose it under Tools > VFD Type");
  };
  sequencer_.Start({state_.Family(), line_.Baud(), line_.Settings().Exchange, chooseFamily},
                   Today(), now);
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
  if (!message.isEmpty() && ShowError) ShowError(message);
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
      compose = Confirm && Confirm(QStringLiteral("%1.\n\nCompose the EDS as %2 anyway?")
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
  if (!identity.empty() && AskIdentity) {
    bool given = false;
    AskAside([&] { given = AskIdentity(identity); });
    if (given) FillIdentity(document, identity);
  }
  const EdsCompletion completion =
      CompleteEds(document, state_.Family(), [this](std::vector<RangeRow>& rows) {
        editForm_.SetRows(rows);
        AskAside([this] { editForm_.exec(); });
      });
  if (!ShowComposition(completion)) {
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

bool ReadOutController::ShowComposition(const EdsCompletion& completion) {
  if (!completion.Composed()) {
    main_.AddMessage(Latin1(completion.Failure));
    if (ShowError) ShowError(Latin1(completion.Failure));
    return false;
  }
  for (const std::string& line : SummariseNotes(completion.Notes)) main_.AddMessage(Latin1(line));
  return true;
}

bool ReadOutController::ComposeEds() {
  EdsDocument& document = main_.Document();
  EdsCompletion completion;
  try {
    // An opened file keeps its own [Groups] layout, whatever family is chosen.
    const EdsComposition composition =
        CreateEDS(document, document.LayoutFamily.value_or(state_.Family()));
    AppendComposition(document, composition);
    completion.Notes = composition.Notes;
  } catch (const EdsCompositionError& error) {
    completion.Failure = error.what();
  }
  return ShowComposition(completion);
}

void ReadOutController::RecomposeEds() {
  Recompose(true);
}

bool ReadOutController::Recompose(bool askAboutTypedText) {
  if (sequencer_.Running()) return false;
  EdsDocument& document = main_.Document();
  if (!document.ViewOnlyReason.empty()) {
    if (ShowError) {
      ShowError(QStringLiteral("%1 is open for viewing only: %2. Recomposing would rewrite it "
                               "from tables that cannot hold it.")
                    .arg(QFileInfo(openedPath_).fileName(), Latin1(document.ViewOnlyReason)));
    }
    return false;
  }
  if (!document.TablesComplete) {
    // A failed or cancelled read-out leaves tables that are half-way, or
    // another drive's: composed, they would describe no drive at all.
    if (ShowError) {
      ShowError(QStringLiteral(
          "There is nothing to recompose: the tables do not hold a completed read-out. Read the "
          "drive with Start first, then edit the tables and recompose."));
    }
    return false;
  }
  if (askAboutTypedText && document.EdsTextTyped() && !(Confirm && Confirm(kTypedTextQuestion))) {
    return false;
  }
  const std::string before = document.EdsText.Text();
  EdsTable& file = document.FileSection;
  const std::string modDate = file.Cell(KeywordColumn::Value, FileRow::ModDate);
  const std::string modTime = file.Cell(KeywordColumn::Value, FileRow::ModTime);
  if (document.FromFile) {
    // Recomposing an opened file is changing it: the file says when.
    const CivilTime now = Today();
    file.SetCell(KeywordColumn::Value, FileRow::ModDate, FileDateText(now));
    file.SetCell(KeywordColumn::Value, FileRow::ModTime, FileTimeText(now));
  }
  document.EdsText.SetText("");
  if (!ComposeEds()) {
    // Nothing half-way: the old text and dates stay.
    document.EdsText.SetText(before);
    file.SetCell(KeywordColumn::Value, FileRow::ModDate, modDate);
    file.SetCell(KeywordColumn::Value, FileRow::ModTime, modTime);
    return false;
  }
  main_.PageControl1().ShowPage(MainPage::Eds);
  main_.AddMessage(QStringLiteral("EDS text recomposed from the tables."));
  // Cells edited by hand may break the format: say so now, not at the
  // configuration tool.
  ShowFindings(QStringLiteral("Check of the recomposed EDS"), QStringLiteral("EDS"),
               LintEds(EdsFileBytes(document.EdsText.Text())));
  return true;
}

bool ReadOutController::TextHoldsTheTables() {
  const EdsDocument& document = main_.Document();
  if (!document.TablesEditedSinceComposed()) return true;
  QString question = QStringLiteral("The tables hold edits that are not in the EDS text.");
  if (document.EdsTextTyped()) {
    question +=
        QStringLiteral(" The EDS text holds changes typed into it, which recomposing replaces.");
  }
  question += QStringLiteral(
      " Recompose the text from the tables and save it, or save the "
      "text as it is?");
  const int answer =
      Choose
          ? Choose(question, {QStringLiteral("Recompose and Save"),
                              QStringLiteral("Save the Text as It Is"), QStringLiteral("Cancel")})
          : -1;
  if (answer == 0) return Recompose(false);
  return answer == 1;
}

void ReadOutController::ShowFindings(const QString& heading, const QString& fileName,
                                     const std::vector<LintFinding>& findings) {
  const auto errors = static_cast<qsizetype>(CountErrors(findings));
  const auto count = [](qsizetype n, const char* what) {
    return QStringLiteral("%1 %2%3").arg(n).arg(QLatin1String(what)).arg(n == 1 ? "" : "s");
  };
  main_.AddMessage(QStringLiteral("%1: %2, %3.")
                       .arg(heading, count(errors, "error"),
                            count(static_cast<qsizetype>(findings.size()) - errors, "warning")));
  constexpr std::size_t kShown = 10;
  for (std::size_t k = 0; k < findings.size() && k < kShown; ++k) {
    // The name as the system gave it; the finding itself is Latin-1 EDS text.
    main_.AddMessage(fileName + Latin1(FormatFinding("", findings[k])));
  }
  if (findings.size() > kShown) {
    main_.AddMessage(QStringLiteral("... and %1 more.").arg(findings.size() - kShown));
  }
}

void ReadOutController::Save() {
  if (!TextHoldsTheTables()) return;
  const SaveReadiness readiness = JudgeSave(main_.Document().EdsText.Text());
  if (readiness.Verdict == SaveVerdict::Refuse) {
    if (ShowError) ShowError(Latin1(readiness.Message));
    return;
  }
  if (readiness.Verdict == SaveVerdict::AskFirst &&
      !(Confirm && Confirm(Latin1(readiness.Message)))) {
    return;
  }
  // The dialog asks before it replaces an existing file.
  const QString path = AskSavePath ? AskSavePath() : QString();
  if (path.isEmpty()) return;
  const SaveResult result = SaveEdsText(main_.Document().EdsText.Text(), path);
  if (!result.Ok()) {
    if (ShowError) ShowError(result.Error);
    return;
  }
  main_.Document().MarkEdsTextSaved();
  lastSavedPath_ = path;
  main_.statusBar()->showMessage(QStringLiteral("Saved %1").arg(path), 8000);
}

void ReadOutController::Open() {
  if (sequencer_.Running()) return;
  if (!MayDiscardEds()) return;
  const QString path = AskOpenPath ? AskOpenPath() : QString();
  if (path.isEmpty()) return;
  const QString name = QFileInfo(path).fileName();
  const auto fail = [&](const QString& why) {
    main_.AddMessage(QStringLiteral("Not opened: %1").arg(why));
    if (ShowError) ShowError(why);
  };
  QFile file(path);
  // An EDS of the largest drive is about a megabyte; anything far larger is
  // no EDS, and reading it whole would only take the memory.
  constexpr qint64 kLargestFile = 64 * 1024 * 1024;
  if (!file.open(QIODevice::ReadOnly)) {
    fail(QStringLiteral("Cannot open %1: %2.").arg(path, file.errorString()));
    return;
  }
  if (file.size() > kLargestFile) {
    fail(QStringLiteral("Cannot open %1: at %2 MB it is far too large for an EDS file.")
             .arg(path)
             .arg(file.size() / (1024 * 1024)));
    return;
  }
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    fail(QStringLiteral("Cannot read %1: %2.").arg(path, file.errorString()));
    return;
  }
  OpenedEds opened;
  try {
    opened = OpenEds(main_.Document(),
                     std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  } catch (const EdsReadError& error) {
    fail(QStringLiteral("Cannot open %1: %2.").arg(path, Latin1(error.what())));
    return;
  }
  openedPath_ = path;
  lastSavedPath_ = path;
  delete progress_.data();  // an earlier read-out's save prompt would save this file
  main_.PageControl1().ShowPage(MainPage::Eds);
  main_.AddMessage(QStringLiteral("Opened %1: %2 parameter%3 in %4 group%5.")
                       .arg(path)
                       .arg(opened.ParameterCount)
                       .arg(opened.ParameterCount == 1 ? "" : "s")
                       .arg(opened.GroupCount)
                       .arg(opened.GroupCount == 1 ? "" : "s"));
  ShowFindings(QStringLiteral("Check of %1").arg(name), name, opened.Findings);
  if (opened.Editable()) {
    main_.AddMessage(QStringLiteral(
        "Edit the tables, then Tools > Recompose EDS (it dates ModDate and ModTime) and Save."));
    return;
  }
  const QString viewOnly =
      QStringLiteral(
          "%1 is open for viewing only: %2. The tables show what could be read, but "
          "they cannot reproduce this file, so they are read-only, Recompose is off and the "
          "text is never rewritten from them; Save writes the text as it stands.")
          .arg(name, Latin1(opened.ViewOnlyReason));
  main_.AddMessage(viewOnly);
  if (ShowNotice) ShowNotice(viewOnly);
}

bool ReadOutController::MayDiscardEds() {
  const EdsDocument& document = main_.Document();
  if (document.TablesEditedSinceComposed()) {
    return Confirm &&
           Confirm(QStringLiteral("The tables hold edits that are not in the EDS text yet "
                                  "(Tools > Recompose EDS puts them there, then Save keeps "
                                  "them). Discard the edits?"));
  }
  if (!document.EdsTextUnsaved()) return true;
  return Confirm && Confirm(QStringLiteral("The EDS has not been saved. Discard it?"));
}

bool ReadOutController::MayClose() {
  if (sequencer_.Running()) {
    if (!(Confirm && Confirm(QStringLiteral("A read-out is running. Stop it and quit Corvane?")))) {
      return false;
    }
    Cancel();
  }
  if (!MayDiscardEds()) return false;
  // The window is a top-level one of its own: left open, the program would
  // go on running without its main window.
  delete progress_.data();
  return true;
}

void ReadOutController::SaveTrafficLog() {
  if (sequencer_.Traffic().Empty()) {
    if (ShowError) ShowError(QStringLiteral("There is no traffic to save: run a read-out first."));
    return;
  }
  const QString path = AskSaveTarget(
      main_, QStringLiteral("Save Traffic Log"), QStringLiteral("corvane-traffic.txt"),
      {{QStringLiteral("Text files (*.txt)"), QStringLiteral("txt")}});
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
    if (ShowError) ShowError(QStringLiteral("Cannot write the traffic log to %1.").arg(path));
    return;
  }
  main_.AddMessage(QStringLiteral("Traffic log saved to %1.").arg(QDir::toNativeSeparators(path)));
  main_.statusBar()->showMessage(QStringLiteral("Saved %1").arg(path), 8000);
}

}  // namespace corvane
