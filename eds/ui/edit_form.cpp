#include "eds/ui/edit_form.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "eds/eds_table.h"
#include "eds/ui/eds_pictures.h"
#include "widgets/banded_grid.h"
#include "widgets/glyph_button.h"
#include "widgets/glyphs.h"
#include "widgets/latin1_text.h"
#include "widgets/window_frames.h"

namespace corvane {

namespace {

enum GridColumn { KeywordColumn, NameColumn, DefaultColumn, MinColumn, MaxColumn, UnitsColumn };
constexpr int kColumnWidths[] = {92, 123, 64, 61, 64, 93};

bool EditableColumn(int column) {
  return column == DefaultColumn || column == MaxColumn;
}

QLabel* MakeBanner(QWidget* parent) {
  auto* banner = new QLabel(
      QStringLiteral("Please modify the parameter(s) to fit the rule: min < default < max"),
      parent);
  banner->setObjectName(QStringLiteral("Panel1"));
  banner->setFixedHeight(66);
  banner->setAlignment(Qt::AlignCenter);
  banner->setWordWrap(true);
  banner->setAutoFillBackground(true);
  QPalette palette = banner->palette();
  palette.setColor(QPalette::Window, Qt::red);
  palette.setColor(QPalette::WindowText, Qt::white);
  banner->setPalette(palette);
  banner->setFont(GridFont(16, true));
  return banner;
}

}  // namespace

TEditForm::TEditForm(EdsTable& paramTable, QWidget* parent)
    : QDialog(parent), paramTable_(&paramTable) {
  setWindowTitle(QStringLiteral("Edit"));
  // A dialog's frame: a title and a close box (which asks as OK does), nothing
  // to minimise or maximise it with.
  setWindowFlags(kDialogFrame);
  resize(561, 249);
  ShowMessage = [this](const QString& caption, const QString& text) {
    QMessageBox::information(this, caption, text);
  };
  AskUnapplied = [this](const QString& question) {
    switch (QMessageBox::question(this, QStringLiteral("Edit"), question,
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                  QMessageBox::Yes)) {
      case QMessageBox::Yes:
        return Unapplied::Apply;
      case QMessageBox::No:
        return Unapplied::Drop;
      default:
        return Unapplied::Stay;
    }
  };

  Panel1 = MakeBanner(this);

  ParameterAdvStringGrid = new QTableWidget(0, 6, this);
  ParameterAdvStringGrid->setObjectName(QStringLiteral("ParameterAdvStringGrid"));
  QTableWidget& grid = *ParameterAdvStringGrid;
  grid.setHorizontalHeaderLabels({QString(), QStringLiteral("Parameter Name"),
                                  QStringLiteral("Default"), QStringLiteral("Min"),
                                  QStringLiteral("Max"), QStringLiteral("Units")});
  StyleBandedGrid(grid, 21);
  grid.horizontalHeader()->setStretchLastSection(true);
  for (int column = 0; column < 6; ++column) grid.setColumnWidth(column, kColumnWidths[column]);
  grid.setSelectionMode(QAbstractItemView::ContiguousSelection);
  // The headings are the grid's header, so its data row r is dialog row r + 1.
  connect(&grid, &QTableWidget::cellClicked, this,
          [this](int row, int column) { ParameterAdvStringGridClickCell(row + 1, column); });
  connect(grid.horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int column) { ParameterAdvStringGridClickCell(0, column); });
  // The keyboard as the mouse: arrowing onto Default or Max switches editing on,
  // so F2 or typing edits the cell; Tab leaves the grid for the buttons.
  connect(&grid, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
    if (row >= 0) ParameterAdvStringGridClickCell(row + 1, column);
  });
  grid.setTabKeyNavigation(false);

  UpdateTransparentButton = new GlyphButton(QStringLiteral("Update"), UpdateGlyph(), this);
  UpdateTransparentButton->setObjectName(QStringLiteral("UpdateTransparentButton"));
  UpdateTransparentButton->setFixedSize(45, 54);
  OKTransparentButton = new GlyphButton(QStringLiteral("OK"), OkGlyph(), this);
  OKTransparentButton->setObjectName(QStringLiteral("OKTransparentButton"));
  OKTransparentButton->setFixedSize(45, 50);
  OKTransparentButton->SetHandCursor(true);
  connect(UpdateTransparentButton, &QAbstractButton::clicked, this,
          &TEditForm::UpdateTransparentButtonClick);
  connect(OKTransparentButton, &QAbstractButton::clicked, this,
          &TEditForm::OKTransparentButtonClick);

  auto* buttons = new QVBoxLayout;
  buttons->setContentsMargins(2, 2, 2, 2);
  buttons->addWidget(UpdateTransparentButton);
  buttons->addWidget(OKTransparentButton);
  buttons->addStretch();
  auto* panel2 = new QHBoxLayout;
  panel2->setContentsMargins(0, 0, 0, 0);
  panel2->addWidget(&grid, 1);
  panel2->addLayout(buttons);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Panel1);
  layout->addLayout(panel2, 1);
  // Small enough for any screen, large enough that the banner, a few rows and
  // both buttons always show.
  setMinimumSize(360, 66 + 54 + 50 + 24);
}

