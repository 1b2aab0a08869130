#pragma once
// What a real serial port learnt about its line when it opened: whether the
// driver delivers received bytes at once (low latency), a USB adapter's
// latency timer, RS-485 mode. The read-out's summary, the traffic log and the
// port listings say what in it slows the line down and how to fix it.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

struct LineReport {
  // The driver was asked for low-latency delivery: true granted, false refused
  // (a pseudo-terminal or a driver without it). Empty: not asked (the virtual
  // drive, or a system without such a request).
  std::optional<bool> LowLatency;
  // A USB adapter's latency timer in milliseconds, where the system shows it.
  std::optional<int> LatencyTimerMs;
  std::string LatencyTimerPath;  // the file it was read from
  bool Rs485 = false;            // the driver switches the RS-485 transmitter
};

struct LatencyTimer {
  std::optional<int> Ms;  // empty: the system does not show it for this port
  std::string Path;
};

// The latency timer of the tty named ttyName ("ttyUSB0") under a sysfs tree
// ("/sys" on a running system): bus/usb-serial/devices/NAME/latency_timer, or
// class/tty/NAME/device/latency_timer.
LatencyTimer ReadLatencyTimer(const std::filesystem::path& sysfsRoot, const std::string& ttyName);

// A latency timer above this makes every reply wait for it.
inline constexpr int kGoodLatencyTimerMs = 1;

// Warnings for a read-out's summary, each with its fix; empty when the line
// is as it should be. echoes: the exchange saw the line hand back what was sent.
std::vector<std::string> LineNotes(const LineReport& report, bool echoes);
// Everything the report holds, one fact a line, for the head of a traffic log.
std::vector<std::string> LineFacts(const LineReport& report);

}  // namespace corvane
