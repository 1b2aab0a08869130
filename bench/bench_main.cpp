// corvane-bench: how close the read-out comes to the line's own speed.
//
//   corvane-bench [readout] [--json] [--profiles a,b] [--bauds 4800,...] [--turnaround-ms T]
//                 [--usb-latency-ms N] [--stray-byte]

#include <algorithm>
#include <charconv>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>

#include "bench/bench_report.h"
#include "bench/read_out_bench.h"
#include "link/modbus_timing.h"
#include "sim/builtin_profiles.h"
#include "sim/drive_model.h"

namespace {

using namespace corvane;

// Printed to standard output for --help (exit 0) and to standard error after any argument error
// (exit 2).
constexpr const char* kUsage =
    "usage: corvane-bench [readout] [--json] [--profiles a,b] [--bauds 4800,...]\n"
    "                     [--turnaround-ms T] [--usb-latency-ms N] [--stray-byte]\n"
    "\n"
    "Reads every built-in profile from corvane-drive-sim over a pseudo-terminal at each\n"
    "baud rate and compares the wall time with the wire-time limit: all request and\n"
    "reply bytes at 11 bits a character, plus the 3.5-character silence and the drive's\n"
    "turnaround per exchange.\n"
    "\n"
    "  --json             print the rows as a JSON array instead of a table\n"
    "  --profiles a,b     only these built-in profiles (default: all)\n"
    "  --bauds 4800,...   only these rates (default: 4800,9600,19200,38400)\n"
    "  --turnaround-ms T  the drive's turnaround (default: the drive's own default)\n"
    "  --usb-latency-ms N the line hands bytes over every N ms, like a USB adapter\n"
    "  --stray-byte       a stray 00 or FF at each turn-around (the drive's option)\n";

// The parsed command line; ParseOptions fills empty Profiles and Bauds with the full built-in and
// supported lists before returning.
struct BenchOptions {
  bool Json = false;
  std::vector<std::string> Profiles;
  std::vector<int> Bauds;
  // duration_cast truncates the simulator's default turnaround to whole milliseconds.
  std::chrono::milliseconds Turnaround =
      std::chrono::duration_cast<std::chrono::milliseconds>(sim::kDefaultTurnaround);
  std::chrono::milliseconds UsbLatency{0};
  bool StrayByte = false;
  bool Help = false;
};

// Splits on commas and drops empty items: "a,,b," gives {"a", "b"}, and "" gives nothing. Clamping
// find's npos to the size ends the last item at the text's end and stops the loop, since start
// then passes the size.
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> items;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    if (comma > start) items.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  return items;
}

// Accepts only a non-negative int that fills the whole text: "12" gives 12, while "", "12ms",
// "+5", "-1" and out-of-range text throw with the option's name.
int WholeNumber(const std::string& option, const std::string& text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0) {
    throw std::invalid_argument(option + " needs whole numbers, not '" + text + "'");
  }
  return value;
}

// A leading "readout" word is skipped, then options are read left to right. A repeated
// --turnaround-ms or --usb-latency-ms keeps the last value, and repeated --profiles or --bauds
// append, duplicates included. --help only sets a flag, so a bad argument after it still fails.
BenchOptions ParseOptions(const std::vector<std::string>& args) {
  BenchOptions options;
  std::size_t k = 0;
  if (k < args.size() && args[k] == "readout") ++k;
  for (; k < args.size(); ++k) {
    const std::string& option = args[k];
    // Takes the next argument and moves k onto it, so the loop's ++k lands on the following
    // option; an option given last throws.
    const auto value = [&]() -> const std::string& {
      if (k + 1 >= args.size()) throw std::invalid_argument(option + " needs a value");
      return args[++k];
    };
    if (option == "--json") {
      options.Json = true;
    } else if (option == "--profiles") {
      const auto known = sim::BuiltinProfileNames();
      for (const std::string& name : SplitList(value())) {
        if (std::find(known.begin(), known.end(), name) == known.end()) {
          throw std::invalid_argument("no built-in profile '" + name + "'");
        }
        options.Profiles.push_back(name);
      }
    } else if (option == "--bauds") {
      for (const std::string& text : SplitList(value())) {
        const int baud = WholeNumber(option, text);
        // Each rate must be one of the supported bauds, so the loop below never starts the
        // simulator at an unsupported rate.
        if (!modbus_timing::IsSupportedBaud(baud)) {
          throw std::invalid_argument("--bauds takes 4800, 9600, 19200 and 38400, not " + text);
        }
        options.Bauds.push_back(baud);
      }
    } else if (option == "--turnaround-ms") {
      options.Turnaround = std::chrono::milliseconds(WholeNumber(option, value()));
    } else if (option == "--usb-latency-ms") {
      options.UsbLatency = std::chrono::milliseconds(WholeNumber(option, value()));
    } else if (option == "--stray-byte") {
      options.StrayByte = true;
    } else if (option == "--help" || option == "-h") {
      options.Help = true;
    } else {
      throw std::invalid_argument("unknown argument '" + option + "'");
    }
  }
  // Defaults apply only when the option was absent or listed nothing.
  if (options.Profiles.empty()) options.Profiles = sim::BuiltinProfileNames();
  if (options.Bauds.empty()) {
    options.Bauds.assign(modbus_timing::kSupportedBauds.begin(),
                         modbus_timing::kSupportedBauds.end());
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  // The application object must exist before applicationDirPath is asked for below.
  QCoreApplication app(argc, argv);
  BenchOptions options;
  try {
    options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::invalid_argument& error) {
    std::cerr << "corvane-bench: " << error.what() << "\n" << kUsage;
    return 2;
  }
  if (options.Help) {
    std::cout << kUsage;
    return 0;
  }

  ReadOutBenchSetup setup;
  // The simulator is expected next to this executable.
  setup.DriveProgram =
      QDir(QCoreApplication::applicationDirPath()).filePath("corvane-drive-sim").toStdString();
  setup.Turnaround = options.Turnaround;
  setup.UsbLatency = options.UsbLatency;
  setup.StrayByte = options.StrayByte;

  std::vector<ReadOutBenchRow> rows;
  int failures = 0;
  // Every profile is run at every rate, profiles outermost: two profiles and four rates make eight
  // read-outs. A failure does not stop the remaining ones.
  for (const std::string& profile : options.Profiles) {
    for (int baud : options.Bauds) {
      // Progress on standard error keeps standard output to the results.
      std::cerr << "corvane-bench: reading " << profile << " at " << baud << " baud" << std::endl;
      try {
        ReadOutBenchRow row = RunReadOutBench(setup, profile, baud);
        // Incidents are reported even for read-outs that succeed.
        for (const std::string& line : row.Incidents) {
          std::cerr << "corvane-bench:   " << line << std::endl;
        }
        // Only rows without a Failure reach the printed results; failed rows and thrown exceptions
        // are both counted as failures.
        if (row.Failure.empty()) {
          rows.push_back(std::move(row));
          continue;
        }
        std::cerr << "corvane-bench: " << profile << " at " << baud << " baud: " << row.Failure
                  << std::endl;
        ++failures;
      } catch (const std::exception& error) {
        std::cerr << "corvane-bench: " << error.what() << std::endl;
        ++failures;
      }
    }
  }
  // Results are printed even after failures, holding only the successful rows.
  if (options.Json) {
    PrintReadOutJson(std::cout, rows);
  } else {
    PrintReadOutTable(std::cout, rows);
  }
  // Exit 1 if any read-out failed, so scripts can tell a partial run from a full one.
  return failures == 0 ? 0 : 1;
}
