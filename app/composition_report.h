#pragma once
// What composing an EDS gave, on the main window's message panel: the notes of
// a composition or why there is none, and the checker's findings on a text.

#include <QString>

#include <vector>

#include "eds/eds_completion.h"
#include "eds/lint/eds_lint.h"

namespace corvane {

class TMainForm;
class WindowQuestions;

// The notes of a completion on the panel; a failure on the panel and as an
// error. False when nothing was composed.
bool ShowComposition(TMainForm& main, WindowQuestions& questions, const EdsCompletion& completion);

// The checker's findings on the panel under a heading line: the first ten,
// each as fileName:line:column.
void ShowFindings(TMainForm& main, const QString& heading, const QString& fileName,
                  const std::vector<LintFinding>& findings);

}  // namespace corvane
