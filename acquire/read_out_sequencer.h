#pragma once
// The read-out of one drive as a state machine: identify it (state 1), size its
// groups (2), read every parameter's attributes (3), hand over to the completion
// (4). Advanced by timer ticks and received bytes from the shell; paced by the
// replies themselves, validated, retried, and stoppable at any moment.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "acquire/drive_profiles.h"
#include "acquire/traffic_log.h"
#include "base/drive_family.h"
#include "eds/group_table.h"
#include "link/rtu_reply.h"

namespace corvane {

class EdsDocument;
class ReplyBuffer;

// Where the sequencer sends frames. Throws PortError (link/serial_port.h) on failure.
class ReadOutLink {
 public:
  virtual ~ReadOutLink() = default;
  virtual void Send(const std::vector<std::uint8_t>& frame) = 0;
};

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

struct ReadOutSettings {
  DriveFamily Family = DriveFamily::VelkoQdr;
  int Baud = 19200;
  std::uint8_t ReplyWaitTicks = 10;  // minimum wait per reply, in 1 ms ticks
};

class ReadOutSequencer {
 public:
  // A request is tried this often before the read-out gives up.
  static constexpr int kMaxAttempts = 3;
  // Time a drive may take beyond the wire time before a reply counts as missing.
  static constexpr std::chrono::milliseconds kReplyMargin{100};

  ReadOutSequencer(EdsDocument& document, ReplyBuffer& reply, ReadOutLink& link, ReadOutView& view);

  // Resets the counters, empties the ReplyBuffer and the traffic log, dates the
  // [File] section and sends the family's identification frame. A PortError from
  // the link propagates and leaves the sequencer idle. now is monotonic time.
  // Throws std::invalid_argument for a baud rate that is not positive.
  void Start(const ReadOutSettings& settings, const CivilTime& date, std::chrono::microseconds now);
  void OnReceived(std::span<const std::uint8_t> bytes, std::chrono::microseconds now);
  void Tick(std::chrono::microseconds now);  // one Timer1 tick (nominally 1 ms)
  void Cancel();                             // stops at once; the view hears nothing more
  void PortLost(const std::string& reason);  // the port closed under the read-out

  bool Running() const { return phase_ == Phase::SendDue || phase_ == Phase::AwaitReply; }
  // The walk reached state 4 (WalkFinished was called).
  bool Finished() const { return phase_ == Phase::Finished; }
  // After the walk: the drive has no parameters (PX, or no groups), so nothing
  // was listed.
  bool NoParameters() const;

  std::uint8_t AcquisitionState() const { return acquisitionState_; }
  std::uint8_t GroupCount() const;
  std::uint8_t SizedGroupCount() const { return sizedGroupCount_; }
  std::uint32_t ParamCount() const;
  const std::array<std::uint32_t, MaxGroups>& GroupParamCounts() const;
  std::uint32_t ReadGroupIndex() const { return readGroupIndex_; }
  std::uint32_t ReadParamIndex() const { return readParamIndex_; }
  std::uint32_t ParamRow() const { return paramRow_; }
  std::uint32_t LastMax() const { return lastMax_; }
  std::uint32_t LastMin() const { return lastMin_; }
  std::uint32_t LastDefault() const { return lastDefault_; }
  std::uint8_t WaitTickCount() const { return waitTickCount_; }
  std::uint8_t StepDue() const { return stepDue_; }
  std::uint32_t ProgressPosition() const { return progressPosition_; }
  // How long a request waits for its reply at the read-out's baud rate.
  std::chrono::microseconds ReplyTimeout(std::uint16_t registers) const;

  const TrafficLog& Traffic() const { return traffic_; }
  // How far it got: "parameter 3-12, 45 of 238", "identifying the drive".
  std::string ProgressSummary() const;

 private:
  enum class Phase { Idle, SendDue, AwaitReply, Finished, Failed, Cancelled };

  struct Request {
    std::vector<std::uint8_t> Bytes;
    ExpectedReply Expected;
    std::string Step;         // for the traffic log: "parameter 3-12"
    std::string Description;  // for messages: "while reading parameter 3-12 (...)"
  };

  void Queue(Request request, std::chrono::microseconds now);
  void TrySend(std::chrono::microseconds now);
  void SendPending(std::chrono::microseconds now);
  void Judge(std::chrono::microseconds now);
  void Retry(const std::string& reason, std::chrono::microseconds now);
  void Fail(const std::string& message);
  void LogReply(std::span<const std::uint8_t> bytes, std::string result,
                std::chrono::microseconds now);

  void StepIdentity(const ReplyBuffer& frame);
  void StepGroupSizes(const ReplyBuffer* frame);
  void StepAttributes(const ReplyBuffer* frame);
  void ReportTimeLeft();
  std::chrono::microseconds ExchangeTime(std::uint16_t registers) const;

  EdsDocument& document_;
  ReplyBuffer& reply_;
  ReadOutLink& link_;
  ReadOutView& view_;
  TrafficLog traffic_;

  ReadOutSettings settings_;
  Phase phase_ = Phase::Idle;
  std::uint8_t acquisitionState_ = 1;
  std::uint8_t sizedGroupCount_ = 0;
  std::uint32_t readGroupIndex_ = 0;
  std::uint32_t readParamIndex_ = 0;
  std::uint32_t paramRow_ = 0;
  std::uint32_t lastMax_ = 0;
  std::uint32_t lastMin_ = 0;
  std::uint32_t lastDefault_ = 0;
  std::uint8_t waitTickCount_ = 0;
  std::uint8_t stepDue_ = 0;
  std::uint32_t progressPosition_ = 0;
  const QdrSeriesProfile* series_ = nullptr;

  // The request in flight (or waiting for the line to fall quiet) and its reply.
  std::optional<Request> pending_;
  std::optional<Request> next_;  // queued by a step, sent once the step is over
  int attempts_ = 0;
  bool timedOut_ = false;  // an attempt of the pending request went unanswered
  RtuReply judged_;
  bool replyComplete_ = false;
  std::chrono::microseconds startedAt_{0};
  std::chrono::microseconds sentAt_{0};
  std::chrono::microseconds sendNotBefore_{0};
  std::optional<std::chrono::microseconds> lastReceivedAt_;
};

}  // namespace corvane
