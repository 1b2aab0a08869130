#include "cli/check_link.h"

#include <QEventLoop>
#include <QTimer>

#include <optional>

#include "link/modbus_timing.h"

namespace corvane {

LinkCheckOutcome CheckLink(SerialPort& port) {
  LinkCheck check(port);
  std::optional<LinkCheckOutcome> outcome;
  QEventLoop loop;
  const auto decide = [&](std::optional<LinkCheckOutcome> result) {
    if (!result || outcome) return;
    outcome = std::move(result);
    loop.quit();
  };
  Subscription data = port.SubscribeData(
      [&](std::span<const std::uint8_t> bytes) { decide(check.OnReceived(bytes)); });
  try {
    check.Start();
  } catch (const PortError& error) {
    return {false, false, error.what()};
  }
  QTimer timeOut;
  timeOut.setSingleShot(true);
  timeOut.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timeOut, &QTimer::timeout, [&] { decide(check.TimeOut()); });
  timeOut.start(modbus_timing::kLinkTestTimeout);
  if (!outcome) loop.exec();
  return *outcome;
}

}  // namespace corvane
