#pragma once
// Opening an EDS file into the document: the tables filled from the file's
// contents, then composed again and compared with the file. A file the tables
// reproduce may be edited, recomposed and saved; any other (another tool's, or
// one edited by hand) is shown as it stands, for viewing, and its text is never
// rewritten from tables that cannot hold it.

#include <string>
#include <string_view>
#include <vector>

#include "eds/files/eds_contents.h"

namespace corvane {

class EdsDocument;

struct OpenedEds {
  std::size_t ParameterCount = 0;
  std::size_t GroupCount = 0;
  // Empty when the tables reproduce the file; else, for the user, what of the
  // file they cannot hold (the document is then for viewing only).
  std::string ViewOnlyReason;
  std::vector<LintFinding> Findings;

  bool Editable() const { return ViewOnlyReason.empty(); }
};

// Replaces everything the document holds with the file's. The EDS text is the
// file's own text (its line ends as '\n'), marked saved. Throws EdsReadError
// for bytes that are no EDS; the document is then left as it was.
OpenedEds OpenEds(EdsDocument& document, std::string_view bytes);

}  // namespace corvane
