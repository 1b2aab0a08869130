#include "link/qt/exchange_pacer.h"

#include <algorithm>

namespace corvane {

ExchangePacer::ExchangePacer(Clock now, QObject* parent) : QObject(parent), now_(std::move(now)) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &ExchangePacer::Fire);
}

void ExchangePacer::Rearm() {
  ArmFor(timer_, NextDue ? NextDue() : std::nullopt, now_());
}

void ArmFor(QTimer& timer, std::optional<std::chrono::microseconds> due,
            std::chrono::microseconds now) {
  if (!due) {
    timer.stop();
    return;
  }
  ArmFor(timer, *due - now);
}

void ArmFor(QTimer& timer, std::chrono::microseconds wait) {
  // A timer that fires early only costs a second call; one that fires late
  // costs line time.
  timer.start(
      std::chrono::floor<std::chrono::milliseconds>(std::max(std::chrono::microseconds(0), wait)));
}

void ExchangePacer::Fire() {
  if (Due) Due(now_());
  Rearm();
}

}  // namespace corvane
