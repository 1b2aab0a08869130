#include "cli/link_test_command.h"

#include "cli/check_link.h"
#include "cli/cli_options.h"
#include "cli/detect_drive.h"
#include "link/qt/qt_scheduler.h"
#include "ports/device_port.h"
#include "ports/virtual_drives.h"

namespace corvane {
namespace {

constexpr const char* kLinkTestUsage =
    "usage: corvane-cli link-test --port PORT [--baud B|auto] [--timeout MS] [--retries N]\n"
    "\n"
    "Asks the drive on PORT for its status at station FF and says whether a\n"
    "well-formed reply came back.\n"
    "  --baud B     4800, 9600, 19200 (default) or 38400; auto: the rate the drive answers at\n"
    "  --timeout MS how long a request waits for its reply (default 1000)\n"
    "  --retries N  how often a request without a valid reply is sent again (default 2)\n";

}  // namespace

int RunLinkTestCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string portName;
  int baud = 19200;
  bool detectBaud = false;
  ExchangeSettings exchange;
  try {
    const ParsedOptions options =
        ParseOptions(args, {{"port"}, {"baud"}, {"timeout"}, {"retries"}, {"help", false}});
    if (options.Has("help")) {
      out << kLinkTestUsage;
      return 0;
    }
    options.RefusePositional();
    portName = options.Required("port");
    if (const auto text = options.Value("baud")) {
      detectBaud = *text == "auto";
      if (!detectBaud) baud = ParseBaud(*text);
    }
    exchange = ParseExchangeOptions(options);
  } catch (const UsageError& error) {
    err << "corvane-cli link-test: " << error.what() << "\n\n" << kLinkTestUsage;
    return 2;
  }

  QtScheduler scheduler;
  VirtualDrives drives([] { return DefaultVirtualProfile(DriveFamily::VelkoQdr); });
  DevicePort port(scheduler, drives);
  port.SetPortName(portName);
  port.SetBaud(baud);
  if (detectBaud) {
    err << "Looking for the rate the drive answers at on " << portName << " ...\n" << std::flush;
    const DetectionOutcome found = DetectDrive(port, {});
    port.Close();
    if (!found.Found) {
      err << "Link test failed: " << found.Message << '\n';
      return 1;
    }
    baud = found.Baud;
    port.SetBaud(baud);
  }
  err << "Testing port " << portName << " at " << baud << " baud ...\n" << std::flush;
  const LinkCheckOutcome outcome = CheckLink(port, exchange);
  port.Close();
  if (!outcome.Passed) {
    err << "Link test failed: " << outcome.Message << '\n';
    return 1;
  }
  out << "Link test passed: " << outcome.Message << '\n';
  return 0;
}

}  // namespace corvane
