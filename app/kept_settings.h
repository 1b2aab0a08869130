#pragma once
// What the window program keeps between runs (QSettings): the port and the
// baud rate of Communication Setup, RS-485 mode, the reply time-out and the
// retries. A port given on the command line is for that run: it is kept only
// once the user changes the port again.

#include <QSettings>

#include "base/subscription.h"

namespace corvane {

class ApplicationWindows;

// Puts the kept values into Communication Setup and the program's state; a
// value edited by hand out of range leaves the default.
void RestoreKeptSettings(ApplicationWindows& windows, QSettings& settings);

// From now on, each of these values the user changes is kept in settings.
[[nodiscard]] Subscription KeepSettings(ApplicationWindows& windows, QSettings& settings);

}  // namespace corvane
