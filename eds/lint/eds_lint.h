#pragma once
// An EDS checker built from the file format's own rules (sections, entries,
// fields, data types, parameter and group rules), independent of the program's
// writer, so it can judge what the writer produces.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

enum class LintSeverity { Error, Warning };

struct LintFinding {
  LintSeverity Severity;
  int Line;    // from 1
  int Column;  // from 1, in bytes
  std::string Message;
  std::string Hint;  // what to do about it
};

// A whole number as an EDS writes it: decimal with a sign, or 0x hexadecimal.
std::optional<std::int64_t> EdsInteger(std::string_view text);

// Findings in the order of the file; none for a good file.
std::vector<LintFinding> LintEds(std::string_view bytes);

// How many of findings are errors (the rest are warnings).
std::size_t CountErrors(const std::vector<LintFinding>& findings);

// "drive.eds:12:5: error: ... (hint: ...)" lines for a terminal.
std::string FormatFinding(std::string_view fileName, const LintFinding& finding);

}  // namespace corvane
