/*
 * Runs one read-out. Start dates the [File] section and sends the chosen family's identification.
 * From then on, every engine result comes back through Use, which counts parameter replies and
 * turns port failures, exhausted retries, exceptions and undecodable replies into a stop or a
 * family question. Otherwise it hands the validated registers to the step for acquisitionState_. A
 * step leaves its follow-up request in next_, and Use queues it only while the phase is still
 * AwaitReply. FailOrAskFamily and CheckFamily walk kFamilyProbeOrder one request at a time through
 * AskFamily and UseFamilyAnswer, and EndFamilyQuestion then either fails with a hint or finishes
 * the walk.
 */
#include "acquire/read_out_sequencer.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "acquire/reply_fields.h"
#include "eds/eds_document.h"
#include "link/frames.h"
#include "link/modbus_timing.h"
#include "link/serial_port.h"

namespace corvane {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

// "%02d" pads to two digits, so 3 gives "03". The 16-byte buffer holds any int.
std::string TwoDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

}  // namespace

// The order is month, day, year, and the year is not padded: Month 3 and Day 5 give "03-05-"
// followed by the year.
std::string FileDateText(const CivilTime& time) {
  return TwoDigits(time.Month) + "-" + TwoDigits(time.Day) + "-" + std::to_string(time.Year);
}

std::string FileTimeText(const CivilTime& time) {
  return TwoDigits(time.Hour) + ":" + TwoDigits(time.Minute) + ":" + TwoDigits(time.Second);
}

ReadOutSequencer::ReadOutSequencer(ReadOutLink& link, ReadOutView& view)
    : view_(view), engine_(link) {}

bool ReadOutSequencer::NoParameters() const {
  return paramCount_ == 0;
}
bool ReadOutSequencer::FamilyConfirmed() const {
  // A walk that never ran the check counts as confirmed. After the check, only an answer as the
  // chosen family confirms it, so an empty answeringFamily_ means unconfirmed.
  return !familyChecked_ || answeringFamily_ == settings_.Family;
}
std::string ReadOutSequencer::UnconfirmedFamilyMessage() const {
  if (FamilyConfirmed()) return {};
  return UnconfirmedFamilyText(settings_.Family, answeringFamily_, settings_.ChooseFamily);
}

void ReadOutSequencer::Start(EdsDocument& into, const ReadOutSettings& settings,
                             const CivilTime& date, microseconds now) {
  // The check comes before any member changes, so a rejected Start leaves the previous read-out's
  // state as it was.
  if (settings.Baud <= 0) {
    throw std::invalid_argument("The read-out needs a baud rate, not " +
                                std::to_string(settings.Baud));
  }
  document_ = &into;
  settings_ = settings;
  // Every counter, the document's counts, the family question and both requests are reset, so
  // nothing from an earlier read-out steers this one. State 1 means the identification reply is
  // the first one decoded.
  phase_ = Phase::Idle;
  acquisitionState_ = 1;
  sizedGroupCount_ = 0;
  groupCount_ = 0;
  paramCount_ = 0;
  groupParamCounts_.fill(0);
  into.GroupCount = 0;
  into.ParamCount = 0;
  into.GroupParamCounts.fill(0);
  readGroupIndex_ = readParamIndex_ = paramRow_ = 0;
  lastMax_ = lastMin_ = lastDefault_ = 0;
  progressPosition_ = 0;
  series_ = nullptr;
  familyQuestion_.reset();
  familyChecked_ = false;
  answeringFamily_.reset();
  now_ = queuedAt_ = attributesFrom_ = now;
  attributeReplies_ = repeatedReplies_ = 0;
  repeatedTime_ = microseconds(0);
  pending_.reset();
  next_.reset();
  // Bytes of an interrupted read-out are waited out, never taken for the
  // identification; the traffic log starts anew.
  engine_.Restart(settings.Baud, settings.Exchange, now);
  startedAt_ = now;

  const std::string day = FileDateText(date);
  const std::string time = FileTimeText(date);
  EdsTable& file = into.FileSection;
  file.SetCell(KeywordColumn::Value, FileRow::CreateDate, day);
  file.SetCell(KeywordColumn::Value, FileRow::CreateTime, time);
  file.SetCell(KeywordColumn::Value, FileRow::ModDate, day);
  file.SetCell(KeywordColumn::Value, FileRow::ModTime, time);
  file.SetCell(KeywordColumn::Value, FileRow::Revision, "1.00");

  const FamilyProfile& profile = ProfileOf(settings.Family);
  // This request bypasses Queue and Use, so an immediate port failure is thrown to the caller
  // rather than passed to Fail and the view.
  pending_ = Request{{CompleteFrame(profile.IdentificationFrame).Bytes,
                      ExpectedReply::ReadRegisters(profile.IdentificationRegisters), "identify"},
                     "while identifying the drive"};
  phase_ = Phase::AwaitReply;
  const auto outcome = engine_.Submit(pending_->Exchange, now);
  // Submit may return no outcome yet. Only an immediate port failure is acted on here, and later
  // outcomes arrive through OnReceived or Tick.
  if (outcome && outcome->Status == ExchangeStatus::PortFailed) {
    phase_ = Phase::Idle;
    pending_.reset();
    throw PortError(outcome->Reason);
  }
}

