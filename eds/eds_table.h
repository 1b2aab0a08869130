#pragma once
// One grid of the EDS document: cells of single-byte text addressed (column, row)
// from 0, row 0 the heading row and column 0 the keyword column. Views bind to
// it through Subscribe; the table is the only copy of the cells.

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/subscription.h"

namespace corvane {

// Every grid of the document uses the grid default of 24 pixels per row.
inline constexpr int kDefaultRowHeight = 24;

// What a table's views are told, in the order it happens.
struct TableChange {
  enum class Kind {
    Cell,  // Column, Row
    // Bracket a row-count change (OldCount, NewCount): rows are added at or
    // cut from the end.
    RowCountAboutToChange,
    RowCountChanged,
    // Bracket a change of many cells at once (no row-count change inside).
    AboutToReset,
    ResetDone,
  };
  Kind What = Kind::Cell;
  int Column = 0;
  int Row = 0;
  int OldCount = 0;
  int NewCount = 0;
};

class EdsTable {
 public:
  // One column per width (pixels, for the views); rowCount includes the heading row.
  EdsTable(std::vector<int> columnWidths, int rowCount, int rowHeight = kDefaultRowHeight);
  EdsTable(const EdsTable&) = delete;
  EdsTable& operator=(const EdsTable&) = delete;

  int ColumnCount() const { return static_cast<int>(columnWidths_.size()); }
  int RowCount() const { return static_cast<int>(rows_.size()); }

  // Growing adds empty rows at the end; shrinking drops the cut rows with their
  // cells, so nothing of them comes back when the table grows again. The heading
  // row always stays: a count below 1 throws std::invalid_argument.
  void SetRowCount(int rowCount);

  // Both throw std::out_of_range for a cell outside the table.
  const std::string& Cell(int column, int row) const;
  void SetCell(int column, int row, std::string text);

  // Empties one column in rows firstRow to the last row (one reset for views).
  void ClearColumn(int column, int firstRow = 1);

  int ColumnWidth(int column) const;
  const std::vector<int>& ColumnWidths() const { return columnWidths_; }
  int RowHeight() const { return rowHeight_; }

  [[nodiscard]] Subscription Subscribe(std::function<void(const TableChange&)> handler) {
    return handlers_.Add(std::move(handler));
  }

 private:
  void CheckCell(int column, int row) const;

  std::vector<int> columnWidths_;
  int rowHeight_;
  std::vector<std::vector<std::string>> rows_;
  HandlerList<const TableChange&> handlers_;
};

}  // namespace corvane
