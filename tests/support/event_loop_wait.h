#pragma once
// Waits on the event loop until a condition holds, without the sleeps
// QTest::qWaitFor puts between its checks: a real-time read-out paced to the
// line must not be slowed down by the test that watches it.

#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace corvane::fakes {

// True when done() held within ms milliseconds.
inline bool WaitOnEventLoop(const std::function<bool()>& done, int ms) {
  if (done()) return true;
  QEventLoop loop;
  QTimer check;
  check.setInterval(1);
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  check.start();
  loop.exec();
  return done();
}

}  // namespace corvane::fakes
