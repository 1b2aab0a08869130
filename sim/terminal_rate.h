#pragma once
// The baud rate a program set on a terminal, as the rate it asked for. A client
// may ask for a rate that has no classic speed constant (14400), which only the
// Linux termios2 interface reports; a rate the drive cannot tell reads as 0.

namespace corvane::sim {

// fd: either end of a pseudo-terminal (the master reports the slave's setting).
// 0 when the rate cannot be read or is not a whole number of baud.
int TerminalBaud(int fd);

}  // namespace corvane::sim
