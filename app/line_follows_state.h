#pragma once
// The program's serial line set as the user chose in Communication Setup: the
// port, the rate, RS-485, the reply time-out and the repeats, applied to the
// line at once and at every change, in this one place.

#include "acquire/app_state.h"
#include "base/subscription.h"
#include "link/qt/serial_line.h"

namespace corvane {

LineSettings LineSettingsOf(const AppState& state);
// Applies the state's settings to line now and after every change of state.
[[nodiscard]] Subscription FollowState(AppState& state, SerialLine& line);

}  // namespace corvane
