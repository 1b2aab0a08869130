#pragma once
// The link test without a window: one LinkCheck run as a job on the command's
// line, waited for on a local event loop (a complete answer, a reply that
// cannot become one, or the time-out, whichever comes first).

#include "link/link_check.h"
#include "link/qt/serial_line.h"

namespace corvane {

// Opens the line's port and leaves it open. A port that cannot be opened or
// written fails the test with the port's own message, as does a port that
// closes under it. Needs a QCoreApplication.
LinkCheckOutcome CheckLink(SerialLine& line, const ExchangeSettings& settings = {});

}  // namespace corvane
