/*
 * Stores the cells as rows, each a vector with one string per column, and tells subscribed views
 * of every change after making it. Each cell access runs CheckCell first, so a bad address throws
 * before anything is written or notified. Row-count changes and column clears are bracketed by an
 * about-to and a done notice; SetCell sends one Cell notice.
 */
#include "eds/eds_table.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

namespace corvane {

EdsTable::EdsTable(std::vector<int> columnWidths, int rowCount, int rowHeight)
    : columnWidths_(std::move(columnWidths)), rowHeight_(rowHeight) {
  // Both checks keep the column count and the heading row from ever being zero, which
  // CheckCell(column, 0) in the other members relies on.
  if (columnWidths_.empty()) throw std::invalid_argument("An EDS table needs at least one column");
  if (rowCount < 1) throw std::invalid_argument("An EDS table needs its heading row");
  rows_.assign(static_cast<std::size_t>(rowCount), std::vector<std::string>(columnWidths_.size()));
}

void EdsTable::SetRowCount(int rowCount) {
  if (rowCount < 1) {
    throw std::invalid_argument("Row count " + std::to_string(rowCount) +
                                " would remove the heading row");
  }
  const int oldCount = RowCount();
  // An unchanged count sends no notices.
  if (rowCount == oldCount) return;
  handlers_.Notify({TableChange::Kind::RowCountAboutToChange, 0, 0, oldCount, rowCount});
  rows_.resize(static_cast<std::size_t>(rowCount), std::vector<std::string>(columnWidths_.size()));
  handlers_.Notify({TableChange::Kind::RowCountChanged, 0, 0, oldCount, rowCount});
}

void EdsTable::CheckCell(int column, int row) const {
  if (column < 0 || column >= ColumnCount() || row < 0 || row >= RowCount()) {
    throw std::out_of_range("Cell (" + std::to_string(column) + ", " + std::to_string(row) +
                            ") lies outside a table of " + std::to_string(ColumnCount()) +
                            " columns and " + std::to_string(RowCount()) + " rows");
  }
}

const std::string& EdsTable::Cell(int column, int row) const {
  CheckCell(column, row);
  return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

void EdsTable::SetCell(int column, int row, std::string text) {
  CheckCell(column, row);
  rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = std::move(text);
  handlers_.Notify({TableChange::Kind::Cell, column, row, 0, 0});
}

void EdsTable::ClearColumn(int column, int firstRow) {
  // Row 0 always exists, so this checks only the column.
  CheckCell(column, 0);
  handlers_.Notify({TableChange::Kind::AboutToReset, 0, 0, 0, 0});
  // A negative firstRow clears from row 0, headings included; one past the end clears nothing yet
  // still sends both notices.
  for (std::size_t row = static_cast<std::size_t>(std::max(firstRow, 0)); row < rows_.size();
       ++row) {
    rows_[row][static_cast<std::size_t>(column)].clear();
  }
  handlers_.Notify({TableChange::Kind::ResetDone, 0, 0, 0, 0});
}

int EdsTable::ColumnWidth(int column) const {
  CheckCell(column, 0);
  return columnWidths_[static_cast<std::size_t>(column)];
}

}  // namespace corvane
