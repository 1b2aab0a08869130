#pragma once
// Wire time on the virtual line: the program's one timing table
// (link/modbus_timing.h), so the drive and the master agree on every silence.
// A rate that is not positive counts as 1 baud here: the drive never throws.

#include <chrono>
#include <cstddef>

#include "link/modbus_timing.h"

namespace corvane::sim {

inline constexpr int kBitsPerCharacter = modbus_timing::kBitsPerCharacter;

// Time for count characters at baud, rounded up to whole microseconds.
inline std::chrono::microseconds WireTime(std::size_t count, int baud) {
  return modbus_timing::WireTime(count, baud > 0 ? baud : 1);
}

// The silence that ends a frame: 3.5 characters, and a fixed 1750 us above
// 19200 baud as Modbus RTU prescribes.
inline std::chrono::microseconds FrameSilence(int baud) {
  return modbus_timing::FrameSilence(baud > 0 ? baud : 1);
}

}  // namespace corvane::sim
