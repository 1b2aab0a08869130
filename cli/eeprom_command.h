#pragma once
// corvane-cli eeprom: reads, writes or restores the DeviceNet module's EEPROM
// items and prints them, one line each (or as JSON).

#include <ostream>
#include <string>
#include <vector>

namespace corvane {

// args without "eeprom": read|write|default --port PORT [--baud B]
// [--set NAME=HEX ...] [--json]. Exit status: 0 every item read and every
// write verified, 1 the drive or the line failed, 2 bad usage. Needs a
// QCoreApplication; runs its own event loop until the sequence ends.
int RunEepromCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace corvane
