#pragma once
// A read-out on a manual clock: a recording link and view, and a scripted drive
// (the virtual drive's model, or replies the test writes) that answers each
// request when the test lets it.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "acquire/read_out_sequencer.h"
#include "eds/eds_document.h"
#include "link/serial_port.h"
#include "sim/drive_model.h"
#include "sim/profile_loader.h"

namespace corvane {

// Readable failures for whole parameter rows.
inline void PrintTo(const ParameterEntry& e, std::ostream* out) {
  *out << "{" << e.Keyword << " | " << e.Address << " | " << e.Attribute << " | \"" << e.Name
       << "\" | \"" << e.Units << "\" | " << e.Min << " | " << e.Max << " | " << e.Default << " | "
       << e.Scale << " | " << e.Illegal << " | " << e.Signed << "}";
}

}  // namespace corvane

namespace corvane::acquiretest {

using namespace std::chrono_literals;

struct RecordingLink : ReadOutLink {
  void Send(const std::vector<std::uint8_t>& frame) override {
    if (!failWith.empty()) throw PortError(failWith);
    sent.push_back(frame);
  }
  std::vector<std::vector<std::uint8_t>> sent;
  std::string failWith;
};

struct RecordingView : ReadOutView {
  void DriveCaption(const std::string& text) override { driveCaptions.push_back(text); }
  void ParameterCaption(const std::string& text) override { parameterCaptions.push_back(text); }
  void Progress(std::uint32_t position, std::uint32_t maximum) override {
    progress.emplace_back(position, maximum);
  }
  void TimeLeft(std::chrono::milliseconds estimate) override { timeLeft.push_back(estimate); }
  void WalkFinished() override { ++finished; }
  void Failed(const std::string& message) override { failures.push_back(message); }
  std::size_t Calls() const {
    return driveCaptions.size() + parameterCaptions.size() + progress.size() + timeLeft.size() +
           finished + failures.size();
  }

  std::vector<std::string> driveCaptions;
  std::vector<std::string> parameterCaptions;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> progress;
  std::vector<std::chrono::milliseconds> timeLeft;
  int finished = 0;
  std::vector<std::string> failures;
};

inline sim::DriveProfile Profile(const std::string& text) {
  return sim::ParseProfile(text, "test profile", "test");
}

// Drives the sequencer: each request is answered by `answer` (the drive's bytes
// for it, or nothing) after `replyDelay`, then the clock runs in 1 ms ticks.
struct ReadOutRig {
  using Answer = std::function<std::vector<std::uint8_t>(const std::vector<std::uint8_t>&)>;

  ReadOutRig() = default;
  explicit ReadOutRig(sim::DriveProfile profile, sim::DriveSettings settings = {})
      : drive(std::make_shared<sim::DriveModel>(std::move(profile), std::move(settings))) {
    answer = [this](const std::vector<std::uint8_t>& request) {
      return drive->Handle(request).Bytes;
    };
  }

  void Start(DriveFamily family, int baud = 19200, ExchangeSettings exchange = {}) {
    settings = {family, baud, exchange, {}};
    sequencer.Start(document, settings, {2007, 3, 5, 9, 4, 7}, now);
  }
  void Receive(const std::vector<std::uint8_t>& bytes) { sequencer.OnReceived(bytes, now); }
  void Tick(int count = 1) {
    for (int k = 0; k < count; ++k) {
      now += 1ms;
      sequencer.Tick(now);
    }
  }
  // Answers every new request at once (within the same millisecond), ticking
  // until the read-out stops or maxTicks pass.
  void Run(int maxTicks = 2'000'000) {
    for (int k = 0; k < maxTicks && sequencer.Running(); ++k) {
      AnswerNew();
      Tick();
    }
  }
  void AnswerNew() {
    while (answered < link.sent.size()) {
      const auto reply = answer(link.sent[answered++]);
      if (!reply.empty()) Receive(reply);
    }
  }
  // Runs until a request number n (from 1) has been sent.
  void RunUntilSent(std::size_t n, int maxTicks = 100'000) {
    for (int k = 0; k < maxTicks && link.sent.size() < n && sequencer.Running(); ++k) {
      AnswerNew();
      Tick();
    }
    ASSERT_GE(link.sent.size(), n);
  }

  std::shared_ptr<sim::DriveModel> drive;
  Answer answer;
  EdsDocument document;
  RecordingLink link;
  RecordingView view;
  ReadOutSequencer sequencer{link, view};
  ReadOutSettings settings;
  std::chrono::microseconds now{1'000'000};
  std::size_t answered = 0;
};

}  // namespace corvane::acquiretest
