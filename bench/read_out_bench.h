#pragma once
// One read-out of a virtual drive through the real serial stack, timed: the
// drive program on a pseudo-terminal, QtSerialPort, a precise 1 ms timer ticking
// the sequencer and the port's data notification feeding it, as in the window.

#include <chrono>
#include <string>

#include "bench/wire_time_limit.h"

namespace corvane {

struct ReadOutBenchRow {
  std::string Profile;
  int Baud = 0;
  WireTraffic Traffic;
  std::chrono::microseconds Wall{0};   // Start to the end of the walk
  std::chrono::microseconds Limit{0};  // WireTimeLimit of the traffic
  double Ratio() const {
    return Limit.count() > 0 ? static_cast<double>(Wall.count()) / Limit.count() : 0.0;
  }
};

struct ReadOutBenchSetup {
  std::string DriveProgram;  // path of corvane-drive-sim
  std::chrono::milliseconds Turnaround{3};
};

// Reads profile at baud. Throws std::runtime_error naming the profile and the
// rate when the drive does not start, the port does not open or the read-out
// fails or stalls.
ReadOutBenchRow RunReadOutBench(const ReadOutBenchSetup& setup, const std::string& profile,
                                int baud);

}  // namespace corvane
