#pragma once
// The COM ports Windows knows of (Win32 only): the ports the serial drivers
// registered, with the names Device Manager shows ("USB Serial Port (COM5)")
// where the system has them.

#include <string>
#include <vector>

namespace corvane {

struct ComPortEntry {
  std::string Name;          // "COM5"
  std::string FriendlyName;  // "USB Serial Port (COM5)"; empty when the system has none
  std::string Manufacturer;  // "FTDI"; empty when the system has none
  std::string HardwareId;    // "FTDIBUS\\VID_0403+PID_6001+..."; empty when none
};

// Sorted by port number (COM2 before COM10), each port once.
std::vector<ComPortEntry> SystemComPorts();

}  // namespace corvane
