#include "acquire/read_out_sequencer.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "acquire/reply_fields.h"
#include "eds/eds_document.h"
#include "link/frames.h"
#include "link/modbus_timing.h"
#include "link/reply_buffer.h"
#include "link/serial_port.h"

namespace corvane {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

std::string TwoDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

std::uint16_t RegisterCount(const std::vector<std::uint8_t>& frame) {
  return static_cast<std::uint16_t>(frame[4] << 8 | frame[5]);
}

// Why received bytes cannot answer expected, in a few words for the user.
std::string InvalidReason(std::span<const std::uint8_t> bytes, const ExpectedReply& expected) {
  if (bytes.empty()) return "no reply";
  if (bytes[0] != expected.station) return "wrong station";
  if (bytes.size() >= 2 && bytes[1] != expected.function &&
      bytes[1] != (expected.function | kExceptionFlag)) {
    return "wrong function";
  }
  if (bytes.size() >= 3 && bytes[1] == expected.function &&
      bytes[2] != 2u * expected.registerCount) {
    return "wrong byte count";
  }
  return "bad CRC";
}

}  // namespace

ReadOutSequencer::ReadOutSequencer(EdsDocument& document, ReplyBuffer& reply, ReadOutLink& link,
                                   ReadOutView& view)
    : document_(document), reply_(reply), link_(link), view_(view) {}

std::uint8_t ReadOutSequencer::GroupCount() const {
  return document_.GroupCount;
}
std::uint32_t ReadOutSequencer::ParamCount() const {
  return document_.ParamCount;
}
const std::array<std::uint32_t, MaxGroups>& ReadOutSequencer::GroupParamCounts() const {
  return document_.GroupParamCounts;
}
bool ReadOutSequencer::NoParameters() const {
  return document_.ParamCount == 0;
}

void ReadOutSequencer::Start(const ReadOutSettings& settings, const CivilTime& date,
                             microseconds now) {
  if (settings.Baud <= 0) {
    throw std::invalid_argument("The read-out needs a baud rate, not " +
                                std::to_string(settings.Baud));
  }
  settings_ = settings;
  phase_ = Phase::Idle;
  acquisitionState_ = 1;
  sizedGroupCount_ = 0;
  document_.GroupCount = 0;
  document_.ParamCount = 0;
  document_.GroupParamCounts.fill(0);
  readGroupIndex_ = readParamIndex_ = paramRow_ = 0;
  lastMax_ = lastMin_ = lastDefault_ = 0;
  waitTickCount_ = stepDue_ = 0;
  progressPosition_ = 0;
  series_ = nullptr;
  pending_.reset();
  next_.reset();
  lastReceivedAt_.reset();
  timedOut_ = false;
  // Bytes of an interrupted read-out must not be taken for the identification.
  reply_.Clear();
  traffic_.Clear();
  startedAt_ = now;

  const std::string day =
      TwoDigits(date.Month) + "-" + TwoDigits(date.Day) + "-" + std::to_string(date.Year);
  const std::string time =
      TwoDigits(date.Hour) + ":" + TwoDigits(date.Minute) + ":" + TwoDigits(date.Second);
  EdsTable& file = document_.FileSection;
  file.SetCell(KeywordColumn::Value, FileRow::CreateDate, day);
  file.SetCell(KeywordColumn::Value, FileRow::CreateTime, time);
  file.SetCell(KeywordColumn::Value, FileRow::ModDate, day);
  file.SetCell(KeywordColumn::Value, FileRow::ModTime, time);
  file.SetCell(KeywordColumn::Value, FileRow::Revision, "1.00");

  const FamilyProfile& profile = ProfileOf(settings.Family);
  Request identify{CompleteFrame(profile.IdentificationFrame).bytes,
                   ExpectedReply::ReadRegisters(profile.IdentificationRegisters), "identify",
                   "while identifying the drive"};
  pending_ = std::move(identify);
  attempts_ = 0;
  try {
    SendPending(now);
  } catch (...) {
    phase_ = Phase::Idle;
    pending_.reset();
    throw;
  }
}

