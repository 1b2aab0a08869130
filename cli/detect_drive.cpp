#include "cli/detect_drive.h"

#include <QEventLoop>

#include <optional>

#include "link/qt/exchange_pacer.h"
#include "link/qt/qt_scheduler.h"

namespace corvane {

DetectionOutcome DetectDrive(SerialPort& port, const DetectionSettings& settings) {
  DriveDetector detector(port);
  std::optional<DetectionOutcome> outcome;
  QEventLoop loop;
  QtScheduler clock;
  ExchangePacer pacer([&clock] { return clock.Now(); });
  const auto decide = [&](std::optional<DetectionOutcome> result) {
    if (!result || outcome) return;
    outcome = std::move(result);
    pacer.Stop();
    loop.quit();
  };
  pacer.Due = [&](std::chrono::microseconds now) { decide(detector.Tick(now)); };
  pacer.NextDue = [&] { return detector.NextDue(); };
  Subscription data = port.SubscribeData([&](std::span<const std::uint8_t> bytes) {
    decide(detector.OnReceived(bytes, clock.Now()));
    if (!outcome) pacer.Rearm();
  });
  try {
    detector.Start(settings, clock.Now());
  } catch (const PortError& error) {
    DetectionOutcome failed;
    failed.Message = error.what();
    return failed;
  }
  if (!detector.Running()) {
    DetectionOutcome none;
    none.Message = "No rate to try.";
    return none;
  }
  pacer.Rearm();
  if (!outcome) loop.exec();
  return *outcome;
}

}  // namespace corvane
