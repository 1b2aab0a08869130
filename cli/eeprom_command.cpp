/*
 * Runs the eeprom command. ParseEepromCommand turns the arguments into an EepromCommand. A
 * SerialLine over an EchoedPort then carries HeadlessEeprom, which starts the read, write or
 * default sequence on an EepromSequencer and keeps the report it ends with. The output is built
 * from the sequencer's current and written values, as aligned lines or one JSON object, while
 * notes and problems go to err. The exit status is 2 for bad usage, 1 for a port problem or a
 * report that is not Ok, and 0 otherwise.
 */
#include "cli/eeprom_command.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

#include "base/drive_family.h"
#include "base/json_writer.h"
#include "cli/cli_options.h"
#include "cli/echoed_port.h"
#include "eeprom/eeprom_sequencer.h"
#include "link/line_job.h"
#include "link/modbus_timing.h"
#include "link/qt/qt_scheduler.h"
#include "link/qt/run_on_line.h"
#include "link/qt/serial_line.h"
#include "ports/virtual_drives.h"

namespace corvane {
namespace {

constexpr const char* kEepromUsage =
    "usage: corvane-cli eeprom read|write|default --port PORT [--baud B]\n"
    "                          [--set NAME=HEX ...] [--json] [--timeout MS] [--retries N]\n"
    "                          [-q] [-v] [--rs485]\n"
    "\n"
    "Reads the DeviceNet module's 21 EEPROM items on PORT (a number, a device path,\n"
    "or virtual:PROFILE for the built-in virtual drive) and prints them.\n"
    "  read          reads every item\n"
    "  write         writes the items named by --set, then reads every item back\n"
    "  default       writes the default values from dlen_in on, then reads back\n"
    "  --baud B      4800, 9600, 19200 (default) or 38400\n"
    "  --set N=HEX   write 1 to 4 hex digits to item N (write only; repeatable),\n"
    "                e.g. --set 'data_in[0]=2005' --set dlen_in=0004 (quoted, so the\n"
    "                shell does not take the brackets for a file name pattern)\n"
    "  --json        prints a JSON object (items, written, error) instead of lines\n"
    "  --timeout MS  how long a request waits for its reply (default 1000)\n"
    "  --retries N   how often a request without a valid reply is sent again (default 2)\n"
    "  --rs485       puts the port in RS-485 mode (its driver switches the transmitter)\n"
    "  -q, --quiet   no notes on standard error, only problems\n"
    "  -v, --verbose every request and reply on standard error as it happens\n"
    "  -h, --help    this text\n";

// The parsed command. Fields keep their defaults when an option is absent: a read at the default
// rate, with no edits and no output flags.
struct EepromCommand {
  std::uint8_t Operation = kEepromRead;
  std::string Port;
  int Baud = modbus_timing::kDefaultBaud;
  std::vector<EepromEdit> Edits;
  bool Json = false;
  bool Quiet = false;
  bool Verbose = false;
  bool Help = false;
  ExchangeSettings Exchange;
  LineOptions Line;
};

// Comma-separated names of every item, or of the writable items only; the unknown-item message
// lists the writable set.
std::string ItemNames(bool writtenOnly) {
  std::string names;
  for (const EepromItem& item : EepromItems()) {
    if (writtenOnly && !item.Written) continue;
    names += (names.empty() ? "" : ", ") + std::string(item.Name);
  }
  return names;
}

// Checks one --set text against the item list and the earlier sets; earlier maps item rows to
// their texts. The text splits at its first '=', so 'dlen_in=0004' gives the name dlen_in and the
// value 0004. A value that itself contains '=' then fails the hex check. A second --set for the
// same row is refused, even with an equal value.
EepromEdit ParseSet(const std::string& text, const std::map<int, std::string>& earlier) {
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos) {
    throw UsageError("--set needs NAME=HEX, not \"" + text + "\"");
  }
  const std::string name = text.substr(0, equals);
  const std::string value = text.substr(equals + 1);
  const EepromItem* item = FindEepromItem(name);
  if (item == nullptr) {
    throw UsageError("--set: there is no item \"" + name + "\"; write takes " + ItemNames(true));
  }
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

EepromCommand ParseEepromCommand(const std::vector<std::string>& args) {
  EepromCommand command;
  const ParsedOptions options = ParseOptions(
      args, WithLineOptions(WithCommonOptions(
                {{"port"}, {"baud"}, {"set", true, 0, true}, {"timeout"}, {"retries"}})));
  // Help is checked before anything is required, so --help alone prints the usage without asking
  // for a port or an operation.
  if (options.Has("help")) {
    command.Help = true;
    return command;
  }
  // The operation is the only positional argument; a further one is refused by name.
  if (options.Positional.size() > 1) {
    throw UsageError("unexpected argument \"" + options.Positional[1] + "\"");
  }
  command.Json = options.Has("json");
  command.Quiet = options.Has("quiet");
  command.Verbose = options.Has("verbose");
  if (command.Quiet && command.Verbose) {
    throw UsageError("--quiet and --verbose exclude each other");
  }
  // The operation is required and must be one of three exact words; anything else is a usage error
  // that names it.
  if (options.Positional.empty()) throw UsageError("read, write or default is missing");
  const std::string& operation = options.Positional.front();
  if (operation == "read") {
    command.Operation = kEepromRead;
  } else if (operation == "write") {
    command.Operation = kEepromWrite;
  } else if (operation == "default") {
    command.Operation = kEepromDefault;
  } else {
    throw UsageError("unknown operation \"" + operation + "\" (read, write or default)");
  }
  command.Port = ParsePortText(options.Required("port"));
  if (const auto baud = options.Value("baud")) command.Baud = ParseBaud(*baud);
  command.Exchange = ParseExchangeOptions(options);
  command.Line = ParseLineOptions(options);
  std::map<int, std::string> sets;
  // Sets are checked in the order given; the map carries the rows seen so far, so a repeat is
  // caught on its second occurrence.
  for (const std::string& text : options.All("set")) {
    const EepromEdit edit = ParseSet(text, sets);
    sets[edit.Row] = text;
    command.Edits.push_back(edit);
  }
  // A write with nothing to set is refused, and so is a --set given with read or default.
  if (command.Operation == kEepromWrite && command.Edits.empty()) {
    throw UsageError("write needs at least one --set NAME=HEX");
  }
  if (command.Operation != kEepromWrite && !command.Edits.empty()) {
    throw UsageError("--set is for write only");
  }
  return command;
}

// The sequence as a job on the command's line, run on a local event loop.
class HeadlessEeprom : private EepromView, private LineJob {
 public:
  // The exchange settings also go to the sequencer, not only to the line.
  HeadlessEeprom(SerialLine& line, const ExchangeSettings& exchange)
      : line_(line), sequencer_(line, *this) {
    sequencer_.SetExchangeSettings(exchange);
  }

