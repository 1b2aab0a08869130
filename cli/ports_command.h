#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "ports/port_listing.h"

namespace corvane {

// corvane-cli ports [--json]: every serial port of the computer.
int RunPortsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The listing for given records (the command with the system's).
void PrintPorts(const std::vector<PortRecord>& ports, bool json, std::ostream& out);

}  // namespace corvane
