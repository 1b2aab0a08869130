// The EDS checker over any bytes.
//
// Properties: it returns (no crash, no hang, no read beyond the text); every
// finding points into the text (line from 1 to the number of lines, column
// from 1 to one past the line's last byte) with a message and a hint; findings
// come in file order; the same bytes give the same findings.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "eds/lint/eds_lint.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // Line k (from 1) runs from starts[k - 1] to the next '\n' or the end.
  std::vector<std::size_t> lengths;
  std::size_t start = 0;
  for (std::size_t k = 0; k <= size; ++k) {
    if (k == size || bytes[k] == '\n') {
      lengths.push_back(k - start);
      start = k + 1;
    }
  }
  const std::vector<corvane::LintFinding> findings = corvane::LintEds(bytes);
  int lastLine = 0, lastColumn = 0;
  for (const corvane::LintFinding& finding : findings) {
    CORVANE_FUZZ_CHECK(
        finding.Line >= 1 && static_cast<std::size_t>(finding.Line) <= lengths.size(),
        "line %d of %zu: %s", finding.Line, lengths.size(), finding.Message.c_str());
    const std::size_t length = lengths[static_cast<std::size_t>(finding.Line) - 1];
    CORVANE_FUZZ_CHECK(
        finding.Column >= 1 && static_cast<std::size_t>(finding.Column) <= length + 1,
        "column %d on line %d of %zu bytes: %s", finding.Column, finding.Line, length,
        finding.Message.c_str());
    CORVANE_FUZZ_CHECK(!finding.Message.empty() && !finding.Hint.empty(), "an empty finding");
    CORVANE_FUZZ_CHECK(
        finding.Line > lastLine || (finding.Line == lastLine && finding.Column >= lastColumn),
        "findings out of order at %d:%d", finding.Line, finding.Column);
    lastLine = finding.Line;
    lastColumn = finding.Column;
    const std::string line = corvane::FormatFinding("x.eds", finding);
    CORVANE_FUZZ_CHECK(line.rfind("x.eds:" + std::to_string(finding.Line) + ":", 0) == 0,
                       "formatted as %s", line.c_str());
  }
  const std::vector<corvane::LintFinding> again = corvane::LintEds(bytes);
  CORVANE_FUZZ_CHECK(again.size() == findings.size(), "a second run differs");
  return 0;
}
