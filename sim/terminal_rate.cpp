#include "sim/terminal_rate.h"

// The kernel's termios2 and the C library's termios cannot share a file.
#if defined(__linux__)
#include <asm/termbits.h>
#include <sys/ioctl.h>
#else
#include <termios.h>
#endif

namespace corvane::sim {

#if defined(__linux__)

int TerminalBaud(int fd) {
  struct termios2 settings {};
  if (ioctl(fd, TCGETS2, &settings) != 0) return 0;
  // The kernel keeps the rate in c_ospeed for the classic constants as well.
  if ((settings.c_cflag & CBAUD) == BOTHER || settings.c_ospeed != 0) {
    return static_cast<int>(settings.c_ospeed);
  }
  switch (settings.c_cflag & CBAUD) {
    case B600:
      return 600;
    case B1200:
      return 1200;
    case B2400:
      return 2400;
    case B4800:
      return 4800;
    case B9600:
      return 9600;
    case B19200:
      return 19200;
    case B38400:
      return 38400;
    case B57600:
      return 57600;
    case B115200:
      return 115200;
    default:
      return 0;
  }
}

#else

int TerminalBaud(int fd) {
  termios settings{};
  if (tcgetattr(fd, &settings) != 0) return 0;
  // Where speed_t holds the rate itself (the BSDs, macOS) it is the number.
  const auto speed = cfgetospeed(&settings);
  return speed == B0 ? 0 : static_cast<int>(speed);
}

#endif

}  // namespace corvane::sim
