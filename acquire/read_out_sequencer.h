#pragma once
// The read-out of one drive as a state machine: identify it (state 1), size its
// groups (2), read every parameter's attributes (3), hand over to the completion
// (4). It says what to ask next and what each answer means; the exchange engine
// carries every request (pacing, checking, retrying). Advanced by received bytes
// and by the shell's timer when NextDue comes; stoppable at any moment.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "acquire/drive_profiles.h"
#include "acquire/family_probe.h"
#include "base/drive_family.h"
#include "eds/group_table.h"
#include "link/exchange_engine.h"
#include "link/modbus_timing.h"
#include "link/rtu_reply.h"
#include "link/traffic_log.h"

namespace corvane {

class EdsDocument;

// Where the sequencer sends frames. Throws PortError (link/serial_port.h) on failure.
using ReadOutLink = RequestLine;

// What the user sees of a running read-out (progress window / command line).
class ReadOutView {
 public:
  virtual ~ReadOutView() = default;
  virtual void DriveCaption(const std::string& text) = 0;
  virtual void ParameterCaption(const std::string& text) = 0;
  virtual void Progress(std::uint32_t position, std::uint32_t maximum) = 0;
  virtual void TimeLeft(std::chrono::milliseconds estimate) = 0;
  virtual void WalkFinished() = 0;  // state 4 reached: the caller runs the completion
  virtual void Failed(const std::string& message) = 0;  // stopped; the line stays usable
};

struct CivilTime {  // the shell reads the clock
  int Year, Month, Day, Hour, Minute, Second;
};

// The [File] section's forms: "03-05-2007" and "09:04:07".
std::string FileDateText(const CivilTime& time);
std::string FileTimeText(const CivilTime& time);

struct ReadOutSettings {
  DriveFamily Family = DriveFamily::VelkoQdr;
  int Baud = modbus_timing::kDefaultBaud;
  ExchangeSettings Exchange;  // reply time-out and retries
  // When the drive turns out to answer as another family, what the failure
  // tells the user to do about it on this front end.
  FamilyChoiceAdvice ChooseFamily;
};

class ReadOutSequencer {
 public:
  ReadOutSequencer(ReadOutLink& link, ReadOutView& view);

  // Resets the counters and the traffic log, dates into's [File] section and
  // sends the family's identification frame. The read-out fills into, which
  // must outlive it; once the walk has finished, failed or been cancelled the
  // sequencer no longer touches it, and what it says of the walk (counts,
  // traffic, progress) is its own. A PortError from the link propagates and
  // leaves the sequencer idle. now is monotonic time. Throws
  // std::invalid_argument for a baud rate that is not positive.
  void Start(EdsDocument& into, const ReadOutSettings& settings, const CivilTime& date,
             std::chrono::microseconds now);
  void OnReceived(std::span<const std::uint8_t> bytes, std::chrono::microseconds now);
  // Sends what is due and times out what is overdue; call it when NextDue comes
  // (calling it more often does no harm).
  void Tick(std::chrono::microseconds now);
  std::optional<std::chrono::microseconds> NextDue() const;
  void Cancel();                             // stops at once; the view hears nothing more
  void PortLost(const std::string& reason);  // the port closed under the read-out

  bool Running() const { return phase_ == Phase::SendDue || phase_ == Phase::AwaitReply; }
  // The walk reached state 4 (WalkFinished was called).
  bool Finished() const { return phase_ == Phase::Finished; }
  // After the walk: the drive has no parameters (PX, or no groups), so nothing
  // was listed.
  bool NoParameters() const;
  // After the walk. A walk that read parameters has shown the chosen family
  // fits; one that found none asked the families' identification requests
  // (family_probe.h), and the family is confirmed only when the drive answered
  // as the chosen one. Nothing should be composed from an unconfirmed walk
  // unless the user agrees.
  bool FamilyConfirmed() const;
  // The family the drive answered as in that check; empty when none did or no
  // check was needed.
  std::optional<DriveFamily> AnsweringFamily() const { return answeringFamily_; }
  // Why the family is not confirmed, naming the family that answered and what
  // to do about it; empty when it is.
  std::string UnconfirmedFamilyMessage() const;

  std::uint8_t AcquisitionState() const { return acquisitionState_; }
  std::uint8_t GroupCount() const { return groupCount_; }
  std::uint8_t SizedGroupCount() const { return sizedGroupCount_; }
  std::uint32_t ParamCount() const { return paramCount_; }
  const std::array<std::uint32_t, MaxGroups>& GroupParamCounts() const { return groupParamCounts_; }
  std::uint32_t ReadGroupIndex() const { return readGroupIndex_; }
  std::uint32_t ReadParamIndex() const { return readParamIndex_; }
  std::uint32_t ParamRow() const { return paramRow_; }
  std::uint32_t LastMax() const { return lastMax_; }
  std::uint32_t LastMin() const { return lastMin_; }
  std::uint32_t LastDefault() const { return lastDefault_; }
  std::uint32_t ProgressPosition() const { return progressPosition_; }

