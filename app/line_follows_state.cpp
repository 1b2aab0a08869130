/*
 * Builds LineSettings from the state's port, rate, RS-485 flag and exchange values, and applies
 * them to the line now and on every state notification.
 */
#include "app/line_follows_state.h"

namespace corvane {

LineSettings LineSettingsOf(const AppState& state) {
  LineSettings settings;
  settings.PortName = state.PortName();
  settings.Baud = state.Baud();
  settings.Rs485 = state.Rs485();
  settings.Exchange = state.Exchange();
  return settings;
}

Subscription FollowState(AppState& state, SerialLine& line) {
  line.Apply(LineSettingsOf(state));
  return state.Subscribe([&state, &line] { line.Apply(LineSettingsOf(state)); });
}

}  // namespace corvane
