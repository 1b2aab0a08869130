#include "cli/eeprom_command.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>

#include "base/drive_family.h"
#include "cli/cli_options.h"
#include "eeprom/eeprom_sequencer.h"
#include "link/modbus_timing.h"
#include "link/qt/exchange_pacer.h"
#include "link/qt/qt_scheduler.h"
#include "ports/device_port.h"
#include "ports/virtual_drives.h"

namespace corvane {
namespace {

constexpr const char* kEepromUsage =
    "usage: corvane-cli eeprom read|write|default --port PORT [--baud B]\n"
    "                          [--set NAME=HEX ...] [--json] [--timeout MS] [--retries N]\n"
    "                          [--rs485]\n"
    "\n"
    "Reads the DeviceNet module's 21 EEPROM items on PORT (a number, a device path,\n"
    "or virtual:PROFILE for the built-in virtual drive) and prints them.\n"
    "  read          reads every item\n"
    "  write         writes the items named by --set, then reads every item back\n"
    "  default       writes the default values from dlen_in on, then reads back\n"
    "  --baud B      4800, 9600, 19200 (default) or 38400\n"
    "  --set N=HEX   write 1 to 4 hex digits to item N (write only; repeatable),\n"
    "                e.g. --set data_in[0]=2005 --set dlen_in=0004\n"
    "  --json        prints a JSON array instead of lines\n"
    "  --timeout MS  how long a request waits for its reply (default 1000)\n"
    "  --retries N   how often a request without a valid reply is sent again (default 2)\n"
    "  --rs485       puts the port in RS-485 mode (its driver switches the transmitter)\n";

struct EepromCommand {
  std::uint8_t Operation = kEepromRead;
  std::string Port;
  int Baud = 19200;
  std::vector<EepromEdit> Edits;
  bool Json = false;
  bool Help = false;
  ExchangeSettings Exchange;
  LineOptions Line;
};

EepromEdit ParseSet(const std::string& text, const std::map<int, std::string>& earlier) {
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos) {
    throw UsageError("--set needs NAME=HEX, not \"" + text + "\"");
  }
  const std::string name = text.substr(0, equals);
  const std::string value = text.substr(equals + 1);
  const EepromItem* item = FindEepromItem(name);
  if (item == nullptr) throw UsageError("--set: there is no item \"" + name + "\"");
  if (!item->Written) {
    throw UsageError("--set: " + name + " is only ever read; write reaches dlen_in to data_out[7]");
  }
  if (!ParseEepromValue(value)) {
    throw UsageError("--set: the value of " + name + ", \"" + value +
                     "\", is not 1 to 4 hexadecimal digits");
  }
  if (earlier.contains(item->Row)) throw UsageError("--set: " + name + " given twice");
  return {item->Row, true, value};
}

int ParseBaudText(const std::string& text) {
  for (int baud : modbus_timing::kSupportedBauds) {
    if (text == std::to_string(baud)) return baud;
  }
  throw UsageError("--baud must be 4800, 9600, 19200 or 38400, not \"" + text + "\"");
}

EepromCommand ParseEepromCommand(const std::vector<std::string>& args) {
  EepromCommand command;
  std::optional<std::string> operation;
  std::map<int, std::string> sets;
  bool hasPort = false;
  bool hasBaud = false;
  std::set<std::string> given;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!arg.starts_with("-")) {
      if (operation) throw UsageError("unexpected argument \"" + arg + "\"");
      operation = arg;
      continue;
    }
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    if (name == "--help" || name == "-h") {
      command.Help = true;
      continue;
    }
    if (name == "--json") {
      if (equals != std::string::npos) throw UsageError("--json takes no value");
      command.Json = true;
      continue;
    }
    if (name == std::string("--") + kRs485Option) {
      if (equals != std::string::npos) throw UsageError(name + " takes no value");
      command.Line.Rs485 = true;
      continue;
    }
    if (name != "--port" && name != "--baud" && name != "--set" && name != "--timeout" &&
        name != "--retries") {
      throw UsageError("unknown option " + name);
    }
    std::string value;
    if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      throw UsageError(name + " needs a value");
    }
    if (name == "--port") {
      if (hasPort) throw UsageError("--port given twice");
      if (value.empty()) throw UsageError("--port needs a port");
      command.Port = value;
      hasPort = true;
    } else if (name == "--timeout" || name == "--retries") {
      if (!given.insert(name).second) throw UsageError(name + " given twice");
      if (name == "--timeout") {
        command.Exchange.ReplyTimeout = ParseReplyTimeout(value);
      } else {
        command.Exchange.Retries = ParseRetries(value);
      }
    } else if (name == "--baud") {
      if (hasBaud) throw UsageError("--baud given twice");
      command.Baud = ParseBaudText(value);
      hasBaud = true;
    } else {
      const EepromEdit edit = ParseSet(value, sets);
      sets[edit.Row] = value;
      command.Edits.push_back(edit);
    }
  }
  if (command.Help) return command;
  if (!operation) throw UsageError("read, write or default is missing");
  if (*operation == "read") {
    command.Operation = kEepromRead;
  } else if (*operation == "write") {
    command.Operation = kEepromWrite;
  } else if (*operation == "default") {
    command.Operation = kEepromDefault;
  } else {
    throw UsageError("unknown operation \"" + *operation + "\" (read, write or default)");
  }
  if (!hasPort) throw UsageError("--port is missing");
  if (command.Operation == kEepromWrite && command.Edits.empty()) {
    throw UsageError("write needs at least one --set NAME=HEX");
  }
  if (command.Operation != kEepromWrite && !command.Edits.empty()) {
    throw UsageError("--set is for write only");
  }
  return command;
}

