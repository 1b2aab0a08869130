#pragma once
// The link test: one read of the drive's status registers at station FF, judged
// by the reply. Only a well-formed Modbus answer counts as a drive on the line;
// noise, a wrong baud rate or another station's answer do not. The request goes
// through the exchange engine like every other, with the same time-out, retries
// and echo rules as the read-out that follows.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "link/exchange_engine.h"
#include "link/job_line.h"
#include "link/port_line.h"
#include "link/serial_port.h"

namespace corvane {

// Station FF, read 2 registers from 2101 (drive status).
inline constexpr const char* kLinkCheckFrame = "FF0321010002";

struct LinkCheckOutcome {
  bool Passed = false;
  // The answer came only after the first request had gone unanswered.
  bool Late = false;
  std::string Message;  // one line for the user
};

class LinkCheck {
 public:
  // The test on a job's line (the program's serial line).
  explicit LinkCheck(JobLine& line) : line_(line), engine_(line_) {}
  // The test on a bare port of its own.
  explicit LinkCheck(SerialPort& port)
      : ownLine_(std::make_unique<PortLine>(port)), line_(*ownLine_), engine_(line_) {}

  void SetExchangeSettings(const ExchangeSettings& settings) { settings_ = settings; }

  // Opens the port (an open port stays open) and sends the request. Throws
  // PortError, in which case nothing was sent and the previous outcome stands.
  void Start(std::chrono::microseconds now);

  // Bytes received on the port. Returns the outcome when they decide the test;
  // after a test failed for want of a reply, a whole answer still passes it,
  // marked late.
  std::optional<LinkCheckOutcome> OnReceived(std::span<const std::uint8_t> bytes,
                                             std::chrono::microseconds now);
  // Call when NextDue comes: sends a repeat, or fails the test once every
  // attempt has gone unanswered.
  std::optional<LinkCheckOutcome> Tick(std::chrono::microseconds now);
  std::optional<std::chrono::microseconds> NextDue() const;

  bool Running() const { return state_ == State::Running; }
  // The test failed for want of a reply and a late answer would still pass it.
  bool ListeningLate() const { return state_ == State::TimedOut; }
  // Stops the test; nothing that comes after counts.
  void Abort() {
    engine_.Abort();
    state_ = State::Idle;
  }
  const TrafficLog& Traffic() const { return engine_.Traffic(); }

 private:
  enum class State { Idle, Running, TimedOut, Decided };

  std::optional<LinkCheckOutcome> Judge(const std::optional<ExchangeOutcome>& outcome);
  // After a failed test: whether what came since is the drive's answer after all.
  std::optional<LinkCheckOutcome> JudgeLate();

  std::unique_ptr<PortLine> ownLine_;  // with a bare port only
  JobLine& line_;
  ExchangeEngine engine_;
  ExchangeSettings settings_;
  State state_ = State::Idle;
  std::vector<std::uint8_t> request_;
  std::vector<std::uint8_t> late_;  // received after the test failed for want of a reply
};

// "1 s", "250 ms", "1.5 s": a time-out as the user set it.
std::string TimeoutText(std::chrono::milliseconds timeout);

}  // namespace corvane
