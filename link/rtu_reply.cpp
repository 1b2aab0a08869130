/*
 * Decodes Modbus RTU replies to read-holding-registers (03) and write-single-register (06)
 * requests from the bytes received so far. An ExpectedReply says what an answer must carry; it is
 * built from arguments or parsed from the request bytes. ReplyFrameLength sizes a frame from its
 * first bytes. DecodeReply checks, in order, the station, the function, a read's byte count, the
 * length, the CRC and a write's echo, and returns NeedMore until the bytes it needs have arrived.
 * The helpers in the unnamed namespace build hex text, big-endian words and Invalid results.
 */
#include "link/rtu_reply.h"

#include <stdexcept>
#include <utility>

#include "link/frames.h"

namespace corvane {
namespace {

constexpr std::size_t kCrcBytes = 2;
constexpr std::size_t kExceptionReplyBytes = 3 + kCrcBytes;  // station, function, code
constexpr std::size_t kWriteReplyBytes = 6 + kCrcBytes;      // echo of the request

std::string Hex2(std::uint32_t value) {
  return IntToRadixText(static_cast<std::int32_t>(value), 16, 2);
}
std::string Hex4(std::uint32_t value) {
  return IntToRadixText(static_cast<std::int32_t>(value), 16, 4);
}

// Modbus sends register values high byte first: Word(0x12, 0x34) is 0x1234.
std::uint16_t Word(std::uint8_t high, std::uint8_t low) {
  return static_cast<std::uint16_t>(high << 8 | low);
}

RtuReply Invalid(std::string problem) {
  RtuReply reply;
  reply.Status = ReplyStatus::Invalid;
  reply.Problem = std::move(problem);
  return reply;
}

// The CRC of the first length - 2 bytes must be in the last two, low byte first.
bool CrcMatches(std::span<const std::uint8_t> frame, std::string& problem) {
  const auto body = static_cast<std::uint8_t>(frame.size() - kCrcBytes);
  const std::uint16_t computed = Crc16(frame.data(), body);  // wire order in one value
  const std::uint16_t received = Word(frame[body], frame[body + 1]);
  if (computed == received) return true;
  // problem is written only on a mismatch; on a match it keeps whatever it held.
  problem = "CRC " + Hex4(received) + " in reply, computed " + Hex4(computed);
  return false;
}

}  // namespace

ExpectedReply ExpectedReply::ReadRegisters(std::uint16_t count, std::uint8_t station) {
  if (count == 0 || count > kMaxReadRegisters) {
    throw std::invalid_argument("A read asks for 1 to " + std::to_string(kMaxReadRegisters) +
                                " registers, not " + std::to_string(count));
  }
  ExpectedReply expected;
  expected.Station = station;
  expected.Function = kReadHoldingRegisters;
  expected.RegisterCount = count;
  return expected;
}

ExpectedReply ExpectedReply::WriteRegister(std::uint16_t address, std::uint16_t value,
                                           std::uint8_t station) {
  ExpectedReply expected;
  expected.Station = station;
  expected.Function = kWriteSingleRegister;
  expected.Address = address;
  expected.Value = value;
  return expected;
}

ExpectedReply ExpectedReply::ForRequest(std::span<const std::uint8_t> request) {
  // Both lengths are accepted so a request can be passed before or after its CRC is appended; the
  // CRC itself is not checked here.
  if (request.size() != 6 && request.size() != 6 + kCrcBytes) {
    throw std::invalid_argument("A request has 6 bytes (8 with its CRC), not " +
                                std::to_string(request.size()));
  }
  // Bytes 2–3 and 4–5 are read as big-endian words. For 03 the second word is the register count;
  // for 06 the first is the address and the second the value. A read request asking for 0
  // registers throws through ReadRegisters.
  const std::uint16_t first = Word(request[2], request[3]);
  const std::uint16_t second = Word(request[4], request[5]);
  switch (request[1]) {
    case kReadHoldingRegisters:
      return ReadRegisters(second, request[0]);
    case kWriteSingleRegister:
      return WriteRegister(first, second, request[0]);
    default:
      throw std::invalid_argument("No reply rule for function " + Hex2(request[1]));
  }
}

std::size_t ReplyFrameLength(std::span<const std::uint8_t> start, const ExpectedReply& expected) {
  // For a read of 10 registers, asked is 3 + 20 + 2 = 25 bytes; a write reply is always 8.
  const std::size_t asked = expected.Function == kReadHoldingRegisters
                                ? 3 + 2u * expected.RegisterCount + kCrcBytes
                                : kWriteReplyBytes;
  if (start.size() < 2) return asked;
  const std::uint8_t function = start[1];
  // An exception reply is 5 bytes whatever function it answers, so it is tested before the
  // function cases.
  if ((function & kExceptionFlag) != 0) return kExceptionReplyBytes;
  if (function == kWriteSingleRegister) return kWriteReplyBytes;
  if (function == kReadHoldingRegisters) {
    // Once the count byte is in, the frame's own count wins over the asked one, so a frame from
    // another station or read can still be measured and skipped.
    return start.size() >= 3 ? 3 + std::size_t{start[2]} + kCrcBytes : asked;
  }
  return 0;
}

RtuReply DecodeReply(std::span<const std::uint8_t> received, const ExpectedReply& expected) {
  RtuReply reply;  // NeedMore
  // Each check runs only once the bytes it needs are in, so a short but consistent prefix gives
  // NeedMore and the caller calls again with more bytes.
  if (received.empty()) return reply;
  if (received[0] != expected.Station) {
    return Invalid("Reply from station " + Hex2(received[0]) + ", expected " +
                   Hex2(expected.Station));
  }
  if (received.size() < 2) return reply;

  const std::uint8_t function = received[1];
  // Both the function asked and its exception form pass (for 03, that is 0x83); any other function
  // byte makes the reply Invalid.
  if (function != expected.Function && function != (expected.Function | kExceptionFlag)) {
    return Invalid("Function " + Hex2(function) + " in reply, expected " + Hex2(expected.Function));
  }
  if (function == kReadHoldingRegisters) {
    // The byte count is compared before the length is taken, so a frame whose count disagrees with
    // the request is rejected without waiting for all its bytes.
    if (received.size() < 3) return reply;
    if (received[2] != 2u * expected.RegisterCount) {
      return Invalid("Byte count " + Hex2(received[2]) + " in reply, expected " +
                     Hex2(2u * expected.RegisterCount) + " for " +
                     std::to_string(expected.RegisterCount) + " registers");
    }
  }
  const std::size_t length = ReplyFrameLength(received, expected);
  if (length == 0) return Invalid("No reply rule for function " + Hex2(function));
  if (received.size() < length) return reply;

  // Bytes after length are left out of the CRC and the result; Length tells the caller how many
  // bytes to consume.
  const auto frame = received.first(length);
  std::string problem;
  if (!CrcMatches(frame, problem)) return Invalid(problem);

  if (function & kExceptionFlag) {
    // Only the exception code is carried; Data and Registers stay empty.
    reply.ExceptionCode = frame[2];
  } else if (function == kWriteSingleRegister) {
    const std::uint16_t address = Word(frame[2], frame[3]);
    const std::uint16_t value = Word(frame[4], frame[5]);
    if (address != expected.Address || value != expected.Value) {
      return Invalid("Write reply echoes register " + Hex4(address) + " value " + Hex4(value) +
                     ", expected register " + Hex4(expected.Address) + " value " +
                     Hex4(expected.Value));
    }
  } else {
    reply.Data.assign(frame.begin() + 3, frame.end() - kCrcBytes);
    // Data has an even size here because the byte count matched 2 × RegisterCount: for 3
    // registers, 6 bytes give 3 words.
    for (std::size_t n = 0; n + 1 < reply.Data.size(); n += 2) {
      reply.Registers.push_back(Word(reply.Data[n], reply.Data[n + 1]));
    }
  }
  reply.Status = ReplyStatus::Complete;
  reply.Length = length;
  return reply;
}

std::string ExceptionCodeText(std::uint8_t code) {
  switch (code) {
    case 0x01:
      return "illegal function";
    case 0x02:
      return "illegal data address";
    case 0x03:
      return "illegal data value";
    case 0x04:
      return "server device failure";
    case 0x05:
      return "acknowledge";
    case 0x06:
      return "server device busy";
    case 0x08:
      return "memory parity error";
    case 0x0A:
      return "gateway path unavailable";
    case 0x0B:
      return "gateway target device failed to respond";
    default:
      // Codes without a name, such as 0x07, fall back to their two-digit hex value.
      return "exception code " + Hex2(code);
  }
}

}  // namespace corvane