// The sequence on a local event loop: the port's data and a timer armed for
// the moment the sequencer next has something to do.
class HeadlessEeprom : private EepromView {
 public:
  HeadlessEeprom(SerialPort& port, QtScheduler& scheduler, const ExchangeSettings& exchange)
      : scheduler_(scheduler), sequencer_(port, *this) {
    sequencer_.SetExchangeSettings(exchange);
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      sequencer_.Tick(scheduler_.Now());
      Arm();
    });
    data_ = port.SubscribeData([this](std::span<const std::uint8_t> bytes) {
      sequencer_.OnReceived(bytes, scheduler_.Now());
      Arm();
    });
  }

  // Throws EepromInputError (the values are checked before, so not expected).
  EepromReport Run(const EepromCommand& command) {
    const auto now = scheduler_.Now();
    if (command.Operation == kEepromRead) {
      sequencer_.StartRead(now);
    } else if (command.Operation == kEepromWrite) {
      sequencer_.StartWrite(command.Edits, now);
    } else {
      sequencer_.StartDefault(now);
    }
    Arm();
    if (sequencer_.Running()) loop_.exec();
    return report_;
  }

  const EepromSequencer& Sequencer() const { return sequencer_; }

 private:
  void CurrentValuesRefreshed() override {}
  void SequenceEnded(const EepromReport& report) override {
    report_ = report;
    timer_.stop();
    loop_.quit();
  }

  void Arm() { ArmFor(timer_, sequencer_.NextDue(), scheduler_.Now()); }

  QtScheduler& scheduler_;
  EepromSequencer sequencer_;
  QTimer timer_;
  QEventLoop loop_;
  EepromReport report_;
  Subscription data_;
};

std::string JsonString(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte < 0x20 || byte >= 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      quoted += escaped;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

void PrintLines(const EepromSequencer& sequencer, std::ostream& out) {
  for (const EepromItem& item : EepromItems()) {
    const EepromReading& read = sequencer.CurrentValue(item.Row);
    std::string name(item.Name);
    name.resize(std::max<std::size_t>(name.size() + 2, 15), ' ');
    out << name << EepromValueText(item.Register) << "  "
        << (read.Value ? EepromValueText(*read.Value) : std::string("----")) << '\n';
  }
}

void PrintJson(const EepromSequencer& sequencer, std::ostream& out) {
  out << "[\n";
  bool first = true;
  for (const EepromItem& item : EepromItems()) {
    const EepromReading& read = sequencer.CurrentValue(item.Row);
    out << (first ? "" : ",\n") << "  {\"name\": " << JsonString(std::string(item.Name))
        << ", \"register\": \"" << EepromValueText(item.Register) << "\", \"value\": "
        << (read.Value ? "\"" + EepromValueText(*read.Value) + "\"" : std::string("null"));
    if (!read.Value) out << ", \"error\": " << JsonString(read.Problem);
    out << "}";
    first = false;
  }
  out << "\n]\n";
}

}  // namespace

int RunEepromCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  EepromCommand command;
  try {
    command = ParseEepromCommand(args);
  } catch (const UsageError& error) {
    err << "corvane-cli eeprom: " << error.what() << "\n\n" << kEepromUsage;
    return 2;
  }
  if (command.Help) {
    out << kEepromUsage;
    return 0;
  }

  QtScheduler scheduler;
  VirtualDrives drives([] { return DefaultVirtualProfile(DriveFamily::VelkoQdr); });
  DevicePort port(scheduler, drives);
  port.SetPortName(command.Port);
  port.SetBaud(command.Baud);
  port.SetRs485(command.Line.Rs485);
  HeadlessEeprom eeprom(port, scheduler, command.Exchange);
  const EepromReport report = eeprom.Run(command);
  port.Close();

  if (!report.PortProblem.empty()) {
    err << "corvane-cli eeprom: " << report.PortProblem << '\n';
    return 1;
  }
  for (const std::string& note : report.Notes) err << "note: " << note << '\n';
  for (const std::string& problem : report.Problems) err << problem << '\n';
  if (command.Json) {
    PrintJson(eeprom.Sequencer(), out);
  } else {
    PrintLines(eeprom.Sequencer(), out);
  }
  out.flush();
  if (!out) {
    err << "corvane-cli eeprom: writing to standard output failed\n";
    return 1;
  }
  return report.Ok() ? 0 : 1;
}

}  // namespace corvane
