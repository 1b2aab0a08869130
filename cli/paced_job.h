#pragma once
// A clock-free job on the line (the link test, drive detection) run to its
// outcome on a local event loop: the port's data goes to the job as it comes,
// a precise timer calls it when it is next due.

#include <QEventLoop>

#include <chrono>
#include <optional>
#include <span>

#include "link/qt/exchange_pacer.h"
#include "link/qt/qt_scheduler.h"
#include "link/serial_port.h"

namespace corvane {

// start(now) begins the job and may throw (PortError), which reaches the
// caller; job.OnReceived(bytes, now) and job.Tick(now) return the outcome once
// there is one; job.NextDue() says when to call Tick. Needs a QCoreApplication.
template <typename Job, typename Start>
auto RunPacedJob(SerialPort& port, Job& job, Start start)
    -> decltype(job.Tick(std::chrono::microseconds()))::value_type {
  using Outcome = typename decltype(job.Tick(std::chrono::microseconds()))::value_type;
  std::optional<Outcome> outcome;
  QEventLoop loop;
  QtScheduler clock;
  ExchangePacer pacer([&clock] { return clock.Now(); });
  const auto decide = [&](std::optional<Outcome> result) {
    if (!result || outcome) return;
    outcome = std::move(result);
    pacer.Stop();
    loop.quit();
  };
  pacer.Due = [&](std::chrono::microseconds now) { decide(job.Tick(now)); };
  pacer.NextDue = [&] { return job.NextDue(); };
  Subscription data = port.SubscribeData([&](std::span<const std::uint8_t> bytes) {
    decide(job.OnReceived(bytes, clock.Now()));
    if (!outcome) pacer.Rearm();
  });
  start(clock.Now());
  pacer.Rearm();
  if (!outcome) loop.exec();
  return *outcome;
}

}  // namespace corvane
