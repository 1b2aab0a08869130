/*
 * Turns port records into the text of port lists. PortSummary puts the description first, then a
 * bracketed list of maker, USB id and access word. FormatPortTable writes one summary line per
 * port, with the location padded to a common width, and indents the by-id name, the access advice
 * and the latency notes under it.
 */
#include "ports/port_listing.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace corvane {

std::string UsbId(const PortRecord& port) {
  // A port that reports only one of the two ids gets no USB id.
  if (!port.VendorId || !port.ProductId) return {};
  char text[16];
  // Each id is written as four lower-case hex digits: vendor 1027 and product 24577 give
  // "0403:6001".
  std::snprintf(text, sizeof text, "%04x:%04x", *port.VendorId, *port.ProductId);
  return text;
}

const char* AccessWord(PortAccessState state) {
  switch (state) {
    case PortAccessState::Busy:
      return "busy";
    case PortAccessState::NoPermission:
      return "no permission";
    case PortAccessState::Missing:
      return "missing";
    case PortAccessState::Usable:
      break;
  }
  // Usable falls through to here, as does any value outside the listed states.
  return "usable";
}

std::string PortSummary(const PortRecord& port) {
  std::string details;
  const auto add = [&details](const std::string& part) {
    if (part.empty()) return;
    details += (details.empty() ? "" : ", ") + part;
  };
  // Some drivers repeat the maker as the description: say it once.
  if (port.Manufacturer != port.Description) add(port.Manufacturer);
  add(UsbId(port));
  if (port.Access.State != PortAccessState::Usable) add(AccessWord(port.Access.State));
  std::string summary = port.Description;
  // With no description the details stand alone, without brackets: "busy" stays "busy", while
  // "Dev" with maker "X" becomes "Dev (X)".
  if (!details.empty()) summary += summary.empty() ? details : " (" + details + ")";
  return summary;
}

std::string FormatPortTable(const std::vector<PortRecord>& ports) {
  if (ports.empty()) return "No serial ports found.\n";
  std::size_t width = 0;
  for (const PortRecord& port : ports) width = std::max(width, port.Location.size());
  std::string table;
  for (const PortRecord& port : ports) {
    std::string location = port.Location;
    // Every location is padded to the longest one plus two spaces; with a longest of 12,
    // "/dev/ttyS0" becomes 14 characters.
    location.resize(width + 2, ' ');
    std::string line = location + PortSummary(port);
    if (!port.SerialNumber.empty()) line += "  serial " + port.SerialNumber;
    // This drops the padding left when the summary and the serial number are both empty.
    line.erase(line.find_last_not_of(' ') + 1);
    table += line + '\n';
    const std::string indent(width + 2, ' ');
    if (!port.ById.empty()) table += indent + port.ById + '\n';
    if (!port.Access.Advice.empty()) table += indent + port.Access.Advice + '\n';
    LineReport report;
    report.LatencyTimerMs = port.Latency.Ms;
    report.LatencyTimerPath = port.Latency.Path;
    // The report carries only the latency timer, so LineNotes has nothing else to comment on.
    for (const std::string& note : LineNotes(report, false)) table += indent + note + '\n';
  }
  return table;
}

std::string ByIdName(const std::string& location, const std::string& byIdFolder) {
  namespace fs = std::filesystem;
  std::error_code error;
  // A location that cannot be resolved, such as a device that is gone, has no by-id name.
  const fs::path target = fs::canonical(location, error);
  if (error) return {};
  std::string found;
  // A missing or unreadable folder ends the loop at once, and the result is empty.
  for (const fs::directory_entry& entry : fs::directory_iterator(byIdFolder, error)) {
    std::error_code each;
    if (fs::canonical(entry.path(), each) == target && !each) {
      // Several names may lead to one device: the first by name, for a stable answer.
      const std::string name = entry.path().string();
      if (found.empty() || name < found) found = name;
    }
  }
  return found;
}

}  // namespace corvane
