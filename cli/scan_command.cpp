#include "cli/scan_command.h"

#include <QSerialPortInfo>

#include <chrono>
#include <sstream>

#include "cli/cli_options.h"
#include "cli/detect_drive.h"
#include "link/qt/qt_scheduler.h"
#include "ports/device_port.h"
#include "ports/virtual_drives.h"

namespace corvane {
namespace {

constexpr const char* kScanUsage =
    "usage: corvane-cli scan [--port P[,P...]] [--baud B[,B...]] [--timeout MS]\n"
    "\n"
    "Looks for a drive at station FF on each port (every serial port of the\n"
    "system when none is named): tries each rate with one short request, then\n"
    "asks each drive family's identification, and prints port, rate, family,\n"
    "product and firmware. Exit status 0 when a drive was found, 1 when none was.\n"
    "  --port P     ports to try, separated by commas (virtual:PROFILE too)\n"
    "  --baud B     the rates to try, in that order (default 19200,9600,38400,4800)\n"
    "  --timeout MS how long each probe waits for its reply (default 300; it is sent twice)\n";

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> parts;
  std::istringstream stream(text);
  for (std::string part; std::getline(stream, part, ',');) {
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

}  // namespace

int RunScanCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::vector<std::string> ports;
  DetectionSettings settings;
  try {
    const ParsedOptions options =
        ParseOptions(args, {{"port"}, {"baud"}, {"timeout"}, {"help", false}});
    if (options.Has("help")) {
      out << kScanUsage;
      return 0;
    }
    options.RefusePositional();
    if (const auto text = options.Value("port")) {
      ports = Split(*text);
      if (ports.empty()) throw UsageError("--port names no port");
    }
    if (const auto text = options.Value("baud")) {
      settings.Bauds.clear();
      for (const std::string& baud : Split(*text)) settings.Bauds.push_back(ParseBaud(baud));
      if (settings.Bauds.empty()) throw UsageError("--baud names no rate");
    }
    if (options.Has("timeout")) {
      settings.Probe.ReplyTimeout = ParseReplyTimeout(*options.Value("timeout"));
    }
  } catch (const UsageError& error) {
    err << "corvane-cli scan: " << error.what() << "\n\n" << kScanUsage;
    return 2;
  }
  if (ports.empty()) {
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
      ports.push_back(info.systemLocation().toStdString());
    }
  }
  if (ports.empty()) {
    err << "corvane-cli scan: this system has no serial ports. Plug the adapter in, or name "
           "one with --port (virtual:qdr-h for the built-in virtual drive).\n";
    return 1;
  }

  err << "Probing each rate for " << settings.Probe.ReplyTimeout.count() << " ms (sent "
      << settings.Probe.Retries + 1 << " times) at station FF ...\n"
      << std::flush;
  QtScheduler scheduler;
  VirtualDrives drives([] { return DefaultVirtualProfile(DriveFamily::VelkoQdr); });
  bool found = false;
  for (const std::string& name : ports) {
    DevicePort port(scheduler, drives);
    port.SetPortName(name);
    const DetectionOutcome outcome = DetectDrive(port, settings);
    port.Close();
    if (!outcome.Found || !outcome.Family) {
      err << name << ": " << outcome.Message << '\n';
      continue;
    }
    found = true;
    out << name << ": " << outcome.Baud << " baud, " << FamilyName(*outcome.Family) << ", "
        << outcome.Product;
    if (!outcome.Firmware.empty()) out << ", firmware " << outcome.Firmware;
    out << " (--baud " << outcome.Baud << " --family " << FamilyOptionName(*outcome.Family)
        << ")\n";
  }
  return found ? 0 : 1;
}

}  // namespace corvane
