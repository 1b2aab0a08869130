#include "cli/check_link.h"

#include <QEventLoop>

#include <optional>

#include "link/qt/exchange_pacer.h"
#include "link/qt/qt_scheduler.h"

namespace corvane {

LinkCheckOutcome CheckLink(SerialPort& port, const ExchangeSettings& settings) {
  LinkCheck check(port);
  check.SetExchangeSettings(settings);
  std::optional<LinkCheckOutcome> outcome;
  QEventLoop loop;
  QtScheduler clock;
  ExchangePacer pacer([&clock] { return clock.Now(); });
  const auto decide = [&](std::optional<LinkCheckOutcome> result) {
    if (!result || outcome) return;
    outcome = std::move(result);
    pacer.Stop();
    loop.quit();
  };
  pacer.Due = [&](std::chrono::microseconds now) { decide(check.Tick(now)); };
  pacer.NextDue = [&] { return check.NextDue(); };
  Subscription data = port.SubscribeData([&](std::span<const std::uint8_t> bytes) {
    decide(check.OnReceived(bytes, clock.Now()));
    if (!outcome) pacer.Rearm();
  });
  try {
    check.Start(clock.Now());
  } catch (const PortError& error) {
    return {false, false, error.what()};
  }
  pacer.Rearm();
  if (!outcome) loop.exec();
  return *outcome;
}

}  // namespace corvane
