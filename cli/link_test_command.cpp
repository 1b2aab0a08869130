#include "cli/link_test_command.h"

#include <algorithm>
#include <iterator>

#include "cli/check_link.h"
#include "cli/cli_options.h"
#include "link/qt/qt_scheduler.h"
#include "ports/device_port.h"
#include "ports/virtual_drives.h"

namespace corvane {
namespace {

constexpr const char* kLinkTestUsage =
    "usage: corvane-cli link-test --port PORT [--baud B] [--timeout MS] [--retries N]\n"
    "                             [--rs485]\n"
    "\n"
    "Asks the drive on PORT for its status at station FF and says whether a\n"
    "well-formed reply came back.\n"
    "  --baud B     4800, 9600, 19200 (default) or 38400\n"
    "  --timeout MS how long a request waits for its reply (default 1000)\n"
    "  --retries N  how often a request without a valid reply is sent again (default 2)\n"
    "  --rs485      puts the port in RS-485 mode (its driver switches the transmitter)\n";

}  // namespace

int RunLinkTestCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string portName;
  int baud = 19200;
  ExchangeSettings exchange;
  LineOptions line;
  try {
    std::vector<OptionRule> rules = {{"port"}, {"baud"}, {"timeout"}, {"retries"}, {"help", false}};
    std::ranges::copy(LineOptionRules(), std::back_inserter(rules));
    const ParsedOptions options = ParseOptions(args, rules);
    if (options.Has("help")) {
      out << kLinkTestUsage;
      return 0;
    }
    options.RefusePositional();
    portName = options.Required("port");
    if (const auto text = options.Value("baud")) baud = ParseBaud(*text);
    exchange = ParseExchangeOptions(options);
    line = ParseLineOptions(options);
  } catch (const UsageError& error) {
    err << "corvane-cli link-test: " << error.what() << "\n\n" << kLinkTestUsage;
    return 2;
  }

  QtScheduler scheduler;
  VirtualDrives drives([] { return DefaultVirtualProfile(DriveFamily::VelkoQdr); });
  DevicePort port(scheduler, drives);
  port.SetPortName(portName);
  port.SetBaud(baud);
  port.SetRs485(line.Rs485);
  err << "Testing port " << portName << " at " << baud << " baud ...\n" << std::flush;
  const LinkCheckOutcome outcome = CheckLink(port, exchange);
  port.Close();
  for (const std::string& note : LineNotes(port.Line(), false)) err << "note: " << note << '\n';
  if (!outcome.Passed) {
    err << "Link test failed: " << outcome.Message << '\n';
    return 1;
  }
  out << "Link test passed: " << outcome.Message << '\n';
  return 0;
}

}  // namespace corvane
