#pragma once
// The driver settings of a real serial line that QSerialPort does not offer:
// low-latency delivery and RS-485 mode (Linux; elsewhere nothing is asked).

#include <optional>
#include <string>

namespace corvane {

// Asks the driver of the open tty for low-latency delivery. true granted,
// false refused (a pseudo-terminal, a driver without the setting); empty where
// the system has no such request.
std::optional<bool> RequestLowLatency(int fd);

// Puts the open tty in RS-485 mode, the transmitter on while sending. Returns
// the reason it could not, empty when done.
std::string EnableRs485(int fd);

// The message for a port whose driver has no RS-485 mode.
inline constexpr const char* kNoRs485Mode =
    "this port has no RS-485 mode in its driver: use an adapter that switches by itself, or "
    "leave RS-485 mode off";

}  // namespace corvane
