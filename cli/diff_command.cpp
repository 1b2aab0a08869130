/*
 * Implements the diff command: it parses the options, reads each input through ReadEdsInput and
 * ReadEdsContents, compares them with DiffEds, and prints either a table grouped by section with a
 * summary line or one JSON object. Both inputs are read before either failure is acted on, so
 * every read problem reaches err. A failed read exits 2; otherwise SameDrive picks 0 or 1.
 */
#include "cli/diff_command.h"

#include <iostream>
#include <optional>

#include "base/json_writer.h"
#include "cli/cli_options.h"
#include "cli/cli_output.h"
#include "cli/eds_input.h"
#include "eds/files/eds_diff.h"

namespace corvane {
namespace {

constexpr const char* kDiffUsage =
    "usage: corvane-cli diff [--json] [-q] A.eds B.eds\n"
    "\n"
    "Compares two EDS files by meaning: the identity keywords, every parameter\n"
    "field by field, and the groups. Numbers compare by value (0x64 equals 100),\n"
    "text exactly. One line per difference, \"old -> new\", then a summary. One of\n"
    "the files may be - for standard input.\n"
    "\n"
    "Exit status 0 when the files describe the same drive, 1 when they differ, 2\n"
    "when a file cannot be read or is no EDS, or the output cannot be written. The dates and times "
    "of [File]\n"
    "(CreateDate, CreateTime, ModDate, ModTime) are listed but alone leave the\n"
    "status 0.\n"
    "  --json       the differences and the verdict as JSON on standard output\n"
    "  -q, --quiet  no summary line\n"
    "  -h, --help   this text\n";

// Groups, and any value that matches no case, fall through to "groups", so a name is returned for
// every input.
const char* SectionName(EdsDifferenceSection section) {
  switch (section) {
    case EdsDifferenceSection::Identity:
      return "identity";
    case EdsDifferenceSection::Parameters:
      return "parameters";
    case EdsDifferenceSection::Groups:
      break;
  }
  return "groups";
}

// Keyword and ParameterChanged both give "changed". PrintJson compares this text with "added" and
// "removed" to decide which of old and new to write as null, so renaming those two strings changes
// the JSON.
const char* KindName(EdsDifferenceKind kind) {
  switch (kind) {
    case EdsDifferenceKind::Keyword:
      return "changed";
    case EdsDifferenceKind::KeywordAdded:
    case EdsDifferenceKind::ParameterAdded:
    case EdsDifferenceKind::GroupAdded:
      return "added";
    case EdsDifferenceKind::KeywordRemoved:
    case EdsDifferenceKind::ParameterRemoved:
    case EdsDifferenceKind::GroupRemoved:
      return "removed";
    case EdsDifferenceKind::ParameterChanged:
      return "changed";
    case EdsDifferenceKind::GroupRenamed:
      return "renamed";
    case EdsDifferenceKind::KeywordGivenTwice:
    case EdsDifferenceKind::ParameterGivenTwice:
    case EdsDifferenceKind::GroupGivenTwice:
      return "given_twice";
    case EdsDifferenceKind::GroupMembers:
      break;
  }
  return "members";
}

// The file read by meaning; nullopt with the reason in problem when it cannot be.
std::optional<EdsContents> ReadForDiff(const std::string& path, std::string& problem) {
  // Standard input is always std::cin here. problem is set only on failure, and the caller reads a
  // non-empty problem as a failed read.
  const EdsInput input = ReadEdsInput(path, std::cin);
  if (!input.Problem.empty()) {
    problem = input.Problem;
    return std::nullopt;
  }
  try {
    return ReadEdsContents(input.Bytes);
  } catch (const EdsReadError& error) {
    // The message is prefixed with the input's name ("<stdin>" for -), so the two files' messages
    // can be told apart.
    problem = input.Name + ": " + error.what();
    return std::nullopt;
  }
}

void PrintTable(std::ostream& out, const std::vector<EdsDifference>& differences) {
  // These titles are indexed by the section's integer value, so they must stay in the enum's
  // order.
  const char* titles[] = {"Identity:", "Parameters:", "Groups:"};
  std::optional<EdsDifferenceSection> section;
  for (const EdsDifference& d : differences) {
    // A heading is printed each time the section differs from the previous difference's. Sections
    // in the order Identity, Identity, Groups give two headings, "Identity:" and "Groups:".
    if (SectionOf(d) != section) {
      section = SectionOf(d);
      out << titles[static_cast<int>(*section)] << '\n';
    }
    // The line is escaped because EDS text can carry control bytes that would otherwise reach the
    // terminal.
    out << "  " << EscapeControlBytes(d.Line) << '\n';
  }
}

// The same keys whatever the outcome: a file that cannot be read leaves the
// verdict and the differences null and says why in "error".
void PrintJson(std::ostream& out, const std::string& first, const std::string& second,
               const std::vector<EdsDifference>* differences, const std::string& error) {
  JsonWriter json(out);
  json.BeginObject().Field("first", first).Field("second", second);
  // Null differences means a read failed: every result key is written as null before the error.
  if (!differences) {
    json.Key("same_drive").Null().Key("summary").Null().Key("differences").Null();
    json.Field("error", error).EndObject();
    return;
  }
  json.Field("same_drive", SameDrive(*differences))
      .Field("summary", DiffSummary(*differences))
      .Key("differences")
      .BeginArray();
  for (const EdsDifference& d : *differences) {
    json.BeginObject()
        .Field("section", SectionName(SectionOf(d)))
        .Field("kind", KindName(d.Kind))
        .Field("place", d.Place)
        .Field("number", d.Number != 0 ? std::optional<std::int64_t>(d.Number) : std::nullopt)
        .Field("field", d.Field.empty() ? std::nullopt : std::optional(d.Field))
        .Field("old",
               KindName(d.Kind) == std::string_view("added") ? std::nullopt : std::optional(d.Old))
        .Field("new", KindName(d.Kind) == std::string_view("removed") ? std::nullopt
                                                                      : std::optional(d.New))
        .Field("date_only", d.DateOnly)
        .Field("line", d.Line)
        .EndObject();
  }
  // error is written as null on success as well, so the key is always present.
  json.EndArray().Key("error").Null().EndObject();
}

}  // namespace

int RunDiffCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::vector<std::string> paths;
  bool json = false;
  bool quiet = false;
  try {
    // Only the common options are accepted. --verbose parses but is refused just below.
    const ParsedOptions options = ParseOptions(args, WithCommonOptions({}));
    if (options.Has("help")) {
      out << kDiffUsage;
      return 0;
    }
    if (options.Has("verbose")) throw UsageError("--verbose has nothing to add here");
    if (options.Positional.size() != 2) throw UsageError("give two EDS files to compare");
    // The first read would consume the whole of standard input, leaving nothing for the second.
    if (options.Positional[0] == "-" && options.Positional[1] == "-") {
      throw UsageError("only one of the two files can be standard input");
    }
    paths = options.Positional;
    json = options.Has("json");
    quiet = options.Has("quiet");
  } catch (const UsageError& error) {
    err << "corvane-cli diff: " << error.what() << "\n\n" << kDiffUsage;
    return 2;
  }

