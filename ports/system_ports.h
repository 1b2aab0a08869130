#pragma once
// The serial ports the system reports (QSerialPortInfo; on Windows the COM
// ports the drivers registered), as port records with their by-id names and
// whether each can be opened.

#include <string>
#include <vector>

#include "ports/port_listing.h"

namespace corvane {

// Sorted by location. byIdFolder: where the stable names live.
std::vector<PortRecord> SystemPortRecords(const std::string& byIdFolder = "/dev/serial/by-id");

}  // namespace corvane
