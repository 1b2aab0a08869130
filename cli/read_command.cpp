/*
 * Runs the read subcommand. It parses the options into a ReadCommandLine and its
 * DriveReadSettings, refuses unusable output and trace paths before the port is touched, and hands
 * the settings and a ProgressPrinter to ReadDriveToEds. The result then passes a fixed series of
 * gates: the read's own failure, an unconfirmed family, out-of-range defaults under --strict, and
 * checker errors. Each gate ends the run through the finish lambda with nothing written, unless
 * --allow-errors lets it pass. Notes and progress go to the error stream, or to a discarded buffer
 * under --quiet. The EDS goes to --out or to the output stream.
 */
#include "cli/read_command.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <array>
#include <fstream>
#include <iostream>
#include <sstream>

#include "base/json_writer.h"
#include "cli/cli_options.h"
#include "cli/cli_output.h"
#include "cli/drive_reader.h"
#include "cli/progress_printer.h"
#include "eds/eds_file_bytes.h"
#include "eds/identity_values.h"
#include "eds/lint/eds_lint.h"
#include "eds/qt/eds_save.h"

namespace corvane {
namespace {

// Printed to the output stream for --help (exit 0) and to the error stream after each UsageError
// (exit 2). Nothing ties it to the option table in RunReadCommand, so an option added there needs
// its line here too.
constexpr const char* kReadUsage =
    "usage: corvane-cli read --port PORT [--baud B|auto]\n"
    "                        [--family velko|qrt410|hlw620|lumet|auto]\n"
    "                        [--out FILE|-] [--device KEY=VALUE ...] [--allow-errors]\n"
    "                        [--strict] [--trace FILE] [--date DATE] [--json]\n"
    "                        [--timeout MS] [--retries N] [--rs485] [-q] [-v]\n"
    "\n"
    "Reads the drive on PORT (a number, a device path, or virtual:PROFILE for the\n"
    "built-in virtual drive) and writes its EDS to FILE, or to standard output.\n"
    "  --baud B        4800, 9600, 19200 (default) or 38400; auto: the rate the drive\n"
    "                  answers at\n"
    "  --family F      the drive family (default velko; virtual:PROFILE: the profile's);\n"
    "                  auto: the one the drive answers as\n"
    "  --out FILE      where the EDS goes (- is standard output, the default); an\n"
    "                  existing file is replaced only by a whole one (a device, a\n"
    "                  FIFO or a folder there is refused)\n"
    "  --device K=V    an identity value the drive does not report: ProdCode, MajRev,\n"
    "                  MinRev (numbers, 0x for hex), ProdName, Catalog, DescText\n"
    "  --allow-errors  writes the EDS even when the checker finds errors in it, or\n"
    "                  the drive does not confirm the family\n"
    "  --strict        a default outside its range is an error (exit 1, nothing written)\n"
    "  --trace FILE    writes every request and reply of the read-out to FILE\n"
    "  --date DATE     the creation date written into [File], as 2007-03-05T09:04:07\n"
    "                  (default: now)\n"
    "  --json          prints identity, counts, file and warnings as JSON on standard\n"
    "                  output (needs --out FILE)\n"
    "  --timeout MS    how long a request waits for its reply (default 1000)\n"
    "  --retries N     how often a request without a valid reply is sent again (default 2)\n"
    "  --rs485         puts the port in RS-485 mode (its driver switches the transmitter)\n"
    "  -q, --quiet     no progress and no notes, only errors\n"
    "  -v, --verbose   every request and reply on standard error as it happens\n"
    "  -h, --help      this text\n";

// Matched exactly, case included. ParseDeviceValue treats the first three entries as numbers, so
// the order of this list decides which keys get the number check.
constexpr std::array<const char*, 6> kIdentityKeys = {"ProdCode", "MajRev",  "MinRev",
                                                      "ProdName", "Catalog", "DescText"};

constexpr int kStandardError = 2;

// The bar redraws one line in place; only a terminal shows that as intended.
ProgressPrinter::Style StyleFor(const std::ostream& err, bool verbose) {
  // A bar needs the stream to be std::cerr itself, because only then does descriptor 2 describe
  // it. It is also avoided under --verbose, since RunReadCommand points the request and reply echo
  // at this same stream, and that would break a line redrawn in place.
  return !verbose && &err == &std::cerr && RedrawsInPlace(kStandardError)
             ? ProgressPrinter::Style::Bar
             : ProgressPrinter::Style::Lines;
}

// A cell for a message line: drives pad names with zero bytes, which a
// terminal would not show as blanks, and the padding itself is no news.
std::string Printable(std::string text) {
  // Each byte below 0x20, and DEL, becomes a blank, so zero padding turns into trailing blanks:
  // "Speed" plus two zero bytes becomes "Speed" plus two blanks.
  for (char& c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = ' ';
  }
  // Drops the trailing blanks. For text of blanks only, find_last_not_of gives npos, npos + 1
  // wraps to 0, and the whole string is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

void ListOutOfRange(const std::vector<RangeRow>& rows, std::ostream& err) {
  // The headline agrees with the count: one row gives "1 parameter has", any other count the
  // plural. Units are appended only when something printable is left of them.
  err << rows.size()
      << (rows.size() == 1 ? " parameter has a default outside its range:\n"
                           : " parameters have a default outside their range:\n");
  for (const RangeRow& row : rows) {
    err << "  " << row.Keyword << "  " << Printable(row.Name) << "  default " << row.Default
        << ", range " << row.Min << " .. " << row.Max;
    const std::string units = Printable(row.Units);
    if (!units.empty()) err << " " << units;
    err << '\n';
  }
}

IdentityValue ParseDeviceValue(const std::string& text) {
  std::string keys;
  for (const char* key : kIdentityKeys) keys += std::string(keys.empty() ? "" : ", ") + key;
  // Splits at the first '=', so a value may itself hold '=': "ProdName=A=B" gives keyword ProdName
  // and value "A=B".
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos) {
    throw UsageError("--device needs KEY=VALUE, not \"" + text + "\" (keys: " + keys + ")");
  }
  IdentityValue value{text.substr(0, equals), text.substr(equals + 1), false};
  bool known = false;
  for (std::size_t k = 0; k < kIdentityKeys.size(); ++k) {
    if (value.Keyword == kIdentityKeys[k]) {
      known = true;
      value.Numeric = k < 3;
    }
  }
  if (!known) {
    throw UsageError("--device: there is no key \"" + value.Keyword + "\" (keys: " + keys + ")");
  }
  if (value.Value.empty()) throw UsageError("--device " + value.Keyword + "= needs a value");
  if (value.Numeric && !IsIdentityNumber(value.Value)) {
    throw UsageError("--device " + value.Keyword + ": \"" + value.Value +
                     "\" is not a number from 0 to 65535 (decimal, or hexadecimal with 0x)");
  }
  if (!value.Numeric) {
    // The shell hands over the locale's bytes (UTF-8); the EDS holds Latin-1.
    const QList<uint> codes = QString::fromLocal8Bit(value.Value).toUcs4();
    // Code points, not bytes, go to IdentityTextProblem, so each character is judged whole
    // whatever its UTF-8 length. Only text that passes is turned into Latin-1 and stored back in
    // Value.
    const std::u32string text(codes.begin(), codes.end());
    const std::string problem = IdentityTextProblem(value.Keyword, text);
    if (!problem.empty()) throw UsageError("--device " + EscapeControlBytes(problem));
    value.Value = IdentityLatin1(text);
  }
  return value;
}

struct ReadCommandLine {
  DriveReadSettings Settings;
  std::optional<std::string> OutPath;  // empty: standard output
  std::optional<std::string> TracePath;
  bool Strict = false;
  bool AllowErrors = false;
  bool Json = false;
  bool Quiet = false;
  bool Verbose = false;
};

// The traffic is for finding out why a read-out failed, so it is written
// whatever the outcome. Returns the error, empty when written.
std::string WriteTrace(const std::string& path, const DriveReadResult& result) {
  // With no started read-out there is no traffic to log. The caller treats this text like any
  // write error, so it becomes the run's failure.
  if (!result.Started) return "No traffic log written: the read-out did not start.";
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  for (const std::string& line : LineFacts(result.Line)) file << "# " << line << '\n';
  for (const std::string& line : LineNotes(result.Line, result.LineEchoes)) {
    file << "# note: " << line << '\n';
  }
  result.Traffic.Write(file);
  // Closing flushes, so an open, write or flush failure all show in the state tested next; writes
  // to a stream that never opened do nothing.
  file.close();
  if (!file) return "Cannot write the traffic log to " + path + ".";
  return {};
}

// The [Device] keywords a read reports, and which of them are numbers.
constexpr std::array<std::pair<const char*, bool>, 9> kDeviceKeywords = {{{"VendCode", true},
                                                                          {"VendName", false},
                                                                          {"ProdType", true},
                                                                          {"ProdTypeStr", false},
                                                                          {"ProdCode", true},
                                                                          {"MajRev", true},
                                                                          {"MinRev", true},
                                                                          {"ProdName", false},
                                                                          {"Catalog", false}}};

// A number as the EDS writes one (decimal, or hexadecimal with 0x); null for
// an empty cell or text that is no number.
void NumberOrNull(JsonWriter& json, const std::string& text) {
  if (const auto value = EdsInteger(text)) {
    json.Number(*value);
  } else {
    json.Null();
  }
}

// Every key is there in every outcome: what is not known (a read that failed
// before the drive was identified) is null.
void PrintJson(std::ostream& out, const ReadCommandLine& line, const DriveReadResult& result,
               const std::optional<std::string>& file, const std::string& failure,
               const std::vector<std::string>& warnings, const std::vector<LintFinding>* findings) {
  const DriveReadSettings& settings = line.Settings;
  const std::optional<DetectionOutcome>& found = result.Detection;
  JsonWriter json(out);
  json.BeginObject();
  json.Field("ok", failure.empty());
  json.Field("port", settings.Port);
  json.Key("family");
  // Each of family and baud reports the value given on the command line, else the detected one,
  // else null. For example, --baud auto with no drive answering gives a null baud.
  if (!settings.DetectFamily) {
    json.String(FamilyOptionName(settings.Family));
  } else if (found && found->Family) {
    json.String(FamilyOptionName(*found->Family));
  } else {
    json.Null();
  }
  json.Key("baud");
  if (!settings.DetectBaud) {
    json.Number(settings.Baud);
  } else if (found && found->Found) {
    json.Number(found->Baud);
  } else {
    json.Null();
  }
  json.Field("file", file);
  json.Field("error", failure.empty() ? std::nullopt : std::optional(failure));
  json.Key("identity").BeginObject();
  // All nine keywords are written in table order, whatever the drive reported. When a keyword
  // appears more than once, the inner loop keeps the last entry. Text keywords that are empty
  // after Printable become null.
  for (const auto& [keyword, numeric] : kDeviceKeywords) {
    std::string value;
    for (const auto& [name, text] : result.DeviceIdentity) {
      if (name == keyword) value = Printable(text);
    }
    json.Key(keyword);
    if (numeric) {
      NumberOrNull(json, value);
    } else if (value.empty()) {
      json.Null();
    } else {
      json.String(value);
    }
  }
  json.EndObject();
  // The counts and rows are known once the EDS is composed, the checker's
  // once it ran.
  const bool composed = result.Ok() && !result.EdsText.empty();
  // Writes the count, or null when it is not known yet, so a failed read shows null counts rather
  // than zeros.
  const auto count = [&json](const char* key, bool known, std::size_t value) {
    json.Key(key);
    known ? json.Number(static_cast<std::int64_t>(value)) : json.Null();
  };
  // lint_warnings counts every finding that is not an error: 5 findings with 2 errors give
  // lint_errors 2 and lint_warnings 3. Both are null when findings is null, meaning the checker
  // did not run.
  const std::size_t errors = findings ? CountErrors(*findings) : 0;
  json.Key("counts").BeginObject();
  count("parameters", composed, static_cast<std::size_t>(result.Parameters));
  count("out_of_range", composed, result.OutOfRange.size());
  count("lint_errors", findings != nullptr, errors);
  count("lint_warnings", findings != nullptr, findings ? findings->size() - errors : 0);
  json.EndObject();
  json.Key("out_of_range");
  if (composed) {
    json.BeginArray();
    for (const RangeRow& row : result.OutOfRange) {
      json.BeginObject().Field("keyword", row.Keyword).Field("name", Printable(row.Name));
      NumberOrNull(json.Key("default"), row.Default);
      NumberOrNull(json.Key("min"), row.Min);
      NumberOrNull(json.Key("max"), row.Max);
      json.EndObject();
    }
    json.EndArray();
  } else {
    json.Null();
  }
  json.Field("warnings", warnings);
  json.EndObject();
}

}  // namespace

// Every option is parsed inside one try block, so a UsageError from any helper ends with the same
// message, the usage text and exit 2.
int RunReadCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  ReadCommandLine line;
  DriveReadSettings& settings = line.Settings;
  try {
    const ParsedOptions options =
        ParseOptions(args, WithLineOptions(WithCommonOptions({{"port"},
                                                              {"baud"},
                                                              {"family"},
                                                              {"out"},
                                                              {"strict", false},
                                                              {"allow-errors", false},
                                                              {"device", true, 0, true},
                                                              {"trace"},
                                                              {"date"},
                                                              {"timeout"},
                                                              {"retries"}})));
    if (options.Has("help")) {
      out << kReadUsage;
      return 0;
    }
    options.RefusePositional();
    settings.Port = ParsePortText(options.Required("port"));
    if (const auto baud = options.Value("baud")) {
      settings.DetectBaud = *baud == "auto";
      if (!settings.DetectBaud) settings.Baud = ParseBaud(*baud);
    }
    if (const auto family = options.Value("family")) {
      settings.DetectFamily = *family == "auto";
      if (!settings.DetectFamily) settings.Family = ParseFamily(*family);
    } else if (const auto implied = VirtualPortFamily(settings.Port)) {
      settings.Family = *implied;
    }
    if (const auto date = options.Value("date")) settings.Date = ParseCivilTime(*date);
    // --device may repeat. Each value is checked on its own, and a second value for the same
    // keyword is refused rather than overriding the first.
    for (const std::string& text : options.All("device")) {
      IdentityValue value = ParseDeviceValue(text);
      for (const IdentityValue& earlier : settings.Identity) {
        if (earlier.Keyword == value.Keyword) {
          throw UsageError("--device " + value.Keyword + " given twice");
        }
      }
      settings.Identity.push_back(std::move(value));
    }
    line.OutPath = options.Value("out");
    // "-" becomes no path, the same as omitting --out, so later code tests OutPath alone to choose
    // standard output.
    if (line.OutPath == "-") line.OutPath.reset();
    line.TracePath = options.Value("trace");
    line.Strict = options.Has("strict");
    line.AllowErrors = options.Has("allow-errors");
    line.Json = options.Has("json");
    line.Quiet = options.Has("quiet");
    line.Verbose = options.Has("verbose");
    if (line.Quiet && line.Verbose) throw UsageError("--quiet and --verbose exclude each other");
    if (line.Json && !line.OutPath) {
      throw UsageError("--json prints on standard output, so the EDS needs --out FILE");
    }
    settings.Exchange = ParseExchangeOptions(options);
    settings.Rs485 = ParseLineOptions(options).Rs485;
  } catch (const UsageError& error) {
    err << "corvane-cli read: " << error.what() << "\n\n" << kReadUsage;
    return 2;
  }

