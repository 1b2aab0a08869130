/*
 * Runs the link test from the command line and turns its verdict into the exit status. Options are
 * parsed first, returning 2 on any usage error. Then a SerialLine over an EchoedPort is applied
 * with the parsed settings, an optional rate detection runs, and CheckLink decides. The verdict is
 * printed as text, as JSON or not at all, and the status is 0 for a pass and 1 otherwise.
 */
#include "cli/link_test_command.h"

#include <memory>
#include <optional>

#include "base/json_writer.h"
#include "cli/check_link.h"
#include "cli/cli_options.h"
#include "cli/detect_drive.h"
#include "cli/echoed_port.h"
#include "link/modbus_timing.h"
#include "link/qt/qt_scheduler.h"
#include "link/qt/serial_line.h"
#include "ports/virtual_drives.h"

namespace corvane {
namespace {

constexpr const char* kLinkTestUsage =
    "usage: corvane-cli link-test --port PORT [--baud B|auto] [--timeout MS] [--retries N]\n"
    "                             [--rs485] [--json] [-q] [-v]\n"
    "\n"
    "Asks the drive on PORT for its status at station FF and says whether a\n"
    "well-formed reply came back.\n"
    "  --baud B       4800, 9600, 19200 (default) or 38400; auto: the rate the\n"
    "                 drive answers at\n"
    "  --timeout MS   how long a request waits for its reply (default 1000)\n"
    "  --retries N    how often a request without a valid reply is sent again (default 2)\n"
    "  --rs485        puts the port in RS-485 mode (its driver switches the transmitter)\n"
    "  --json         prints the verdict as JSON on standard output\n"
    "  -q, --quiet    prints nothing; the exit status is the verdict\n"
    "  -v, --verbose  every request and reply on standard error as it happens\n"
    "  -h, --help     this text\n";

}  // namespace

int RunLinkTestCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string portName;
  int baud = modbus_timing::kDefaultBaud;
  bool detectBaud = false;
  ExchangeSettings exchange;
  bool json = false;
  bool quiet = false;
  bool verbose = false;
  LineOptions line;
  try {
    const ParsedOptions options = ParseOptions(
        args, WithLineOptions(WithCommonOptions({{"port"}, {"baud"}, {"timeout"}, {"retries"}})));
    if (options.Has("help")) {
      out << kLinkTestUsage;
      return 0;
    }
    options.RefusePositional();
    portName = ParsePortText(options.Required("port"));
    if (const auto text = options.Value("baud")) {
      // With auto, baud keeps the default, which the line is first applied with; any other text
      // must parse as a rate.
      detectBaud = *text == "auto";
      if (!detectBaud) baud = ParseBaud(*text);
    }
    exchange = ParseExchangeOptions(options);
    json = options.Has("json");
    quiet = options.Has("quiet");
    verbose = options.Has("verbose");
    if (quiet && verbose) throw UsageError("--quiet and --verbose exclude each other");
    line = ParseLineOptions(options);
  } catch (const UsageError& error) {
    err << "corvane-cli link-test: " << error.what() << "\n\n" << kLinkTestUsage;
    return 2;
  }

  QtScheduler scheduler;
  VirtualDrives drives([] { return DefaultVirtualProfile(DriveFamily::VelkoQdr); });
  SerialLine serial(std::make_unique<EchoedPort>(scheduler, drives, verbose ? &err : nullptr),
                    scheduler);
  LineSettings lineSettings;
  lineSettings.PortName = portName;
  lineSettings.Baud = baud;
  lineSettings.Rs485 = line.Rs485;
  lineSettings.Exchange = exchange;
  serial.Apply(lineSettings);
  // The verdict: a rate nobody answered at fails the test before it is sent.
  LinkCheckOutcome outcome;
  std::optional<int> testedAt;
  std::optional<DetectionOutcome> found;
  if (detectBaud) {
    if (!quiet && !json) {
      err << "Looking for the rate the drive answers at on " << portName << " ...\n" << std::flush;
    }
    // Detection runs on the line already applied. The line is then closed and applied again only
    // when a rate was found, so the check starts at that rate.
    found = DetectDrive(serial, {});
    serial.Close();
    if (found->Found) {
      lineSettings.Baud = found->Baud;
      serial.Apply(lineSettings);
    }
  }
  // found is empty when no detection ran, so the check runs at the given rate. The check is
  // skipped only when detection ran and failed; then detection's message is the failed verdict and
  // testedAt stays empty.
  if (!found || found->Found) {
    // Read back from the line rather than from baud, so it is the detected rate when there was
    // one.
    testedAt = serial.Baud();
    if (!quiet && !json) {
      err << "Testing port " << portName << " at " << *testedAt << " baud ...\n" << std::flush;
    }
    outcome = CheckLink(serial, exchange);
    serial.Close();
    if (!quiet && !json) {
      // The notes come from the line's report, taken after it is closed, and only in plain text
      // mode.
      for (const std::string& note : LineNotes(serial.Report(), false))
        err << "note: " << note << '\n';
    }
  } else {
    outcome = {false, false, found->Message};
  }
  if (json) {
    JsonWriter writer(out);
    writer.BeginObject().Field("port", portName).Key("baud");
    // baud is null in the JSON when no check was run at any rate.
    testedAt ? writer.Number(*testedAt) : writer.Null();
    writer.Field("passed", outcome.Passed).Field("message", outcome.Message).EndObject();
  } else if (quiet) {
    // The exit status says it.
  } else if (!outcome.Passed) {
    err << "Link test failed: " << outcome.Message << '\n';
  } else {
    out << "Link test passed: " << outcome.Message << '\n';
  }
  return outcome.Passed ? 0 : 1;
}

}  // namespace corvane
