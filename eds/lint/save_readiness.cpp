/*
 * Decides whether an EDS text can be saved. Blank text is refused, text with no errors is ready,
 * and text with errors yields a question giving the error count and the first error's position.
 * Warnings alone never stop a save.
 */
#include "eds/lint/save_readiness.h"

#include <algorithm>

#include "eds/eds_file_bytes.h"
#include "eds/lint/eds_lint.h"

namespace corvane {

SaveReadiness JudgeSave(std::string_view text) {
  const bool blank = std::all_of(text.begin(), text.end(), [](char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
  });
  if (blank) {
    return {SaveVerdict::Refuse,
            "There is no EDS text to save. Read a drive with Start first; a read-out that "
            "failed or was cancelled leaves no EDS."};
  }
  const std::vector<LintFinding> findings = LintEds(EdsFileBytes(text));
  const std::size_t errors = CountErrors(findings);
  if (errors == 0) return {};
  // errors is nonzero here, so an Error finding exists. Because LintEds sorts by position, this is
  // the earliest one in the file.
  const LintFinding& first = *std::find_if(findings.begin(), findings.end(), [](const auto& f) {
    return f.Severity == LintSeverity::Error;
  });
  std::string question = "The EDS text has " + std::to_string(errors) +
                         (errors == 1 ? " error" : " errors") + ", and a configuration tool " +
                         "may refuse the file. The first, at line " + std::to_string(first.Line) +
                         ", column " + std::to_string(first.Column) + ": " + first.Message;
  if (!first.Hint.empty()) question += " (" + first.Hint + ")";
  question += ".\n\nSave it anyway?";
  return {SaveVerdict::AskFirst, std::move(question)};
}

}  // namespace corvane
