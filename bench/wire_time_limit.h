#pragma once
// The fastest a read-out can possibly be on a real line: every byte's wire time,
// plus, per exchange, the frame silence before the next request and the drive's
// turnaround. The read-out benchmark measures wall time against it.

#include <chrono>
#include <cstddef>

#include "link/modbus_timing.h"

namespace corvane {

struct WireTraffic {
  std::size_t Exchanges = 0;  // requests sent, repeats included
  std::size_t RequestBytes = 0;
  std::size_t ReplyBytes = 0;
};

inline std::chrono::microseconds WireTimeLimit(const WireTraffic& traffic, int baud,
                                               std::chrono::microseconds turnaround) {
  const auto perExchange = modbus_timing::FrameSilence(baud) + turnaround;
  return modbus_timing::WireTime(traffic.RequestBytes + traffic.ReplyBytes, baud) +
         perExchange * static_cast<std::int64_t>(traffic.Exchanges);
}

}  // namespace corvane
