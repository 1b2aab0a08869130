#include "cli/command_line.h"

#include <algorithm>
#include <array>
#include <exception>
#include <string_view>

#include "cli/diff_command.h"
#include "cli/eeprom_command.h"
#include "cli/export_command.h"
#include "cli/link_test_command.h"
#include "cli/lint_command.h"
#include "cli/ports_command.h"
#include "cli/read_command.h"
#include "cli/scan_command.h"

namespace corvane {
namespace {

const auto kCommands = std::to_array<CliCommand>({
    {"read", "read a drive and write its EDS", RunReadCommand},
    {"link-test", "check that a drive answers on a port", RunLinkTestCommand},
    {"scan", "find the drive on the ports: its rate, family and product", RunScanCommand},
    {"lint", "check an EDS file", RunLintCommand},
    {"diff", "compare two EDS files: do they describe the same drive", RunDiffCommand},
    {"export", "write an EDS file's parameter list as CSV or JSON", RunExportCommand},
    {"eeprom", "read or write the DeviceNet module's EEPROM", RunEepromCommand},
    {"ports", "list the serial ports and whether each can be opened", RunPortsCommand},
});

// diff and lint give their verdict as 1 (the files differ, a file has
// errors), so an output that failed is their 2, as a file they cannot read
// is; for every other command it is 1, their failure.
int WriteFailureStatus(std::string_view who) {
  return who == "corvane-cli diff" || who == "corvane-cli lint" ? 2 : 1;
}

void Usage(std::ostream& stream, std::span<const CliCommand> commands) {
  stream << "usage: corvane-cli COMMAND [OPTIONS]\n\ncommands:\n";
  for (const CliCommand& command : commands) {
    std::string name = command.Name;
    name.resize(std::max<std::size_t>(name.size() + 2, 12), ' ');
    stream << "  " << name << command.Summary << '\n';
  }
  stream << "\noptions:\n"
            "  -h, --help  this text\n"
            "  --version   the program's version\n"
            "\n\"corvane-cli COMMAND --help\" describes a command.\n";
}

}  // namespace

std::span<const CliCommand> CliCommands() {
  return kCommands;
}

int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   std::span<const CliCommand> commands) {
  if (args.empty()) {
    err << "corvane-cli: no command given\n\n";
    Usage(err, commands);
    return 2;
  }
  // Whatever a command printed must have reached its reader: a full disk or
  // a closed pipe on standard output is a failure, said here for every
  // command, whatever the command's own status was.
  const auto delivered = [&](int status, const std::string& who) {
    out.flush();
    if (out) return status;
    err << who << ": writing to standard output failed: the result is incomplete\n";
    return WriteFailureStatus(who);
  };
  if (args.front() == "help" && args.size() == 2) {
    // "help read" is "read --help".
    for (const CliCommand& command : commands) {
      if (args[1] == command.Name) {
        return delivered(command.Run({"--help"}, out, err), "corvane-cli");
      }
    }
    err << "corvane-cli: help: unknown command \"" << args[1] << "\"\n\n";
    Usage(err, commands);
    return 2;
  }
  if (args.front() == "--help" || args.front() == "-h" ||
      (args.front() == "help" && args.size() == 1)) {
    Usage(out, commands);
    return delivered(0, "corvane-cli");
  }
  if (args.front() == "--version") {
    out << "corvane-cli " << CORVANE_VERSION << '\n';
    return delivered(0, "corvane-cli");
  }
  for (const CliCommand& command : commands) {
    if (args.front() != command.Name) continue;
    try {
      return delivered(command.Run({args.begin() + 1, args.end()}, out, err),
                       std::string("corvane-cli ") + command.Name);
    } catch (const std::exception& error) {
      // A fault of the program, not of the drive or the user: still one clear
      // line and a failure status rather than an abort.
      err << "corvane-cli " << command.Name << ": unexpected error: " << error.what() << '\n';
      return 1;
    }
  }
  err << "corvane-cli: unknown command \"" << args.front() << "\"\n\n";
  Usage(err, commands);
  return 2;
}

}  // namespace corvane
