/*
 * Builds the EEPROM dialog (a grid of items with a check box, name, current value, updated value
 * and remark; a read-only memo; a line label; Read, Write, Default and Exit buttons) and runs its
 * operations on the shared serial line. A button stores the matching sequencer start in start_ and
 * lends the dialog to the line as a job; the line then calls Begin, Received, Tick, NextDue,
 * PortLost and Done, which all forward to the sequencer. The sequencer reports back through
 * CurrentValuesRefreshed, which fills Current Value, and SequenceEnded, which rebuilds the memo
 * and re-enables the buttons. Grid rows are counted with the heading as row 0, so table row r is
 * grid row r + 1 throughout. Closing while a sequence runs defers closing the port until
 * SequenceEnded.
 */
#include "eeprom/ui/eeprom_form.h"

#include <algorithm>
#include <chrono>

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QVBoxLayout>

#include "eeprom/ui/eeprom_glyphs.h"
#include "link/modbus_timing.h"
#include "link/qt/serial_line.h"
#include "widgets/banded_grid.h"
#include "widgets/glyph_button.h"
#include "widgets/latin1_text.h"
#include "widgets/window_frames.h"

namespace corvane {
namespace {

namespace EepromColumn {
// The order must match the header labels and kColumnWidths; Count (5) sizes the table and bounds
// every column loop.
enum { Check, Name, CurrentValue, UpdatedValue, Remark, Count };
}
// Pixel widths in EepromColumn order, indexed by column in the constructor, so it needs exactly
// Count entries.
constexpr int kColumnWidths[] = {20, 109, 103, 116, 338};
constexpr int kBottomPanelHeight = 74;
// What Current Value shows for an item the last Read could not get.
const QString kUnreadable = QStringLiteral("----");

// setFamilies lets Qt fall back to a later family when an earlier one is missing.
QFont Font(const QStringList& families, int pixels, bool bold) {
  QFont font;
  font.setFamilies(families);
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

GlyphButton* MakeButton(const QString& objectName, const QString& caption, const QPixmap& glyph,
                        QWidget* parent) {
  auto* button = new GlyphButton(caption, glyph, parent);
  button->setObjectName(objectName);
  button->setFixedSize(67, 57);
  return button;
}

}  // namespace

// line_ is declared before sequencer_, so it is set before the sequencer is built from it and from
// this dialog as its view.
TEEPROMForm::TEEPROMForm(SerialLine& line, QWidget* parent)
    : QDialog(parent, kDialogFrame), line_(line), sequencer_(line, *this) {
  setWindowTitle(QStringLiteral("EEPROM"));
  // A fixed size, also through the adjustSize the main window centres it with.
  setFixedSize(715, 605);
  ShowMessage = [this](const QString& text) {
    QMessageBox::warning(this, QStringLiteral("EEPROM"), text);
  };

  // kEepromGridRows counts the heading row, so the table has one row fewer.
  EEPROMAdvStringGrid = new QTableWidget(kEepromGridRows - 1, EepromColumn::Count, this);
  EEPROMAdvStringGrid->setObjectName(QStringLiteral("EEPROMAdvStringGrid"));
  QTableWidget& grid = *EEPROMAdvStringGrid;
  // The heading is the grid's header, so its data row r is item row r + 1.
  grid.setHorizontalHeaderLabels({QString(), QStringLiteral("Name"),
                                  QStringLiteral("Current Value"), QStringLiteral("Updated Value"),
                                  QStringLiteral("Remark")});
  StyleBandedGrid(grid, 19);
  grid.horizontalHeader()->setSectionsClickable(true);
  grid.horizontalHeader()->setHighlightSections(false);
  for (int column = 0; column < EepromColumn::Count; ++column) {
    grid.setColumnWidth(column, kColumnWidths[column]);
  }
  grid.setSelectionMode(QAbstractItemView::SingleSelection);

  // EepromItemAt returns null for a row without an item; that row gets blank cells with no
  // CheckStateRole data, which SetChecked relies on to leave it without a box.
  for (int row = 1; row < kEepromGridRows; ++row) {
    const EepromItem* item = EepromItemAt(row);
    for (int column = 0; column < EepromColumn::Count; ++column) {
      auto* cell = new QTableWidgetItem;
      // Only Updated Value takes typing. The check box is not user-checkable:
      // the grid would flip it on a click besides the dialog's own one toggle
      // per click; Space toggles it through the dialog (eventFilter).
      Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
      if (column == EepromColumn::UpdatedValue) flags |= Qt::ItemIsEditable;
      cell->setFlags(flags);
      if (item != nullptr) {
        // Every item row starts checked.
        if (column == EepromColumn::Check) cell->setData(Qt::CheckStateRole, Qt::Checked);
        if (column == EepromColumn::Name) cell->setText(Latin1(item->Name));
        if (column == EepromColumn::Remark) cell->setText(Latin1(item->Remark));
      }
      grid.setItem(row - 1, column, cell);
    }
  }
  // Qt's cell row is shifted by one to the grid's numbering; a header click is passed as row 0.
  connect(&grid, &QTableWidget::cellClicked, this,
          [this](int row, int column) { EEPROMAdvStringGridClickCell(row + 1, column); });
  connect(grid.horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int column) { EEPROMAdvStringGridClickCell(0, column); });
  // The keyboard as the mouse: arrowing onto Updated Value lets F2 or typing
  // edit it (without the click's other effects); Tab leaves the grid.
  connect(&grid, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
    // The current row is -1 when there is no current cell, and the triggers are then left
    // unchanged.
    if (row < 0) return;
    EEPROMAdvStringGrid->setEditTriggers(column == EepromColumn::UpdatedValue
                                             ? QAbstractItemView::AllEditTriggers
                                             : QAbstractItemView::NoEditTriggers);
  });
  grid.setTabKeyNavigation(false);
  grid.installEventFilter(this);

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  Memo1->setFont(
      Font({QStringLiteral("Courier New"), QStringLiteral("DejaVu Sans Mono")}, 11, false));
  ResetMemo();

