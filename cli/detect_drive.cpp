/*
 * Runs drive detection without a window: DetectDrive wraps a DriveDetector in a LineJob that
 * RunOnLine drives, passing it received bytes, ticks and a lost port until the job has an outcome.
 * The job keeps the first outcome it is given and asks for no more ticks once it has one.
 * DetectDrive turns an empty rate list, or a PortError from the line, into an outcome that carries
 * only a message.
 */
#include "cli/detect_drive.h"

#include <optional>

#include "link/line_job.h"
#include "link/qt/run_on_line.h"

namespace corvane {
namespace {

// Detection on the line: it sets the line's rate as it tries them.
class DetectionJob : public LineJob {
 public:
  DetectionJob(SerialLine& line, const DetectionSettings& settings)
      : settings_(settings), detector_(line) {}

  const std::optional<DetectionOutcome>& Outcome() const { return outcome_; }

  std::string JobName() const override { return "drive detection"; }
  void Begin(std::chrono::microseconds now) override { detector_.Start(settings_, now); }
  void Received(std::span<const std::uint8_t> bytes, std::chrono::microseconds now) override {
    Decide(detector_.OnReceived(bytes, now));
  }
  void Tick(std::chrono::microseconds now) override { Decide(detector_.Tick(now)); }
  std::optional<std::chrono::microseconds> NextDue() const override {
    return outcome_ ? std::nullopt : detector_.NextDue();
  }
  void PortLost(const std::string& reason) override {
    detector_.Abort();
    DetectionOutcome lost;
    lost.Message = reason;
    Decide(std::move(lost));
  }
  bool Done() const override { return outcome_.has_value(); }

 private:
  // Only the first non-empty outcome is kept; a later one is dropped, so the message the run ended
  // with stays.
  void Decide(std::optional<DetectionOutcome> outcome) {
    if (outcome && !outcome_) outcome_ = std::move(outcome);
  }

  const DetectionSettings& settings_;
  DriveDetector detector_;
  std::optional<DetectionOutcome> outcome_;
};

}  // namespace

DetectionOutcome DetectDrive(SerialLine& line, const DetectionSettings& settings) {
  // An empty rate list is answered at once with an outcome carrying only this message, and the
  // port is never touched.
  if (settings.Bauds.empty()) {
    DetectionOutcome none;
    none.Message = "No rate to try.";
    return none;
  }
  DetectionJob job(line, settings);
  try {
    RunOnLine(line, job);
  } catch (const PortError& error) {
    DetectionOutcome failed;
    failed.Message = error.what();
    return failed;
  }
  // An empty optional here means the loop ended without the job deciding; a default
  // DetectionOutcome is returned then.
  return job.Outcome().value_or(DetectionOutcome{});
}

}  // namespace corvane
