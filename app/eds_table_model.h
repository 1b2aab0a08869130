#pragma once
// A Qt model over one grid of the EdsDocument. The heading row and the keyword
// column become the view's headers, so they stay in place while the data
// scrolls and can never be edited; model cell (r, c) is table cell (c + 1, r + 1).

#include <QAbstractTableModel>

#include <functional>

#include "eds/eds_table.h"

namespace corvane {

class EdsTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum class Editing { ReadOnly, Editable };

  // locked, when given, says whether an editable table takes no edits for
  // now (the document's tables are for viewing only).
  EdsTableModel(EdsTable& table, Editing editing, QObject* parent = nullptr,
                std::function<bool()> locked = {});

  EdsTable& Table() const { return *table_; }
  // Shows table in place of the one shown so far (another document's).
  void Show(EdsTable& table);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

 private:
  void TableChanged(const TableChange& change);
  void CellChanged(int column, int row);
  void RowCountAboutToChange(int oldCount, int newCount);
  void RowCountChanged(int oldCount, int newCount);
  void ResetDone();

  EdsTable* table_;
  Editing editing_;
  std::function<bool()> locked_;
  Subscription subscription_;
};

}  // namespace corvane
