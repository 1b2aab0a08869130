/*
 * Runs the link test without a window. LinkCheckJob adapts a LinkCheck to LineJob: it forwards
 * start, received bytes, ticks and port loss to the check and keeps only the first outcome.
 * CheckLink applies the exchange settings and runs the job through RunOnLine.
 */
#include "cli/check_link.h"

#include <optional>

#include "link/line_job.h"
#include "link/qt/run_on_line.h"

namespace corvane {
namespace {

// The test on the line, done at its first outcome: nobody listens for a late
// answer here.
class LinkCheckJob : public LineJob {
 public:
  explicit LinkCheckJob(SerialLine& line) : check_(line) {}

  LinkCheck& Check() { return check_; }
  const std::optional<LinkCheckOutcome>& Outcome() const { return outcome_; }

  std::string JobName() const override { return "the link test"; }
  void Begin(std::chrono::microseconds now) override { check_.Start(now); }
  void Received(std::span<const std::uint8_t> bytes, std::chrono::microseconds now) override {
    Decide(check_.OnReceived(bytes, now));
  }
  void Tick(std::chrono::microseconds now) override { Decide(check_.Tick(now)); }
  std::optional<std::chrono::microseconds> NextDue() const override {
    // Once an outcome is kept, the job asks for no more ticks.
    return outcome_ ? std::nullopt : check_.NextDue();
  }
  void PortLost(const std::string& reason) override {
    check_.Abort();
    // A lost port aborts the check and decides a failure carrying the port's reason, unless an
    // outcome was already kept.
    Decide(LinkCheckOutcome{false, false, reason});
  }
  bool Done() const override { return outcome_.has_value(); }

 private:
  void Decide(std::optional<LinkCheckOutcome> outcome) {
    // Only the first outcome counts; later ones are dropped.
    if (outcome && !outcome_) outcome_ = std::move(outcome);
  }

  LinkCheck check_;
  std::optional<LinkCheckOutcome> outcome_;
};

}  // namespace

LinkCheckOutcome CheckLink(SerialLine& line, const ExchangeSettings& settings) {
  LinkCheckJob job(line);
  job.Check().SetExchangeSettings(settings);
  try {
    RunOnLine(line, job);
  } catch (const PortError& error) {
    // A PortError while running the job becomes a failed outcome with the port's message.
    return {false, false, error.what()};
  }
  // If the run ended without any outcome, a default LinkCheckOutcome is returned.
  return job.Outcome().value_or(LinkCheckOutcome{});
}

}  // namespace corvane
