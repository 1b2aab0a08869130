#pragma once
// TEditForm: the range correction dialog. Lists the parameters whose default
// lies outside their range; the user corrects Default or Max, Update checks
// every row and writes the good ones back into the parameter table, OK closes.

#include <QDialog>

#include <functional>
#include <vector>

#include "eds/range_check.h"

class QLabel;
class QTableWidget;

namespace corvane {

class EdsTable;
class GlyphButton;

class TEditForm : public QDialog {
  Q_OBJECT

 public:
  explicit TEditForm(EdsTable& paramTable, QWidget* parent = nullptr);

  // A pass's listed rows replace the grid's rows; a pass that listed none
  // leaves the grid as it was (the dialog is not shown then).
  void SetRows(const std::vector<RangeRow>& rows);
  // The grid's rows as they stand, typed values included.
  std::vector<RangeRow> Rows() const;

  // Whether a click has switched editing on (Default or Max clicked last).
  bool EditingOn() const;

  // row 0 is the heading row, rows 1 and up the listed parameters.
  void ParameterAdvStringGridClickCell(int row, int column);
  void UpdateTransparentButtonClick();
  void OKTransparentButtonClick();

  // How Update tells the user (caption, text); a message box unless replaced.
  std::function<void(const QString& caption, const QString& text)> ShowMessage;

  QLabel* Panel1 = nullptr;
  QTableWidget* ParameterAdvStringGrid = nullptr;
  GlyphButton* UpdateTransparentButton = nullptr;
  GlyphButton* OKTransparentButton = nullptr;

 private:
  EdsTable& paramTable_;
};

}  // namespace corvane
