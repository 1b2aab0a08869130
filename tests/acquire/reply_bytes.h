#pragma once
// Replies built the plain Modbus way for the read-out tests (CRC from the virtual
// drive's own implementation, not the link's).

#include <cstdint>
#include <string>
#include <vector>

#include "link/reply_buffer.h"
#include "sim/sim_crc.h"

namespace corvane::acquiretest {

inline std::vector<std::uint8_t> WithCrc(std::vector<std::uint8_t> frame) {
  sim::AppendCrc(frame);
  return frame;
}

// FF 03 <2n> registers (high byte first) CRC.
inline std::vector<std::uint8_t> ReadReply(const std::vector<std::uint16_t>& registers,
                                           std::uint8_t station = 0xFF) {
  std::vector<std::uint8_t> frame{station, 0x03, static_cast<std::uint8_t>(registers.size() * 2)};
  for (std::uint16_t value : registers) {
    frame.push_back(static_cast<std::uint8_t>(value >> 8));
    frame.push_back(static_cast<std::uint8_t>(value & 0xFF));
  }
  return WithCrc(frame);
}

// Text packed two characters a register, high byte first; width in characters.
inline void AppendText(std::vector<std::uint16_t>& registers, const std::string& text,
                       std::size_t width, char fill) {
  std::string field = text;
  field.resize(width, fill);
  for (std::size_t k = 0; k + 1 < field.size(); k += 2) {
    registers.push_back(static_cast<std::uint16_t>(static_cast<std::uint8_t>(field[k]) << 8 |
                                                   static_cast<std::uint8_t>(field[k + 1])));
  }
}

inline ReplyBuffer BufferOf(const std::vector<std::uint8_t>& bytes) {
  ReplyBuffer buffer;
  buffer.Append(bytes);
  return buffer;
}

}  // namespace corvane::acquiretest
