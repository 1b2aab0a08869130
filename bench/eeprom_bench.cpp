// corvane-bench-eeprom: how long reading the module's 21 EEPROM items from
// corvane-drive-sim on a pseudo-terminal takes at each baud rate, against the
// least time the line allows (goal: at most 1.2 times that). Best of several
// runs, so a busy machine shows less noise.

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <sstream>
#include <string>

#include "bench/drive_sim_process.h"
#include "bench/wire_time_limit.h"
#include "cli/eeprom_command.h"
#include "eeprom/eeprom_items.h"
#include "link/modbus_timing.h"
#include "sim/drive_model.h"

namespace {

using namespace corvane;

constexpr int kRuns = 5;
constexpr double kGoal = 1.2;
constexpr std::chrono::milliseconds kTurnaround{3};

// One read request (8 bytes) and its reply (7 bytes) per item.
WireTraffic ReadTraffic() {
  const std::size_t items = EepromItems().size();
  return {items, items * 8, items * 7};
}

double Ms(std::chrono::microseconds time) {
  return static_cast<double>(time.count()) / 1000.0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::printf("EEPROM read of %zu items from corvane-drive-sim (turnaround %lld ms), best of %d\n",
              EepromItems().size(), static_cast<long long>(kTurnaround.count()), kRuns);
  std::printf("%-6s %12s %10s %7s\n", "baud", "limit ms", "wall ms", "ratio");
  bool met = true;
  for (int baud : modbus_timing::kSupportedBauds) {
    try {
      DriveSimProcess sim(CORVANE_BIN_DIR "/corvane-drive-sim", "qdr-w", baud, kTurnaround);
      double best = 1e12;
      for (int run = 0; run < kRuns; ++run) {
        std::ostringstream out;
        std::ostringstream err;
        QElapsedTimer timer;
        timer.start();
        const int status = RunEepromCommand(
            {"read", "--port", sim.Path(), "--baud", std::to_string(baud)}, out, err);
        const double elapsed = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        if (status != 0) {
          std::fprintf(stderr, "read at %d baud failed:\n%s", baud, err.str().c_str());
          return 1;
        }
        best = std::min(best, elapsed);
      }
      const double limit = Ms(WireTimeLimit(ReadTraffic(), baud, kTurnaround));
      std::printf("%-6d %12.1f %10.1f %7.2f\n", baud, limit, best, best / limit);
      met = met && best <= kGoal * limit;
    } catch (const std::exception& error) {
      std::fprintf(stderr, "%s\n", error.what());
      return 1;
    }
  }
  std::printf("goal (wall time <= %.1f x limit at every rate): %s\n", kGoal,
              met ? "met" : "NOT met");
  return 0;  // a missed goal is shown above; only a failed read is an error
}
