#pragma once
// TEditForm: the range correction dialog. Lists the parameters whose default
// lies outside their range; the user corrects Default or Max, Update checks
// every row, writes the good ones back into the parameter table and says what
// it wrote, OK closes. Values typed and not yet written are never dropped
// without asking: OK, the close box and Escape ask first.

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

  // Update writes into paramTable from now on (the window shows another
  // document).
  void UseTable(EdsTable& paramTable) { paramTable_ = &paramTable; }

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

  // What the user wants done with typed values Update has not written.
  enum class Unapplied { Apply, Drop, Stay };
  // Asked before the dialog closes with such values (a message box unless replaced).
  std::function<Unapplied(const QString& question)> AskUnapplied;
  // Whether the grid holds values that differ from what was listed or last written.
  bool HasUnappliedValues() const;

  QLabel* Panel1 = nullptr;
  QTableWidget* ParameterAdvStringGrid = nullptr;
  GlyphButton* UpdateTransparentButton = nullptr;
  GlyphButton* OKTransparentButton = nullptr;

 protected:
  // The close box and Escape: as OK.
  void reject() override;

 private:
  // Update's work; true when every row was written.
  bool Apply();
  // Whether the dialog may close now, asking about unapplied values first.
  bool MayClose();

  EdsTable* paramTable_;
  std::vector<RangeRow> applied_;  // the rows as listed, or as Update last wrote them
};

}  // namespace corvane
