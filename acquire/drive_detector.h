#pragma once
// Finds the drive on a port by itself: the rate it answers at, then the family
// whose identification it answers, its product and firmware. Rates are tried in
// an order of likelihood, each with one short probe (the link test's request,
// which every family answers); at the rate that answered, the families'
// identification requests go out in the order the wrong-family hint uses.
// Clock-free, like the link test: the shell feeds it bytes and calls Tick when
// NextDue comes.

#include <chrono>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/drive_family.h"
#include "link/exchange_engine.h"
#include "link/job_line.h"
#include "link/modbus_timing.h"
#include "link/port_line.h"
#include "link/serial_port.h"

namespace corvane {

struct DetectionSettings {
  // The rates to try, most likely first.
  std::vector<int> Bauds{modbus_timing::kDetectionBauds.begin(),
                         modbus_timing::kDetectionBauds.end()};
  ExchangeSettings Probe{modbus_timing::kProbeReplyTimeout, modbus_timing::kProbeRetries};
};

struct DetectionOutcome {
  bool Found = false;  // a drive answered at Baud
  int Baud = 0;
  // The family whose identification the drive answers; empty when none did.
  std::optional<DriveFamily> Family;
  std::string Product;   // "Velko QDR-H", "QRT410 Drives(1.05)", the family's name for PX
  std::string Firmware;  // "1.05" for a QRT410, else empty
  // One line per rate tried: "19200 baud: no reply", "9600 baud: answered".
  std::vector<std::string> Tried;
  std::string Message;  // one line for the user
  // The line handed back what was sent, as a two-wire RS-485 adapter does.
  bool LineEchoes = false;
};

class DriveDetector {
 public:
  // Detection on a job's line (the program's serial line), whose rate it sets.
  explicit DriveDetector(JobLine& line) : line_(line), engine_(line_) {}
  // Detection on a bare port of its own.
  explicit DriveDetector(SerialPort& port)
      : ownLine_(std::make_unique<PortLine>(port)), line_(*ownLine_), engine_(line_) {}

  // Opens the port (an open one stays open) and sends the first probe. Throws
  // PortError when the port cannot be opened; nothing was sent then.
  void Start(const DetectionSettings& settings, std::chrono::microseconds now);

  // Bytes received on the port; the outcome once the detection is over.
  std::optional<DetectionOutcome> OnReceived(std::span<const std::uint8_t> bytes,
                                             std::chrono::microseconds now);
  std::optional<DetectionOutcome> Tick(std::chrono::microseconds now);
  std::optional<std::chrono::microseconds> NextDue() const;

  bool Running() const { return running_; }
  // Stops looking; what is still on its way is ignored.
  void Abort() {
    running_ = false;
    engine_.Abort();
  }
  // Every request and reply of the detection, all rates.
  const std::vector<std::string>& TrafficLines() const { return traffic_; }

 private:
  std::optional<DetectionOutcome> Use(const std::optional<ExchangeOutcome>& outcome,
                                      std::chrono::microseconds now);
  // The next rate's probe, or the end when every rate was tried.
  std::optional<DetectionOutcome> NextRate(std::chrono::microseconds now);
  std::optional<DetectionOutcome> AskFamily(std::size_t probe, std::chrono::microseconds now);
  std::optional<DetectionOutcome> Submit(Transaction transaction, std::chrono::microseconds now);
  std::optional<DetectionOutcome> End(std::optional<DriveFamily> family,
                                      const std::vector<std::uint16_t>& identification);
  // The engine's log of the rate just left, kept before the engine restarts.
  void KeepTraffic();

  std::unique_ptr<PortLine> ownLine_;  // with a bare port only
  JobLine& line_;
  ExchangeEngine engine_;
  DetectionSettings settings_;
  bool running_ = false;
  std::size_t rate_ = 0;              // index into settings_.Bauds
  std::optional<std::size_t> probe_;  // index into kFamilyProbeOrder while identifying
  DetectionOutcome outcome_;
  std::vector<std::string> traffic_;
};

}  // namespace corvane
