/*
 * Runs detection as a state machine over an ExchangeEngine. Each engine outcome goes through Use,
 * which either moves to the next rate, asks for the next family's identification, or ends with a
 * DetectionOutcome. An empty probe_ marks the rate phase; once a rate answers, probe_ holds the
 * index of the family whose request is in flight. Every path that ends detection clears running_,
 * and from then on received bytes, ticks and late engine outcomes are ignored. Traffic is copied
 * out of the engine before each restart, so the log covers all rates.
 */
#include "acquire/drive_detector.h"

#include <sstream>

#include "acquire/drive_identity.h"
#include "acquire/drive_profiles.h"
#include "acquire/family_probe.h"
#include "link/frames.h"
#include "link/link_check.h"

namespace corvane {
namespace {

using std::chrono::microseconds;

std::string RateText(int baud) {
  return std::to_string(baud) + " baud";
}

}  // namespace

void DriveDetector::Start(const DetectionSettings& settings, microseconds now) {
  settings_ = settings;
  // Everything from a previous run is discarded, so Start may be called again on the same
  // detector.
  outcome_ = DetectionOutcome{};
  traffic_.clear();
  rate_ = 0;
  probe_.reset();
  // With no rates to try, nothing is opened or sent and no outcome is ever produced; callers see
  // Running() as false.
  if (settings_.Bauds.empty()) {
    running_ = false;
    return;
  }
  line_.SetBaud(settings_.Bauds.front());
  line_.Open();
  running_ = true;
  engine_.Restart(settings_.Bauds.front(), settings_.Probe, now);
  const CompletedFrame frame = CompleteFrame(kLinkCheckFrame);
  if (auto ended = Submit({frame.Bytes, ExpectedReply::ReadRegisters(2), "probe"}, now)) {
    // The first write failed: the port is not usable at all.
    throw PortError(ended->Message);
  }
}

std::optional<DetectionOutcome> DriveDetector::OnReceived(std::span<const std::uint8_t> bytes,
                                                          microseconds now) {
  if (!running_) return std::nullopt;
  return Use(engine_.OnReceived(bytes, now), now);
}

std::optional<DetectionOutcome> DriveDetector::Tick(microseconds now) {
  if (!running_) return std::nullopt;
  return Use(engine_.Tick(now), now);
}

std::optional<microseconds> DriveDetector::NextDue() const {
  if (!running_) return std::nullopt;
  return engine_.NextDue();
}

std::optional<DetectionOutcome> DriveDetector::Submit(Transaction transaction, microseconds now) {
  return Use(engine_.Submit(std::move(transaction), now), now);
}

std::optional<DetectionOutcome> DriveDetector::Use(const std::optional<ExchangeOutcome>& outcome,
                                                   microseconds now) {
  // An outcome that arrives after the detection has ended is dropped rather than acted on.
  if (!outcome || !running_) return std::nullopt;
  if (outcome->Status == ExchangeStatus::PortFailed) {
    KeepTraffic();
    running_ = false;
    outcome_.Tried.push_back(RateText(settings_.Bauds[rate_]) + ": " + outcome->Reason);
    outcome_.Message = "The port failed while looking for the drive: " + outcome->Reason;
    return outcome_;
  }
  if (!probe_) {
    // The rate probe: any well-formed answer, an exception too, is a drive
    // that understood the request at this rate.
    if (outcome->Status == ExchangeStatus::Failed) {
      outcome_.Tried.push_back(RateText(settings_.Bauds[rate_]) + ": " + outcome->Reason);
      return NextRate(now);
    }
    outcome_.Tried.push_back(RateText(settings_.Bauds[rate_]) + ": answered");
    outcome_.Found = true;
    outcome_.Baud = settings_.Bauds[rate_];
    return AskFamily(0, now);
  }
  // A family's identification request. Families that share one are judged
  // on the same reply, in order.
  const std::string_view asked = ProfileOf(kFamilyProbeOrder[*probe_]).IdentificationFrame;
  for (std::size_t k = *probe_; k < kFamilyProbeOrder.size(); ++k) {
    const DriveFamily family = kFamilyProbeOrder[k];
    if (ProfileOf(family).IdentificationFrame != asked) return AskFamily(k, now);
    if (outcome->Ok() && AnswersAs(family, outcome->Reply.Registers)) {
      return End(family, outcome->Reply.Registers);
    }
  }
  return End(std::nullopt, {});
}

std::optional<DetectionOutcome> DriveDetector::NextRate(microseconds now) {
  KeepTraffic();
  if (++rate_ >= settings_.Bauds.size()) {
    running_ = false;
    std::string tried;
    // Example: two rates tried give "19200 baud: no reply; 9600 baud: no reply" inside the
    // parentheses.
    for (const std::string& line : outcome_.Tried) tried += (tried.empty() ? "" : "; ") + line;
    outcome_.Message = "No drive answered at station FF on " + line_.PortName() + " (" + tried +
                       "). Check the cable, the drive's communication settings (8N2, station "
                       "FF) and that the drive is powered.";
    return outcome_;
  }
  const int baud = settings_.Bauds[rate_];
  line_.SetBaud(baud);
  engine_.Restart(baud, settings_.Probe, now);
  // An answer to the last rate's probe, if one still comes, is noise at this
  // rate: nothing to wait for.
  engine_.ForgetLateReplies();
  const CompletedFrame frame = CompleteFrame(kLinkCheckFrame);
  return Submit({frame.Bytes, ExpectedReply::ReadRegisters(2), "probe"}, now);
}

std::optional<DetectionOutcome> DriveDetector::AskFamily(std::size_t probe, microseconds now) {
  // Stored before submitting, so that Use can tell which request an incoming reply answers.
  probe_ = probe;
  const DriveFamily family = kFamilyProbeOrder[probe];
  const FamilyProfile& profile = ProfileOf(family);
  return Submit({CompleteFrame(profile.IdentificationFrame).Bytes,
                 ExpectedReply::ReadRegisters(profile.IdentificationRegisters),
                 "identify as " + std::string(FamilyName(family))},
                now);
}

std::optional<DetectionOutcome> DriveDetector::End(
    std::optional<DriveFamily> family, const std::vector<std::uint16_t>& identification) {
  KeepTraffic();
  running_ = false;
  outcome_.Family = family;
  outcome_.LineEchoes = engine_.EchoSeen();
  const std::string where = line_.PortName() + " at " + RateText(outcome_.Baud);
  if (!family) {
    outcome_.Message = "A drive answers on " + where +
                       ", but no family's identification request: it is not one Corvane reads.";
    return outcome_;
  }
  // DecodeIdentity may throw DecodeError here; if it does, detection has already stopped and its
  // traffic has been kept.
  const DriveIdentity identity = DecodeIdentity(identification, *family);
  const auto texts = IdentityTextsFor(*family, identity.Series(), identity.Firmware);
  // PX has no identity texts, so its product falls back to the family name.
  outcome_.Product = texts ? texts->ProdName : std::string(FamilyName(*family));
  if (*family == DriveFamily::OrsolanQrt410)
    outcome_.Firmware = Qrt410VersionText(identity.Firmware);
  outcome_.Message =
      "Found " + outcome_.Product + " (" + std::string(FamilyName(*family)) + ") on " + where + ".";
  return outcome_;
}

void DriveDetector::KeepTraffic() {
  std::ostringstream text;
  engine_.Traffic().Write(text);
  std::istringstream lines(text.str());
  for (std::string line; std::getline(lines, line);) {
    // engine_.Baud() is still the rate these lines were exchanged at, because every caller runs
    // this before the engine restarts.
    traffic_.push_back(RateText(engine_.Baud()) + "  " + line);
  }
}

}  // namespace corvane