// queuedAt_ marks when the request was handed over, so the time of a repeated exchange includes
// all of its retries. Submit's immediate outcome, if any, goes through Use like a later one.
void ReadOutSequencer::Queue(Request request, microseconds now) {
  pending_ = std::move(request);
  queuedAt_ = now;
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

// The engine is aborted before the view hears of it, and the new phase is not Running, so later
// bytes, ticks and NextDue are all ignored.
void ReadOutSequencer::Fail(const std::string& message) {
  phase_ = Phase::Failed;
  engine_.Abort();
  view_.Failed(message);
}

void ReadOutSequencer::Use(const std::optional<ExchangeOutcome>& outcome, microseconds now) {
  if (!outcome || !pending_) return;
  now_ = now;
  // While a question is open, every outcome belongs to it and bypasses the parameter counters and
  // the steps.
  if (familyQuestion_) {
    UseFamilyAnswer(*outcome, now);
    return;
  }
  // Only replies in state 3 are counted. Attempts above 1 marks a retried exchange, and its time
  // from queuing to now feeds the average in SlowReplyNote.
  if (acquisitionState_ == 3 && outcome->Status == ExchangeStatus::Reply) {
    ++attributeReplies_;
    if (outcome->Attempts > 1) {
      ++repeatedReplies_;
      repeatedTime_ += now - queuedAt_;
    }
  }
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
      // A refusal before any parameter has been read may come from a wrong family, so it goes
      // through FailOrAskFamily rather than straight to Fail.
      const std::uint8_t code = *outcome->Reply.ExceptionCode;
      FailOrAskFamily("The drive answered with exception " + IntToRadixText(code, 16, 2) + " (" +
                          ExceptionCodeText(code) + ") " + description,
                      now);
      return;
    }
    case ExchangeStatus::Reply:
      break;
  }
  // Only the registers the engine validated are decoded, never bytes around them.
  const std::vector<std::uint16_t>& registers = outcome->Reply.Registers;
  // The reset ensures only a request set by this step is sent after it.
  next_.reset();
  try {
    switch (acquisitionState_) {
      case 1:
        StepIdentity(registers);
        break;
      case 2:
        StepGroupSizes(&registers);
        break;
      case 3:
        StepAttributes(&registers);
        break;
      default:
        break;
    }
  } catch (const DecodeError& error) {
    FailOrAskFamily("Could not use the reply " + description + ": " + error.what(), now);
    return;
  } catch (const IdentityRefused& refused) {
    FailOrAskFamily(refused.Message, now);
    return;
  }
  if (phase_ != Phase::AwaitReply) return;  // finished, failed or cancelled by the view
  // A step that reached the end sets no next_, so nothing more is sent.
  if (next_) {
    Request request = std::move(*next_);
    next_.reset();
    Queue(std::move(request), now);
  }
}

