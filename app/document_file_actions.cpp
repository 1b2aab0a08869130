/*
 * Carries out the window's document commands on the EdsDocument that TMainForm holds: composing
 * and recomposing the EDS text from the tables, saving that text, opening a file as a new
 * document, and the discard questions before Open or closing. Every question and error goes
 * through the WindowQuestions pointer, which UseQuestions may swap. Save first runs
 * TextHoldsTheTables, which may call Recompose without its own typed-text question, since the
 * combined question already mentions typed text. Open reads and parses the file into a fresh
 * document and swaps it in only once that has succeeded, so any failure leaves the shown document
 * as it was.
 */
#include "app/document_file_actions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStatusBar>

#include <memory>

#include "app/composition_report.h"
#include "app/eds_pages.h"
#include "app/main_form.h"
#include "app/read_out_controller.h"
#include "app/window_questions.h"
#include "eds/eds_completion.h"
#include "eds/eds_file_bytes.h"
#include "eds/eds_writer.h"
#include "eds/files/eds_open.h"
#include "eds/keyword_sections.h"
#include "eds/lint/eds_lint.h"
#include "eds/lint/save_readiness.h"
#include "eds/qt/eds_save.h"
#include "widgets/latin1_text.h"

namespace corvane {
namespace {

// Asked only by RecomposeEds; the Save path words the same warning into its own three-way question
// instead.
const QString kTypedTextQuestion = QStringLiteral(
    "The EDS text holds changes typed into it. Recomposing replaces the whole text with one "
    "composed from the tables, and the typed changes go. Recompose?");

}  // namespace

// Only the questions are held by pointer, so UseQuestions can redirect them; the objects behind
// the references must outlive this one.
DocumentFileActions::DocumentFileActions(TMainForm& main, AppState& state,
                                         ReadOutController& readOut, WindowQuestions& questions)
    : main_(main), state_(state), readOut_(readOut), questions_(&questions) {}

// Any EdsCompositionError is caught and handed to ShowComposition as the completion's Failure, not
// thrown on; whatever ShowComposition returns is this method's result, and Recompose treats false
// as failure.
bool DocumentFileActions::ComposeEds() {
  EdsDocument& document = main_.Document();
  EdsCompletion completion;
  try {
    // An opened file keeps its own [Groups] layout, whatever family is chosen.
    const EdsComposition composition =
        CreateEDS(document, document.LayoutFamily().value_or(state_.Family()));
    // Reached only when CreateEDS did not throw, so a failed composition adds nothing to the
    // document.
    AppendComposition(document, composition);
    completion.Notes = composition.Notes;
  } catch (const EdsCompositionError& error) {
    completion.Failure = error.what();
  }
  return ShowComposition(main_, *questions_, completion);
}

void DocumentFileActions::RecomposeEds() {
  Recompose(true);
}

bool DocumentFileActions::Recompose(bool askAboutTypedText) {
  // The checks run in this order, and each refusal returns false before the document is touched;
  // while a read-out runs, the refusal is silent.
  if (readOut_.Sequencer().Running()) return false;
  EdsDocument& document = main_.Document();
  if (!document.ViewOnlyReason().empty()) {
    questions_->ShowError(
        QStringLiteral("%1 is open for viewing only: %2. Recomposing would "
                       "rewrite it from tables that cannot hold it.")
            .arg(QFileInfo(openedPath_).fileName(), Latin1(document.ViewOnlyReason())));
    return false;
  }
  if (!document.TablesComplete()) {
    // A failed or cancelled read-out leaves tables that are half-way, or
    // another drive's: composed, they would describe no drive at all.
    questions_->ShowError(QStringLiteral(
        "There is nothing to recompose: the tables do not hold a completed read-out. Read the "
        "drive with Start first, then edit the tables and recompose."));
    return false;
  }
  if (askAboutTypedText && document.EdsTextTyped() && !questions_->Confirm(kTypedTextQuestion)) {
    return false;
  }
  // Text and both date cells are kept before anything changes, so a failed composition can put all
  // three back.
  const std::string before = document.EdsText.Text();
  EdsTable& file = document.FileSection;
  const std::string modDate = file.Cell(KeywordColumn::Value, FileRow::ModDate);
  const std::string modTime = file.Cell(KeywordColumn::Value, FileRow::ModTime);
  // Only a document opened from a file is re-dated; a read-out's document keeps the dates it was
  // composed with.
  if (document.FromFile()) {
    // Recomposing an opened file is changing it: the file says when.
    const CivilTime now = questions_->Today();
    file.SetCell(KeywordColumn::Value, FileRow::ModDate, FileDateText(now));
    file.SetCell(KeywordColumn::Value, FileRow::ModTime, FileTimeText(now));
  }
  // Cleared so that ComposeEds builds the new text from an empty one instead of adding to the old.
  document.EdsText.SetText("");
  if (!ComposeEds()) {
    // Nothing half-way: the old text and dates stay.
    document.EdsText.SetText(before);
    file.SetCell(KeywordColumn::Value, FileRow::ModDate, modDate);
    file.SetCell(KeywordColumn::Value, FileRow::ModTime, modTime);
    return false;
  }
  // The EDS page is brought forward only on success; a failure leaves the page on top as it was.
  main_.PageControl1().ShowPage(MainPage::Eds);
  main_.AddMessage(QStringLiteral("EDS text recomposed from the tables."));
  // Cells edited by hand may break the format: say so now, not at the
  // configuration tool.
  ShowFindings(main_, QStringLiteral("Check of the recomposed EDS"), QStringLiteral("EDS"),
               LintEds(EdsFileBytes(document.EdsText.Text())));
  return true;
}

// True means Save may go on. Answer 0 runs Recompose(false), skipping the typed-text question
// because this one already warned; answer 1 saves the text as it is; Cancel (2) or any other
// answer stops Save.
bool DocumentFileActions::TextHoldsTheTables() {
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
  const int answer = questions_->Choose(
      question, {QStringLiteral("Recompose and Save"), QStringLiteral("Save the Text as It Is"),
                 QStringLiteral("Cancel")});
  if (answer == 0) return Recompose(false);
  return answer == 1;
}

// Steps in order: bring the table edits into the text, judge the text, ask for a path, write. A
// Refuse verdict stops outright; AskFirst goes on only if Confirm agrees.
void DocumentFileActions::Save() {
  if (!TextHoldsTheTables()) return;
  const SaveReadiness readiness = JudgeSave(main_.Document().EdsText.Text());
  if (readiness.Verdict == SaveVerdict::Refuse) {
    questions_->ShowError(Latin1(readiness.Message));
    return;
  }
  if (readiness.Verdict == SaveVerdict::AskFirst &&
      !questions_->Confirm(Latin1(readiness.Message))) {
    return;
  }
  // The dialog asks before it replaces an existing file.
  const QString path = questions_->AskSavePath(lastSavedPath_);
  // An empty path ends Save with nothing written.
  if (path.isEmpty()) return;
  const SaveResult result = SaveEdsText(main_.Document().EdsText.Text(), path);
  if (!result.Ok()) {
    questions_->ShowError(result.Error);
    return;
  }
  // Marked saved and remembered only after a successful write, so a failed save leaves both the
  // unsaved state and the dialog's starting place.
  main_.Document().MarkEdsTextSaved();
  lastSavedPath_ = path;
  // The status bar message clears itself after 8000 ms.
  main_.statusBar()->showMessage(QStringLiteral("Saved %1").arg(QDir::toNativeSeparators(path)),
                                 8000);
}

void DocumentFileActions::Open() {
  if (readOut_.Sequencer().Running()) return;
  if (!MayDiscardEds()) return;
  // The dialog starts in the folder of the last file saved or opened, or at the dialog's own
  // default when there is none.
  const QString path = questions_->AskOpenPath(
      lastSavedPath_.isEmpty() ? QString() : QFileInfo(lastSavedPath_).absolutePath());
  if (path.isEmpty()) return;
  const QString name = QFileInfo(path).fileName();
  // Each failure both logs to the message list and shows an error, then Open returns with the old
  // document shown.
  const auto fail = [&](const QString& why) {
    main_.AddMessage(QStringLiteral("Not opened: %1").arg(why));
    questions_->ShowError(why);
  };
  QFile file(path);
  // An EDS of the largest drive is about a megabyte; anything far larger is
  // no EDS, and reading it whole would only take the memory.
  constexpr qint64 kLargestFile = 64 * 1024 * 1024;
  if (!file.open(QIODevice::ReadOnly)) {
    fail(QStringLiteral("Cannot open %1: %2.")
             .arg(QDir::toNativeSeparators(path), file.errorString()));
    return;
  }
  // Checked before readAll so an oversized file is never loaded; the size is shown in whole MB,
  // e.g. 100,000,000 bytes shows as 95.
  if (file.size() > kLargestFile) {
    fail(QStringLiteral("Cannot open %1: at %2 MB it is far too large for an EDS file.")
             .arg(QDir::toNativeSeparators(path))
             .arg(file.size() / (1024 * 1024)));
    return;
  }
  const QByteArray bytes = file.readAll();
  // readAll can stop short on a read error, so the device's error state is checked before the
  // bytes are used.
  if (file.error() != QFileDevice::NoError) {
    fail(QStringLiteral("Cannot read %1: %2.")
             .arg(QDir::toNativeSeparators(path), file.errorString()));
    return;
  }
  // The file becomes a new document; the one shown stays until it has opened.
  auto document = std::make_unique<EdsDocument>();
  OpenedEds opened;
  try {
    // OpenEds fills the new document only; an EdsReadError drops it and leaves the shown one in
    // place.
    opened = OpenEds(*document,
                     std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  } catch (const EdsReadError& error) {
    fail(QStringLiteral("Cannot open %1: %2.")
             .arg(QDir::toNativeSeparators(path), Latin1(error.what())));
    return;
  }
  // Both paths point at the opened file: Recompose's view-only error names it, and the next Save
  // or Open dialog starts beside it.
  openedPath_ = path;
  lastSavedPath_ = path;
  readOut_.CloseWindow();  // an earlier read-out's save prompt would save this file
  main_.SwapInDocument(std::move(document));
  main_.PageControl1().ShowPage(MainPage::Eds);
  main_.AddMessage(QStringLiteral("Opened %1: %2 parameter%3 in %4 group%5.")
                       .arg(QDir::toNativeSeparators(path))
                       .arg(opened.ParameterCount)
                       .arg(opened.ParameterCount == 1 ? "" : "s")
                       .arg(opened.GroupCount)
                       .arg(opened.GroupCount == 1 ? "" : "s"));
  ShowFindings(main_, QStringLiteral("Check of %1").arg(name), name, opened.Findings);
  // An editable file ends here; the rest runs only for a view-only one.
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
  questions_->ShowNotice(viewOnly);
}

// Table edits are checked first; when there are any, that one confirmation decides, and the
// unsaved-text question is not asked as well.
bool DocumentFileActions::MayDiscardEds() {
  const EdsDocument& document = main_.Document();
  if (document.TablesEditedSinceComposed()) {
    return questions_->Confirm(
        QStringLiteral("The tables hold edits that are not in the EDS text yet "
                       "(Tools > Recompose EDS puts them there, then Save keeps "
                       "them). Discard the edits?"));
  }
  if (!document.EdsTextUnsaved()) return true;
  return questions_->Confirm(QStringLiteral("The EDS has not been saved. Discard it?"));
}

// The read-out is asked to stop before the EDS is asked about, and its window is closed only when
// both answers allow closing.
bool DocumentFileActions::MayClose() {
  if (!readOut_.MayStop()) return false;
  if (!MayDiscardEds()) return false;
  readOut_.CloseWindow();
  return true;
}

}  // namespace corvane
