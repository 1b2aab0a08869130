/*
 * Puts the outcome of composing or checking an EDS on the main window's message panel: a failed
 * composition is also shown as an error, and findings are summarised by count with at most ten
 * listed.
 */
#include "app/composition_report.h"

#include "app/main_form.h"
#include "app/window_questions.h"
#include "widgets/latin1_text.h"

namespace corvane {

bool ShowComposition(TMainForm& main, WindowQuestions& questions, const EdsCompletion& completion) {
  if (!completion.Composed()) {
    main.AddMessage(Latin1(completion.Failure));
    questions.ShowError(Latin1(completion.Failure));
    return false;
  }
  for (const std::string& line : SummariseNotes(completion.Notes)) main.AddMessage(Latin1(line));
  return true;
}

void ShowFindings(TMainForm& main, const QString& heading, const QString& fileName,
                  const std::vector<LintFinding>& findings) {
  // Warnings are the findings that are not errors.
  const auto errors = static_cast<qsizetype>(CountErrors(findings));
  // Pluralises by count: 1 gives "1 error", while 0 or 2 give "0 errors" or "2 errors".
  const auto count = [](qsizetype n, const char* what) {
    return QStringLiteral("%1 %2%3").arg(n).arg(QLatin1String(what)).arg(n == 1 ? "" : "s");
  };
  main.AddMessage(QStringLiteral("%1: %2, %3.")
                      .arg(heading, count(errors, "error"),
                           count(static_cast<qsizetype>(findings.size()) - errors, "warning")));
  constexpr std::size_t kShown = 10;
  for (std::size_t k = 0; k < findings.size() && k < kShown; ++k) {
    // The name as the system gave it; the finding itself is Latin-1 EDS text.
    main.AddMessage(fileName + Latin1(FormatFinding("", findings[k])));
  }
  // With 13 findings, 10 are listed and this line adds "... and 3 more."
  if (findings.size() > kShown) {
    main.AddMessage(QStringLiteral("... and %1 more.").arg(findings.size() - kShown));
  }
}

}  // namespace corvane
