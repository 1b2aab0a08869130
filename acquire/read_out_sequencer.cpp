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

}  // namespace

ReadOutSequencer::ReadOutSequencer(EdsDocument& document, ReadOutLink& link, ReadOutView& view)
    : document_(document), view_(view), engine_(link) {}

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
  progressPosition_ = 0;
  series_ = nullptr;
  pending_.reset();
  next_.reset();
  // Bytes of an interrupted read-out are waited out, never taken for the
  // identification; the traffic log starts anew.
  engine_.Restart(settings.Baud, settings.Exchange, now);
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
  pending_ = Request{{CompleteFrame(profile.IdentificationFrame).Bytes,
                      ExpectedReply::ReadRegisters(profile.IdentificationRegisters), "identify"},
                     "while identifying the drive"};
  phase_ = Phase::AwaitReply;
  const auto outcome = engine_.Submit(pending_->Exchange, now);
  if (outcome && outcome->Status == ExchangeStatus::PortFailed) {
    phase_ = Phase::Idle;
    pending_.reset();
    throw PortError(outcome->Reason);
  }
}

void ReadOutSequencer::Queue(Request request, microseconds now) {
  pending_ = std::move(request);
  phase_ = Phase::AwaitReply;
  Use(engine_.Submit(pending_->Exchange, now), now);
}

void ReadOutSequencer::OnReceived(std::span<const std::uint8_t> bytes, microseconds now) {
  if (!Running()) return;  // stale bytes after the end are ignored
  Use(engine_.OnReceived(bytes, now), now);
}

void ReadOutSequencer::Tick(microseconds now) {
  if (!Running()) return;
  Use(engine_.Tick(now), now);
}

std::optional<microseconds> ReadOutSequencer::NextDue() const {
  if (!Running()) return std::nullopt;
  return engine_.NextDue();
}

void ReadOutSequencer::Fail(const std::string& message) {
  phase_ = Phase::Failed;
  engine_.Abort();
  view_.Failed(message);
}

void ReadOutSequencer::Use(const std::optional<ExchangeOutcome>& outcome, microseconds now) {
  if (!outcome || !pending_) return;
  const std::string description = pending_->Description;
  switch (outcome->Status) {
    case ExchangeStatus::PortFailed:
      Fail("Could not send the request " + description + ": " + outcome->Reason);
      return;
    case ExchangeStatus::Failed:
      Fail("No valid reply " + description + ": " + outcome->Reason + " after " +
           std::to_string(outcome->Attempts) + " attempts");
      return;
    case ExchangeStatus::Exception: {
      const std::uint8_t code = *outcome->Reply.ExceptionCode;
      Fail("The drive answered with exception " + IntToRadixText(code, 16, 2) + " (" +
           ExceptionCodeText(code) + ") " + description);
      return;
    }
    case ExchangeStatus::Reply:
      break;
  }
  // Only the validated frame is decoded, never bytes around it.
  ReplyBuffer frame;
  frame.Append(outcome->Frame);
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
  if (!Running()) return;
  phase_ = Phase::Cancelled;
  engine_.Abort();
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
      return (pending_ ? pending_->Exchange.Step : std::string("parameters")) + ", " +
             std::to_string(progressPosition_) + " of " + std::to_string(document_.ParamCount);
    default:
      return "all " + std::to_string(document_.ParamCount) + " parameters read";
  }
}

}  // namespace corvane
