/*
 * Runs the scan subcommand. It parses ports, rates and the probe timeout into DetectionSettings,
 * falls back to every serial port the system lists, and runs DetectDrive on each port in turn.
 * Each port gets its own SerialLine over an EchoedPort, and all ports share one QtScheduler and
 * one VirtualDrives. Found drives are printed to the output stream; misses and line notes go to
 * the error stream. Under --json, the results are gathered and printed as one array at the end.
 */
#include "cli/scan_command.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <sstream>
#include <utility>

#include "base/json_writer.h"
#include "cli/cli_options.h"
#include "cli/detect_drive.h"
#include "cli/echoed_port.h"
#include "link/line_report.h"
#include "link/qt/qt_scheduler.h"
#include "ports/device_port.h"
#include "ports/system_ports.h"
#include "ports/virtual_drives.h"

namespace corvane {
namespace {

// Printed to the output stream for --help and to the error stream after each usage error. Nothing
// ties it to the options parsed below.
constexpr const char* kScanUsage =
    "usage: corvane-cli scan [--port P ...] [--baud B[,B...]] [--timeout MS] [--json]\n"
    "                        [--rs485] [-q] [-v]\n"
    "\n"
    "Looks for a drive at station FF on each port (every serial port of the\n"
    "system when none is named): tries each rate with one short request, then\n"
    "asks each drive family's identification, and prints port, rate, family,\n"
    "product and firmware. Exit status 0 when a drive was found, 1 when none was.\n"
    "  --port P       a port to try (again for more, or separated by commas;\n"
    "                 virtual:PROFILE too)\n"
    "  --baud B       the rates to try, in that order (default 19200,9600,38400,4800)\n"
    "  --timeout MS   how long each probe waits for its reply (default 300; it is sent\n"
    "                 twice)\n"
    "  --rs485        puts the port in RS-485 mode (its driver switches the transmitter)\n"
    "  --json         prints what was found on each port as JSON on standard output\n"
    "  -q, --quiet    prints only what was found\n"
    "  -v, --verbose  every request and reply on standard error as it happens\n"
    "  -h, --help     this text\n";

// "19200,9600" as its items; an empty one ("19200,,9600", a comma at either
// end) is a slip of the user's, not a list to guess at.
std::vector<std::string> Split(const std::string& text, const char* option) {
  // Each item runs up to the next comma; for the last item comma is npos and substr takes the
  // rest. "19200,9600" gives two items, while "19200," has an empty second item and throws, so a
  // returned list is never empty.
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    parts.push_back(text.substr(start, comma - start));
    if (parts.back().empty()) {
      throw UsageError(std::string(option) + " \"" + text + "\" has an empty item");
    }
    if (comma == std::string::npos) return parts;
    start = comma + 1;
  }
}

}  // namespace

int RunScanCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::vector<std::string> ports;
  DetectionSettings settings;
  bool json = false;
  bool quiet = false;
  bool verbose = false;
  LineOptions line;
  try {
    const ParsedOptions options = ParseOptions(
        args, WithLineOptions(WithCommonOptions({{"port", true, 0, true}, {"baud"}, {"timeout"}})));
    if (options.Has("help")) {
      out << kScanUsage;
      return 0;
    }
    options.RefusePositional();
    // Values may repeat and hold lists: "--port COM3,COM4 --port virtual:qdr-h" tries three ports
    // in that order.
    for (const std::string& text : options.All("port")) {
      for (const std::string& port : Split(text, "--port")) ports.push_back(ParsePortText(port));
    }
    if (options.Has("port") && ports.empty()) throw UsageError("--port names no port");
    if (const auto text = options.Value("baud")) {
      // A --baud list replaces the default rates instead of adding to them.
      settings.Bauds.clear();
      for (const std::string& baud : Split(*text, "--baud"))
        settings.Bauds.push_back(ParseBaud(baud));
      if (settings.Bauds.empty()) throw UsageError("--baud names no rate");
    }
    if (options.Has("timeout")) {
      settings.Probe.ReplyTimeout = ParseReplyTimeout(*options.Value("timeout"));
    }
    line = ParseLineOptions(options);
    json = options.Has("json");
    quiet = options.Has("quiet");
    verbose = options.Has("verbose");
    if (quiet && verbose) throw UsageError("--quiet and --verbose exclude each other");
  } catch (const UsageError& error) {
    err << "corvane-cli scan: " << error.what() << "\n\n" << kScanUsage;
    return 2;
  }
  if (ports.empty()) {
    for (const PortRecord& record : SystemPortRecords()) ports.push_back(record.Location);
  }
  if (ports.empty()) {
    err << "corvane-cli scan: this system has no serial ports. Plug the adapter in, or name "
           "one with --port (virtual:qdr-h for the built-in virtual drive).\n";
    if (json) out << "[]\n";
    return 1;
  }

  // Retries + 1 is the number of sends per probe: the first one plus each retry.
  if (!quiet && !json) {
    err << "Probing each rate for " << settings.Probe.ReplyTimeout.count() << " ms (sent "
        << settings.Probe.Retries + 1 << " times) at station FF ...\n"
        << std::flush;
  }
  // The factory hands VirtualDrives the VelkoQdr family's default profile.
  QtScheduler scheduler;
  VirtualDrives drives([] { return DefaultVirtualProfile(DriveFamily::VelkoQdr); });
  struct PortResult {
    std::string Name;
    DetectionOutcome Outcome;
    std::vector<std::string> Notes;  // what slows or shapes the line
  };
  std::vector<PortResult> results;
  bool found = false;
  for (const std::string& name : ports) {
    // A fresh line for each port, so no state carries from one port to the next. Traffic is echoed
    // to err only under --verbose.
    SerialLine port(std::make_unique<EchoedPort>(scheduler, drives, verbose ? &err : nullptr),
                    scheduler);
    port.Apply({name, port.Settings().Baud, line.Rs485, {}});
    DetectionOutcome outcome = DetectDrive(port, settings);
    port.Close();
    std::vector<std::string> notes = LineNotes(port.Report(), outcome.LineEchoes);
    // A port counts as a drive only when it answered and its family is known; an answer without a
    // family is reported as a miss.
    const bool drive = outcome.Found && outcome.Family;
    found = found || drive;
    if (json) {
      // printed together below
    } else if (!drive) {
      if (!quiet) err << name << ": " << outcome.Message << '\n';
    } else {
      // Ends with the options for read, e.g. "(--baud 19200 --family velko)". Firmware appears
      // only when it is non-empty.
      out << name << ": " << outcome.Baud << " baud, " << FamilyName(*outcome.Family) << ", "
          << outcome.Product;
      if (!outcome.Firmware.empty()) out << ", firmware " << outcome.Firmware;
      out << " (--baud " << outcome.Baud << " --family " << FamilyOptionName(*outcome.Family)
          << ")\n";
    }
    if (!json && !quiet) {
      for (const std::string& note : notes) err << name << ": note: " << note << '\n';
    }
    results.push_back({name, std::move(outcome), std::move(notes)});
  }
  if (json) {
    JsonWriter writer(out);
    writer.BeginArray();
    for (const auto& [name, outcome, notes] : results) {
      // The same keys for every port; what nothing answered is null.
      const auto text = [](bool known, const std::string& value) {
        return known && !value.empty() ? std::optional(value) : std::nullopt;
      };
      const bool family = outcome.Family.has_value();
      writer.BeginObject().Field("port", name).Field("found", outcome.Found && family);
      writer.Key("baud");
      outcome.Found ? writer.Number(outcome.Baud) : writer.Null();
      const std::string option(family ? FamilyOptionName(*outcome.Family) : "");
      const std::string familyName(family ? FamilyName(*outcome.Family) : "");
      writer.Field("family", text(family, option))
          .Field("family_name", text(family, familyName))
          .Field("product", text(family, outcome.Product))
          .Field("firmware", text(family, outcome.Firmware));
      // These keys are written for every port, found or not.
      writer.Field("echoes", outcome.LineEchoes)
          .Field("notes", notes)
          .Field("tried", outcome.Tried)
          .Field("message", outcome.Message)
          .EndObject();
    }
    writer.EndArray();
  }
  // Exit 0 when any port gave a drive with a family, even if other ports found none.
  return found ? 0 : 1;
}

}  // namespace corvane