  // What cannot be written is said before the drive is read, not after. A
  // device or a FIFO at --out is a mistyped argument, not a place for a file.
  if (line.OutPath) {
    // This check exits 2, as a usage error does, and prints no JSON.
    const QString problem = SaveTargetProblem(QString::fromLocal8Bit(*line.OutPath));
    if (!problem.isEmpty()) {
      err << "corvane-cli read: Cannot write the EDS to " << EscapeControlBytes(*line.OutPath)
          << ": " << problem.toLocal8Bit().toStdString() << ". The drive was not read.\n";
      return 2;
    }
  }
  // Both paths are checked before any traffic. Unlike the check above, a problem here exits 1, and
  // under --json the summary is still printed from a default-constructed result with ok false.
  for (const auto& [path, what] :
       {std::pair{line.OutPath, "the EDS"}, std::pair{line.TracePath, "the traffic log"}}) {
    if (!path) continue;
    if (const auto problem = OutputPathProblem(*path)) {
      const std::string message = "Cannot write " + std::string(what) + " to " + *path + ": " +
                                  *problem + ". The drive was not read.";
      err << "corvane-cli read: " << message << '\n';
      if (line.Json) PrintJson(out, line, DriveReadResult(), std::nullopt, message, {}, nullptr);
      return 1;
    }
  }

