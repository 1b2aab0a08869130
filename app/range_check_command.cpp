/*
 * Runs the range check on demand. View-only or incomplete tables get an error and nothing else.
 * Otherwise the range pass runs over the parameter table, and rows outside their ranges go to the
 * edit form, shown modally. Afterwards the message panel tells whether the tables changed.
 */
#include "app/range_check_command.h"

#include "app/main_form.h"
#include "app/window_questions.h"
#include "eds/keyword_sections.h"
#include "eds/range_check.h"
#include "eds/ui/edit_form.h"

namespace corvane {

RangeCheckCommand::RangeCheckCommand(TMainForm& main, TEditForm& editForm,
                                     WindowQuestions& questions)
    : main_(main), editForm_(editForm), questions_(&questions) {}

void RangeCheckCommand::Run() {
  EdsDocument& document = main_.Document();
  if (document.TablesReadOnly()) {
    questions_->ShowError(
        QStringLiteral("The EDS in the window is open for viewing only: its tables "
                       "cannot reproduce the file, so they take no corrections."));
    return;
  }
  if (!document.TablesComplete()) {
    questions_->ShowError(
        QStringLiteral("There is nothing to check: the tables hold neither a completed "
                       "read-out nor an opened file."));
    return;
  }
  // Rows put right since they were marked are not listed again.
  ClearHeldRangeMarks(document.ParamTable);
  // The pass is given three things: the parameter table, the product name from the device section,
  // and the document's layout family. When the document names no family, the family chosen in the
  // app state is used instead.
  std::vector<RangeRow> rows = RunRangePass(
      document.ParamTable, document.DeviceSection.Cell(KeywordColumn::Value, DeviceRow::ProdName),
      document.LayoutFamily().value_or(main_.State().Family()));
  if (rows.empty()) {
    main_.AddMessage(QStringLiteral("Check Ranges: every default lies within its range."));
    return;
  }
  editForm_.SetRows(rows);
  questions_->RunDialog(editForm_);
  // Marks are cleared again once the dialog closes, so none stay held after the check.
  ClearHeldRangeMarks(document.ParamTable);
  // Whether anything was corrected is read from the document's edited flag, not from the dialog's
  // result. With one row left, the message reads "1 parameter outside its range"; with three, "3
  // parameters outside their range".
  if (document.TablesEditedSinceComposed()) {
    main_.AddMessage(QStringLiteral(
        "Check Ranges: the corrections are in the tables. Tools > Recompose EDS puts them into "
        "the EDS text; Save offers to."));
  } else {
    main_.AddMessage(QStringLiteral("Check Ranges: %1 parameter%2 outside %3 range, left as they "
                                    "are.")
                         .arg(rows.size())
                         .arg(rows.size() == 1 ? "" : "s")
                         .arg(rows.size() == 1 ? "its" : "their"));
  }
}

}  // namespace corvane