void ReadOutSequencer::FailOrAskFamily(const std::string& message, microseconds now) {
  // Once a parameter has been read, the family has shown it fits the drive.
  const bool parameterRead = acquisitionState_ > 3 || (acquisitionState_ == 3 && paramRow_ > 1);
  if (parameterRead) {
    Fail(message);
    return;
  }
  next_.reset();
  // Probe 0 starts from the first family in kFamilyProbeOrder whatever was chosen, so the chosen
  // family's request is asked again as well.
  familyQuestion_ = FamilyQuestion{message, 0};
  AskFamily(now);
}

void ReadOutSequencer::CheckFamily() {
  familyChecked_ = true;
  // Check makes a failed probe move on instead of ending the question, and it makes
  // EndFamilyQuestion finish the walk instead of failing.
  familyQuestion_ = FamilyQuestion{{}, 0, true};
  const FamilyProfile& profile = ProfileOf(kFamilyProbeOrder[0]);
  // Sent by Use once the step that found the walk's end has returned.
  next_ = Request{{CompleteFrame(profile.IdentificationFrame).Bytes,
                   ExpectedReply::ReadRegisters(profile.IdentificationRegisters),
                   "identify as " + std::string(FamilyName(kFamilyProbeOrder[0]))},
                  "while asking which family the drive answers as"};
}

void ReadOutSequencer::AskFamily(microseconds now) {
  const DriveFamily family = kFamilyProbeOrder[familyQuestion_->Probe];
  const FamilyProfile& profile = ProfileOf(family);
  // An ordinary exchange: the user's time-out and retries, and a line in the
  // traffic log.
  Queue(Request{{CompleteFrame(profile.IdentificationFrame).Bytes,
                 ExpectedReply::ReadRegisters(profile.IdentificationRegisters),
                 "identify as " + std::string(FamilyName(family))},
                "while asking which family the drive answers as"},
        now);
}

void ReadOutSequencer::UseFamilyAnswer(const ExchangeOutcome& outcome, microseconds now) {
  // During a check the walk cannot finish without the line, so a port failure stops the read-out
  // here.
  if (familyQuestion_->Check && outcome.Status == ExchangeStatus::PortFailed) {
    familyQuestion_.reset();
    Fail("Could not send the request while asking which family the drive answers as: " +
         outcome.Reason);
    return;
  }
  // A check after a complete walk lets a request go unanswered: a drive may
  // keep quiet about registers it does not have.
  if (outcome.Status == ExchangeStatus::PortFailed ||
      (outcome.Status == ExchangeStatus::Failed && !familyQuestion_->Check)) {
    // A line that fails now may have spoilt an earlier probe too: no family is
    // named from half the answers.
    EndFamilyQuestion(std::nullopt);
    return;
  }
  const std::string_view asked =
      ProfileOf(kFamilyProbeOrder[familyQuestion_->Probe]).IdentificationFrame;
  // Every family that shares the asked frame is tested in order against this one reply. The first
  // family with a different frame gets its own request through AskFamily. Running off the end
  // names no family. A Failed outcome during a check fails outcome.Ok(), so it only moves on to
  // the next distinct request.
  for (std::size_t k = familyQuestion_->Probe; k < kFamilyProbeOrder.size(); ++k) {
    const DriveFamily family = kFamilyProbeOrder[k];
    if (ProfileOf(family).IdentificationFrame != asked) {
      familyQuestion_->Probe = k;
      AskFamily(now);
      return;
    }
    if (outcome.Ok() && AnswersAs(family, outcome.Reply.Registers)) {
      EndFamilyQuestion(family);
      return;
    }
  }
  EndFamilyQuestion(std::nullopt);
}

