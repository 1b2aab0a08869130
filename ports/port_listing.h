#pragma once
// The serial ports of this computer as the port lists show them: what each
// is (description, maker, USB vendor:product, serial number), its stable
// /dev/serial/by-id name and whether it can be opened. The records come from
// SystemPortRecords(); everything else here works on records alone, so a test
// can feed it ports the machine does not have.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "link/line_report.h"
#include "link/qt/port_access.h"

namespace corvane {

struct PortRecord {
  std::string Name;          // "ttyUSB0"
  std::string Location;      // "/dev/ttyUSB0"
  std::string Description;   // "FT232R USB UART"
  std::string Manufacturer;  // "FTDI"
  std::optional<std::uint16_t> VendorId;
  std::optional<std::uint16_t> ProductId;
  std::string SerialNumber;
  std::string ById;  // "/dev/serial/by-id/usb-FTDI_...-if00-port0"; empty when none
  PortAccess Access;
  // A USB adapter's latency timer, where the system shows it.
  LatencyTimer Latency;
};

// "0403:6001"; empty when the port is no USB device.
std::string UsbId(const PortRecord& port);

// One line for a port list next to the name: "FT232R USB UART (FTDI,
// 0403:6001)"; "busy" or "no permission" appended where so; empty when the
// system says nothing about the port.
std::string PortSummary(const PortRecord& port);

// The table corvane-cli ports prints: one line per port and, under it, its
// by-id name, what stands in the way of opening it and a latency timer that
// slows every reply, with the fix.
std::string FormatPortTable(const std::vector<PortRecord>& ports);

// The link in byIdFolder that leads to location (symbolic links resolved);
// empty when none does.
std::string ByIdName(const std::string& location, const std::string& byIdFolder);

// "usable", "busy", "no permission" or "missing".
const char* AccessWord(PortAccessState state);

}  // namespace corvane