  LineLabel = new QLabel(this);
  LineLabel->setObjectName(QStringLiteral("LineLabel"));
  LineLabel->setContentsMargins(6, 2, 6, 2);
  // A module set to another rate than the line's is still found, and named.
  sequencer_.SetOtherRates(
      {modbus_timing::kSupportedBauds.begin(), modbus_timing::kSupportedBauds.end()});

  ReadTransparentButton = MakeButton(QStringLiteral("ReadTransparentButton"),
                                     QStringLiteral("Read"), EepromReadGlyph(), this);
  WriteTransparentButton = MakeButton(QStringLiteral("WriteTransparentButton"),
                                      QStringLiteral("Write"), EepromWriteGlyph(), this);
  DefaultTransparentButton = MakeButton(QStringLiteral("DefaultTransparentButton"),
                                        QStringLiteral("Default"), EepromDefaultGlyph(), this);
  TransparentButton1 = MakeButton(QStringLiteral("TransparentButton1"), QStringLiteral("Exit"),
                                  EepromExitGlyph(), this);
  connect(ReadTransparentButton, &QAbstractButton::clicked, this,
          &TEEPROMForm::ReadTransparentButtonClick);
  connect(WriteTransparentButton, &QAbstractButton::clicked, this,
          &TEEPROMForm::WriteTransparentButtonClick);
  connect(DefaultTransparentButton, &QAbstractButton::clicked, this,
          &TEEPROMForm::DefaultTransparentButtonClick);
  connect(TransparentButton1, &QAbstractButton::clicked, this,
          &TEEPROMForm::TransparentButton1Click);

