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
  char Short = 0;           // "-h" for help; 0 when the option has no short form
  bool Repeatable = false;  // --set A=1 --set B=2
};

// What every command takes besides its own options: -h/--help, -q/--quiet,
// -v/--verbose and --json.
std::vector<OptionRule> WithCommonOptions(std::vector<OptionRule> rules);

struct ParsedOptions {
  std::map<std::string, std::string> Values;  // flags map to ""; the last of a repeatable
  std::map<std::string, std::vector<std::string>> Repeated;  // every value, in order
  std::vector<std::string> Positional;

  bool Has(const std::string& name) const { return Values.contains(name); }
  std::optional<std::string> Value(const std::string& name) const;
  // Every value of a repeatable option, empty when not given.
  std::vector<std::string> All(const std::string& name) const;
  // The value of an option the command cannot do without; UsageError
  // "--NAME is missing" when it was not given.
  std::string Required(const std::string& name) const;
  // UsageError naming the first argument that is not an option, for commands
  // that take none.
  void RefusePositional() const;
};

// args without the command's name. A lone "--" ends the options; a lone "-"
// is a positional argument (standard input or output). Throws UsageError for an
// unknown option, a missing value or an option given twice.
ParsedOptions ParseOptions(const std::vector<std::string>& args,
                           const std::vector<OptionRule>& rules);

// One of the rates the line runs at, written as listed: 4800, 9600, 19200 or
// 38400 ("019200" or "+9600" are refused, as a typing slip may hide there).
int ParseBaud(const std::string& text);
// The --port text: a port number, a device path or virtual[:PROFILE].
// "virtual:" with nothing after the colon is refused rather than taken for a
// device of that name.
std::string ParsePortText(const std::string& text);
// The family the virtual drive of a "virtual:PROFILE" port answers as;
// nullopt for a real port, plain "virtual" or a profile that cannot be loaded
// (opening the port then says why).
std::optional<DriveFamily> VirtualPortFamily(const std::string& port);
// velko, qrt410, hlw620 or lumet.
DriveFamily ParseFamily(const std::string& text);
// What --family takes for a family: "hlw620".
std::string_view FamilyOptionName(DriveFamily family);
// 2007-03-05T09:04:07 (a blank instead of the T works too); a day the month
// does not have (Feb 30, Feb 29 outside leap years) is refused.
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
// A command's own rules with the options above added.
std::vector<OptionRule> WithLineOptions(std::vector<OptionRule> rules);
LineOptions ParseLineOptions(const ParsedOptions& options);

}  // namespace corvane