microseconds ReadOutSequencer::ReplyTimeout(std::uint16_t registers) const {
  const std::size_t exchange = 8 + 5 + 2u * registers;
  const microseconds timeout = modbus_timing::WireTime(exchange, settings_.Baud) + kReplyMargin;
  return std::max<microseconds>(timeout, milliseconds(settings_.ReplyWaitTicks) + kReplyMargin);
}

void ReadOutSequencer::Queue(Request request, microseconds now) {
  sendNotBefore_ =
      lastReceivedAt_ ? *lastReceivedAt_ + modbus_timing::FrameSilence(settings_.Baud) : now;
  if (timedOut_ && pending_) {
    // The request was repeated after a time-out, so the drive may still answer
    // the other attempt; that reply would look like the answer to the next
    // request. Let it come and go first.
    sendNotBefore_ = std::max(sendNotBefore_, now + ReplyTimeout(RegisterCount(pending_->Bytes)));
  }
  timedOut_ = false;
  pending_ = std::move(request);
  attempts_ = 0;
  phase_ = Phase::SendDue;
  TrySend(now);
}

void ReadOutSequencer::TrySend(microseconds now) {
  if (phase_ != Phase::SendDue || now < sendNotBefore_) return;
  try {
    SendPending(now);
  } catch (const PortError& error) {
    Fail("Could not send the request " + pending_->Description + ": " + error.what());
  }
}

void ReadOutSequencer::SendPending(microseconds now) {
  // Whatever arrived since the last reply was judged is stale by now.
  reply_.Clear();
  judged_ = RtuReply{};
  replyComplete_ = false;
  ++attempts_;
  try {
    link_.Send(pending_->Bytes);
  } catch (const PortError& error) {
    traffic_.Add({now - startedAt_, TrafficDirection::Request, pending_->Bytes, pending_->Step,
                  std::string("not sent: ") + error.what()});
    throw;
  }
  traffic_.Add(
      {now - startedAt_, TrafficDirection::Request, pending_->Bytes, pending_->Step,
       attempts_ == 1 ? "sent" : "sent again (attempt " + std::to_string(attempts_) + ")"});
  sentAt_ = now;
  waitTickCount_ = 0;
  stepDue_ = settings_.ReplyWaitTicks == 0 ? 1 : 0;
  phase_ = Phase::AwaitReply;
}

void ReadOutSequencer::OnReceived(std::span<const std::uint8_t> bytes, microseconds now) {
  if (!Running() || bytes.empty()) return;  // stale bytes after the end are ignored
  lastReceivedAt_ = now;
  if (phase_ == Phase::SendDue || replyComplete_) {
    // The line must be quiet before the next request; these bytes answer nothing.
    if (phase_ == Phase::SendDue) {
      sendNotBefore_ = std::max(sendNotBefore_, now + modbus_timing::FrameSilence(settings_.Baud));
    }
    LogReply(bytes, "ignored", now);
    return;
  }
  reply_.Append(bytes.data(), bytes.size());
  RtuReply decoded = DecodeReply(reply_.Bytes(), pending_->Expected);
  switch (decoded.status) {
    case ReplyStatus::NeedMore:
      return;
    case ReplyStatus::Invalid: {
      const std::string reason = InvalidReason(reply_.Bytes(), pending_->Expected);
      LogReply(reply_.Bytes(), reason, now);
      Retry(reason, now);
      return;
    }
    case ReplyStatus::Complete:
      judged_ = std::move(decoded);
      replyComplete_ = true;
      if (stepDue_) Judge(now);
      return;
  }
}

