#pragma once
// The option syntax every command shares: "--name value", "--name=value" and
// plain flags, with the values the read-out takes (baud rate, drive family,
// date) checked here so each command reports bad usage the same way.

#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "acquire/read_out_sequencer.h"
#include "base/drive_family.h"
#include "link/exchange_engine.h"

namespace corvane {

// The command line cannot be used as given; the message says what is wrong.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct OptionRule {
  std::string Name;  // without the dashes
  bool TakesValue = true;
};

struct ParsedOptions {
  std::map<std::string, std::string> Values;  // flags map to ""
  std::vector<std::string> Positional;

  bool Has(const std::string& name) const { return Values.contains(name); }
  std::optional<std::string> Value(const std::string& name) const;
  // The value of an option the command cannot do without; UsageError
  // "--NAME is missing" when it was not given.
  std::string Required(const std::string& name) const;
  // UsageError naming the first argument that is not an option, for commands
  // that take none.
  void RefusePositional() const;
};

// args without the command's name. A lone "--" ends the options. Throws
// UsageError for an unknown option, a missing value or an option given twice.
ParsedOptions ParseOptions(const std::vector<std::string>& args,
                           const std::vector<OptionRule>& rules);

// One of the rates the line runs at (4800, 9600, 19200, 38400).
int ParseBaud(const std::string& text);
// velko, qrt410, hlw620 or lumet.
DriveFamily ParseFamily(const std::string& text);
// What --family takes for a family: "hlw620".
std::string_view FamilyOptionName(DriveFamily family);
// 2007-03-05T09:04:07 (a blank instead of the T works too).
CivilTime ParseCivilTime(const std::string& text);
// --timeout MS (1 to 60000) and --retries N (0 to 10), for every command that
// talks to a drive.
std::chrono::milliseconds ParseReplyTimeout(const std::string& text);
int ParseRetries(const std::string& text);
// The two above from parsed options, the defaults where not given.
ExchangeSettings ParseExchangeOptions(const ParsedOptions& options);

// How the port drives the line, for every command that opens one: --rs485
// puts it in the kernel's RS-485 mode.
struct LineOptions {
  bool Rs485 = false;
};
inline constexpr const char* kRs485Option = "rs485";
// The rules to add to a command's own for the options above.
std::vector<OptionRule> LineOptionRules();
LineOptions ParseLineOptions(const ParsedOptions& options);

}  // namespace corvane
