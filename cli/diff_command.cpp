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

// The file read by meaning; nullopt with the reason on err when it cannot be.
std::optional<EdsContents> ReadForDiff(const std::string& path, std::ostream& err) {
  const EdsInput input = ReadEdsInput(path, std::cin);
  if (!input.Problem.empty()) {
    err << "corvane-cli diff: " << EscapeControlBytes(input.Problem) << '\n';
    return std::nullopt;
  }
  try {
    return ReadEdsContents(input.Bytes);
  } catch (const EdsReadError& error) {
    err << "corvane-cli diff: " << EscapeControlBytes(input.Name) << ": " << error.what() << '\n';
    return std::nullopt;
  }
}

void PrintTable(std::ostream& out, const std::vector<EdsDifference>& differences) {
  const char* titles[] = {"Identity:", "Parameters:", "Groups:"};
  std::optional<EdsDifferenceSection> section;
  for (const EdsDifference& d : differences) {
    if (SectionOf(d) != section) {
      section = SectionOf(d);
      out << titles[static_cast<int>(*section)] << '\n';
    }
    out << "  " << EscapeControlBytes(d.Line) << '\n';
  }
}

void PrintJson(std::ostream& out, const std::string& first, const std::string& second,
               const std::vector<EdsDifference>& differences) {
  JsonWriter json(out);
  json.BeginObject()
      .Field("first", first)
      .Field("second", second)
      .Field("same_drive", SameDrive(differences))
      .Field("summary", DiffSummary(differences))
      .Key("differences")
      .BeginArray();
  for (const EdsDifference& d : differences) {
    json.BeginObject()
        .Field("section", SectionName(SectionOf(d)))
        .Field("kind", KindName(d.Kind))
        .Field("place", d.Place);
    if (d.Number != 0) json.Field("number", static_cast<std::int64_t>(d.Number));
    if (!d.Field.empty()) json.Field("field", d.Field);
    json.Field("old", d.Old)
        .Field("new", d.New)
        .Field("date_only", d.DateOnly)
        .Field("line", d.Line)
        .EndObject();
  }
  json.EndArray().EndObject();
}

}  // namespace

int RunDiffCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::vector<std::string> paths;
  bool json = false;
  bool quiet = false;
  try {
    const ParsedOptions options = ParseOptions(args, WithCommonOptions({}));
    if (options.Has("help")) {
      out << kDiffUsage;
      return 0;
    }
    if (options.Has("verbose")) throw UsageError("--verbose has nothing to add here");
    if (options.Positional.size() != 2) throw UsageError("give two EDS files to compare");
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

  const std::optional<EdsContents> a = ReadForDiff(paths[0], err);
  const std::optional<EdsContents> b = ReadForDiff(paths[1], err);
  if (!a || !b) return 2;
  const std::vector<EdsDifference> differences = DiffEds(*a, *b);
  if (json) {
    PrintJson(out, paths[0] == "-" ? "<stdin>" : paths[0], paths[1] == "-" ? "<stdin>" : paths[1],
              differences);
  } else {
    PrintTable(out, differences);
    if (!quiet) out << DiffSummary(differences) << '\n';
  }
  return SameDrive(differences) ? 0 : 1;
}

}  // namespace corvane