  // Throws EepromInputError (the values are checked before, so not expected).
  EepromReport Run(const EepromCommand& command) {
    // The command is kept for Start, which Begin calls from inside RunOnLine.
    command_ = &command;
    try {
      RunOnLine(line_, *this);
    } catch (const PortError&) {
      // The port did not open: the sequence meets the refusal itself, so that
      // it ends naming the port's problem and every item says it was not read.
      if (!Start(line_.Now())) return report_;
      // It opened after all: the sequence runs on the line as lent (or, should
      // the port refuse now, ends as after a lost port).
      try {
        RunOnLine(line_, *this);
      } catch (const PortError&) {
        // A second refusal is handed to the sequencer as a lost port, so the run ends the way a
        // lost port would.
        sequencer_.PortLost();
      }
    }
    return report_;
  }

  const EepromSequencer& Sequencer() const { return sequencer_; }

 private:
  // Starts the command's sequence unless one runs; false once it has ended.
  bool Start(std::chrono::microseconds now) {
    // This guard keeps a second call from restarting a sequence that is running, e.g. Begin after
    // Run's catch has already started one.
    if (!sequencer_.Running()) {
      // Read and write have their own start calls; any other operation runs the default sequence.
      if (command_->Operation == kEepromRead) {
        sequencer_.StartRead(now);
      } else if (command_->Operation == kEepromWrite) {
        sequencer_.StartWrite(command_->Edits, now);
      } else {
        sequencer_.StartDefault(now);
      }
    }
    return sequencer_.Running();
  }

  // LineJob
  std::string JobName() const override { return "the EEPROM sequence"; }
  void Begin(std::chrono::microseconds now) override { Start(now); }
  void Received(std::span<const std::uint8_t> bytes, std::chrono::microseconds now) override {
    sequencer_.OnReceived(bytes, now);
  }
  void Tick(std::chrono::microseconds now) override { sequencer_.Tick(now); }
  std::optional<std::chrono::microseconds> NextDue() const override { return sequencer_.NextDue(); }
  // The sequencer names the item it stopped at.
  void PortLost(const std::string&) override { sequencer_.PortLost(); }
  // The job is done once the sequencer has stopped, however it ended.
  bool Done() const override { return !sequencer_.Running(); }

  // EepromView
  void CurrentValuesRefreshed() override {}
  // The report the sequencer ends with is kept here, and Run returns it.
  void SequenceEnded(const EepromReport& report) override { report_ = report; }

