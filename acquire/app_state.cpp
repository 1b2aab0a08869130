/*
 * Holds the run's choices and the link test's lamps, and calls Changed after each change so every
 * subscriber is notified with the new value already stored. The plain setters return without
 * notifying when nothing would change. The lamp methods always notify, even when the lamps already
 * stand as asked.
 */
#include "acquire/app_state.h"

#include <stdexcept>
#include <string>

namespace corvane {

void AppState::SetFamily(DriveFamily family) {
  if (family_ == family) return;
  family_ = family;
  Changed();
}

void AppState::SetPortName(const std::string& name) {
  if (portName_ == name) return;
  portName_ = name;
  Changed();
}

void AppState::SetBaud(int baud) {
  const auto ticks = modbus_timing::ReplyWaitTicksForBaud(baud);
  // Returns early only when the rate is unchanged and the table either has no wait for it or gives
  // the wait already held. A rate outside the table still updates Baud and notifies, but keeps the
  // old wait.
  if (baud_ == baud && (!ticks || *ticks == replyWaitTicks_)) return;
  baud_ = baud;
  if (ticks) replyWaitTicks_ = *ticks;
  Changed();
}

void AppState::SetExchange(const ExchangeSettings& settings) {
  if (settings.ReplyTimeout.count() < 1 ||
      settings.ReplyTimeout > modbus_timing::kMaxReplyTimeout) {
    throw std::invalid_argument("The reply time-out must be 1 to " +
                                std::to_string(modbus_timing::kMaxReplyTimeout.count()) +
                                " ms, not " + std::to_string(settings.ReplyTimeout.count()));
  }
  if (settings.Retries < 0 || settings.Retries > modbus_timing::kMaxRetries) {
    throw std::invalid_argument("The retries must be 0 to " +
                                std::to_string(modbus_timing::kMaxRetries) + ", not " +
                                std::to_string(settings.Retries));
  }
  // Both range checks run first, so an invalid value throws without touching exchange_ or
  // notifying.
  if (settings.ReplyTimeout == exchange_.ReplyTimeout && settings.Retries == exchange_.Retries) {
    return;
  }
  exchange_ = settings;
  Changed();
}

void AppState::SetRs485(bool on) {
  if (rs485_ == on) return;
  rs485_ = on;
  Changed();
}

void AppState::LinkTestStarted() {
  success_ = false;
  fail_ = false;
  Changed();
}

void AppState::LinkTestPassed() {
  success_ = true;
  Changed();
}

void AppState::LinkTestFailed() {
  fail_ = true;
  Changed();
}

void AppState::PutOutLinkLamps() {
  success_ = false;
  fail_ = false;
  Changed();
}

void AppState::PutOutFailLamp() {
  fail_ = false;
  Changed();
}

void AppState::LinkLost() {
  success_ = false;
  Changed();
}

}  // namespace corvane