  const TrafficLog& Traffic() const { return engine_.Traffic(); }
  // The line echoed the read-out's requests (they were set aside).
  bool LineEchoes() const { return engine_.EchoSeen(); }
  const ExchangeEngine& Engine() const { return engine_; }
  // How far it got: "parameter 3-12, 45 of 238", "identifying the drive".
  std::string ProgressSummary() const;
  // Parameter replies so far, and those that needed a repeat (late, or lost
  // the first time) with the time their exchanges took all told.
  std::uint32_t AttributeReplies() const { return attributeReplies_; }
  std::uint32_t RepeatedReplies() const { return repeatedReplies_; }
  // When most parameter replies needed a repeat: one line with the time such an
  // exchange took, the reply time-out, and setting (where the front end sets
  // the time-out) to raise; empty otherwise.
  std::string SlowReplyNote(const std::string& setting) const;

 private:
  enum class Phase { Idle, SendDue, AwaitReply, Finished, Failed, Cancelled };

  struct Request {
    Transaction Exchange;
    std::string Description;  // for messages: "while reading parameter 3-12 (...)"
  };

  void Queue(Request request, std::chrono::microseconds now);
  // What the engine made of the request in flight.
  void Use(const std::optional<ExchangeOutcome>& outcome, std::chrono::microseconds now);
  void Fail(const std::string& message);

  // A refusal or an identification the chosen family cannot use, before any
  // parameter was read, may mean the wrong family was chosen: the families'
  // identification requests go out (family_probe.h) before the read-out stops
  // with message, and a family that answers is named in it. Later failures,
  // and faults of the line itself, stop at once.
  void FailOrAskFamily(const std::string& message, std::chrono::microseconds now);
  // A walk that found no parameters proves nothing about the family: the same
  // requests go out before the walk finishes, and a failed one only moves on.
  void CheckFamily();
  void FinishWalk();
  void AskFamily(std::chrono::microseconds now);
  void UseFamilyAnswer(const ExchangeOutcome& outcome, std::chrono::microseconds now);
  void EndFamilyQuestion(std::optional<DriveFamily> found);
  // Thrown by a step for an identification the family cannot use.
  struct IdentityRefused {
    std::string Message;
  };

  // Each step decodes the validated registers of its reply; nullptr: the step
  // begins without one.
  void StepIdentity(const std::vector<std::uint16_t>& registers);
  void StepGroupSizes(const std::vector<std::uint16_t>* registers);
  void StepAttributes(const std::vector<std::uint16_t>* registers);
  void ReportTimeLeft();

  EdsDocument* document_ = nullptr;  // what the read-out under way fills
  ReadOutView& view_;
  ExchangeEngine engine_;

  ReadOutSettings settings_;
  Phase phase_ = Phase::Idle;
  std::uint8_t acquisitionState_ = 1;
  std::uint8_t groupCount_ = 0;  // as the drive reported
  std::uint8_t sizedGroupCount_ = 0;
  std::uint32_t paramCount_ = 0;
  std::array<std::uint32_t, MaxGroups> groupParamCounts_{};
  std::uint32_t readGroupIndex_ = 0;
  std::uint32_t readParamIndex_ = 0;
  std::uint32_t paramRow_ = 0;
  std::uint32_t lastMax_ = 0;
  std::uint32_t lastMin_ = 0;
  std::uint32_t lastDefault_ = 0;
  std::uint32_t progressPosition_ = 0;
  const QdrSeriesProfile* series_ = nullptr;

  struct FamilyQuestion {
    std::string Failure;    // what the read-out stops with
    std::size_t Probe = 0;  // index in kFamilyProbeOrder of the request in flight
    bool Check = false;     // asked after a walk without parameters: it finishes
  };
  std::optional<FamilyQuestion> familyQuestion_;
  bool familyChecked_ = false;  // the walk found no parameters and asked
  std::optional<DriveFamily> answeringFamily_;

  // The request in flight (or waiting for the line to fall quiet).
  std::optional<Request> pending_;
  std::optional<Request> next_;  // queued by a step, sent once the step is over
  std::chrono::microseconds startedAt_{0};
  // The pace of the parameter replies: repeats make the wire time a poor guide.
  std::chrono::microseconds now_{0};  // of the call under way
  std::chrono::microseconds queuedAt_{0};
  std::chrono::microseconds attributesFrom_{0};
  std::uint32_t attributeReplies_ = 0;
  std::uint32_t repeatedReplies_ = 0;
  std::chrono::microseconds repeatedTime_{0};
};

}  // namespace corvane
