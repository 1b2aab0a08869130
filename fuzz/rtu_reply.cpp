// Reply completeness and decoding: received bytes judged against one request,
// byte by byte as they arrive, through the reply buffer and its hex view.
//
// Properties: a reply becomes Complete exactly when its last byte arrives and
// stays so (bytes after it change nothing); Invalid never turns valid again; a
// Complete reply reads nothing beyond its own bytes and its fields are those
// bytes; a CRC-good frame built for the request decodes to what was put in,
// and the same frame with one byte changed never decodes as Complete.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include "fuzz_check.h"
#include "link/reply_buffer.h"
#include "link/rtu_reply.h"

namespace {

using corvane::DecodeReply;
using corvane::ExpectedReply;
using corvane::ReplyStatus;
using corvane::RtuReply;

// Written here from the Modbus definition, not taken from the link code.
std::uint16_t ReferenceCrc(const std::uint8_t* bytes, std::size_t count) {
  std::uint32_t crc = 0xFFFF;
  for (std::size_t n = 0; n < count; ++n) {
    crc ^= bytes[n];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1u) ? 0xA001u : 0u);
  }
  return static_cast<std::uint16_t>(crc);
}

void AppendCrc(std::vector<std::uint8_t>& frame) {
  const std::uint16_t crc = ReferenceCrc(frame.data(), frame.size());
  frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
  frame.push_back(static_cast<std::uint8_t>(crc >> 8));
}

