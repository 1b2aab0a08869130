/*
 * Writes an EDS file's parameter list as CSV or JSON for the export subcommand. Options are parsed
 * first, and any usage error returns 2 with the usage text. Then the --out target is checked, the
 * EDS bytes are read and parsed into ParameterExportRow values, and those are serialised whole
 * into one string. That string goes unchanged to out, or through SaveFileBytes to the named file,
 * followed by a count note on err unless quiet.
 */
#include "cli/export_command.h"

#include <QString>

#include <iostream>
#include <sstream>

#include "cli/cli_options.h"
#include "cli/cli_output.h"
#include "cli/eds_input.h"
#include "eds/files/parameter_export.h"
#include "eds/qt/eds_save.h"

namespace corvane {
namespace {

constexpr const char* kExportUsage =
    "usage: corvane-cli export FILE.eds|- --format csv|json [--out FILE|-] [-q]\n"
    "\n"
    "Writes the parameter list of an EDS file, one row per parameter: number,\n"
    "group, name, units, minimum, maximum and default (decimal places applied),\n"
    "decimal places, data type, read-only, monitor, descriptor. - reads standard\n"
    "input.\n"
    "  --format csv   comma separated, quoted text, CR LF line ends, UTF-8 with a\n"
    "                 byte order mark (the file's Latin-1 text converted)\n"
    "  --format json  an array of objects, one per parameter\n"
    "  --out FILE     where it goes (replaced when it exists); standard output\n"
    "                 without it or with -\n"
    "  -q, --quiet    no note of what was written\n"
    "  -h, --help     this text\n"
    "\n"
    "Exit status 0 when written, 1 when the output cannot be written, 2 when the\n"
    "file cannot be read or is no EDS, or FILE is a device, a FIFO or a folder.\n";

}  // namespace

int RunExportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string path;
  std::string format;
  std::string outPath = "-";
  bool quiet = false;
  try {
    const ParsedOptions options = ParseOptions(args, WithCommonOptions({{"format"}, {"out"}}));
    if (options.Has("help")) {
      out << kExportUsage;
      return 0;
    }
    // --verbose and --json come with the common options but mean nothing here. Rejecting them, the
    // second with a pointer to --format json, keeps a stray flag from being quietly ignored.
    if (options.Has("verbose")) throw UsageError("--verbose has nothing to add here");
    if (options.Has("json")) throw UsageError("--json: give --format json");
    if (options.Positional.size() != 1)
      throw UsageError("give one EDS file (- for standard input)");
    path = options.Positional[0];
    format = options.Required("format");
    if (format != "csv" && format != "json") {
      throw UsageError("--format takes csv or json, not \"" + format + "\"");
    }
    // A missing --out and --out - both leave "-", the one marker tested below for standard output.
    outPath = options.Value("out").value_or("-");
    quiet = options.Has("quiet");
  } catch (const UsageError& error) {
    err << "corvane-cli export: " << EscapeControlBytes(error.what()) << "\n\n" << kExportUsage;
    return 2;
  }

  // Checking the target before reading means standard input is not consumed when the output has
  // nowhere to go. A target refused here returns 2, while a write that fails later returns 1.
  if (outPath != "-") {
    const QString problem = SaveTargetProblem(QString::fromLocal8Bit(outPath));
    if (!problem.isEmpty()) {
      err << "corvane-cli export: Cannot write the parameter export to "
          << EscapeControlBytes(outPath) << ": " << problem.toLocal8Bit().toStdString() << ".\n";
      return 2;
    }
  }
  const EdsInput input = ReadEdsInput(path, std::cin);
  if (!input.Problem.empty()) {
    err << "corvane-cli export: " << EscapeControlBytes(input.Problem) << '\n';
    return 2;
  }
  std::vector<ParameterExportRow> rows;
  try {
    rows = ParameterExportRows(ReadEdsContents(input.Bytes));
  } catch (const EdsReadError& error) {
    err << "corvane-cli export: " << EscapeControlBytes(input.Name) << ": " << error.what() << '\n';
    return 2;
  }
  std::string bytes;
  if (format == "csv") {
    bytes = ParametersCsv(rows);
  } else {
    std::ostringstream json;
    WriteParametersJson(json, rows);
    bytes = json.str();
  }
  // Standard output gets only the bytes, with no note, so a pipe receives the bare export.
  if (outPath == "-") {
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return 0;
  }
  const SaveResult saved =
      SaveFileBytes(bytes, QString::fromLocal8Bit(outPath), QStringLiteral("the parameter export"));
  if (!saved.Ok()) {
    err << "corvane-cli export: " << EscapeControlBytes(saved.Error.toLocal8Bit().toStdString())
        << '\n';
    return 1;
  }
  if (!quiet) {
    // For one row the note reads "Exported 1 parameter", for three "Exported 3 parameters".
    err << "Exported " << rows.size() << (rows.size() == 1 ? " parameter" : " parameters") << " to "
        << EscapeControlBytes(outPath) << ".\n";
  }
  return 0;
}

}  // namespace corvane
