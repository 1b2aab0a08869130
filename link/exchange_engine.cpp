#include "link/exchange_engine.h"

#include <algorithm>
#include <stdexcept>

#include "link/frames.h"
#include "link/serial_port.h"

namespace corvane {
namespace {

using std::chrono::microseconds;

FailureCause Cause(ExchangeFailure kind, std::size_t bytes = 0) {
  FailureCause cause;
  cause.Kind = kind;
  cause.Bytes = bytes;
  return cause;
}

// Why received bytes cannot answer expected.
ExchangeFailure InvalidReason(std::span<const std::uint8_t> bytes, const ExpectedReply& expected) {
  if (bytes.empty()) return ExchangeFailure::NoReply;
  if (bytes[0] != expected.Station) return ExchangeFailure::WrongStation;
  if (bytes.size() >= 2 && bytes[1] != expected.Function &&
      bytes[1] != (expected.Function | kExceptionFlag)) {
    return ExchangeFailure::WrongFunction;
  }
  if (bytes.size() >= 3 && bytes[1] == expected.Function &&
      expected.Function == kReadHoldingRegisters && bytes[2] != 2u * expected.RegisterCount) {
    return ExchangeFailure::WrongByteCount;
  }
  if (bytes.size() >= 6 && bytes[1] == expected.Function &&
      expected.Function == kWriteSingleRegister) {
    const auto address = static_cast<std::uint16_t>(bytes[2] << 8 | bytes[3]);
    const auto value = static_cast<std::uint16_t>(bytes[4] << 8 | bytes[5]);
    if (address != expected.Address || value != expected.Value) {
      return ExchangeFailure::WrongWriteEcho;
    }
  }
  return ExchangeFailure::BadCrc;
}

// bytes are one whole frame with a good CRC (of any station, any request).
bool WholeFrame(std::span<const std::uint8_t> bytes, const ExpectedReply& expected) {
  if (bytes.size() < 3) return false;
  const std::size_t length = ReplyFrameLength(bytes, expected);
  if (length < 4 || length != bytes.size()) return false;
  const std::uint16_t crc = Crc16(bytes.data(), static_cast<std::uint8_t>(length - 2));
  return crc == static_cast<std::uint16_t>(bytes[length - 2] << 8 | bytes[length - 1]);
}

// Why what an attempt received answers nothing, for the user. A whole frame
// with a good CRC is someone's answer and is named for what is wrong with it;
// the drive's own reply spoiled in one place is a bad CRC; anything else is
// noise on the line, never "another station".
FailureCause FailureOf(std::span<const std::uint8_t> bytes, const ExpectedReply& expected) {
  if (bytes.empty()) return Cause(ExchangeFailure::NoReply);
  if (DecodeReply(bytes, expected).Status == ReplyStatus::NeedMore) {
    return Cause(ExchangeFailure::IncompleteReply, bytes.size());
  }
  if (WholeFrame(bytes, expected)) return Cause(InvalidReason(bytes, expected));
  // (An exception reply is the drive's own too.)
  const bool exception = bytes.size() >= 2 && bytes[1] == (expected.Function | kExceptionFlag);
  const bool ownShape =
      bytes.size() >= 3 && bytes[0] == expected.Station &&
      (exception || (bytes[1] == expected.Function && (expected.Function != kReadHoldingRegisters ||
                                                       bytes[2] == 2u * expected.RegisterCount))) &&
      ReplyFrameLength(bytes, expected) == bytes.size();
  if (ownShape) return Cause(ExchangeFailure::BadCrc);
  return Cause(ExchangeFailure::Noise, bytes.size());
}

std::string Milliseconds(microseconds time) {
  return std::to_string((time.count() + 500) / 1000);
}

// The first offset after the start where a whole, valid reply begins: noise
// before a reply is set aside rather than spoiling it. Only a reply whose CRC
// holds counts, so a wrong station's frame is never cut into a false one.
std::optional<std::size_t> ValidReplyAfterNoise(std::span<const std::uint8_t> bytes,
                                                const ExpectedReply& expected) {
  for (std::size_t k = 1; k < bytes.size(); ++k) {
    if (bytes[k] != expected.Station) continue;
    if (DecodeReply(bytes.subspan(k), expected).Status == ReplyStatus::Complete) return k;
  }
  return std::nullopt;
}

}  // namespace

std::string FailureText(const FailureCause& cause) {
  switch (cause.Kind) {
    case ExchangeFailure::None:
      return {};
    case ExchangeFailure::NoReply:
      return "no reply";
    case ExchangeFailure::IncompleteReply:
      return "incomplete reply (" + std::to_string(cause.Bytes) + " bytes)";
    case ExchangeFailure::WrongStation:
      return "wrong station";
    case ExchangeFailure::WrongFunction:
      return "wrong function";
    case ExchangeFailure::WrongByteCount:
      return "wrong byte count";
    case ExchangeFailure::WrongWriteEcho:
      return "wrong echo of the write";
    case ExchangeFailure::BadCrc:
      return "bad CRC";
    case ExchangeFailure::Noise:
      return "noise on the line (" + std::to_string(cause.Bytes) +
             " bytes, no valid reply among them)";
    case ExchangeFailure::DriveBusy:
      return "the drive stayed busy (exception " + IntToRadixText(cause.ExceptionCode, 16, 2) +
             " (" + ExceptionCodeText(cause.ExceptionCode) + "))";
    case ExchangeFailure::RepliesLate:
      // Replies that keep coming just after the time-out are cut by the
      // repeats: the time-out is too short for this drive.
      return "replies come after the time-out (the drive took " + Milliseconds(cause.Took) +
             " ms, --timeout is " + Milliseconds(cause.Timeout) + " ms)";
    case ExchangeFailure::PortFailed:
      return cause.PortMessage;
  }
  return {};
}

void ExchangeEngine::Restart(int baud, const ExchangeSettings& settings, microseconds now) {
  if (baud <= 0)
    throw std::invalid_argument("The line needs a baud rate, not " + std::to_string(baud));
  if (settings.ReplyTimeout.count() <= 0 || settings.Retries < 0) {
    throw std::invalid_argument("The reply time-out must be positive and the retries not negative");
  }
  baud_ = baud;
  settings_ = settings;
  traffic_.Clear();
  origin_ = now;
  phase_ = Phase::Idle;
  transaction_ = Transaction{};
  attempts_ = 0;
  received_.clear();
  failure_ = {};
  resumed_ = silentTimeout_ = false;
  lateTook_.reset();
  attemptEcho_ = AttemptEcho::Pending;
  lineEchoes_ = LineEcho::Unknown;
  timedOut_ = false;
  echoCheckFor_.clear();
  sentAt_ = sendNotBefore_ = now;
  // What an earlier, stopped conversation still has on the line is waited out.
  quietAt_ = std::max(quietAt_, now);
  RepliesDueUntil(now);
  unanswered_.clear();
  strayRemaining_ = 0;
  turnaround_ = microseconds(0);
}

microseconds ExchangeEngine::ExchangeTime(std::size_t requestBytes, std::size_t replyBytes) const {
  return modbus_timing::WireTime(requestBytes + replyBytes, baud_) +
         modbus_timing::FrameSilence(baud_) + turnaround_;
}

std::optional<ExchangeOutcome> ExchangeEngine::Submit(Transaction transaction, microseconds now) {
  if (Busy()) throw std::logic_error("An exchange is still running");
  transaction_ = std::move(transaction);
  attempts_ = 0;
  timedOut_ = false;
  lateTook_.reset();
  silentTimeout_ = false;
  phase_ = Phase::SendDue;
  // After the line has fallen quiet, and once an unanswered request's reply
  // can no longer come: it would be taken for this one's.
  sendNotBefore_ = LineFreeAt();
  if (now < sendNotBefore_) return std::nullopt;
  return Send(now);
}

std::optional<ExchangeOutcome> ExchangeEngine::Send(microseconds now) {
  // Replies that did not come within their wait count as lost from now on.
  if (now >= repliesDueUntil_) {
    unanswered_.clear();
    if (!echoCheckFor_.empty()) lineEchoes_ = LineEcho::No;  // no second copy came
  }
  echoCheckFor_.clear();
  received_.clear();
  failure_ = {};
  resumed_ = false;
  attemptEcho_ = AttemptEcho::Pending;
  ++attempts_;
  try {
    line_.Send(transaction_.Request);
  } catch (const PortError& error) {
    Log(TrafficDirection::Request, transaction_.Request, std::string("not sent: ") + error.what(),
        now);
    FailureCause cause = Cause(ExchangeFailure::PortFailed);
    cause.PortMessage = error.what();
    return Fail(ExchangeStatus::PortFailed, std::move(cause));
  }
  Log(TrafficDirection::Request, transaction_.Request,
      attempts_ == 1 ? "sent" : "sent again (attempt " + std::to_string(attempts_) + ")", now);
  sentAt_ = now;
  phase_ = Phase::Awaiting;
  return std::nullopt;
}

std::optional<ExchangeOutcome> ExchangeEngine::OnReceived(std::span<const std::uint8_t> bytes,
                                                          microseconds now) {
  if (bytes.empty()) return std::nullopt;
  quietAt_ = now + modbus_timing::FrameSilence(baud_);
  switch (phase_) {
    case Phase::Idle:
    case Phase::SendDue: {
      // Nothing asked for these: a reply that came after its time-out, the
      // rest of a frame, or noise. The next request waits for the line to be quiet.
      const bool late = now < repliesDueUntil_;
      TakeStray(bytes, now);
      Log(TrafficDirection::Reply, bytes, late ? "late (ignored)" : "ignored", now);
      if (phase_ == Phase::SendDue) {
        sendNotBefore_ = attempts_ == 0 ? LineFreeAt() : std::max(sendNotBefore_, quietAt_);
      }
      return std::nullopt;
    }
    case Phase::AfterTimeout:
      // A reply that began just after the time-out: collected to its end and
      // judged like one within it, before anything is sent again.
      // What came before the time-out stays: it may be the reply's start.
      if (!lateTook_ && silentTimeout_) lateTook_ = now - sentAt_;
      resumed_ = true;
      // The echo, if any, came long ago.
      if (attemptEcho_ == AttemptEcho::Pending) attemptEcho_ = AttemptEcho::None;
      phase_ = Phase::Awaiting;
      [[fallthrough]];
    case Phase::Awaiting:
      received_.insert(received_.end(), bytes.begin(), bytes.end());
      return Judge(now);
    case Phase::Draining: {
      received_.insert(received_.end(), bytes.begin(), bytes.end());
      // Noise before the reply: the reply itself may follow in these bytes.
      if (const auto start = ValidReplyAfterNoise(received_, transaction_.Expected)) {
        Log(TrafficDirection::Reply, std::span(received_).first(*start), "noise before the reply",
            now);
        received_.erase(received_.begin(), received_.begin() + static_cast<std::ptrdiff_t>(*start));
        phase_ = Phase::Awaiting;
        return Judge(now);
      }
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::size_t ExchangeEngine::AnnouncedLength(std::span<const std::uint8_t> start,
                                            bool replyDue) const {
  // A byte that is not the station's starts no frame of ours (a stray 00 as a
  // transmitter switches, noise): it costs the frame silence, nothing more.
  if (start.empty() || start[0] != transaction_.Expected.Station) return 0;
  if (start.size() == 1 && !replyDue) return 0;
  return ReplyFrameLength(start, transaction_.Expected);  // 0: no frame we know, noise
}

void ExchangeEngine::TakeStray(std::span<const std::uint8_t> bytes, microseconds now) {
  if (!echoCheckFor_.empty() && strayRemaining_ == 0 && bytes.size() >= 2 &&
      std::equal(bytes.begin(), bytes.begin() + 2, echoCheckFor_.begin())) {
    // A second copy of the write: the first was the adapter's echo, and the
    // line echoes every request from now on.
    lineEchoes_ = LineEcho::Yes;
    echoCheckFor_.clear();
  }
  // First the rest of a frame already under way, then perhaps a new one.
  const std::size_t taken = std::min(bytes.size(), strayRemaining_);
  strayRemaining_ -= taken;
  bytes = bytes.subspan(taken);
  if (!bytes.empty()) {
    const bool replyDue = now < repliesDueUntil_ && !unanswered_.empty();
    const std::size_t length = AnnouncedLength(bytes, replyDue);
    if (replyDue && length > 0) {
      // The oldest unanswered attempt's reply has begun. The others may take
      // as long again, whether the drive answers each in turn or all at once.
      const microseconds took = now - unanswered_.front();
      unanswered_.pop_front();
      if (!unanswered_.empty()) RepliesDueUntil(now + took + LateReplyMargin());
    }
    strayRemaining_ = length > bytes.size() ? length - bytes.size() : 0;
  }
  if (strayRemaining_ > 0) {
    // The frame's rest is still on the line, however its bytes are handed over.
    RepliesDueUntil(now + modbus_timing::WireTime(strayRemaining_, baud_) + settings_.ReplyTimeout);
  } else if (unanswered_.empty()) {
    NothingMoreDue();
  }
}

bool ExchangeEngine::StripEcho(microseconds now) {
  if (attemptEcho_ != AttemptEcho::Pending || received_.empty()) return false;
  const std::vector<std::uint8_t>& request = transaction_.Request;
  const std::size_t n = std::min(received_.size(), request.size());
  if (!std::equal(received_.begin(), received_.begin() + static_cast<std::ptrdiff_t>(n),
                  request.begin())) {
    attemptEcho_ = AttemptEcho::None;  // an echo comes first or not at all
    return false;
  }
  const bool readsRegisters = transaction_.Expected.Function == kReadHoldingRegisters;
  if (readsRegisters &&
      DecodeReply(received_, transaction_.Expected).Status == ReplyStatus::Complete) {
    attemptEcho_ = AttemptEcho::None;  // a valid reply that happens to start like the request
    return false;
  }
  if (received_.size() < request.size()) return true;  // may still become the echo
  if (!readsRegisters) {
    // A write's reply repeats the request, so a copy of it is the echo on a line
    // known to echo (a read has shown it), when a second copy follows at once,
    // or when it came sooner than the drive could have heard the request and
    // answered it. (An echo taken for the answer all the same is caught by the
    // read-back that ends every write.)
    const bool tooSoon = now < sentAt_ + modbus_timing::WireTime(2 * request.size(), baud_);
    if (lineEchoes_ != LineEcho::Yes && !tooSoon && received_.size() < 2 * request.size()) {
      attemptEcho_ = AttemptEcho::None;
      // Taken for the answer; on a line not yet shown to be without an echo it
      // may have been the echo, so the next request waits a while for a second
      // copy, once: that settles whether the line echoes.
      // (Not while an earlier attempt is unanswered: its late reply is a
      // second copy too.)
      if (lineEchoes_ == LineEcho::Unknown && unanswered_.empty()) echoCheckFor_ = request;
      return false;
    }
  }
  received_.erase(received_.begin(),
                  received_.begin() + static_cast<std::ptrdiff_t>(request.size()));
  attemptEcho_ = AttemptEcho::SetAside;
  if (lineEchoes_ != LineEcho::Yes) {
    Log(TrafficDirection::Reply, request,
        "echo of the request (the adapter hands back what it sends; later echoes are set aside "
        "without a line)",
        now);
  }
  lineEchoes_ = LineEcho::Yes;
  return false;
}

std::size_t ExchangeEngine::PendingRest() const {
  const std::span<const std::uint8_t> bytes(received_);
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    const auto from = bytes.subspan(k);
    if (DecodeReply(from, transaction_.Expected).Status != ReplyStatus::NeedMore) continue;
    const std::size_t length = ReplyFrameLength(from, transaction_.Expected);
    return length > from.size() ? length - from.size() : 0u;
  }
  return 0;
}

microseconds ExchangeEngine::RestDue(microseconds now) const {
  const std::size_t rest = PendingRest();
  if (rest == 0) return quietAt_;
  return now + modbus_timing::WireTime(rest, baud_) + modbus_timing::FrameSilence(baud_) +
         modbus_timing::RestAllowance(settings_.ReplyTimeout);
}

std::optional<ExchangeOutcome> ExchangeEngine::Judge(microseconds now) {
  if (StripEcho(now) || received_.empty()) return std::nullopt;
  if (!resumed_ && !lateTook_ && silentTimeout_ && !unanswered_.empty() &&
      now - sentAt_ < modbus_timing::SoonAfterRepeat(settings_.ReplyTimeout)) {
    // Bytes (not the echo) soon after a repeat that followed a silent
    // attempt: most likely that attempt's reply, just after its time-out.
    lateTook_ = now - unanswered_.back();
  }
  const RtuReply decoded = DecodeReply(received_, transaction_.Expected);
  switch (decoded.Status) {
    case ReplyStatus::NeedMore:
      restDue_ = RestDue(now);
      return std::nullopt;
    case ReplyStatus::Invalid:
      // The valid reply may sit behind whatever came first (a damaged echo, a
      // stray byte as the drive's transmitter switches on, noise): set aside
      // what precedes it, in one line of the traffic log.
      if (const auto start = ValidReplyAfterNoise(received_, transaction_.Expected)) {
        Log(TrafficDirection::Reply, std::span(received_).first(*start), "noise before the reply",
            now);
        received_.erase(received_.begin(), received_.begin() + static_cast<std::ptrdiff_t>(*start));
        return Judge(now);
      }
      if (received_[0] != transaction_.Expected.Station &&
          WholeFrame(received_, transaction_.Expected)) {
        // Another station's whole answer: once its silence has passed the
        // line is free, and the repeat need not wait for the time-out.
        failure_ = FailureOf(received_, transaction_.Expected);
        phase_ = Phase::Draining;
        return std::nullopt;
      }
      // Until the time-out, more may come: the reply may still follow. What
      // may be a frame under way is waited out to its end.
      restDue_ = RestDue(now);
      return std::nullopt;
    case ReplyStatus::Complete:
      break;
  }
  ExchangeOutcome outcome;
  outcome.Status = decoded.IsException() ? ExchangeStatus::Exception : ExchangeStatus::Reply;
  outcome.Attempts = attempts_;
  outcome.Frame.assign(received_.begin(),
                       received_.begin() + static_cast<std::ptrdiff_t>(decoded.Length));
  outcome.Reply = decoded;
  const bool busy =
      decoded.IsException() && (*decoded.ExceptionCode == 0x06 || *decoded.ExceptionCode == 0x05);
  if (!busy) {
    Log(TrafficDirection::Reply, outcome.Frame,
        decoded.IsException() ? "exception " + IntToRadixText(*decoded.ExceptionCode, 16, 2)
                              : std::string("ok"),
        now);
  }
  Answered(decoded.Length, now);
  if (busy) return AskAgainLater(decoded, now);
  return Finish(std::move(outcome));
}

void ExchangeEngine::Answered(std::size_t frameLength, microseconds now) {
  if (!unanswered_.empty()) {
    // This may be the oldest unanswered attempt's reply, the same request's:
    // then the attempt just sent is still to be answered, and may take as
    // long. (A reply collected after its own attempt's time-out answers that one.)
    const microseconds took = now - unanswered_.front();
    unanswered_.pop_front();
    if (!resumed_) unanswered_.push_back(sentAt_);
    if (!unanswered_.empty()) {
      RepliesDueUntil(now + took + LateReplyMargin());
    } else if (strayRemaining_ == 0) {
      NothingMoreDue();  // every attempt is answered
    }
  }
  if (received_.size() > frameLength) {
    const auto tail = std::span(received_).subspan(frameLength);
    Log(TrafficDirection::Reply, tail, "after the reply (ignored)", now);
    TakeStray(tail, now);
  }
  if (transaction_.Expected.Function == kReadHoldingRegisters && lineEchoes_ != LineEcho::Yes) {
    lineEchoes_ = LineEcho::No;  // a read answered with no echo before it
  }
  if (!echoCheckFor_.empty()) RepliesDueUntil(now + LateReplyMargin());  // the second copy
  if (!timedOut_) {
    // The drive's own time to answer, smoothed: what the estimates go by.
    const microseconds wire =
        modbus_timing::WireTime(transaction_.Request.size() + frameLength, baud_);
    const microseconds took = std::max(microseconds(0), now - sentAt_ - wire);
    turnaround_ = turnaround_.count() == 0 ? took : (turnaround_ * 7 + took) / 8;
  }
}

std::optional<ExchangeOutcome> ExchangeEngine::AskAgainLater(const RtuReply& decoded,
                                                             microseconds now) {
  const std::uint8_t code = *decoded.ExceptionCode;
  const std::string what =
      "exception " + IntToRadixText(code, 16, 2) + " (" + ExceptionCodeText(code) + ")";
  const std::span<const std::uint8_t> frame(received_.data(), decoded.Length);
  if (attempts_ > settings_.Retries) {
    Log(TrafficDirection::Reply, frame, what + ", on every attempt", now);
    FailureCause cause = Cause(ExchangeFailure::DriveBusy);
    cause.ExceptionCode = code;
    auto outcome = Fail(ExchangeStatus::Failed, std::move(cause));
    outcome->LastReceived.assign(frame.begin(), frame.end());
    return outcome;
  }
  const microseconds pause = modbus_timing::BusyPause(settings_.ReplyTimeout);
  Log(TrafficDirection::Reply, frame,
      what + ": asked again in " + std::to_string(pause.count() / 1000) + " ms", now);
  phase_ = Phase::SendDue;
  sendNotBefore_ = std::max(now + pause, LineFreeAt());
  return std::nullopt;
}

std::optional<ExchangeOutcome> ExchangeEngine::TimeOut(microseconds now) {
  failure_ = FailureOf(received_, transaction_.Expected);
  timedOut_ = true;
  if (resumed_) {
    // The bytes after the time-out held no reply either: no more grace.
    Log(TrafficDirection::Reply, received_, FailureText(failure_), now);
    return Retry(now);
  }
  silentTimeout_ = received_.empty();
  unanswered_.push_back(sentAt_);
  // Its reply may still come for as long again.
  RepliesDueUntil(now + settings_.ReplyTimeout);
  phase_ = Phase::AfterTimeout;
  graceUntil_ =
      std::max(now + modbus_timing::QuietAfterTimeout(settings_.ReplyTimeout, baud_), quietAt_);
  return std::nullopt;
}

std::optional<ExchangeOutcome> ExchangeEngine::Tick(microseconds now) {
  switch (phase_) {
    case Phase::Idle:
      return std::nullopt;
    case Phase::SendDue:
      if (now < sendNotBefore_) return std::nullopt;
      return Send(now);
    case Phase::Awaiting: {
      const auto due = NextDue();
      if (!due || now < *due) return std::nullopt;
      return TimeOut(now);
    }
    case Phase::Draining:
      if (now < quietAt_) return std::nullopt;
      failure_ = FailureOf(received_, transaction_.Expected);
      Log(TrafficDirection::Reply, received_, FailureText(failure_), now);
      // What spoiled the attempt may have been no reply of its own: its own
      // may still come, and must not answer the next request.
      timedOut_ = true;
      unanswered_.push_back(sentAt_);
      RepliesDueUntil(now + LateReplyMargin());
      return Retry(now);
    case Phase::AfterTimeout:
      if (now < std::max(graceUntil_, quietAt_)) return std::nullopt;
      // Nothing came after the time-out: what the attempt received is judged once.
      Log(TrafficDirection::Reply, received_, received_.empty() ? "timeout" : FailureText(failure_),
          now);
      return Retry(now);
  }
  return std::nullopt;
}

std::optional<microseconds> ExchangeEngine::NextDue() const {
  switch (phase_) {
    case Phase::Idle:
      return std::nullopt;
    case Phase::SendDue:
      return sendNotBefore_;
    case Phase::Awaiting: {
      const microseconds deadline = AttemptDeadline();
      // A frame still arriving at the deadline is waited out to its end.
      return received_.empty() ? deadline : std::max({deadline, quietAt_, restDue_});
    }
    case Phase::Draining:
      return quietAt_;
    case Phase::AfterTimeout:
      return std::max(graceUntil_, quietAt_);
  }
  return std::nullopt;
}

std::optional<ExchangeOutcome> ExchangeEngine::Retry(microseconds now) {
  if (attempts_ > settings_.Retries) {
    if (!unanswered_.empty()) {
      // The drive may be slower than every attempt's wait: its replies may
      // still come for as long again as the attempts took, and until then
      // the next request waits (a reply later still is lost to the line).
      RepliesDueUntil(now + settings_.ReplyTimeout * attempts_);
    }
    if (lateTook_ && *lateTook_ > settings_.ReplyTimeout) {
      FailureCause cause = Cause(ExchangeFailure::RepliesLate);
      cause.Took = *lateTook_;
      cause.Timeout = settings_.ReplyTimeout;
      return Fail(ExchangeStatus::Failed, std::move(cause));
    }
    return Fail(ExchangeStatus::Failed, failure_);
  }
  phase_ = Phase::SendDue;
  sendNotBefore_ = std::max(now, quietAt_);
  if (now < sendNotBefore_) return std::nullopt;
  return Send(now);
}

std::optional<ExchangeOutcome> ExchangeEngine::Finish(ExchangeOutcome outcome) {
  phase_ = Phase::Idle;
  return outcome;
}

std::optional<ExchangeOutcome> ExchangeEngine::Fail(ExchangeStatus status, FailureCause cause) {
  ExchangeOutcome outcome;
  outcome.Status = status;
  outcome.Failure = cause.Kind;
  outcome.Reason = FailureText(cause);
  outcome.Attempts = attempts_;
  if (status == ExchangeStatus::Failed) {
    outcome.LastReceived = received_;
    outcome.EchoOnly = attemptEcho_ == AttemptEcho::SetAside && received_.empty();
  }
  return Finish(std::move(outcome));
}

void ExchangeEngine::Abort() {
  if (phase_ == Phase::Awaiting || phase_ == Phase::Draining || phase_ == Phase::AfterTimeout) {
    // The drive may still answer what was sent; that must not answer the next.
    RepliesDueUntil(AttemptDeadline());
  }
  phase_ = Phase::Idle;
}

void ExchangeEngine::ForgetLateReplies() {
  unanswered_.clear();
  strayRemaining_ = 0;
  NothingMoreDue();
}

void ExchangeEngine::RepliesDueUntil(microseconds until) {
  repliesDueUntil_ = std::max(repliesDueUntil_, until);
}

void ExchangeEngine::NothingMoreDue() {
  // The line's silence is all there is to wait for.
  repliesDueUntil_ = quietAt_;
}

microseconds ExchangeEngine::LineFreeAt() const {
  return std::max(quietAt_, repliesDueUntil_);
}

microseconds ExchangeEngine::AttemptDeadline() const {
  return sentAt_ +
         modbus_timing::WireTime(
             transaction_.Request.size() + ReplyFrameLength({}, transaction_.Expected), baud_) +
         settings_.ReplyTimeout;
}

microseconds ExchangeEngine::LateReplyMargin() const {
  return modbus_timing::LateReplyMargin(settings_.ReplyTimeout);
}

void ExchangeEngine::Log(TrafficDirection direction, std::span<const std::uint8_t> bytes,
                         std::string result, microseconds now) {
  traffic_.Add({now - origin_,
                direction,
                {bytes.begin(), bytes.end()},
                transaction_.Step,
                std::move(result)});
}

}  // namespace corvane
