#include "cli/read_command.h"

#include <unistd.h>

#include <QString>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>

#include "cli/cli_options.h"
#include "cli/drive_reader.h"
#include "cli/progress_printer.h"
#include "eds/eds_file_bytes.h"
#include "eds/qt/eds_save.h"

namespace corvane {
namespace {

constexpr const char* kReadUsage =
    "usage: corvane-cli read --port PORT [--baud B] [--family velko|qrt410|hlw620|lumet]\n"
    "                        [--out FILE] [--strict] [--trace FILE]\n"
    "                        [--timeout MS] [--retries N] [--rs485]\n"
    "\n"
    "Reads the drive on PORT (a number, a device path, or virtual:PROFILE for the\n"
    "built-in virtual drive) and writes its EDS to FILE, or to standard output.\n"
    "  --baud B     4800, 9600, 19200 (default) or 38400\n"
    "  --family F   the drive family (default velko)\n"
    "  --out FILE   where the EDS goes; an existing file is replaced only by a whole one\n"
    "  --strict     a default outside its range is an error (exit 1, nothing written)\n"
    "  --trace FILE writes every request and reply of the read-out to FILE\n"
    "  --timeout MS how long a request waits for its reply (default 1000)\n"
    "  --retries N  how often a request without a valid reply is sent again (default 2)\n"
    "  --rs485      puts the port in RS-485 mode (its driver switches the transmitter)\n";

// The bar redraws one line in place; only a terminal shows that as intended.
ProgressPrinter::Style StyleFor(const std::ostream& err) {
  return &err == &std::cerr && isatty(STDERR_FILENO) ? ProgressPrinter::Style::Bar
                                                     : ProgressPrinter::Style::Lines;
}

// A cell for a message line: drives pad names with zero bytes, which a
// terminal would not show as blanks, and the padding itself is no news.
std::string Printable(std::string text) {
  for (char& c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = ' ';
  }
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

void PrintNotes(const std::vector<EdsNote>& notes, std::ostream& err) {
  for (const std::string& line : SummariseNotes(notes)) err << "note: " << line << '\n';
}

void ListOutOfRange(const std::vector<RangeRow>& rows, std::ostream& err) {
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

// The traffic is for finding out why a read-out failed, so it is written
// whatever the outcome. Returns the error, empty when written.
std::string WriteTrace(const std::string& path, const DriveReadResult& result) {
  if (!result.Started) return "No traffic log written: the read-out did not start.";
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  for (const std::string& line : LineFacts(result.Line)) file << "# " << line << '\n';
  for (const std::string& line : LineNotes(result.Line, result.LineEchoes)) {
    file << "# note: " << line << '\n';
  }
  result.Traffic.Write(file);
  file.close();
  if (!file) return "Cannot write the traffic log to " + path + ".";
  return {};
}

}  // namespace

int RunReadCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  DriveReadSettings settings;
  std::optional<std::string> outPath;
  std::optional<std::string> tracePath;
  bool strict = false;
  try {
    std::vector<OptionRule> rules = {{"port"},          {"baud"},       {"family"}, {"out"},
                                     {"strict", false}, {"trace"},      {"date"},   {"timeout"},
                                     {"retries"},       {"help", false}};
    std::ranges::copy(LineOptionRules(), std::back_inserter(rules));
    const ParsedOptions options = ParseOptions(args, rules);
    if (options.Has("help")) {
      out << kReadUsage;
      return 0;
    }
    options.RefusePositional();
    settings.Port = options.Required("port");
    if (const auto baud = options.Value("baud")) settings.Baud = ParseBaud(*baud);
    if (const auto family = options.Value("family")) settings.Family = ParseFamily(*family);
    if (const auto date = options.Value("date")) settings.Date = ParseCivilTime(*date);
    outPath = options.Value("out");
    tracePath = options.Value("trace");
    strict = options.Has("strict");
    settings.Exchange = ParseExchangeOptions(options);
    settings.Rs485 = ParseLineOptions(options).Rs485;
  } catch (const UsageError& error) {
    err << "corvane-cli read: " << error.what() << "\n\n" << kReadUsage;
    return 2;
  }

  ProgressPrinter progress(err, StyleFor(err));
  const DriveReadResult result = ReadDriveToEds(settings, &progress);

  int status = 0;
  if (tracePath) {
    const std::string traceError = WriteTrace(*tracePath, result);
    if (!traceError.empty()) {
      err << "corvane-cli read: " << traceError << '\n';
      status = 1;
    }
  }
  // What slows the line or shapes it helps a failed read-out's diagnosis too.
  for (const std::string& line : LineNotes(result.Line, result.LineEchoes)) {
    err << "note: " << line << '\n';
  }
  if (!result.Ok()) {
    err << "corvane-cli read: " << result.Failure << '\n';
    return 1;
  }
  if (result.NoParameters) {
    err << "The drive reported no parameters: the EDS lists its identity and no parameters.\n";
  }
  if (!result.OutOfRange.empty()) {
    ListOutOfRange(result.OutOfRange, err);
    if (strict) {
      err << "corvane-cli read: Range check failed (--strict): no EDS written.\n";
      return 1;
    }
    err << "They are kept as the drive reported them.\n";
  }
  PrintNotes(result.Notes, err);

  if (outPath) {
    const SaveResult saved = SaveEdsText(result.EdsText, QString::fromLocal8Bit(*outPath));
    if (!saved.Ok()) {
      err << "corvane-cli read: Saving the EDS failed: " << saved.Error.toLocal8Bit().toStdString()
          << '\n';
      return 1;
    }
    err << "EDS written to " << *outPath << ".\n";
  } else {
    const std::string bytes = EdsFileBytes(result.EdsText);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      err << "corvane-cli read: Writing the EDS to standard output failed.\n";
      return 1;
    }
  }
  return status;
}

}  // namespace corvane
