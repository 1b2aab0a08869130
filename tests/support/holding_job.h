#pragma once
// A job that holds the serial line until the test gives it back, as a
// read-out does; it sends nothing and ignores what arrives.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "link/line_job.h"

namespace corvane::fakes {

class HoldingJob : public LineJob {
 public:
  explicit HoldingJob(std::string name = "the read-out") : name_(std::move(name)) {}
  std::string JobName() const override { return name_; }
  void Begin(std::chrono::microseconds) override {}
  void Received(std::span<const std::uint8_t>, std::chrono::microseconds) override {}
  void Tick(std::chrono::microseconds) override {}
  std::optional<std::chrono::microseconds> NextDue() const override { return std::nullopt; }
  void PortLost(const std::string&) override {}
  bool Done() const override { return false; }

 private:
  std::string name_;
};

}  // namespace corvane::fakes
