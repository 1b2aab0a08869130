#pragma once
// Runs a read-out that Start began in the windows, on the manual clock: one
// tick of the serial line a millisecond, the virtual drive answering as the clock moves.

#include <QCoreApplication>

#include <chrono>

#include "app/application_windows.h"
#include "manual_scheduler.h"

namespace corvane::fakes {

// Returns once the read-out has ended and its posted completion has run.
inline void RunWindowReadOut(ApplicationWindows& windows, ManualScheduler& scheduler,
                             std::chrono::milliseconds limit = std::chrono::minutes(10)) {
  using namespace std::chrono_literals;
  for (auto waited = 0ms; waited < limit && windows.ReadOut().Sequencer().Running();
       waited += 1ms) {
    scheduler.AdvanceBy(1ms);
    windows.Line().Tick();
  }
  QCoreApplication::processEvents();
}

}  // namespace corvane::fakes
