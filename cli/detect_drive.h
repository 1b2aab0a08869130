#pragma once
// Drive detection without a window: one DriveDetector run as a job on the
// command's line, waited for on a local event loop.

#include "acquire/drive_detector.h"
#include "link/qt/serial_line.h"

namespace corvane {

// Opens the line's port and leaves it open; the line is back at its set rate
// afterwards, whichever rate answered. A port that cannot be opened, or that
// closes under it, ends the detection with the port's own message. Needs a
// QCoreApplication.
DetectionOutcome DetectDrive(SerialLine& line, const DetectionSettings& settings = {});

}  // namespace corvane
