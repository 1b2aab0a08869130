#pragma once
// The link test without a window: one LinkCheck on the port, waited for on a
// local event loop (a complete answer, a reply that cannot become one, or the
// time-out, whichever comes first).

#include "link/link_check.h"
#include "link/serial_port.h"

namespace corvane {

// Opens the port and leaves it open. A port that cannot be opened or written
// fails the test with the port's own message. Needs a QCoreApplication.
LinkCheckOutcome CheckLink(SerialPort& port, const ExchangeSettings& settings = {});

}  // namespace corvane
