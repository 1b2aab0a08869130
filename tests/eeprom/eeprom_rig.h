#pragma once
// An EEPROM sequence on a manual clock: a recording view, and either a fake
// port whose answers the test writes (the virtual drive's model by default) or
// the in-process virtual drive with its line timing.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "eeprom/eeprom_sequencer.h"
#include "fake_serial_port.h"
#include "link/frames.h"
#include "manual_scheduler.h"
#include "sim/builtin_profiles.h"
#include "sim/drive_model.h"
#include "sim/virtual_serial_port.h"

namespace corvane::eepromtest {

using namespace std::chrono_literals;

struct RecordingView : EepromView {
  void CurrentValuesRefreshed() override { ++refreshes; }
  void SequenceEnded(const EepromReport& report) override { reports.push_back(report); }
  int refreshes = 0;
  std::vector<EepromReport> reports;
};

// A frame as text, the way requests are written: "FF0371010001" + CRC.
inline std::string Hex(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (std::uint8_t b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 0xF];
  }
  return text;
}

inline std::string WithCrc(const std::string& commandFrame) {
  return CompleteFrame(commandFrame).Text;
}

// The frames a full read sends, in row order.
inline std::vector<std::string> FullRead() {
  std::vector<std::string> frames;
  for (const EepromItem& item : EepromItems()) {
    frames.push_back(WithCrc("FF03" + EepromValueText(item.Register) + "0001"));
  }
  return frames;
}

// Answers each request once the sequencer has sent it; by default as the
// virtual drive's model does.
struct FakeRig {
  using Answer = std::function<std::vector<std::uint8_t>(const std::vector<std::uint8_t>& request,
                                                         std::size_t index)>;

  FakeRig() {
    data = port.SubscribeData([this](std::span<const std::uint8_t> bytes) {
      sequencer.OnReceived(bytes, scheduler.Now());
    });
    answer = [this](const std::vector<std::uint8_t>& request, std::size_t) {
      return drive.Handle(request).Bytes;
    };
  }

  // Runs 1 ms ticks until the sequence ends (bounded).
  void Run(std::chrono::microseconds limit = 60s) {
    const auto until = scheduler.Now() + limit;
    while (sequencer.Running() && scheduler.Now() < until) {
      AnswerNew();
      scheduler.AdvanceBy(1ms);
      sequencer.Tick(scheduler.Now());
    }
  }
  void AnswerNew() {
    while (answered < port.writes.size()) {
      auto reply = answer(port.writes[answered], answered);
      ++answered;
      if (!reply.empty()) port.Inject(std::move(reply), replyDelay);
    }
  }
  std::vector<std::string> Sent() const {
    std::vector<std::string> frames;
    for (const auto& w : port.writes) frames.push_back(Hex(w));
    return frames;
  }

  // As on a line: a reply cannot come before the request has gone out and the
  // module has sent it (8 + 8 bytes at 19200 baud, and a little).
  std::chrono::microseconds replyDelay = 12ms;
  fakes::ManualScheduler scheduler;
  fakes::FakeSerialPort port{scheduler};
  RecordingView view;
  EepromSequencer sequencer{port, view};
  sim::DriveModel drive{sim::LoadBuiltinProfile(sim::kDefaultProfileName)};
  Answer answer;
  std::size_t answered = 0;
  Subscription data;
};

// The in-process virtual drive, with the wire timing of its baud rate.
struct VirtualRig {
  explicit VirtualRig(sim::DriveSettings settings = {}, int baud = 19200)
      : drive(std::make_shared<sim::DriveModel>(sim::LoadBuiltinProfile(sim::kDefaultProfileName),
                                                WithBaud(settings, baud))),
        port(scheduler, drive) {
    port.SetBaud(baud);
    data = port.SubscribeData([this](std::span<const std::uint8_t> bytes) {
      sequencer.OnReceived(bytes, scheduler.Now());
    });
  }
  static sim::DriveSettings WithBaud(sim::DriveSettings settings, int baud) {
    settings.LineBaud = baud;
    return settings;
  }
  void Run(std::chrono::microseconds limit = 60s) {
    const auto until = scheduler.Now() + limit;
    while (sequencer.Running() && scheduler.Now() < until) {
      scheduler.AdvanceBy(1ms);
      sequencer.Tick(scheduler.Now());
    }
  }

  fakes::ManualScheduler scheduler;
  std::shared_ptr<sim::DriveModel> drive;
  sim::VirtualSerialPort port;
  RecordingView view;
  EepromSequencer sequencer{port, view};
  Subscription data;
};

}  // namespace corvane::eepromtest
