#pragma once
// Drive detection without a window: one DriveDetector on the port, waited for
// on a local event loop.

#include "acquire/drive_detector.h"
#include "link/serial_port.h"

namespace corvane {

// Opens the port and leaves it open, at the rate that answered (or the last
// one tried). A port that cannot be opened ends the detection with the port's
// own message. Needs a QCoreApplication.
DetectionOutcome DetectDrive(SerialPort& port, const DetectionSettings& settings = {});

}  // namespace corvane
