#include "cli/lint_command.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "cli/cli_options.h"
#include "eds/lint/eds_lint.h"

namespace corvane {
namespace {

constexpr const char* kLintUsage =
    "usage: corvane-cli lint FILE.eds\n"
    "\n"
    "Checks an EDS file against the format's rules and lists each finding as\n"
    "FILE:LINE:COLUMN: severity: message. Exit status 0 when there are no errors.\n";

std::string Plural(std::size_t count, const char* word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

}  // namespace

int RunLintCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string path;
  try {
    const ParsedOptions options = ParseOptions(args, {{"help", false}});
    if (options.Has("help")) {
      out << kLintUsage;
      return 0;
    }
    if (options.Positional.size() != 1) throw UsageError("give exactly one EDS file");
    path = options.Positional.front();
  } catch (const UsageError& error) {
    err << "corvane-cli lint: " << error.what() << "\n\n" << kLintUsage;
    return 2;
  }

  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) {
    err << "corvane-cli lint: " << path << " is a folder, not an EDS file\n";
    return 2;
  }
  std::ifstream file(path, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (!file.is_open() || file.bad()) {
    err << "corvane-cli lint: cannot read " << path << '\n';
    return 2;
  }
  std::size_t errors = 0;
  std::size_t warnings = 0;
  for (const LintFinding& finding : LintEds(bytes)) {
    out << FormatFinding(path, finding) << '\n';
    ++(finding.Severity == LintSeverity::Error ? errors : warnings);
  }
  out.flush();
  err << path << ": " << Plural(errors, "error") << ", " << Plural(warnings, "warning") << '\n';
  return errors == 0 ? 0 : 1;
}

}  // namespace corvane
