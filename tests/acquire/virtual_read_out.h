#pragma once
// A whole read-out from the in-process virtual drive over its serial port, with
// the wire timing of the baud rate, on a manual clock.

#include <chrono>
#include <memory>
#include <string>

#include "acquire/read_out_sequencer.h"
#include "eds/eds_document.h"
#include "manual_scheduler.h"
#include "read_out_rig.h"
#include "sim/builtin_profiles.h"
#include "sim/drive_model.h"
#include "sim/virtual_serial_port.h"

namespace corvane::acquiretest {

using namespace std::chrono_literals;

// The shell's part, in miniature: the port carries the frames, its data
// notification feeds the sequencer, a 1 ms tick runs while the read-out does.
struct VirtualReadOut : ReadOutLink {
  VirtualReadOut(const std::string& profileName, int baud, sim::DriveSettings settings = {})
      : profile(sim::LoadBuiltinProfile(profileName)),
        port(scheduler, std::make_shared<sim::DriveModel>(profile, WithBaud(settings, baud))) {
    port.SetBaud(baud);
    data = port.SubscribeData([this](std::span<const std::uint8_t> bytes) {
      sequencer.OnReceived(bytes, scheduler.Now());
    });
    closed = port.SubscribePortClose([this] { sequencer.PortLost("the virtual drive hung up"); });
    port.Open();
  }
  static sim::DriveSettings WithBaud(sim::DriveSettings settings, int baud) {
    settings.LineBaud = baud;
    return settings;
  }

  void Send(const std::vector<std::uint8_t>& frame) override { port.PutBlock(frame); }

  // A whole read-out as the profile's family, or as another.
  void Run(int baud) { Run(baud, profile.Family); }
  void Run(int baud, DriveFamily family, FamilyChoiceAdvice advice = {}) {
    document.ResetForReadOut();
    document.ClearReadOutTables();
    sequencer.Start(document, {family, baud, {}, std::move(advice)}, {2026, 12, 1, 8, 30, 0},
                    scheduler.Now());
    PostTick();
    scheduler.RunUntilIdle(std::chrono::hours(1));
  }
  void PostTick() {
    scheduler.Post(1ms, [this] {
      if (!sequencer.Running()) return;
      sequencer.Tick(scheduler.Now());
      PostTick();
    });
  }

  sim::DriveProfile profile;
  fakes::ManualScheduler scheduler;
  sim::VirtualSerialPort port;
  EdsDocument document;
  RecordingView view;
  ReadOutSequencer sequencer{*this, view};
  Subscription data;
  Subscription closed;
};

}  // namespace corvane::acquiretest
