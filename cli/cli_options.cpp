/*
 * Implements the shared command-line syntax and the value parsers. ParseOptions walks args once:
 * it turns a short form into its long one, collects positional arguments, and stores each option
 * in Values (the last one wins) and, if repeatable, also in Repeated. The ParsedOptions accessors
 * read those maps. Each value parser turns bad text into a UsageError naming the accepted form,
 * and WholeNumber provides the strict decimal ranges. WithCommonOptions and WithLineOptions append
 * shared rules to a command's own list before parsing.
 */
#include "cli/cli_options.h"

#include <array>
#include <charconv>
#include <string_view>

#include "link/modbus_timing.h"
#include "sim/builtin_profiles.h"
#include "sim/port_text.h"
#include "sim/profile_loader.h"

namespace corvane {
namespace {

// --family values, in DriveFamily order.
constexpr std::array<std::string_view, 4> kFamilyOptionNames = {"velko", "qrt410", "hlw620",
                                                                "lumet"};

const OptionRule* FindRule(const std::vector<OptionRule>& rules, const std::string& name) {
  for (const OptionRule& rule : rules) {
    if (rule.Name == name) return &rule;
  }
  return nullptr;
}

const OptionRule* FindShortRule(const std::vector<OptionRule>& rules, char letter) {
  for (const OptionRule& rule : rules) {
    // Short 0 marks "no short form", so such a rule never matches, even when letter is 0.
    if (rule.Short != 0 && rule.Short == letter) return &rule;
  }
  return nullptr;
}

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
  constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // month must already be 1 to 12, as ParseCivilTime checks it first. A year divisible by 100 but
  // not by 400 gets 28 days in February.
  return month == 2 && IsLeapYear(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

// The whole text is a decimal number in [low, high].
std::optional<int> WholeNumber(const std::string& text, int low, int high) {
  int value = 0;
  const char* end = text.data() + text.size();
  // from_chars takes no leading '+' or blank, and stop != end refuses trailing text, so "+5", " 5"
  // and "5x" fail, as does a number that overflows int. A leading '-' is parsed and then
  // range-checked.
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end || value < low || value > high) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<std::string> ParsedOptions::Value(const std::string& name) const {
  const auto found = Values.find(name);
  if (found == Values.end()) return std::nullopt;
  return found->second;
}

std::vector<std::string> ParsedOptions::All(const std::string& name) const {
  const auto found = Repeated.find(name);
  return found == Repeated.end() ? std::vector<std::string>{} : found->second;
}

std::vector<OptionRule> WithCommonOptions(std::vector<OptionRule> rules) {
  rules.push_back({"help", false, 'h'});
  rules.push_back({"quiet", false, 'q'});
  rules.push_back({"verbose", false, 'v'});
  rules.push_back({"json", false});
  return rules;
}

std::string ParsedOptions::Required(const std::string& name) const {
  const auto value = Value(name);
  if (!value) throw UsageError("--" + name + " is missing");
  return *value;
}

void ParsedOptions::RefusePositional() const {
  if (!Positional.empty()) throw UsageError("unexpected argument \"" + Positional.front() + "\"");
}

ParsedOptions ParseOptions(const std::vector<std::string>& args,
                           const std::vector<OptionRule>& rules) {
  ParsedOptions parsed;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    // Only a dash followed by one non-dash character is a short form. "-" and "-vq" are not, and
    // nothing is converted after "--".
    if (!optionsEnded && arg.size() == 2 && arg[0] == '-' && arg[1] != '-') {
      // A short form stands for its long one: "-v" is "--verbose".
      const OptionRule* rule = FindShortRule(rules, arg[1]);
      if (!rule) throw UsageError("unknown option " + arg);
      // The converted text goes through the long-option path below, so a short form takes values
      // and is checked for repeats exactly like its long form.
      arg = "--" + rule->Name;
    }
    if (optionsEnded || !arg.starts_with("--")) {
      // A lone "-" is kept as a positional argument; any other single-dash word is an unknown
      // option.
      if (!optionsEnded && arg.size() > 1 && arg.starts_with("-")) {
        throw UsageError("unknown option " + arg);
      }
      parsed.Positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    const std::size_t equals = arg.find('=');
    // For "--port=COM3", equals is 6 and substr(2, 4) gives "port"; without '=', everything after
    // the dashes is the name.
    const std::string name = arg.substr(2, equals == std::string::npos ? equals : equals - 2);
    const OptionRule* rule = FindRule(rules, name);
    if (!rule) throw UsageError("unknown option --" + name);
    // Has looks at Values, so a second use of a non-repeatable option is refused, while a
    // repeatable one may appear any number of times.
    if (parsed.Has(name) && !rule->Repeatable) throw UsageError("--" + name + " given twice");
    std::string value;
    if (rule->TakesValue) {
      if (equals != std::string::npos) {
        // "--port=" yields an empty value, which the check below refuses; "--port=--x" is the way
        // to pass a value that starts with dashes.
        value = arg.substr(equals + 1);
      } else if (i + 1 < args.size() && args[i + 1].starts_with("--")) {
        // "--port --timeout 100": the value was forgotten, and the next option
        // is no port. A value that starts so is given as --port=VALUE.
        throw UsageError("--" + name + " needs a value (" + args[i + 1] + " is an option)");
      } else if (i + 1 < args.size()) {
        // The next argument is taken even when it starts with a single dash, so "--timeout -5"
        // takes "-5".
        value = args[++i];
      } else {
        throw UsageError("--" + name + " needs a value");
      }
      if (value.empty()) throw UsageError("--" + name + " needs a value");
    } else if (equals != std::string::npos) {
      throw UsageError("--" + name + " takes no value");
    }
    // A repeatable option goes into both maps: Repeated keeps every value in order, and Values
    // keeps the last.
    if (rule->Repeatable) parsed.Repeated[name].push_back(value);
    parsed.Values.insert_or_assign(name, std::move(value));
  }
  return parsed;
}

int ParseBaud(const std::string& text) {
  for (int baud : modbus_timing::kSupportedBauds) {
    // An exact text comparison with each rate's decimal form is what refuses leading zeros and
    // signs.
    if (text == std::to_string(baud)) return baud;
  }
  throw UsageError("bad baud rate \"" + text + "\": use 4800, 9600, 19200 or 38400");
}

std::string ParsePortText(const std::string& text) {
  // Only a "virtual:" text that ParseVirtualPortText rejects is refused; any other text passes
  // through unchanged. The message lists the built-in profile names, separated by commas.
  if (text.starts_with("virtual:") && !sim::ParseVirtualPortText(text)) {
    throw UsageError("--port " + text + " names no profile: use virtual:PROFILE (" + [] {
      std::string names;
      for (const std::string& name : sim::BuiltinProfileNames()) {
        names += (names.empty() ? "" : ", ") + name;
      }
      return names;
    }() + ", or a profile file's path) or plain virtual");
  }
  return text;
}

std::optional<DriveFamily> VirtualPortFamily(const std::string& port) {
  const std::optional<std::string> profile = sim::ParseVirtualPortText(port);
  // A parsed but empty profile name also gives nullopt.
  if (!profile || profile->empty()) return std::nullopt;
  try {
    return sim::LoadProfile(*profile).Family;
  } catch (const std::exception&) {
    return std::nullopt;  // opening the port says why, as for any port that will not open
  }
}

std::string_view FamilyOptionName(DriveFamily family) {
  // Indexes by the enum's underlying value, so kFamilyOptionNames must stay in DriveFamily order.
  return kFamilyOptionNames[static_cast<std::size_t>(family)];
}

DriveFamily ParseFamily(const std::string& text) {
  for (std::size_t k = 0; k < kFamilyOptionNames.size(); ++k) {
    // The reverse of FamilyOptionName: the matching index is cast back to the enum.
    if (text == kFamilyOptionNames[k]) return static_cast<DriveFamily>(k);
  }
  throw UsageError("unknown drive family \"" + text + "\": use velko, qrt410, hlw620 or lumet");
}

CivilTime ParseCivilTime(const std::string& text) {
  // The error is built once and thrown by every check below, so all malformed dates get the same
  // message.
  const UsageError bad("bad date \"" + text + "\": write it as 2007-03-05T09:04:07");
  // The fixed layout is checked first: 19 characters, with separators at positions 4, 7, 10, 13
  // and 16.
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' ||
      (text[10] != 'T' && text[10] != ' ') || text[13] != ':' || text[16] != ':') {
    throw bad;
  }
  const auto part = [&](std::size_t at, std::size_t length, int low, int high) {
    const std::optional<int> value = WholeNumber(text.substr(at, length), low, high);
    if (!value) throw bad;
    return *value;
  };
  // Year and month are read before the day, because the day's upper bound depends on both.
  const int year = part(0, 4, 1, 9999);
  const int month = part(5, 2, 1, 12);
  const int day = part(8, 2, 1, DaysInMonth(year, month));
  // Hour 0 to 23, minute and second 0 to 59; a leap second of 60 is refused.
  return {year, month, day, part(11, 2, 0, 23), part(14, 2, 0, 59), part(17, 2, 0, 59)};
}

std::chrono::milliseconds ParseReplyTimeout(const std::string& text) {
  // The upper bound comes from kMaxReplyTimeout, and the error message quotes the same number.
  const auto limit = static_cast<int>(modbus_timing::kMaxReplyTimeout.count());
  const std::optional<int> ms = WholeNumber(text, 1, limit);
  if (!ms) {
    throw UsageError("bad --timeout \"" + text + "\": give milliseconds, 1 to " +
                     std::to_string(limit));
  }
  return std::chrono::milliseconds(*ms);
}

int ParseRetries(const std::string& text) {
  const std::optional<int> retries = WholeNumber(text, 0, modbus_timing::kMaxRetries);
  if (!retries) {
    throw UsageError("bad --retries \"" + text + "\": give 0 to " +
                     std::to_string(modbus_timing::kMaxRetries));
  }
  return *retries;
}

ExchangeSettings ParseExchangeOptions(const ParsedOptions& options) {
  ExchangeSettings settings;
  // Options that were not given leave ExchangeSettings' defaults in place.
  if (const auto text = options.Value("timeout")) settings.ReplyTimeout = ParseReplyTimeout(*text);
  if (const auto text = options.Value("retries")) settings.Retries = ParseRetries(*text);
  return settings;
}

std::vector<OptionRule> WithLineOptions(std::vector<OptionRule> rules) {
  rules.push_back({kRs485Option, false});
  return rules;
}

LineOptions ParseLineOptions(const ParsedOptions& options) {
  // A plain flag: present means RS-485 mode, absent means not.
  return {.Rs485 = options.Has(kRs485Option)};
}

}  // namespace corvane
