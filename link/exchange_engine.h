#pragma once
// The one conversation with the drive that the link test, the read-out and the
// EEPROM all run on: a request goes out, its whole reply is collected, checked
// and handed back, or the request is tried again, or the exchange fails with a
// reason. It alone knows the line's rules (reply length, frame silence, reply
// time-out, retries, late replies, an adapter's echo); its users say what to ask
// and what the answer means. It holds no clock: its users pass the time in and
// call Tick when NextDue says.

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "link/modbus_timing.h"
#include "link/rtu_reply.h"
#include "link/traffic_log.h"

namespace corvane {

// Where requests go. Throws PortError (link/serial_port.h) when a request
// cannot be sent.
class RequestLine {
 public:
  virtual ~RequestLine() = default;
  virtual void Send(const std::vector<std::uint8_t>& frame) = 0;
};

// What the user may set for every exchange of the program.
struct ExchangeSettings {
  std::chrono::milliseconds ReplyTimeout = modbus_timing::kReplyTimeout;
  int Retries = modbus_timing::kRetries;  // sends after the first, for one request
};

// One request and the reply it expects.
struct Transaction {
  std::vector<std::uint8_t> Request;  // a whole frame, CRC included
  ExpectedReply Expected;
  std::string Step;  // for the traffic log: "identify", "parameter 3-12", "dlen_in"
};

enum class ExchangeStatus {
  Reply,       // a valid answer: Reply holds it
  Exception,   // the drive refused: Reply.ExceptionCode says why
  Failed,      // no valid answer after every attempt: Reason says why
  PortFailed,  // the request could not be sent: Reason is the port's message
};

// Why an exchange ended without a valid answer.
enum class ExchangeFailure {
  None,             // Reply, Exception
  NoReply,          // nothing came (an echo set aside)
  IncompleteReply,  // the reply's start, never its end
  WrongStation,     // another station's whole frame
  WrongFunction,    // a whole frame answering another function
  WrongByteCount,   // a whole read reply of another length
  WrongWriteEcho,   // a whole write reply naming another register or value
  BadCrc,           // the drive's own reply, spoiled
  Noise,            // bytes that held no reply
  DriveBusy,        // busy or acknowledge on every attempt
  RepliesLate,      // replies came, but only after the time-out
  PortFailed,       // the request could not be sent
};

// A failure and what its message names.
struct FailureCause {
  ExchangeFailure Kind = ExchangeFailure::None;
  std::size_t Bytes = 0;                 // IncompleteReply, Noise: bytes received
  std::uint8_t ExceptionCode = 0;        // DriveBusy
  std::chrono::microseconds Took{0};     // RepliesLate: how long the drive took
  std::chrono::microseconds Timeout{0};  // RepliesLate: the time-out it missed
  std::string PortMessage;               // PortFailed
};

// The failure in a few words for the user: "no reply", "incomplete reply (5
// bytes)", "wrong station", "bad CRC", "the drive stayed busy (...)", ...;
// for PortFailed the port's own message.
std::string FailureText(const FailureCause& cause);

struct ExchangeOutcome {
  ExchangeStatus Status = ExchangeStatus::Failed;
  RtuReply Reply;                   // Reply, Exception
  std::vector<std::uint8_t> Frame;  // Reply, Exception: the reply's own bytes
  // Failed, PortFailed: why; the text of it in Reason.
  ExchangeFailure Failure = ExchangeFailure::None;
  std::string Reason;
  int Attempts = 0;
  // Failed: what the last attempt received (an echo set aside), for a caller
  // that tells the user more (another station answered, only an echo came).
  std::vector<std::uint8_t> LastReceived;
  bool EchoOnly = false;  // Failed: the line handed back the request and nothing more

  bool Ok() const { return Status == ExchangeStatus::Reply; }
};

class ExchangeEngine {
 public:
  explicit ExchangeEngine(RequestLine& line) : line_(line) {}

  // Forgets the line's state and empties the traffic log, whose times count
  // from now. Throws std::invalid_argument for a baud rate that is not positive.
  void Restart(int baud, const ExchangeSettings& settings, std::chrono::microseconds now);

  // Starts a transaction (one must not be running). It goes out at once when
  // the line allows, else when NextDue comes. An outcome returned here is a
  // port that failed the first send.
  std::optional<ExchangeOutcome> Submit(Transaction transaction, std::chrono::microseconds now);
  // Bytes from the line, oldest first. Returns the outcome when they end the
  // transaction.
  std::optional<ExchangeOutcome> OnReceived(std::span<const std::uint8_t> bytes,
                                            std::chrono::microseconds now);
  // Sends what is due, times out what is overdue.
  std::optional<ExchangeOutcome> Tick(std::chrono::microseconds now);
  // When Tick next has something to do; empty while nothing waits.
  std::optional<std::chrono::microseconds> NextDue() const;

  // Drops the running transaction; what it still receives is logged and ignored.
  void Abort();
  // Stops waiting for replies to earlier, unanswered requests: for a caller
  // whose next request is one that any such reply answers just as well.
  void ForgetLateReplies();
  bool Busy() const { return phase_ != Phase::Idle; }

  int Baud() const { return baud_; }
  const ExchangeSettings& Settings() const { return settings_; }
  const TrafficLog& Traffic() const { return traffic_; }
  // The line has handed back a request since Restart: it echoes what is sent.
  bool EchoSeen() const { return lineEchoes_ == LineEcho::Yes; }
  // The step of the running (or last) transaction.
  const std::string& Step() const { return transaction_.Step; }

  // Time on the line of a request and its reply, the silence after it and the
  // time the drive took: what one more exchange like it will cost.
  std::chrono::microseconds ExchangeTime(std::size_t requestBytes, std::size_t replyBytes) const;