void TEditForm::SetRows(const std::vector<RangeRow>& rows) {
  if (rows.empty()) return;
  QTableWidget& grid = *ParameterAdvStringGrid;
  // Nothing of an earlier opening stays selected or current: the dialog opens
  // on the new rows with none chosen.
  grid.clearSelection();
  grid.setCurrentItem(nullptr);
  grid.setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < grid.rowCount(); ++r) {
    const RangeRow& row = rows[static_cast<std::size_t>(r)];
    const std::string* cells[] = {&row.Keyword, &row.Name, &row.Default,
                                  &row.Min,     &row.Max,  &row.Units};
    for (int column = 0; column < 6; ++column) {
      QString text = Latin1(*cells[column]);
      // Names and units keep the drive's zero padding; the grid shows none.
      if (!EditableColumn(column)) text.remove(QChar(0));
      auto* item = new QTableWidgetItem(text);
      // Only Default and Max take typing; the rest is there to read.
      Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
      if (EditableColumn(column)) flags |= Qt::ItemIsEditable;
      item->setFlags(flags);
      if (column == KeywordColumn) item->setFont(GridFont(13, true));
      grid.setItem(r, column, item);
    }
  }
  applied_ = Rows();  // as the grid shows them: names without their padding
}

std::vector<RangeRow> TEditForm::Rows() const {
  const QTableWidget& grid = *ParameterAdvStringGrid;
  const auto cell = [&](int row, int column) {
    const QTableWidgetItem* item = grid.item(row, column);
    return item != nullptr ? item->text().toLatin1().toStdString() : std::string();
  };
  std::vector<RangeRow> rows;
  for (int r = 0; r < grid.rowCount(); ++r) {
    rows.push_back({cell(r, KeywordColumn), cell(r, NameColumn), cell(r, DefaultColumn),
                    cell(r, MinColumn), cell(r, MaxColumn), cell(r, UnitsColumn)});
  }
  return rows;
}

bool TEditForm::EditingOn() const {
  return ParameterAdvStringGrid->editTriggers() != QAbstractItemView::NoEditTriggers;
}

void TEditForm::ParameterAdvStringGridClickCell(int row, int column) {
  // row counts the heading row as 0, as the grid's rows 1 and up hold parameters.
  const bool on = row != 0 && EditableColumn(column);
  ParameterAdvStringGrid->setEditTriggers(on ? QAbstractItemView::AllEditTriggers
                                             : QAbstractItemView::NoEditTriggers);
}

void TEditForm::UpdateTransparentButtonClick() {
  Apply();
}

bool TEditForm::Apply() {
  const std::vector<RangeRow> rows = Rows();
  const RangeUpdate update = ApplyRangeCorrections(rows, *paramTable_);
  // What was written is the new starting point, up to the row that stopped it.
  for (std::size_t k = 0; k < update.WrittenRows && k < applied_.size(); ++k) applied_[k] = rows[k];
  QString written;
  if (!update.Written.empty()) {
    written = QStringLiteral("Written to the parameter table:");
    for (const std::string& line : update.Written) {
      written += QStringLiteral("\n") + QString::fromLatin1(line.c_str());
    }
  }
  const QString message = QString::fromLatin1(update.Message.c_str());
  const QString withWritten =
      written.isEmpty() ? message : message + QStringLiteral("\n\n") + written;
  switch (update.Outcome) {
    case RangeOutcome::AllWritten:
      ShowMessage(QStringLiteral("Update"),
                  written.isEmpty() ? QStringLiteral("There was nothing to write.") : written);
      return true;
    case RangeOutcome::WrongRange:
      ShowMessage(QStringLiteral("Close"), withWritten);
      return false;
    case RangeOutcome::Invalid:
      ShowMessage(QStringLiteral("Edit"), withWritten);
      return false;
  }
  return false;
}

bool TEditForm::HasUnappliedValues() const {
  return Rows() != applied_;
}

bool TEditForm::MayClose() {
  // A cell still being edited counts: its text goes into the grid first.
  if (QWidget* editor = ParameterAdvStringGrid->focusWidget();
      editor != nullptr && editor != ParameterAdvStringGrid) {
    ParameterAdvStringGrid->setFocus();
  }
  if (!HasUnappliedValues() || !AskUnapplied) return true;
  switch (AskUnapplied(QStringLiteral(
      "The values you typed have not been written to the parameter table. Write them now?"))) {
    case Unapplied::Apply:
      return Apply();
    case Unapplied::Drop:
      return true;
    case Unapplied::Stay:
      return false;
  }
  return false;
}

void TEditForm::OKTransparentButtonClick() {
  if (MayClose()) accept();
}

void TEditForm::reject() {
  if (MayClose()) QDialog::reject();
}

}  // namespace corvane