  if (line.Verbose) settings.Echo = &err;
  // Under --quiet, notes and progress land in this buffer and are dropped. Errors still go
  // straight to err.
  std::ostringstream silenced;
  std::ostream& notes = line.Quiet ? silenced : err;
  // The style is judged from err, not notes, so --quiet on a terminal still builds a bar printer;
  // it only draws into the discarded buffer.
  ProgressPrinter progress(notes, StyleFor(err, line.Verbose), TerminalColumns(kStandardError));
  // Announced only when something is to be detected, and not under --quiet or --json. It is
  // flushed so it appears before the read starts.
  if ((settings.DetectBaud || settings.DetectFamily) && !line.Quiet && !line.Json) {
    err << "Looking for the drive on " << settings.Port << " ...\n" << std::flush;
  }
  const DriveReadResult result = ReadDriveToEds(settings, &progress);
  if (result.Detection && result.Detection->Found && result.Detection->Family) {
    notes << result.Detection->Message << '\n';
  }
  // What slows the line or shapes it helps a failed read-out's diagnosis too.
  for (const std::string& note : LineNotes(result.Line, result.LineEchoes)) {
    notes << "note: " << note << '\n';
  }
  if (!result.SlowReplies.empty()) notes << "note: " << result.SlowReplies << '\n';

