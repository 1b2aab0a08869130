/*
 * Sets Linux tty driver flags with ioctl on an already open descriptor. Elsewhere nothing is
 * asked, and the return value says so.
 */
#include "link/qt/line_modes.h"

#ifdef __linux__
#include <linux/serial.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstring>
#endif

namespace corvane {

std::optional<bool> RequestLowLatency(int fd) {
#ifdef __linux__
  serial_struct serial{};
  if (ioctl(fd, TIOCGSERIAL, &serial) != 0) return false;
  // A flag that is already set is reported as granted without a second ioctl.
  if (serial.flags & ASYNC_LOW_LATENCY) return true;
  serial.flags |= ASYNC_LOW_LATENCY;
  return ioctl(fd, TIOCSSERIAL, &serial) == 0;
#else
  (void)fd;
  return std::nullopt;
#endif
}

std::string EnableRs485(int fd) {
#ifdef __linux__
  serial_rs485 rs485{};
  rs485.flags = SER_RS485_ENABLED | SER_RS485_RTS_ON_SEND;
  if (ioctl(fd, TIOCSRS485, &rs485) == 0) return {};
  const int error = errno;
  // ENOTTY and EINVAL mean the driver has no RS-485 mode. Other errors report their errno text.
  if (error == ENOTTY || error == EINVAL) return kNoRs485Mode;
  return std::string("cannot switch to RS-485 mode: ") + std::strerror(error);
#else
  (void)fd;
  return "RS-485 mode is set by the adapter's own driver on this system: leave RS-485 mode off";
#endif
}

}  // namespace corvane
