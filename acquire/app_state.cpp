#include "acquire/app_state.h"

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
  if (baud_ == baud && (!ticks || *ticks == replyWaitTicks_)) return;
  baud_ = baud;
  if (ticks) replyWaitTicks_ = *ticks;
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