void ReadOutSequencer::Tick(microseconds now) {
  if (phase_ == Phase::SendDue) {
    TrySend(now);
    return;
  }
  if (phase_ != Phase::AwaitReply) return;
  if (waitTickCount_ < 0xFF) ++waitTickCount_;
  if (waitTickCount_ >= settings_.ReplyWaitTicks) stepDue_ = 1;
  if (replyComplete_ && stepDue_) {
    Judge(now);
  } else if (!replyComplete_ && now - sentAt_ >= ReplyTimeout(RegisterCount(pending_->Bytes))) {
    const auto got = reply_.Size();
    const std::string reason =
        got == 0 ? "no reply" : "incomplete reply (" + std::to_string(got) + " bytes)";
    LogReply(reply_.Bytes(), got == 0 ? "timeout" : reason, now);
    timedOut_ = true;
    Retry(reason, now);
  }
}

void ReadOutSequencer::Retry(const std::string& reason, microseconds now) {
  if (attempts_ >= kMaxAttempts) {
    Fail("No valid reply " + pending_->Description + ": " + reason + " after " +
         std::to_string(attempts_) + " attempts");
    return;
  }
  phase_ = Phase::SendDue;
  const microseconds quiet =
      lastReceivedAt_ ? *lastReceivedAt_ + modbus_timing::FrameSilence(settings_.Baud) : now;
  sendNotBefore_ = std::max(now, quiet);
  replyComplete_ = false;
  TrySend(now);
}

void ReadOutSequencer::LogReply(std::span<const std::uint8_t> bytes, std::string result,
                                microseconds now) {
  traffic_.Add({now - startedAt_,
                TrafficDirection::Reply,
                {bytes.begin(), bytes.end()},
                pending_ ? pending_->Step : std::string(),
                std::move(result)});
}

void ReadOutSequencer::Fail(const std::string& message) {
  phase_ = Phase::Failed;
  view_.Failed(message);
}

void ReadOutSequencer::Judge(microseconds now) {
  const auto frameBytes = reply_.Bytes().first(judged_.length);
  if (judged_.IsException()) {
    const std::uint8_t code = *judged_.exceptionCode;
    LogReply(frameBytes, "exception " + IntToRadixText(code, 16, 2), now);
    Fail("The drive answered with exception " + IntToRadixText(code, 16, 2) + " (" +
         ExceptionCodeText(code) + ") " + pending_->Description);
    return;
  }
  LogReply(frameBytes, "ok", now);
  // Only the frame itself is decoded, never bytes that followed it.
  ReplyBuffer frame;
  frame.Append(frameBytes.data(), frameBytes.size());
  const std::string description = pending_->Description;
  next_.reset();
  try {
    switch (acquisitionState_) {
      case 1:
        StepIdentity(frame);
        break;
      case 2:
        StepGroupSizes(&frame);
        break;
      case 3:
        StepAttributes(&frame);
        break;
      default:
        break;
    }
  } catch (const DecodeError& error) {
    Fail("Could not use the reply " + description + ": " + error.what());
    return;
  }
  if (phase_ != Phase::AwaitReply) return;  // finished, failed or cancelled by the view
  if (next_) {
    Request request = std::move(*next_);
    next_.reset();
    Queue(std::move(request), now);
  }
}

void ReadOutSequencer::Cancel() {
  if (Running()) phase_ = Phase::Cancelled;
}

void ReadOutSequencer::PortLost(const std::string& reason) {
  if (!Running()) return;
  Fail("The port closed " +
       (pending_ ? pending_->Description : std::string("during the read-out")) + ": " + reason);
}

std::string ReadOutSequencer::ProgressSummary() const {
  switch (acquisitionState_) {
    case 1:
      return "identifying the drive";
    case 2:
      return "size of group " + std::to_string(sizedGroupCount_ ? sizedGroupCount_ - 1 : 0) +
             " of " + std::to_string(document_.GroupCount) + " groups";
    case 3:
      return (pending_ ? pending_->Step : std::string("parameters")) + ", " +
             std::to_string(progressPosition_) + " of " + std::to_string(document_.ParamCount);
    default:
      return "all " + std::to_string(document_.ParamCount) + " parameters read";
  }
}

}  // namespace corvane