  SerialLine& line_;
  EepromSequencer sequencer_;
  const EepromCommand* command_ = nullptr;
  EepromReport report_;
};

// One line per item: the name padded to at least 15 columns, always followed by at least two
// spaces, then the register, then the value or ---- when none was read. 'dlen_in', 7 characters,
// pads to 15; a 14-character name pads to 16.
void PrintLines(const EepromSequencer& sequencer, std::ostream& out) {
  for (const EepromItem& item : EepromItems()) {
    const EepromReading& read = sequencer.CurrentValue(item.Row);
    std::string name(item.Name);
    name.resize(std::max<std::size_t>(name.size() + 2, 15), ' ');
    out << name << EepromValueText(item.Register) << "  "
        << (read.Value ? EepromValueText(*read.Value) : std::string("----")) << '\n';
  }
}

// The items the module confirmed writing, as "dlen_in=0004".
std::vector<std::string> WrittenItems(const EepromSequencer& sequencer) {
  std::vector<std::string> written;
  for (const EepromItem& item : EepromItems()) {
    if (const auto value = sequencer.WrittenValue(item.Row)) {
      written.push_back(std::string(item.Name) + "=" + EepromValueText(*value));
    }
  }
  return written;
}

// The object --json prints: every item with its register and value as numbers
// ("value" null when it could not be read, "error" null when it was),
// "written" the items the module confirmed writing (so after a lost port the
// items already changed are known), "error" why the run failed (null when it
// did not) and "problems" every item's problem.
void PrintJson(const EepromSequencer& sequencer, const EepromReport& report, std::ostream& out) {
  // Widens an optional 16-bit value to the JSON writer's 64-bit number, writing an empty value as
  // null.
  const auto number = [](std::optional<std::uint16_t> value) {
    return value ? std::optional<std::int64_t>(*value) : std::nullopt;
  };
  JsonWriter json(out);
  json.BeginObject().Key("items").BeginArray();
  for (const EepromItem& item : EepromItems()) {
    const EepromReading& read = sequencer.CurrentValue(item.Row);
    json.BeginObject()
        .Field("name", item.Name)
        .Field("register", static_cast<std::int64_t>(item.Register))
        .Field("value", number(read.Value))
        .Field("error",
               read.Value || read.Problem.empty() ? std::nullopt : std::optional(read.Problem))
        .Field("written", number(sequencer.WrittenValue(item.Row)))
        .EndObject();
  }
  json.EndArray().Key("written").BeginArray();
  for (const EepromItem& item : EepromItems()) {
    if (const auto value = sequencer.WrittenValue(item.Row)) {
      json.BeginObject()
          .Field("name", item.Name)
          .Field("value", static_cast<std::int64_t>(*value))
          .EndObject();
    }
  }
  json.EndArray();
  // The port's problem comes first. Otherwise the error is the first item problem plus a count of
  // the rest, so three problems give "<first> (and 2 more problems)". It is null when there is
  // neither.
  std::optional<std::string> error;
  if (!report.PortProblem.empty()) {
    error = report.PortProblem;
  } else if (!report.Problems.empty()) {
    error = report.Problems.front();
    if (report.Problems.size() > 1) {
      error->append(" (and " + std::to_string(report.Problems.size() - 1) + " more problems)");
    }
  }
  json.Field("error", error).Field("problems", report.Problems).EndObject();
}

}  // namespace

int RunEepromCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  EepromCommand command;
  try {
    // A usage error prints the reason and the usage to err and exits 2 before any port is opened.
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
  // VirtualDrives always gets the VelkoQdr default profile here, since this command takes no
  // family option.
  VirtualDrives drives([] { return DefaultVirtualProfile(DriveFamily::VelkoQdr); });
  // The verbose echo goes to err, which keeps out free for the result lines or the JSON.
  SerialLine line(std::make_unique<EchoedPort>(scheduler, drives, command.Verbose ? &err : nullptr),
                  scheduler);
  line.Apply({command.Port, command.Baud, command.Line.Rs485, command.Exchange});
  HeadlessEeprom eeprom(line, command.Exchange);
  const EepromReport report = eeprom.Run(command);
  // The line is closed before printing; the sequencer's values stay readable afterwards.
  line.Close();

  // The written items are collected before the branch, so a port failure can list what already
  // changed on the module.
  const std::vector<std::string> written = WrittenItems(eeprom.Sequencer());
  // A port problem exits 1. For write and default, err also lists what was already written, e.g.
  // "Already written before the port failed: dlen_in=0004". The JSON is still printed, but the
  // item lines are not.
  if (!report.PortProblem.empty()) {
    err << "corvane-cli eeprom: " << report.PortProblem << '\n';
    if (command.Operation != kEepromRead) {
      if (written.empty()) {
        err << "No item was written before the port failed.\n";
      } else {
        err << "Already written before the port failed:";
        for (const std::string& item : written) err << ' ' << item;
        err << '\n';
      }
    }
    if (command.Json) PrintJson(eeprom.Sequencer(), report, out);
    out.flush();
    return 1;
  }
  // --quiet suppresses only the notes; item problems always go to err.
  if (!command.Quiet) {
    for (const std::string& note : report.Notes) err << "note: " << note << '\n';
  }
  for (const std::string& problem : report.Problems) err << problem << '\n';
  if (command.Json) {
    PrintJson(eeprom.Sequencer(), report, out);
  } else {
    PrintLines(eeprom.Sequencer(), out);
  }
  return report.Ok() ? 0 : 1;
}

}  // namespace corvane
