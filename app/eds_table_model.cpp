/*
 * Serves one EdsTable to Qt views, its row 0 and column 0 becoming the headers, and turns the
 * table's change notifications into model signals. An edit goes into the table by SetCell and
 * reaches the views only through that notification. Row-count changes come as an about-to and a
 * done notification, mapped to Qt's begin and end insert or remove calls, which must pair. Show
 * moves the model to another table inside a model reset.
 */
#include "app/eds_table_model.h"

#include <QSize>

#include "widgets/latin1_text.h"

namespace corvane {

EdsTableModel::EdsTableModel(EdsTable& table, Editing editing, QObject* parent,
                             std::function<bool()> locked)
    : QAbstractTableModel(parent),
      table_(&table),
      editing_(editing),
      locked_(std::move(locked)),
      subscription_(table.Subscribe([this](const TableChange& change) { TableChanged(change); })) {}

// The subscription is replaced by one on the new table within the reset, so views re-read
// everything when endResetModel runs.
void EdsTableModel::Show(EdsTable& table) {
  beginResetModel();
  subscription_ = table.Subscribe([this](const TableChange& change) { TableChanged(change); });
  table_ = &table;
  endResetModel();
}

void EdsTableModel::TableChanged(const TableChange& change) {
  switch (change.What) {
    case TableChange::Kind::Cell:
      CellChanged(change.Column, change.Row);
      break;
    case TableChange::Kind::RowCountAboutToChange:
      RowCountAboutToChange(change.OldCount, change.NewCount);
      break;
    case TableChange::Kind::RowCountChanged:
      RowCountChanged(change.OldCount, change.NewCount);
      break;
    // Nothing to do before a reset: the shape stays, and ResetDone repaints afterwards.
    case TableChange::Kind::AboutToReset:
      break;
    case TableChange::Kind::ResetDone:
      ResetDone();
      break;
  }
}

int EdsTableModel::rowCount(const QModelIndex& parent) const {
  // One less for the heading row: a table of 5 rows gives 4 model rows.
  return parent.isValid() ? 0 : table_->RowCount() - 1;
}

int EdsTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : table_->ColumnCount() - 1;
}

QVariant EdsTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
  QString text = Latin1(table_->Cell(index.column() + 1, index.row() + 1));
  // Drives pad names with zero bytes; the cell keeps them, the grid shows none.
  if (role == Qt::DisplayRole) text.remove(QChar(0));
  return text;
}

QVariant EdsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  const bool horizontal = orientation == Qt::Horizontal;
  const int column = horizontal ? section + 1 : 0;
  const int row = horizontal ? 0 : section + 1;
  // Horizontal section s is table column s + 1 of row 0, vertical section s is row s + 1 of column
  // 0; anything outside the table gives no data.
  if (column >= table_->ColumnCount() || row >= table_->RowCount() || section < 0) return {};
  switch (role) {
    case Qt::DisplayRole:
      return Latin1(table_->Cell(column, row));
    case Qt::TextAlignmentRole:
      // The headings centre themselves with leading blanks.
      return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::SizeHintRole:
      return horizontal ? QSize(table_->ColumnWidth(column), table_->RowHeight())
                        : QSize(table_->ColumnWidth(0), table_->RowHeight());
    default:
      return {};
  }
}

Qt::ItemFlags EdsTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // The lock is asked on every call, so a document turning view-only takes effect at the next
  // query.
  if (editing_ == Editing::Editable && !(locked_ && locked_())) f |= Qt::ItemIsEditable;
  return f;
}

bool EdsTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  // Goes through flags, so a read-only or locked table refuses setData from code as well as from
  // an editor.
  if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) {
    return false;
  }
  table_->SetCell(index.column() + 1, index.row() + 1, value.toString().toLatin1().toStdString());
  return true;  // the table's notification has told the views
}

void EdsTableModel::CellChanged(int column, int row) {
  // The corner cell has no place in the model; a heading-row cell maps to horizontal section
  // column - 1, a keyword cell to vertical section row - 1.
  if (row == 0 && column == 0) return;
  if (row == 0) {
    emit headerDataChanged(Qt::Horizontal, column - 1, column - 1);
  } else if (column == 0) {
    emit headerDataChanged(Qt::Vertical, row - 1, row - 1);
  } else {
    const QModelIndex cell = index(row - 1, column - 1);
    emit dataChanged(cell, cell, {Qt::DisplayRole, Qt::EditRole});
  }
}

void EdsTableModel::RowCountAboutToChange(int oldCount, int newCount) {
  if (newCount > oldCount) {
    // Counts include the heading row: growing 5 to 8 inserts model rows 4 to 6, shrinking 8 to 5
    // removes the same rows.
    beginInsertRows({}, oldCount - 1, newCount - 2);
  } else {
    beginRemoveRows({}, newCount - 1, oldCount - 2);
  }
}

// Must follow the matching RowCountAboutToChange with the same counts, so the end call pairs with
// the begin call opened there.
void EdsTableModel::RowCountChanged(int oldCount, int newCount) {
  if (newCount > oldCount) {
    endInsertRows();
  } else {
    endRemoveRows();
  }
}

void EdsTableModel::ResetDone() {
  // Many cells changed but not the shape: repaint everything, keep the view's place.
  if (rowCount() > 0 && columnCount() > 0) {
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
  }
  emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
  if (rowCount() > 0) emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
}

}  // namespace corvane
