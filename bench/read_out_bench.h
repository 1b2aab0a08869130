#pragma once
// One read-out of a virtual drive through the real serial stack, timed: the
// drive program on a pseudo-terminal, QtSerialPort, a precise 1 ms timer ticking
// the sequencer and the port's data notification feeding it, as in the window.

#include <chrono>
#include <string>
#include <vector>

#include "bench/wire_time_limit.h"

namespace corvane {

struct ReadOutBenchRow {
  std::string Profile;
  int Baud = 0;
  WireTraffic Traffic;
  std::chrono::microseconds Wall{0};   // Start to the end of the walk
  std::chrono::microseconds Limit{0};  // WireTimeLimit of the traffic
  // Traffic log lines of repeated requests and of replies that were not taken:
  // each costs a time-out or a repeat, and explains a ratio that misses.
  std::vector<std::string> Incidents;
  std::string Failure;  // why the read-out stopped; empty when it finished
  double Ratio() const {
    return Limit.count() > 0 ? static_cast<double>(Wall.count()) / Limit.count() : 0.0;
  }
};

struct ReadOutBenchSetup {
  std::string DriveProgram;  // path of corvane-drive-sim
  std::chrono::milliseconds Turnaround{3};
  std::chrono::milliseconds UsbLatency{0};  // the drive's --usb-latency-ms; 0: a clean line
  bool StrayByte = false;                   // the drive's --stray-byte
};

// Reads profile at baud. A read-out that fails comes back with its Failure and
// incidents. Throws std::runtime_error naming the profile and the rate when the
// drive does not start or the port does not open.
ReadOutBenchRow RunReadOutBench(const ReadOutBenchSetup& setup, const std::string& profile,
                                int baud);

}  // namespace corvane
