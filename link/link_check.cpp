/*
 * Runs the link test on top of the exchange engine and words its result. Start sends one request
 * and keeps its bytes. OnReceived and Tick pass the engine's outcome to Judge, which sets the
 * state and builds the user's message. A test lost for want of a reply moves to TimedOut, where
 * received bytes collect in late_ and JudgeLate may still pass it as late. Any other outcome ends
 * in Decided, after which nothing counts until the next Start.
 */
#include "link/link_check.h"

#include <algorithm>

#include "link/frames.h"
#include "link/modbus_timing.h"
#include "link/rtu_reply.h"

namespace corvane {
namespace {

std::string Hex2(std::uint8_t byte) {
  return IntToRadixText(byte, 16, 2);
}

std::string PassMessage(const RtuReply& reply, int attempts) {
  // Attempts counts the requests sent. At 1 the first request was answered; at 3 two went
  // unanswered before the reply came.
  std::string message = attempts > 1 ? "The drive answered at station FF, but only to attempt " +
                                           std::to_string(attempts) + " (a reply was lost or late)"
                                     : "The drive answered at station FF";
  // An exception reply still passes, since any well-formed Modbus answer shows a drive is at FF.
  if (reply.IsException()) {
    message += " (exception " + Hex2(*reply.ExceptionCode) + ": " +
               ExceptionCodeText(*reply.ExceptionCode) + ")";
  }
  return message + ".";
}

std::string FailMessage(const ExchangeOutcome& outcome, std::chrono::milliseconds timeout) {
  const std::vector<std::uint8_t>& got = outcome.LastReceived;
  const std::string within = " within " + TimeoutText(timeout);
  if (outcome.Failure == ExchangeFailure::NoReply) {
    return "No reply" + within +
           (outcome.EchoOnly ? " (only the echo of the request came back)" : "") +
           ": check the cable, the port, the baud rate and the drive's power.";
  }
  if (outcome.Failure == ExchangeFailure::IncompleteReply) {
    return "Incomplete reply" + within + " (" + std::to_string(got.size()) +
           " bytes): check the baud rate.";
  }
  // The second decode expects the station the reply itself names, so its length and CRC are
  // checked as they would be for FF. Anything that fails that check falls through to the garbled
  // message below.
  if (!got.empty() && got.front() != modbus_timing::kStation) {
    // Another station, or noise? Only a whole frame with a good CRC says which.
    const RtuReply foreign = DecodeReply(got, ExpectedReply::ReadRegisters(2, got.front()));
    if (foreign.Status == ReplyStatus::Complete) {
      return "Reply from station " + Hex2(got.front()) +
             ", not FF: check the drive's station address.";
    }
  }
  const RtuReply decoded = DecodeReply(got, ExpectedReply::ReadRegisters(2));
  // The decoder's own problem is preferred, and the engine's reason is used only when the decoder
  // found none.
  const std::string problem = decoded.Problem.empty() ? outcome.Reason : decoded.Problem;
  return "Reply garbled (" + problem + "): check the baud rate.";
}

}  // namespace

std::string TimeoutText(std::chrono::milliseconds timeout) {
  const auto ms = timeout.count();
  // A timeout of 0 gives "0 s" and 2000 gives "2 s". 1500 gives "1.500", trimmed to "1.5 s", and
  // 1050 gives "1.05 s". Below a second and not whole, 250 gives "250 ms".
  if (ms % 1000 == 0) return std::to_string(ms / 1000) + " s";
  if (ms > 1000) {
    // Adding 1000 and dropping the first digit pads the remainder to three digits, so 50 becomes
    // "050".
    std::string text = std::to_string(ms / 1000) + "." + std::to_string(ms % 1000 + 1000).substr(1);
    while (text.back() == '0') text.pop_back();
    return text + " s";
  }
  return std::to_string(ms) + " ms";
}

void LinkCheck::Start(std::chrono::microseconds now) {
  // Opened here, before the engine, so a port that cannot open says so at once.
  line_.Open();
  engine_.Abort();
  // The engine restarts at the line's baud rate, or at the default rate when the line reports 0 or
  // less.
  engine_.Restart(line_.Baud() > 0 ? line_.Baud() : modbus_timing::kDefaultBaud, settings_, now);
  // An earlier test's late answer answers this one just as well: every test
  // asks the same.
  engine_.ForgetLateReplies();
  const CompletedFrame frame = CompleteFrame(kLinkCheckFrame);
  // The exact bytes sent are kept so JudgeLate can recognise the adapter's echo of them.
  request_ = frame.Bytes;
  late_.clear();
  const auto outcome =
      engine_.Submit({request_, ExpectedReply::ReadRegisters(2), "link test"}, now);
  // A port failure throws before state_ changes, so state_ is left as the previous test set it.
  if (outcome && outcome->Status == ExchangeStatus::PortFailed) throw PortError(outcome->Reason);
  state_ = State::Running;
}

std::optional<LinkCheckOutcome> LinkCheck::OnReceived(std::span<const std::uint8_t> bytes,
                                                      std::chrono::microseconds now) {
  // After a time-out the engine's verdict is no longer used. Bytes pile up in late_ across calls,
  // and JudgeLate looks at all of them each time.
  if (state_ == State::TimedOut) {
    engine_.OnReceived(bytes, now);  // the line's history: for the traffic log
    late_.insert(late_.end(), bytes.begin(), bytes.end());
    return JudgeLate();
  }
  // Idle and Decided ignore received bytes.
  if (state_ != State::Running) return std::nullopt;
  return Judge(engine_.OnReceived(bytes, now));
}

std::optional<LinkCheckOutcome> LinkCheck::JudgeLate() {
  std::span<const std::uint8_t> reply = late_;
  // An adapter's echo of the request comes first.
  const std::size_t n = std::min(reply.size(), request_.size());
  if (n > 0 &&
      std::equal(reply.begin(), reply.begin() + static_cast<std::ptrdiff_t>(n), request_.begin())) {
    // With an 8-byte request and 8 matching bytes received, the test waits. With 17 bytes, the 9
    // after the echo are decoded.
    if (reply.size() <= request_.size()) return std::nullopt;
    reply = reply.subspan(request_.size());
  }
  const RtuReply decoded = DecodeReply(reply, ExpectedReply::ReadRegisters(2));
  if (decoded.Status == ReplyStatus::NeedMore) return std::nullopt;
  state_ = State::Decided;
  // A complete frame and an invalid one both end the late window, but only a complete frame passes
  // the test.
  if (decoded.Status == ReplyStatus::Invalid) return std::nullopt;  // failed already; no news
  return LinkCheckOutcome{true, true, "The drive answered, but only after the time-out."};
}

std::optional<LinkCheckOutcome> LinkCheck::Tick(std::chrono::microseconds now) {
  // Only a running test is paced. In TimedOut it waits for bytes alone, with no timer.
  if (state_ != State::Running) return std::nullopt;
  return Judge(engine_.Tick(now));
}

std::optional<std::chrono::microseconds> LinkCheck::NextDue() const {
  if (state_ != State::Running) return std::nullopt;
  return engine_.NextDue();
}

std::optional<LinkCheckOutcome> LinkCheck::Judge(const std::optional<ExchangeOutcome>& outcome) {
  if (!outcome) return std::nullopt;
  // A lack of reply leaves the line watched for a late answer. Every other outcome, a pass
  // included, is final.
  state_ = outcome->Failure == ExchangeFailure::NoReply ? State::TimedOut : State::Decided;
  switch (outcome->Status) {
    case ExchangeStatus::Reply:
    case ExchangeStatus::Exception:
      // Late is set when Attempts exceeds 1, the same count that PassMessage words.
      return LinkCheckOutcome{true, outcome->Attempts > 1,
                              PassMessage(outcome->Reply, outcome->Attempts)};
    case ExchangeStatus::PortFailed:
      return LinkCheckOutcome{false, false, outcome->Reason};
    case ExchangeStatus::Failed:
      break;
  }
  return LinkCheckOutcome{false, false, FailMessage(*outcome, settings_.ReplyTimeout)};
}

}  // namespace corvane
