#pragma once
// Pure codec for the replies to the program's requests: whether the bytes received
// so far hold a complete, valid answer to what was asked, and what it says.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "link/modbus_timing.h"

namespace corvane {

inline constexpr std::uint8_t kReadHoldingRegisters = 0x03;
inline constexpr std::uint8_t kWriteSingleRegister = 0x06;
// Set in the function byte of an exception reply.
inline constexpr std::uint8_t kExceptionFlag = 0x80;
// The most registers one read may ask for (the reply's byte count is one byte).
inline constexpr std::uint16_t kMaxReadRegisters = 125;

// What a reply must look like to answer one request.
struct ExpectedReply {
  std::uint8_t Station = modbus_timing::kStation;
  std::uint8_t Function = kReadHoldingRegisters;
  std::uint16_t RegisterCount = 0;  // function 03: registers asked for
  std::uint16_t Address = 0;        // function 06: register written, echoed back
  std::uint16_t Value = 0;          // function 06: value written, echoed back

  // Throw std::invalid_argument for a count outside 1..kMaxReadRegisters.
  static ExpectedReply ReadRegisters(std::uint16_t count,
                                     std::uint8_t station = modbus_timing::kStation);
  static ExpectedReply WriteRegister(std::uint16_t address, std::uint16_t value,
                                     std::uint8_t station = modbus_timing::kStation);
  // From a request's six bytes, with or without its two CRC bytes. Throws
  // std::invalid_argument for another length or a function other than 03 and 06.
  static ExpectedReply ForRequest(std::span<const std::uint8_t> request);
};

enum class ReplyStatus {
  NeedMore,  // a valid beginning; more bytes are due
  Complete,  // a whole, valid answer (an exception reply is one too)
  Invalid,   // cannot become a valid answer: see Problem
};

struct RtuReply {
  ReplyStatus Status = ReplyStatus::NeedMore;
  // Complete: bytes of the frame including its CRC; bytes after them are not part of it.
  std::size_t Length = 0;
  // Complete exception reply (function | 0x80): the exception code.
  std::optional<std::uint8_t> ExceptionCode;
  // Complete read reply: the register bytes as received, and the same as Registers
  // (high byte first).
  std::vector<std::uint8_t> Data;
  std::vector<std::uint16_t> Registers;
  // Invalid: what is wrong, ready for a message.
  std::string Problem;

  bool IsException() const { return ExceptionCode.has_value(); }
};

// The length, CRC included, of the reply frame that starts with start, of any
// station: by its function byte and, for a read, its byte count; what start
// does not say yet (it has fewer than two bytes, or a read's count is still to
// come) is taken from what expected asks. 0 for a function no reply of ours has.
std::size_t ReplyFrameLength(std::span<const std::uint8_t> start, const ExpectedReply& expected);

// Judges received (oldest byte first) as the answer to expected. Wrong station,
// wrong function, a byte count that does not match the request, a write reply
// that does not echo the request, and a bad CRC are Invalid.
RtuReply DecodeReply(std::span<const std::uint8_t> received, const ExpectedReply& expected);

// Readable name of a Modbus exception code, e.g. 02 "illegal data address".
std::string ExceptionCodeText(std::uint8_t code);

}  // namespace corvane
