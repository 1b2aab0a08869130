/*
 * Lists the computer's serial ports for the ports subcommand, as a table or a JSON array.
 * RunPortsCommand only checks its options and then passes SystemPortRecords to PrintPorts.
 * PrintPorts takes any records, so the same listing can be printed for records that do not come
 * from the system.
 */
#include "cli/ports_command.h"

#include "base/json_writer.h"
#include "cli/cli_options.h"
#include "ports/system_ports.h"

namespace corvane {
namespace {

constexpr const char* kPortsUsage =
    "usage: corvane-cli ports [--json]\n"
    "\n"
    "Lists every serial port: its device, description, maker, USB vendor:product\n"
    "and serial number, its stable /dev/serial/by-id name (use that as --port: it\n"
    "stays the same when adapters are plugged in another order), and whether it\n"
    "can be opened (busy, no permission) with what to do about it.\n"
    "  --json      prints the list as JSON on standard output\n"
    "  -h, --help  this text\n";

}  // namespace

void PrintPorts(const std::vector<PortRecord>& ports, bool json, std::ostream& out) {
  // Text mode hands the whole table to FormatPortTable; JSON writes one object per record in the
  // given order.
  if (!json) {
    out << FormatPortTable(ports);
    return;
  }
  // What the system does not say is null, not an empty text.
  const auto known = [](const std::string& text) {
    return text.empty() ? std::nullopt : std::optional(text);
  };
  JsonWriter writer(out);
  writer.BeginArray();
  for (const PortRecord& port : ports) {
    writer.BeginObject()
        .Field("name", port.Name)
        .Field("device", port.Location)
        .Field("description", known(port.Description))
        .Field("manufacturer", known(port.Manufacturer))
        .Field("usb_id", known(UsbId(port)))
        .Field("serial_number", known(port.SerialNumber))
        .Field("by_id", known(port.ById))
        .Field("access", AccessWord(port.Access.State))
        .Key("latency_timer_ms");
    // latency_timer_ms is a number only when the record has a latency value, null otherwise.
    if (port.Latency.Ms) {
      writer.Number(*port.Latency.Ms);
    } else {
      writer.Null();
    }
    writer.Field("advice", known(port.Access.Advice)).EndObject();
  }
  writer.EndArray();
}

int RunPortsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  bool json = false;
  try {
    const ParsedOptions options = ParseOptions(args, WithCommonOptions({}));
    if (options.Has("help")) {
      out << kPortsUsage;
      return 0;
    }
    // The ports command takes no positional argument, so any extra word is a usage error with
    // status 2.
    options.RefusePositional();
    json = options.Has("json");
  } catch (const UsageError& error) {
    err << "corvane-cli ports: " << error.what() << "\n\n" << kPortsUsage;
    return 2;
  }
  // The status is 0 whatever the list holds, an empty one included.
  PrintPorts(SystemPortRecords(), json, out);
  return 0;
}

}  // namespace corvane