std::uint16_t Word(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

// What a Complete reply must say about the first reply.Length bytes.
void CheckComplete(const RtuReply& reply, const std::vector<std::uint8_t>& received,
                   const ExpectedReply& expected) {
  const std::size_t length = reply.Length;
  CORVANE_FUZZ_CHECK(length >= 5 && length <= received.size(), "length %zu of %zu", length,
                     received.size());
  const std::vector<std::uint8_t> frame(received.begin(),
                                        received.begin() + static_cast<std::ptrdiff_t>(length));
  CORVANE_FUZZ_CHECK(ReferenceCrc(frame.data(), length) == 0, "a Complete frame has a bad CRC");
  CORVANE_FUZZ_CHECK(frame[0] == expected.Station, "station %02X", frame[0]);
  CORVANE_FUZZ_CHECK(reply.Problem.empty(), "problem on a Complete reply");
  if (reply.IsException()) {
    CORVANE_FUZZ_CHECK(frame[1] == (expected.Function | corvane::kExceptionFlag) && length == 5,
                       "exception reply of %zu bytes", length);
    CORVANE_FUZZ_CHECK(*reply.ExceptionCode == frame[2], "exception code");
    CORVANE_FUZZ_CHECK(reply.Data.empty() && reply.Registers.empty(), "data on an exception");
    return;
  }
  CORVANE_FUZZ_CHECK(frame[1] == expected.Function, "function %02X", frame[1]);
  if (expected.Function == corvane::kWriteSingleRegister) {
    CORVANE_FUZZ_CHECK(length == 8, "write reply of %zu bytes", length);
    CORVANE_FUZZ_CHECK(Word(frame, 2) == expected.Address && Word(frame, 4) == expected.Value,
                       "a write reply must echo the request");
    return;
  }
  CORVANE_FUZZ_CHECK(length == 5 + 2u * expected.RegisterCount, "read reply of %zu bytes", length);
  CORVANE_FUZZ_CHECK(reply.Data.size() == 2u * expected.RegisterCount, "data size");
  CORVANE_FUZZ_CHECK(reply.Registers.size() == expected.RegisterCount, "register count");
  for (std::size_t k = 0; k < reply.Data.size(); ++k) {
    CORVANE_FUZZ_CHECK(reply.Data[k] == frame[3 + k], "data byte %zu", k);
  }
  for (std::size_t k = 0; k < reply.Registers.size(); ++k) {
    CORVANE_FUZZ_CHECK(reply.Registers[k] == Word(frame, 3 + 2 * k), "register %zu", k);
  }
}

// Feeds received one byte more at a time, as a port would deliver it.
void CheckArrival(const std::vector<std::uint8_t>& received, const ExpectedReply& expected) {
  bool invalid = false;
  std::optional<RtuReply> complete;
  for (std::size_t size = 0; size <= received.size(); ++size) {
    const RtuReply reply = DecodeReply(std::span(received.data(), size), expected);
    switch (reply.Status) {
      case ReplyStatus::NeedMore:
        CORVANE_FUZZ_CHECK(!invalid && !complete, "NeedMore after Invalid or Complete at %zu",
                           size);
        CORVANE_FUZZ_CHECK(reply.Length == 0 && reply.Problem.empty(), "NeedMore with results");
        break;
      case ReplyStatus::Invalid:
        CORVANE_FUZZ_CHECK(!complete, "Invalid after Complete at %zu", size);
        CORVANE_FUZZ_CHECK(!reply.Problem.empty(), "Invalid without a problem");
        invalid = true;
        break;
      case ReplyStatus::Complete:
        CORVANE_FUZZ_CHECK(!invalid, "Complete after Invalid at %zu", size);
        if (!complete) {
          CORVANE_FUZZ_CHECK(reply.Length == size, "Complete at %zu bytes with length %zu", size,
                             reply.Length);
          CheckComplete(reply, received, expected);
          complete = reply;
        } else {
          CORVANE_FUZZ_CHECK(reply.Length == complete->Length && reply.Data == complete->Data &&
                                 reply.ExceptionCode == complete->ExceptionCode,
                             "bytes after a complete reply changed it");
        }
        break;
    }
  }
}

// The two views of the buffer describe the same bytes, whatever the chunking.
void CheckBuffer(const std::vector<std::uint8_t>& received, FuzzedDataProvider& input) {
  corvane::ReplyBuffer buffer;
  std::size_t at = 0;
  while (at < received.size()) {
    const std::size_t chunk =
        std::min(received.size() - at, input.ConsumeIntegralInRange<std::size_t>(1, 16));
    buffer.Append(received.data() + at, chunk);
    at += chunk;
  }
  CORVANE_FUZZ_CHECK(buffer.Size() == received.size(), "buffer size");
  const std::string& hex = buffer.ReplyHex();
  CORVANE_FUZZ_CHECK(hex.size() == 4 * received.size(), "hex size %zu", hex.size());
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (std::size_t k = 0; k < received.size(); ++k) {
    CORVANE_FUZZ_CHECK(static_cast<std::uint8_t>(buffer.ReplyRaw()[k]) == received[k], "raw %zu",
                       k);
    CORVANE_FUZZ_CHECK(hex[4 * k] == '\\' && hex[4 * k + 1] == 'x' &&
                           hex[4 * k + 2] == kDigits[received[k] >> 4] &&
                           hex[4 * k + 3] == kDigits[received[k] & 0xF],
                       "hex of byte %zu", k);
  }
  buffer.Clear();
  CORVANE_FUZZ_CHECK(buffer.Empty() && buffer.ReplyHex().empty(), "Clear left bytes");
}

// A frame the drive would send for expected, built from the input's bytes.
std::vector<std::uint8_t> GoodFrame(const ExpectedReply& expected, bool exception,
                                    FuzzedDataProvider& input) {
  std::vector<std::uint8_t> frame{expected.Station, expected.Function};
  if (exception) {
    frame[1] |= corvane::kExceptionFlag;
    frame.push_back(input.ConsumeIntegral<std::uint8_t>());
  } else if (expected.Function == corvane::kWriteSingleRegister) {
    for (std::uint16_t word : {expected.Address, expected.Value}) {
      frame.push_back(static_cast<std::uint8_t>(word >> 8));
      frame.push_back(static_cast<std::uint8_t>(word & 0xFF));
    }
  } else {
    frame.push_back(static_cast<std::uint8_t>(2 * expected.RegisterCount));
    for (int k = 0; k < 2 * expected.RegisterCount; ++k) {
      frame.push_back(input.ConsumeIntegral<std::uint8_t>());
    }
  }
  AppendCrc(frame);
  return frame;
}

void CheckRoundTrip(const ExpectedReply& expected, FuzzedDataProvider& input) {
  const bool exception = input.ConsumeBool();
  std::vector<std::uint8_t> frame = GoodFrame(expected, exception, input);
  const RtuReply reply = DecodeReply(frame, expected);
  CORVANE_FUZZ_CHECK(reply.Status == ReplyStatus::Complete, "a CRC-good frame is %s",
                     reply.Problem.c_str());
  CheckComplete(reply, frame, expected);
  CORVANE_FUZZ_CHECK(reply.Length == frame.size(), "length %zu of %zu", reply.Length, frame.size());

  // CRC-16 finds every change of a single byte.
  const auto at = input.ConsumeIntegralInRange<std::size_t>(0, frame.size() - 1);
  const auto flip = input.ConsumeIntegralInRange<std::uint8_t>(1, 255);
  frame[at] ^= flip;
  const RtuReply damaged = DecodeReply(frame, expected);
  CORVANE_FUZZ_CHECK(damaged.Status != ReplyStatus::Complete,
                     "byte %zu changed by %02X still decodes as Complete", at, flip);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::uint8_t station = input.ConsumeBool() ? 0xFF : input.ConsumeIntegral<std::uint8_t>();
  ExpectedReply expected;
  switch (input.ConsumeIntegralInRange<int>(0, 2)) {
    case 0:
      expected = ExpectedReply::ReadRegisters(
          input.ConsumeIntegralInRange<std::uint16_t>(1, corvane::kMaxReadRegisters), station);
      break;
    case 1:
      expected = ExpectedReply::WriteRegister(input.ConsumeIntegral<std::uint16_t>(),
                                              input.ConsumeIntegral<std::uint16_t>(), station);
      break;
    default: {
      // A request as sent: either an answerable one or a documented refusal.
      const std::vector<std::uint8_t> request =
          input.ConsumeBytes<std::uint8_t>(input.ConsumeBool() ? 6 : 8);
      try {
        expected = ExpectedReply::ForRequest(request);
      } catch (const std::invalid_argument&) {
        return 0;
      }
      CORVANE_FUZZ_CHECK(expected.Station == request[0] && expected.Function == request[1],
                         "station or function not taken from the request");
      break;
    }
  }
  if (input.ConsumeBool()) {
    CheckRoundTrip(expected, input);
    return 0;
  }
  // The rest of the input chooses how the buffer receives the bytes.
  const std::vector<std::uint8_t> received =
      input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(0, 512));
  CheckArrival(received, expected);
  CheckBuffer(received, input);
  return 0;
}