 private:
  // SendDue: the request waits for the line. Awaiting: bytes are collected
  // until a valid reply is among them or the time-out (and the rest of a frame
  // under way) has passed. Draining: another station's whole frame came; its
  // silence is waited out. AfterTimeout: the line must stay quiet a while after
  // the time-out before the repeat (or the failure); a reply that begins then
  // is still collected and judged.
  enum class Phase { Idle, SendDue, Awaiting, Draining, AfterTimeout };

  std::optional<ExchangeOutcome> Send(std::chrono::microseconds now);
  std::optional<ExchangeOutcome> Judge(std::chrono::microseconds now);
  std::optional<ExchangeOutcome> Retry(std::chrono::microseconds now);
  // The attempt under way got no valid reply in its time.
  std::optional<ExchangeOutcome> TimeOut(std::chrono::microseconds now);
  // A reply the drive could not give yet (busy, acknowledge): asked again after a pause.
  std::optional<ExchangeOutcome> AskAgainLater(const RtuReply& decoded,
                                               std::chrono::microseconds now);
  // Bookkeeping of a valid answer: which unanswered attempt it answered, the pace.
  void Answered(std::size_t frameLength, std::chrono::microseconds now);
  // Bytes still due of a frame that may be under way in what was received.
  std::size_t PendingRest() const;
  // Awaiting past the time-out: when a frame still under way should be through.
  std::chrono::microseconds RestDue(std::chrono::microseconds now) const;
  std::optional<ExchangeOutcome> Finish(ExchangeOutcome outcome);
  // Ends the transaction with a failure.
  std::optional<ExchangeOutcome> Fail(ExchangeStatus status, FailureCause cause);
  // Sets aside bytes that repeat the request just sent; true while what came so
  // far may still be an echo.
  bool StripEcho(std::chrono::microseconds now);
  void Log(TrafficDirection direction, std::span<const std::uint8_t> bytes, std::string result,
           std::chrono::microseconds now);
  // The length a frame's first bytes announce; 0 for bytes that are no frame.
  // A lone station byte announces a reply only while one is due.
  std::size_t AnnouncedLength(std::span<const std::uint8_t> start, bool replyDue) const;
  // Bytes nobody asked for: a late reply, the rest of one, or noise. Keeps the
  // next request back until they and what they announce have passed.
  void TakeStray(std::span<const std::uint8_t> bytes, std::chrono::microseconds now);

  // The line is busy until then: a reply to an earlier request may still come,
  // and bytes until then are taken for it. Only ever moved later, except by
  // NothingMoreDue, when every request sent is answered or given up.
  void RepliesDueUntil(std::chrono::microseconds until);
  void NothingMoreDue();
  // When the next request may go: the line quiet and no earlier reply due.
  std::chrono::microseconds LineFreeAt() const;
  // The attempt under way gets no reply after this: its time-out.
  std::chrono::microseconds AttemptDeadline() const;
  // How long a reply may still come after the event that made it due.
  std::chrono::microseconds LateReplyMargin() const;

  RequestLine& line_;
  TrafficLog traffic_;
  ExchangeSettings settings_;
  int baud_ = modbus_timing::kDefaultBaud;
  std::chrono::microseconds origin_{0};

  Phase phase_ = Phase::Idle;
  Transaction transaction_;
  int attempts_ = 0;
  std::vector<std::uint8_t> received_;
  FailureCause failure_;  // why the attempt under way failed (Draining, AfterTimeout)
  bool resumed_ = false;  // Awaiting again: bytes came after the attempt's time-out
  // Awaiting: the rest of a frame that may be under way is through by then.
  std::chrono::microseconds restDue_{0};
  // AfterTimeout: the repeat (or the failure) once the line stayed quiet until then.
  std::chrono::microseconds graceUntil_{0};
  // This transaction: how long after an attempt that timed out bytes came (a
  // reply just after the time-out), for the failure message.
  std::optional<std::chrono::microseconds> lateTook_;
  bool silentTimeout_ = false;  // the last attempt that timed out received nothing
  // Whether the line hands back each request before its reply: unknown until
  // it echoes one (then it echoes every one) or answers a read without one.
  enum class LineEcho { Unknown, Yes, No };
  LineEcho lineEchoes_ = LineEcho::Unknown;
  // The attempt under way: Pending while its first bytes may still be the
  // echo; None once they are not (or no echo came first); SetAside once the
  // echo was taken off what it received.
  enum class AttemptEcho { Pending, None, SetAside };
  AttemptEcho attemptEcho_ = AttemptEcho::Pending;
  // A write whose one copy was taken for its answer before the line was known
  // to echo or not; a second copy settles it.
  std::vector<std::uint8_t> echoCheckFor_;
  bool timedOut_ = false;  // an attempt of this transaction went unanswered
  std::chrono::microseconds sentAt_{0};
  std::chrono::microseconds sendNotBefore_{0};
  std::chrono::microseconds quietAt_{0};  // the line is quiet from here, if nothing more comes
  // A request that went unanswered may still be answered until then: bytes
  // until then are its late reply, and the next request waits (RepliesDueUntil).
  std::chrono::microseconds repliesDueUntil_{0};
  // When the attempts went out whose replies may still come, oldest first:
  // those that timed out, and the one a late reply to an older one answered.
  std::deque<std::chrono::microseconds> unanswered_;
  std::size_t strayRemaining_ = 0;  // bytes still due of a frame nobody asked for
  // Measured pace: the time from each send to its valid reply.
  std::chrono::microseconds turnaround_{0};
};

}  // namespace corvane
