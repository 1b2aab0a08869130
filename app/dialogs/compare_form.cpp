/*
 * Fills a read-only table with one row for each EDS difference: what differs, the value in the
 * window and the value in the file. Each cell's tooltip holds the difference's full line, and the
 * summary text sits beneath the table. The constructor builds the widgets and layout once.
 * SetComparison fills them from a difference list, setting the row count to that list's length
 * before writing every cell.
 */
#include "app/dialogs/compare_form.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "eds/eds_table.h"
#include "widgets/latin1_text.h"
#include "widgets/window_frames.h"

namespace corvane {
namespace {

// "Param57 DC BRAKE CURRENT: maximum" out of the difference's line.
QString What(const EdsDifference& d) {
  // Keeps the line's text up to its first ": ", or the whole line when it has none. For example,
  // "Param57 DC BRAKE CURRENT: 5" with Field "maximum" gives "Param57 DC BRAKE CURRENT: maximum".
  QString what = Latin1(d.Line.substr(0, d.Line.find(": ")));
  if (!d.Field.empty()) what += QStringLiteral(": ") + Latin1(d.Field);
  if (d.DateOnly) what += QStringLiteral(" ") + Latin1(DateOnlyMark(d));
  return what;
}

// Additions mean the file has something the window lacks, so the window's cell shows "(not there)"
// instead of Old.
bool OnlyInFile(const EdsDifference& d) {
  return d.Kind == EdsDifferenceKind::KeywordAdded || d.Kind == EdsDifferenceKind::ParameterAdded ||
         d.Kind == EdsDifferenceKind::GroupAdded;
}

// Removals are the reverse: the file's cell shows "(not there)" instead of New.
bool OnlyInWindow(const EdsDifference& d) {
  return d.Kind == EdsDifferenceKind::KeywordRemoved ||
         d.Kind == EdsDifferenceKind::ParameterRemoved || d.Kind == EdsDifferenceKind::GroupRemoved;
}

}  // namespace

TCompareForm::TCompareForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Compare with EDS File"));
  setWindowFlags(kDialogFrame);

  file_ = new QLabel(this);
  file_->setWordWrap(true);
  // The table starts with no rows; SetComparison sizes it to the list.
  table_ = new QTableWidget(0, 3, this);
  table_->setHorizontalHeaderLabels(
      {QStringLiteral("What"), QStringLiteral("In the window"), QStringLiteral("In the file")});
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->verticalHeader()->setVisible(false);
  // One line a difference; the tool tip holds the whole of it.
  table_->setWordWrap(false);
  table_->verticalHeader()->setDefaultSectionSize(kDefaultRowHeight);
  table_->horizontalHeader()->setStretchLastSection(true);
  summary_ = new QLabel(this);
  summary_->setWordWrap(true);
  buttons_ = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(file_);
  layout->addWidget(table_, 1);
  layout->addWidget(summary_);
  layout->addWidget(buttons_);
  // The word-wrapped labels make the layout size the dialog by its width, which
  // leaves the table a few rows: the table keeps room for a screenful.
  table_->setMinimumHeight(12 * kDefaultRowHeight);
  setMinimumWidth(640);
  resize(sizeHint());
}

void TCompareForm::SetComparison(const QString& fileName,
                                 const std::vector<EdsDifference>& differences) {
  file_->setText(QStringLiteral("The EDS in the window compared with %1")
                     .arg(QDir::toNativeSeparators(fileName)));
  // Rows exist before setItem fills them, one row for each difference, in the list's order.
  table_->setRowCount(static_cast<int>(differences.size()));
  const QString absent = QStringLiteral("(not there)");
  int row = 0;
  for (const EdsDifference& d : differences) {
    const QString inWindow = OnlyInFile(d) ? absent : Latin1(d.Old);
    const QString inFile = OnlyInWindow(d) ? absent : Latin1(d.New);
    const QString cells[] = {What(d), inWindow, inFile};
    for (int column = 0; column < 3; ++column) {
      auto* item = new QTableWidgetItem(cells[column]);
      // The truncated first column and unwrapped values can hide text, so every cell carries the
      // full line.
      item->setToolTip(Latin1(d.Line));
      table_->setItem(row, column, item);
    }
    ++row;
  }
  table_->resizeColumnToContents(0);
  // The two values share what the first column leaves.
  table_->setColumnWidth(1, std::max(120, (sizeHint().width() - table_->columnWidth(0) - 40) / 2));
  summary_->setText(Latin1(DiffSummary(differences)));
}

}  // namespace corvane
