#pragma once
// The port the commands talk through: a DevicePort that, for --verbose, prints
// each request it sends and each block of reply bytes it receives as it
// happens, one line each ("    12.345 ms  >  FF 03 21 10 00 03 1B EC").

#include <chrono>
#include <ostream>

#include "ports/device_port.h"

namespace corvane {

class EchoedPort : public DevicePort {
 public:
  // echo: where the lines go; null prints nothing.
  EchoedPort(Scheduler& scheduler, VirtualDrives& drives, std::ostream* echo);

  void PutBlock(const std::uint8_t* data, std::size_t count) override;
  using DevicePort::PutBlock;

 private:
  void EchoLine(char direction, std::span<const std::uint8_t> bytes);

  Scheduler& scheduler_;
  std::ostream* echo_;
  std::chrono::microseconds start_;
  Subscription data_;
};

}  // namespace corvane
