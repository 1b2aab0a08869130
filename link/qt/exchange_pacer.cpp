#include "link/qt/exchange_pacer.h"

#include <algorithm>

namespace corvane {

ExchangePacer::ExchangePacer(Clock now, QObject* parent) : QObject(parent), now_(std::move(now)) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &ExchangePacer::Fire);
}

void ExchangePacer::Rearm() {
  const auto due = NextDue ? NextDue() : std::nullopt;
  if (!due) {
    timer_.stop();
    return;
  }
  // Whole milliseconds, rounded up: a timer that fires early only costs a
  // second call, one that fires late costs line time.
  const auto wait = std::max(std::chrono::microseconds(0), *due - now_());
  timer_.start(std::chrono::ceil<std::chrono::milliseconds>(wait));
}

void ExchangePacer::Fire() {
  if (Due) Due(now_());
  Rearm();
}

}  // namespace corvane