  std::vector<std::string> warnings;
  std::optional<std::string> writtenTo;  // the EDS file, once saved
  // Holds only a trace-log error. It stops nothing, but makes the final exit 1 even after the EDS
  // is written.
  std::string failure;
  if (line.TracePath) {
    const std::string traceError = WriteTrace(*line.TracePath, result);
    if (!traceError.empty()) failure = traceError;
  }
  // Captures writtenTo and warnings by reference, so the JSON shows their state at the call:
  // before a save, file is null. It returns 1 for a non-empty error, else 0.
  const auto finish = [&](const std::string& error, const std::vector<LintFinding>* findings) {
    if (!error.empty()) err << "corvane-cli read: " << error << '\n';
    if (line.Json) {
      PrintJson(out, line, result, writtenTo, error, warnings, findings);
    }
    return error.empty() ? 0 : 1;
  };
  if (!result.Ok()) {
    // On a failed read both errors are printed, the trace's here and the read's by finish. The
    // JSON error field holds only the read's.
    if (!failure.empty()) err << "corvane-cli read: " << failure << '\n';
    return finish(result.Failure, nullptr);
  }

  // Without --allow-errors this stops the run. The braces pass a null findings pointer, so the
  // JSON lint counts are null.
  if (!result.FamilyUnconfirmed.empty()) {
    if (!line.AllowErrors) {
      return finish(result.FamilyUnconfirmed + ": no EDS written; --allow-errors writes it anyway.",
                    {});
    }
    warnings.push_back(result.FamilyUnconfirmed + " (--allow-errors): written anyway.");
  }
  if (result.NoParameters) {
    warnings.push_back(
        "The drive reported no parameters: the EDS lists its identity and no parameters.");
  }
  for (const std::string& keyword : result.IdentityIgnored) {
    warnings.push_back("--device " + keyword + " ignored: the drive reports its own " + keyword +
                       ".");
  }
  // The rows are always listed. Under --strict the run then ends with exit 1 and nothing written;
  // otherwise the defaults stay as read.
  if (!result.OutOfRange.empty()) {
    std::ostringstream rows;
    ListOutOfRange(result.OutOfRange, rows);
    notes << rows.str();
    if (line.Strict) return finish("Range check failed (--strict): no EDS written.", nullptr);
    notes << "They are kept as the drive reported them.\n";
  }
  for (const std::string& text : SummariseNotes(result.Notes)) warnings.push_back(text);
  for (const std::string& text : warnings) notes << "note: " << text << '\n';

