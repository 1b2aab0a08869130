/*
 * Echoes the port's traffic. Outgoing blocks are printed in PutBlock before DevicePort sends them;
 * incoming blocks are printed through a data subscription, taken only when an echo stream is
 * given. Each line shows the time since construction, a direction mark and the bytes in hex.
 */
#include "cli/echoed_port.h"

#include <cstdio>

#include "link/traffic_log.h"

namespace corvane {

EchoedPort::EchoedPort(Scheduler& scheduler, VirtualDrives& drives, std::ostream* echo)
    : DevicePort(scheduler, drives), scheduler_(scheduler), echo_(echo), start_(scheduler.Now()) {
  if (echo_) {
    data_ = SubscribeData([this](std::span<const std::uint8_t> bytes) { EchoLine('<', bytes); });
  }
}

void EchoedPort::PutBlock(const std::uint8_t* data, std::size_t count) {
  EchoLine('>', {data, count});
  DevicePort::PutBlock(data, count);
}

void EchoedPort::EchoLine(char direction, std::span<const std::uint8_t> bytes) {
  if (!echo_) return;
  const long long us = (scheduler_.Now() - start_).count();
  char time[32];
  // Microseconds are split into milliseconds and a three-digit remainder: 12345 us prints as
  // "12.345 ms", with the whole part right-aligned in ten columns.
  std::snprintf(time, sizeof time, "%10lld.%03lld ms", us / 1000, us % 1000);
  *echo_ << time << "  " << direction << "  " << HexBytes(bytes) << '\n' << std::flush;
}

}  // namespace corvane