void ReadOutSequencer::EndFamilyQuestion(std::optional<DriveFamily> found) {
  // The message and Check are taken out before the reset destroys the question.
  std::string message = std::move(familyQuestion_->Failure);
  const bool check = familyQuestion_->Check;
  familyQuestion_.reset();
  if (check) {
    answeringFamily_ = found;
    FinishWalk();
    return;
  }
  // The chosen family answering means the failure lies elsewhere.
  if (found && *found != settings_.Family) {
    message += ". " + WrongFamilyHint(settings_.Family, *found, settings_.ChooseFamily);
  }
  Fail(message);
}

void ReadOutSequencer::Cancel() {
  if (!Running()) return;
  phase_ = Phase::Cancelled;
  // Unlike Fail, Cancel does not call the view, so the caller hears nothing further.
  engine_.Abort();
}

void ReadOutSequencer::PortLost(const std::string& reason) {
  if (!Running()) return;
  // A port loss during a check has no earlier failure to report. During an ordinary question, the
  // stored failure leads the message and the port loss follows it.
  if (familyQuestion_ && familyQuestion_->Check) {
    familyQuestion_.reset();
    Fail("The port closed while asking which family the drive answers as: " + reason);
    return;
  }
  if (familyQuestion_) {
    std::string message = std::move(familyQuestion_->Failure);
    familyQuestion_.reset();
    Fail(message + ". The port closed while asking which family the drive answers as: " + reason);
    return;
  }
  Fail("The port closed " +
       (pending_ ? pending_->Description : std::string("during the read-out")) + ": " + reason);
}

std::string ReadOutSequencer::SlowReplyNote(const std::string& setting) const {
  // The note appears only when more than half the parameter replies needed a repeat: 6 of 10 gives
  // it, 5 of 10 does not. Because repeatedReplies_ is non-zero, the average below never divides by
  // zero.
  if (repeatedReplies_ == 0 || repeatedReplies_ * 2 <= attributeReplies_) return {};
  // Times under a second show as whole milliseconds; longer ones show as seconds with two
  // truncated decimals. Adding 1000 keeps leading zeros: 1050 ms gives 50+1000=1050, whose "05"
  // yields "1.05 s", and 1234 ms yields "1.23 s".
  const auto text = [](microseconds time) {
    const long long ms = std::chrono::duration_cast<milliseconds>(time).count();
    if (ms < 1000) return std::to_string(ms) + " ms";
    std::string seconds =
        std::to_string(ms / 1000) + "." + std::to_string(ms % 1000 + 1000).substr(1, 2);
    return seconds + " s";
  };
  return "Most parameter replies (" + std::to_string(repeatedReplies_) + " of " +
         std::to_string(attributeReplies_) +
         ") came late or needed a repeat: such an exchange took " +
         text(repeatedTime_ / repeatedReplies_) + " against a reply time-out of " +
         text(settings_.Exchange.ReplyTimeout) +
         ". Raise the time-out above the drive's reply time (" + setting +
         ") and the read-out goes faster.";
}

std::string ReadOutSequencer::ProgressSummary() const {
  if (familyQuestion_) return "asking which family the drive answers as";
  switch (acquisitionState_) {
    case 1:
      return "identifying the drive";
    // The group shown is sizedGroupCount_ minus one, floored at 0, so after 3 sized groups it
    // reads "size of group 2".
    case 2:
      return "size of group " + std::to_string(sizedGroupCount_ ? sizedGroupCount_ - 1 : 0) +
             " of " + std::to_string(groupCount_) + " groups";
    case 3:
      // The request in flight names the step, for example a parameter. Without one, "parameters"
      // stands in.
      return (pending_ ? pending_->Exchange.Step : std::string("parameters")) + ", " +
             std::to_string(progressPosition_) + " of " + std::to_string(paramCount_);
    default:
      return "all " + std::to_string(paramCount_) + " parameters read";
  }
}

}  // namespace corvane
