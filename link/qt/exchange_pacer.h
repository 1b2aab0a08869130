#pragma once
// Paces a clock-free job (the link test, the read-out, the EEPROM sequence) on
// the event loop: one precise single-shot timer that calls the job when it is
// next due, re-armed after everything that may change when that is. Received
// bytes go to the job directly from its own port subscription; this only keeps
// time.

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

namespace corvane {

// Arms a single-shot timer to fire once wait has passed. Qt's timers count
// whole milliseconds: the whole ones are waited on the timer, the rest by
// firing again at once (a job's call that comes early does nothing), so the
// line's 1.75 ms silence costs 1.75 ms, not 2 ms and a scheduling delay.
void ArmFor(QTimer& timer, std::chrono::microseconds wait);
// Arms the timer for due (a job's NextDue), measured from now; stops it when
// nothing is due.
void ArmFor(QTimer& timer, std::optional<std::chrono::microseconds> due,
            std::chrono::microseconds now);

class ExchangePacer : public QObject {
  Q_OBJECT

 public:
  using Clock = std::function<std::chrono::microseconds()>;

  // now: the monotonic time the job measures by (the scheduler's).
  explicit ExchangePacer(Clock now, QObject* parent = nullptr);

  // The job's tick, and when it next has something to do (empty: nothing).
  std::function<void(std::chrono::microseconds now)> Due;
  std::function<std::optional<std::chrono::microseconds>()> NextDue;

  // Arms the timer for NextDue, or stops it when there is nothing to wait for.
  void Rearm();
  void Stop() { timer_.stop(); }
  bool Active() const { return timer_.isActive(); }
  std::chrono::microseconds Now() const { return now_(); }

 private:
  void Fire();

  Clock now_;
  QTimer timer_;
};

}  // namespace corvane
