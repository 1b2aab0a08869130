#include "cli/detect_drive.h"

#include "cli/paced_job.h"

namespace corvane {

DetectionOutcome DetectDrive(SerialPort& port, const DetectionSettings& settings) {
  if (settings.Bauds.empty()) {
    DetectionOutcome none;
    none.Message = "No rate to try.";
    return none;
  }
  DriveDetector detector(port);
  try {
    return RunPacedJob(port, detector,
                       [&](std::chrono::microseconds now) { detector.Start(settings, now); });
  } catch (const PortError& error) {
    DetectionOutcome failed;
    failed.Message = error.what();
    return failed;
  }
}

}  // namespace corvane