  // These are the display names for the JSON, mapped the same way ReadEdsInput maps Name.
  const std::string first = paths[0] == "-" ? "<stdin>" : paths[0];
  const std::string second = paths[1] == "-" ? "<stdin>" : paths[1];
  std::string problem;
  // The second file is read even when the first failed, so both problems are reported.
  const std::optional<EdsContents> a = ReadForDiff(paths[0], problem);
  if (!problem.empty()) err << "corvane-cli diff: " << EscapeControlBytes(problem) << '\n';
  std::string secondProblem;
  const std::optional<EdsContents> b = ReadForDiff(paths[1], secondProblem);
  if (!secondProblem.empty()) {
    err << "corvane-cli diff: " << EscapeControlBytes(secondProblem) << '\n';
    // Both messages are joined with "; " for the JSON error field, e.g. "a.eds: ...; cannot read
    // b.eds".
    problem += (problem.empty() ? "" : "; ") + secondProblem;
  }
  if (!a || !b) {
    if (json) PrintJson(out, first, second, nullptr, problem);
    // Without --json nothing goes to out on failure; the messages are already on err.
    return 2;
  }
  const std::vector<EdsDifference> differences = DiffEds(*a, *b);
  if (json) {
    PrintJson(out, first, second, &differences, {});
  } else {
    PrintTable(out, differences);
    if (!quiet) out << DiffSummary(differences) << '\n';
  }
  // SameDrive sets the status, so differences that concern dates alone can still exit 0.
  return SameDrive(differences) ? 0 : 1;
}

}  // namespace corvane
