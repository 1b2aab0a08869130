#pragma once
// A job the serial line is lent to: the link test, drive detection, the
// read-out, the EEPROM sequence. The job keeps no clock and no port: the line
// hands it what arrives, calls it when it is next due, tells it when the port
// closes under it, and takes the line back once it is done. What the job sends
// goes out through the RequestLine it was given.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace corvane {

class LineJob {
 public:
  virtual ~LineJob() = default;

  // What the job is, in the words of the reason a second job is refused:
  // "the read-out", "the link test".
  virtual std::string JobName() const = 0;
  // The line is the job's from now and its port is open. May throw PortError:
  // the line is then taken back and the error reaches whoever started the job.
  virtual void Begin(std::chrono::microseconds now) = 0;
  // A chunk of received bytes, in the order they arrived.
  virtual void Received(std::span<const std::uint8_t> bytes, std::chrono::microseconds now) = 0;
  // The moment NextDue named has come (or passed).
  virtual void Tick(std::chrono::microseconds now) = 0;
  // When Tick has something to do; empty: only received bytes move the job on.
  virtual std::optional<std::chrono::microseconds> NextDue() const = 0;
  // The port closed under the job, for reason: the job ends.
  virtual void PortLost(const std::string& reason) = 0;
  // True once the job has its outcome: the line is taken back.
  virtual bool Done() const = 0;
};

}  // namespace corvane
