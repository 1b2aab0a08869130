/*
 * Parses corvane-drive-sim's command line into SimOptions and holds its usage text.
 * ParseSimOptions walks the arguments once, accepting both "--option value" and "--option=value",
 * checks each number's range with WholeNumber and turns every bad argument into
 * std::invalid_argument through Reject; fault texts are handed to ParseFault. A repeated option
 * keeps its last value, except --fault, which adds one fault each time. A profile is required
 * unless help, the profile list or the version is asked for.
 */
#include "sim/sim_options.h"

#include <charconv>
#include <cstdint>
#include <stdexcept>

namespace corvane::sim {
namespace {

// Marked noreturn so callers can reject inside a value-returning path without producing a value.
[[noreturn]] void Reject(const std::string& what) {
  throw std::invalid_argument(what);
}

// Accepts only the whole text as a decimal number within [low, high]. from_chars takes no leading
// '+' or space, trailing text such as "12ms" fails the end check, and a number too large for long
// long fails with an error. Example: "--baud", "19200x" stops at 'x' and is rejected with the
// range in the message.
long long WholeNumber(const std::string& option, const std::string& text, long long low,
                      long long high) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low ||
      value > high) {
    Reject(option + " needs a whole number from " + std::to_string(low) + " to " +
           std::to_string(high) + ", not '" + text + "'");
  }
  return value;
}

}  // namespace

std::string SimUsage() {
  return "usage: corvane-drive-sim --profile NAME|PATH [--baud B] [--turnaround-ms T]\n"
         "                         [--jitter-ms J] [--seed S] [--echo] [--usb-latency-ms N]\n"
         "                         [--noise-before-reply] [--damaged-echo] [--stray-byte]\n"
         "                         [--fault FAULT]... [--verbose] [--exit-with-parent]\n"
         "       corvane-drive-sim --list-profiles | --version\n"
         "\n"
         "Serves a virtual drive (Modbus RTU, station FF) on a new pseudo-terminal and\n"
         "prints the terminal's path as the first line; stops on Ctrl+C or SIGTERM.\n"
         "\n"
         "  --profile NAME|PATH  built-in profile (see --list-profiles) or profile file\n"
         "  --baud B             the drive's line rate (default 19200; 0: any rate)\n"
         "  --turnaround-ms T    time from request to reply, 0 to 10000 (default 3)\n"
         "  --jitter-ms J        each reply waits up to J ms more than T, 0 to 1000\n"
         "                       (default 0), by pseudo-random amounts\n"
         "  --seed S             fixes those amounts and the noise below, 0 to 4294967295\n"
         "                       (default 1): the same seed gives the same turnarounds\n"
         "                       and the same noise run after run\n"
         "  --echo               the client reads back every request it sends, before\n"
         "                       the reply, as through a two-wire RS-485 adapter\n"
         "                       (also requests the drive does not answer)\n"
         "  --usb-latency-ms N   the client gets bytes only when N ms steps end, all\n"
         "                       that came in the step at once, as from a USB adapter's\n"
         "                       latency timer; 0 to 255 (default 0: as they come)\n"
         "  --noise-before-reply one to three bytes of noise come before each reply\n"
         "  --damaged-echo       as --echo, with a byte of about every other echo spoiled\n"
         "  --stray-byte         a stray 00 or FF at each turn-around, as the drive's\n"
         "                       transmitter switches on (before the reply) or off (after)\n"
         "  --fault FAULT        no-reply, bad-crc, truncated[=BYTES], exception[=CODE],\n"
         "                       busy, wrong-station[=STATION], late=MS, disconnect-after=N,\n"
         "                       disconnect@WHICH, noise or vanish@WHICH; may be given\n"
         "                       again. Add @WHICH to hit only some requests: @N the\n"
         "                       N-th request, @FF:RRRR every request with function FF\n"
         "                       at register RRRR (hexadecimal), @FF:RRRR#K the K-th of\n"
         "                       those (bad-crc@03:2110#1: the first identification only)\n"
         "                       truncated sends the first BYTES of the reply (default:\n"
         "                       half), or all but its last byte when BYTES is at or above\n"
         "                       its length; busy answers exception 06 (server device busy);\n"
         "                       noise answers a request heard at another\n"
         "                       baud rate with noise (by default the drive keeps quiet);\n"
         "                       disconnect@WHICH drops the line instead of answering;\n"
         "                       vanish@WHICH ends this program at once on that request,\n"
         "                       with no reply and no orderly close of the terminal\n"
         "  --verbose            log every request and reply to standard error (lines\n"
         "                       that would hold up the line are dropped and counted)\n"
         "  --exit-with-parent   stop when the process that started it ends (Linux only),\n"
         "                       so a test that dies cannot leave the drive running\n"
         "  --list-profiles      print the built-in profile names and exit\n"
         "  --version            print the program's version and exit\n";
}

