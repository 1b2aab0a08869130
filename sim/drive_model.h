#pragma once
// One virtual drive at station FF: takes a request frame and gives the reply it
// sends (or none), with any injected faults. Ports opened on the same drive share
// one model, so EEPROM writes and the request count are the drive's own.

#include <chrono>
#include <cstdint>
#include <map>
#include <vector>

#include "sim/drive_registers.h"
#include "sim/fault.h"
#include "sim/profile.h"

namespace corvane::sim {

inline constexpr int kDefaultLineBaud = 19200;
inline constexpr std::chrono::microseconds kDefaultTurnaround{3000};
inline constexpr std::uint32_t kDefaultJitterSeed = 1;

struct DriveSettings {
  int LineBaud = kDefaultLineBaud;  // 0: the drive answers at any baud rate
  std::chrono::microseconds Turnaround = kDefaultTurnaround;  // last request byte to reply
  std::vector<Fault> Faults{};
  // Each turnaround is longer by a pseudo-random amount from 0 to Jitter; one
  // seed gives the same amounts run after run.
  std::chrono::microseconds Jitter{0};
  std::uint32_t JitterSeed = kDefaultJitterSeed;

  // The adapter on the port's side of the line (see DriveLine).
  bool Echo = false;  // two-wire RS-485: the port hears every request it sends
  std::chrono::microseconds UsbLatency{0};  // a USB adapter's latency timer; 0: none

  // A noisy line, at pseudo-random moments that JitterSeed fixes as well:
  bool NoiseBeforeReply = false;  // one to three bytes of noise glued before each reply
  bool DamagedEcho = false;       // with Echo: about every other echo has a byte spoiled
  bool StrayByte = false;         // a stray 00 or FF as the drive's transmitter switches on
                                  // (before the reply) or off (after it)
};

struct DriveReply {
  std::vector<std::uint8_t> Bytes;  // empty: nothing is sent
  std::chrono::microseconds ExtraDelay{0};
  bool Disconnect = false;     // the drive drops the line after this reply
  bool Vanish = false;         // the drive is gone before it could answer (see FaultKind)
  unsigned RequestNumber = 0;  // 0: not a request to this drive (bad CRC, other station)
};

class DriveModel {
 public:
  explicit DriveModel(DriveProfile profile, DriveSettings settings = {});

  DriveReply Handle(const std::vector<std::uint8_t>& frame);

  const DriveProfile& Profile() const { return profile_; }
  const DriveSettings& Settings() const { return settings_; }
  const DriveRegisters& Registers() const { return registers_; }
  unsigned RequestCount() const { return requestCount_; }
  // Set once a disconnect-after or vanish fault has fired; the drive then hears nothing.
  bool Disconnected() const { return disconnected_; }

 private:
  std::vector<std::uint8_t> Answer(const std::vector<std::uint8_t>& frame);

  DriveProfile profile_;
  DriveSettings settings_;
  DriveRegisters registers_;
  unsigned requestCount_ = 0;
  std::map<std::uint32_t, unsigned> timesAsked_;  // function << 16 | register -> requests
  bool disconnected_ = false;
};

}  // namespace corvane::sim
