#pragma once
// Whether an EDS text may be written to a file as it stands. An empty text
// never: it would replace a file with nothing. A text the checker finds errors
// in only once the user agrees, having been told the first error.

#include <string>
#include <string_view>

namespace corvane {

enum class SaveVerdict {
  Ready,     // save without asking
  AskFirst,  // Message is the question for the user
  Refuse,    // Message says why and what to do
};

struct SaveReadiness {
  SaveVerdict Verdict = SaveVerdict::Ready;
  std::string Message;
};

// text is the EDS text as held ('\n'-separated lines); the checker judges the
// bytes the file would get, so line and column are the file's.
SaveReadiness JudgeSave(std::string_view text);

}  // namespace corvane