// Arguments are checked strictly in order, so the first bad one ends parsing with its own message
// and later ones are never looked at.
SimOptions ParseSimOptions(const std::vector<std::string>& args) {
  SimOptions options;
  for (std::size_t k = 0; k < args.size(); ++k) {
    std::string option = args[k];
    std::string value;
    bool hasValue = false;
    // Only arguments starting with "--" are split at '=': "--baud=9600" becomes option "--baud"
    // with value "9600". An empty value after '=' still counts as given, so "--profile=" reaches
    // the empty-profile check.
    if (const auto equals = option.find('=');
        option.starts_with("--") && equals != std::string::npos) {
      value = option.substr(equals + 1);
      option.erase(equals);
      hasValue = true;
    }
    // Without an attached value the next argument is consumed, and k advances so the loop skips
    // it; it is taken even when it starts with "--", so "--profile --echo" uses "--echo" as the
    // profile.
    const auto takeValue = [&]() -> std::string {
      if (hasValue) return value;
      if (k + 1 >= args.size()) Reject(option + " needs a value");
      return args[++k];
    };
    // Flags refuse an attached value: "--echo=1" is rejected.
    const auto noValue = [&] {
      if (hasValue) Reject(option + " takes no value");
    };
    if (option == "--profile") {
      options.Profile = takeValue();
      if (options.Profile.empty()) Reject("--profile needs a name or a path");
    } else if (option == "--baud") {
      const std::string text = takeValue();
      // Accepted: 0, meaning any rate, or 50 to 4000000; 1 to 49 pass WholeNumber but are rejected
      // here.
      const long baud = WholeNumber(option, text, 0, 4000000);
      if (baud != 0 && baud < 50) Reject("--baud needs 0 (any rate) or a rate of 50 or more");
      options.Drive.LineBaud = static_cast<int>(baud);
    } else if (option == "--turnaround-ms") {
      options.Drive.Turnaround =
          std::chrono::milliseconds(WholeNumber(option, takeValue(), 0, 10000));
    } else if (option == "--jitter-ms") {
      options.Drive.Jitter = std::chrono::milliseconds(WholeNumber(option, takeValue(), 0, 1000));
    } else if (option == "--seed") {
      // The upper bound is the largest 32-bit unsigned value, so the cast never wraps.
      options.Drive.JitterSeed =
          static_cast<std::uint32_t>(WholeNumber(option, takeValue(), 0, 4294967295LL));
    } else if (option == "--echo") {
      noValue();
      options.Drive.Echo = true;
    } else if (option == "--noise-before-reply") {
      noValue();
      options.Drive.NoiseBeforeReply = true;
    } else if (option == "--damaged-echo") {
      noValue();
      // Damaged echo implies echo; a separate --echo before or after changes nothing.
      options.Drive.Echo = options.Drive.DamagedEcho = true;
    } else if (option == "--stray-byte") {
      noValue();
      options.Drive.StrayByte = true;
    } else if (option == "--usb-latency-ms") {
      options.Drive.UsbLatency =
          std::chrono::milliseconds(WholeNumber(option, takeValue(), 0, 255));
    } else if (option == "--fault") {
      options.Drive.Faults.push_back(ParseFault(takeValue()));
    } else if (option == "--verbose") {
      noValue();
      options.Verbose = true;
    } else if (option == "--exit-with-parent") {
      noValue();
      options.ExitWithParent = true;
    } else if (option == "--list-profiles") {
      noValue();
      options.ListProfiles = true;
    } else if (option == "--help" || option == "-h") {
      // Unlike the other flags, --help and -h do not check for an attached value.
      options.Help = true;
    } else if (option == "--version") {
      noValue();
      options.Version = true;
    } else {
      // The message quotes the argument as typed, including any "=value" part.
      Reject("unknown argument '" + args[k] + "'");
    }
  }
  // Help, ListProfiles and Version each waive the profile requirement; acting on them is left to
  // the caller.
  if (!options.Help && !options.ListProfiles && !options.Version && options.Profile.empty()) {
    Reject("--profile NAME|PATH is required (see --list-profiles)");
  }
  return options;
}

}  // namespace corvane::sim