  auto* bottom = new QWidget(this);
  bottom->setFixedHeight(kBottomPanelHeight);
  auto* panel = new QHBoxLayout(bottom);
  panel->setContentsMargins(4, 4, 4, 4);
  panel->setSpacing(4);
  panel->addWidget(Memo1, 1);
  for (GlyphButton* button : {ReadTransparentButton, WriteTransparentButton,
                              DefaultTransparentButton, TransparentButton1}) {
    panel->addWidget(button);
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(&grid, 1);
  layout->addWidget(LineLabel);
  layout->addWidget(bottom);
}

// The destructor body runs before the members, the sequencer included, are destroyed, so the line
// gets the job back while it is still whole.
TEEPROMForm::~TEEPROMForm() {
  line_.Return(*this);
}

void TEEPROMForm::ResetMemo() {
  Memo1->setPlainText(
      QStringLiteral("Read:  Read the value from the TQ-31's EEPROM\n"
                     "Write: Write the data which item checked to TQ-31's \n"
                     "EEPROM"));
}

// The settings are read on every call, so a change made in Communication Setup shows on the next
// show or run.
void TEEPROMForm::ShowLine() {
  LineLabel->setText(QStringLiteral("Port %1 at %2 baud, as set in Communication Setup")
                         .arg(QString::fromStdString(line_.Settings().PortName))
                         .arg(line_.Settings().Baud));
}

void TEEPROMForm::showEvent(QShowEvent* event) {
  ShowLine();
  QDialog::showEvent(event);
}

// Row 0, the heading, maps to table row -1, which has no item, so it reads as unchecked, as do
// rows without a box.
bool TEEPROMForm::Checked(int row) const {
  const QTableWidgetItem* cell = EEPROMAdvStringGrid->item(row - 1, EepromColumn::Check);
  return cell != nullptr && cell->data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

void TEEPROMForm::SetChecked(int row, bool checked) {
  QTableWidgetItem* cell = EEPROMAdvStringGrid->item(row - 1, EepromColumn::Check);
  // Rows without an item have no box, and get none.
  if (cell == nullptr || !cell->data(Qt::CheckStateRole).isValid()) return;
  cell->setData(Qt::CheckStateRole, checked ? Qt::Checked : Qt::Unchecked);
}

// True after a click or arrow key has landed on an item's Updated Value cell.
bool TEEPROMForm::EditingOn() const {
  return EEPROMAdvStringGrid->editTriggers() != QAbstractItemView::NoEditTriggers;
}

// Any click first sets the edit triggers, so only an item row's Updated Value can be edited.
// Clicking the heading's check column sets every box to the opposite of row 1's state: with row 1
// checked, all become unchecked. Clicking the Current Value heading starts a Read, and clicking a
// row's check cell toggles only that row.
void TEEPROMForm::EEPROMAdvStringGridClickCell(int row, int column) {
  const bool editing = row > 0 && column == EepromColumn::UpdatedValue;
  EEPROMAdvStringGrid->setEditTriggers(editing ? QAbstractItemView::AllEditTriggers
                                               : QAbstractItemView::NoEditTriggers);
  if (row == 0 && column == EepromColumn::Check) {
    const bool check = !Checked(1);
    for (int r = 1; r < kEepromGridRows; ++r) SetChecked(r, check);
  } else if (row == 0 && column == EepromColumn::CurrentValue) {
    ReadTransparentButtonClick();
  } else if (row > 0 && column == EepromColumn::Check) {
    SetChecked(row, !Checked(row));
  }
}

// Returning true swallows the Space so the grid does not act on it too; other events go to
// QDialog.
bool TEEPROMForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == EEPROMAdvStringGrid && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space &&
      EEPROMAdvStringGrid->currentColumn() == EepromColumn::Check &&
      EEPROMAdvStringGrid->currentRow() >= 0) {
    const int row = EEPROMAdvStringGrid->currentRow() + 1;
    SetChecked(row, !Checked(row));
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// One entry per item, in EepromItems order, unchecked ones included. A missing cell gives an empty
// value, and the text is converted to Latin-1.
std::vector<EepromEdit> TEEPROMForm::Edits() const {
  std::vector<EepromEdit> edits;
  for (const EepromItem& item : EepromItems()) {
    const QTableWidgetItem* cell =
        EEPROMAdvStringGrid->item(item.Row - 1, EepromColumn::UpdatedValue);
    edits.push_back({item.Row, Checked(item.Row),
                     cell != nullptr ? cell->text().toLatin1().toStdString() : std::string()});
  }
  return edits;
}

// A click during a run is ignored; the button is disabled then as well.
void TEEPROMForm::ReadTransparentButtonClick() {
  if (sequencer_.Running()) return;
  Run([this](std::chrono::microseconds now) { return sequencer_.StartRead(now); });
}

void TEEPROMForm::WriteTransparentButtonClick() {
  if (sequencer_.Running()) return;
  // The edits are copied out before the run starts, and the lambda reads them by reference.
  const std::vector<EepromEdit> edits = Edits();
  try {
    Run([this, &edits](std::chrono::microseconds now) {
      return sequencer_.StartWrite(edits, now);
    });
  } catch (const EepromInputError& error) {
    // An EepromInputError raised under Run is shown both in the memo, under the help text, and
    // through ShowMessage.
    ResetMemo();
    Memo1->appendPlainText(QString::fromLatin1(error.what()));
    if (ShowMessage) ShowMessage(QString::fromLatin1(error.what()));
  }
}

void TEEPROMForm::DefaultTransparentButtonClick() {
  if (sequencer_.Running()) return;
  Run([this](std::chrono::microseconds now) { return sequencer_.StartDefault(now); });
}

// start_ is stored before Lend because Lend calls Begin, which runs start_. A port that cannot be
// had ends as a report carrying only PortProblem, so it takes the same path as any ended sequence.
void TEEPROMForm::Run(std::function<bool(std::chrono::microseconds now)> start) {
  start_ = std::move(start);
  try {
    line_.Lend(*this);  // opens the port and calls Begin
  } catch (const PortError& error) {
    EepromReport refused;
    refused.PortProblem = error.what();
    SequenceEnded(refused);
    return;
  }
  ShowLine();
  // A start that failed at once (the port) has ended already.
  if (sequencer_.Running()) ShowRunning(true);
}

// The bool that the start returns is not used here.
void TEEPROMForm::Begin(std::chrono::microseconds now) {
  start_(now);
}

// Each LineJob callback passes straight through to the sequencer, which keeps all timing and
// protocol state.
void TEEPROMForm::Received(std::span<const std::uint8_t> bytes, std::chrono::microseconds now) {
  sequencer_.OnReceived(bytes, now);
}

void TEEPROMForm::Tick(std::chrono::microseconds now) {
  sequencer_.Tick(now);
}

std::optional<std::chrono::microseconds> TEEPROMForm::NextDue() const {
  return sequencer_.NextDue();
}

// The sequencer names the item it stopped at.
void TEEPROMForm::PortLost(const std::string&) {
  sequencer_.PortLost();
}

// The line treats the job as finished as soon as the sequencer is no longer running.
bool TEEPROMForm::Done() const {
  return !sequencer_.Running();
}

// Exit is left enabled so the dialog can be closed during a run.
void TEEPROMForm::ShowRunning(bool running) {
  for (GlyphButton* button :
       {ReadTransparentButton, WriteTransparentButton, DefaultTransparentButton}) {
    button->setEnabled(!running);
  }
  if (running) {
    ResetMemo();
    Memo1->appendPlainText(QStringLiteral("Working ..."));
  }
}

// A readable value also clears any tooltip and red colour left by an earlier failed read of the
// same item.
void TEEPROMForm::CurrentValuesRefreshed() {
  for (const EepromItem& item : EepromItems()) {
    QTableWidgetItem* cell = EEPROMAdvStringGrid->item(item.Row - 1, EepromColumn::CurrentValue);
    const EepromReading& read = sequencer_.CurrentValue(item.Row);
    if (read.Value) {
      cell->setText(QString::fromStdString(EepromValueText(*read.Value)));
      cell->setToolTip(QString());
      cell->setForeground(QBrush());
    } else {
      cell->setText(kUnreadable);
      cell->setToolTip(QStringLiteral("Could not be read: %1").arg(Latin1(read.Problem)));
      cell->setForeground(QBrush(Qt::red));
    }
  }
}

// The memo is rebuilt in a fixed order: help text, then either the port problem or a "Done" line,
// then the baud note, then the problems, then the notes. When there is no port problem and the
// report is not Ok, no summary line appears and the problem lines speak for themselves.
void TEEPROMForm::SequenceEnded(const EepromReport& report) {
  ShowRunning(false);
  ResetMemo();
  if (!report.PortProblem.empty()) {
    // The port problem text is decoded as local 8-bit, while item texts elsewhere go through
    // Latin1.
    const QString text =
        QStringLiteral("Stopped: %1")
            .arg(QString::fromLocal8Bit(report.PortProblem.data(),
                                        static_cast<qsizetype>(report.PortProblem.size())));
    Memo1->appendPlainText(text);
    if (ShowMessage) ShowMessage(text);
  } else if (report.Ok()) {
    Memo1->appendPlainText(report.Operation == kEepromRead
                               ? QStringLiteral("Done: all items read.")
                               : QStringLiteral("Done: written, read back and verified."));
  }
  // A nonzero AnsweredBaud means the module was found at a rate other than the line's own. The
  // "none answered" note is suppressed when the port itself failed.
  if (report.AnsweredBaud != 0) {
    Memo1->appendPlainText(
        QStringLiteral("The module did not answer at %1 baud but did at %2 baud, which this "
                       "used: set %2 in Communication Setup.")
            .arg(report.OwnBaud)
            .arg(report.AnsweredBaud));
  } else if (report.OtherRatesTried && report.PortProblem.empty()) {
    Memo1->appendPlainText(
        QStringLiteral("The module answered at none of the rates (%1 baud set in "
                       "Communication Setup, and the others).")
            .arg(report.OwnBaud));
  }
  for (const std::string& line : report.Problems) Memo1->appendPlainText(Latin1(line));
  for (const std::string& line : report.Notes) Memo1->appendPlainText(Latin1(line));
  // Set by done when the dialog was closed mid-sequence; the deferred close happens only once.
  if (closePortWhenIdle_) {
    closePortWhenIdle_ = false;
    line_.Close();
  }
}

void TEEPROMForm::TransparentButton1Click() {
  close();
}

// The dialog closes at once either way; only the closing of the port waits for the run to end.
void TEEPROMForm::done(int result) {
  if (sequencer_.Running()) {
    // Closing the port now would cut off the reply under way.
    closePortWhenIdle_ = true;
  } else if (!line_.Busy()) {
    line_.Close();  // one another job holds stays open
  }
  QDialog::done(result);
}

}  // namespace corvane
