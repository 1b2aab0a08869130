/*
 * Lints one or more EDS files for the lint subcommand and reports the findings as text lines or as
 * one JSON document. Each path is read and linted in turn; a file that cannot be read is reported
 * and skipped while the others go on. The status combines all files: 2 for any unreadable file
 * outranks 1 for any file with errors, which outranks 0.
 */
#include "cli/lint_command.h"

#include <iostream>

#include "base/json_writer.h"
#include "cli/cli_options.h"
#include "cli/cli_output.h"
#include "cli/eds_input.h"
#include "eds/lint/eds_lint.h"

namespace corvane {
namespace {

constexpr const char* kLintUsage =
    "usage: corvane-cli lint [--json] [-q] FILE.eds|- ...\n"
    "\n"
    "Checks EDS files against the format's rules and lists each finding as\n"
    "FILE:LINE:COLUMN: severity: message. - reads standard input. Exit status 0\n"
    "when no file has errors, 1 when one has, 2 when a file cannot be read or the\n"
    "output cannot be written.\n"
    "  --json       prints the findings of every file as JSON on standard output\n"
    "  -q, --quiet  no count per file on standard error\n"
    "  -h, --help   this text\n";

// Plural(1, "error") gives "1 error", Plural(0, "error") gives "0 errors".
std::string Plural(std::size_t count, const char* word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

struct LintedFile {
  std::string Name;
  std::string Problem;  // why it could not be read; empty when linted
  std::vector<LintFinding> Findings;
};

LintedFile LintOne(const std::string& path, std::istream& standardInput) {
  EdsInput input = ReadEdsInput(path, standardInput);
  LintedFile linted{std::move(input.Name), std::move(input.Problem), {}};
  // Linting happens only when the input was read; otherwise the result keeps the name and problem
  // with no findings.
  if (linted.Problem.empty()) linted.Findings = LintEds(input.Bytes);
  return linted;
}

}  // namespace

int RunLintCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::vector<std::string> paths;
  bool json = false;
  bool quiet = false;
  try {
    const ParsedOptions options = ParseOptions(args, WithCommonOptions({}));
    if (options.Has("help")) {
      out << kLintUsage;
      return 0;
    }
    if (options.Has("verbose")) throw UsageError("--verbose has nothing to add here");
    if (options.Positional.empty())
      throw UsageError("give one or more EDS files (- for standard input)");
    paths = options.Positional;
    json = options.Has("json");
    quiet = options.Has("quiet");
  } catch (const UsageError& error) {
    err << "corvane-cli lint: " << error.what() << "\n\n" << kLintUsage;
    return 2;
  }

  int status = 0;
  std::optional<JsonWriter> writer;
  // The outer object and its files array open once here and close after the loop, so every path
  // adds one entry to the same document.
  if (json) writer.emplace(out).BeginObject().Key("files").BeginArray();
  for (const std::string& path : paths) {
    const LintedFile linted = LintOne(path, std::cin);
    const std::string name = EscapeControlBytes(linted.Name);
    if (!linted.Problem.empty()) {
      err << "corvane-cli lint: " << EscapeControlBytes(linted.Problem) << '\n';
      status = 2;
      if (writer) {
        // An unreadable file still gets an entry, with null counts and findings, so the array has
        // one entry per path given.
        writer->BeginObject().Field("file", linted.Name).Field("error", linted.Problem);
        writer->Key("errors").Null().Key("warnings").Null().Key("findings").Null().EndObject();
      }
      continue;
    }
    const std::size_t errors = CountErrors(linted.Findings);
    // Every finding that is not an error counts as a warning.
    const std::size_t warnings = linted.Findings.size() - errors;
    // 1 only replaces 0. After an unreadable file sets 2, later files with errors leave it at 2,
    // and an unreadable file after them still raises it to 2.
    if (errors > 0 && status == 0) status = 1;
    if (writer) {
      writer->BeginObject()
          .Field("file", linted.Name)
          .Key("error")
          .Null()
          .Field("errors", errors)
          .Field("warnings", warnings)
          .Key("findings")
          .BeginArray();
      for (const LintFinding& finding : linted.Findings) {
        writer->BeginObject()
            .Field("line", finding.Line)
            .Field("column", finding.Column)
            .Field("severity", finding.Severity == LintSeverity::Error ? "error" : "warning")
            .Field("message", finding.Message)
            .Field("hint", finding.Hint.empty() ? std::nullopt : std::optional(finding.Hint))
            .EndObject();
      }
      writer->EndArray().EndObject();
    } else {
      for (const LintFinding& finding : linted.Findings) {
        out << EscapeControlBytes(FormatFinding(name, finding)) << '\n';
      }
    }
    if (!quiet) {
      err << name << ": " << Plural(errors, "error") << ", " << Plural(warnings, "warning") << '\n';
    }
  }
  if (writer) writer->EndArray().EndObject();
  return status;
}

}  // namespace corvane
