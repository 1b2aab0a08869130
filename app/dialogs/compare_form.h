#pragma once
// The differences between the EDS in the window and an EDS file, one row each
// (what, the value in the window, the value in the file), with the summary
// that says whether the two describe the same drive.

#include <QDialog>

#include <vector>

#include "eds/files/eds_diff.h"

class QDialogButtonBox;
class QLabel;
class QTableWidget;

namespace corvane {

class TCompareForm : public QDialog {
  Q_OBJECT

 public:
  explicit TCompareForm(QWidget* parent = nullptr);

  // fileName is shown as the compared file; differences as DiffEds gives
  // them, the window's EDS first.
  void SetComparison(const QString& fileName, const std::vector<EdsDifference>& differences);

  QTableWidget* Table() const { return table_; }
  QLabel* Summary() const { return summary_; }
  QDialogButtonBox* Buttons() const { return buttons_; }

  // Room for a long name in each value column: the dialog is shown at its
  // size hint, and the table's own would leave one column visible.
  QSize sizeHint() const override { return {900, 500}; }

 private:
  QLabel* file_;
  QTableWidget* table_;
  QLabel* summary_;
  QDialogButtonBox* buttons_;
};

}  // namespace corvane