  // The file must be one a DeviceNet tool takes: an EDS the checker rejects
  // is not written unless asked for.
  const std::string bytes = EdsFileBytes(result.EdsText);
  const std::vector<LintFinding> findings = LintEds(bytes);
  if (CountErrors(findings) > 0) {
    // Gathers the numeric identity keywords the drive left empty, so the message can name the
    // --device options that would fill them. Empty ProdCode and MinRev give "The drive does not
    // report ProdCode MinRev: give them with --device ProdCode=... --device MinRev=...;".
    std::vector<std::string> missing;
    for (const auto& [keyword, value] : result.DeviceIdentity) {
      if (value.empty() && (keyword == "ProdCode" || keyword == "MajRev" || keyword == "MinRev")) {
        missing.push_back(keyword);
      }
    }
    for (const LintFinding& finding : findings) {
      if (finding.Severity == LintSeverity::Error) {
        notes << EscapeControlBytes(FormatFinding("EDS", finding)) << '\n';
      }
    }
    if (!line.AllowErrors) {
      std::string message = "The EDS has " + std::to_string(CountErrors(findings)) +
                            " error(s) a DeviceNet tool would reject: no EDS written.";
      if (!missing.empty()) {
        message += " The drive does not report";
        for (const std::string& keyword : missing) message += " " + keyword;
        message += ": give them with";
        for (const std::string& keyword : missing) message += " --device " + keyword + "=...";
        message += ";";
      }
      message += " --allow-errors writes it anyway.";
      return finish(message, &findings);
    }
    // The warnings were already printed above, so this late one is printed on its own.
    warnings.push_back("The EDS has errors (--allow-errors): written anyway.");
    notes << "note: " << warnings.back() << '\n';
  }

  if (line.OutPath) {
    // On failure writtenTo stays empty, so the JSON reports no file.
    const SaveResult saved = SaveEdsText(result.EdsText, QString::fromLocal8Bit(*line.OutPath));
    if (!saved.Ok()) {
      return finish("Saving the EDS failed: " + saved.Error.toLocal8Bit().toStdString(), &findings);
    }
    writtenTo = line.OutPath;
    if (failure.empty()) notes << "EDS written to " << *line.OutPath << ".\n";
  } else {
    // A failed write is said by the dispatcher, as for every command.
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  if (!failure.empty()) {
    // The EDS is there; the run still failed, and the last line says so.
    if (line.OutPath) notes << "EDS written to " << *line.OutPath << ".\n";
  }
  // Returns exit 1 when only the trace log failed, though the EDS was written and writtenTo
  // reports it; otherwise 0.
  return finish(failure, &findings);
}

}  // namespace corvane
