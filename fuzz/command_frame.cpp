// Command frames: CommandFrame text (hex digits, or any characters the way
// HexPairToByte converts them) completed with its CRC and cut into bytes.
//
// Properties: CompleteFrame refuses exactly the empty, odd and too long texts;
// otherwise the bytes are the text's digit pairs followed by a CRC that the
// virtual drive's own CRC code accepts, the text ends in the CRC's digits, and
// the drive's request framer cuts the bytes back into the same frame. A frame
// built from station, function and two words carries them in wire order.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "link/frames.h"
#include "link/rtu_reply.h"
#include "sim/request_framer.h"
#include "sim/sim_crc.h"

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

// The documented conversion: below ':' counts from '0', the rest from 'A' - 10,
// all modulo 256.
std::uint8_t ReferencePair(char high, char low) {
  const auto value = [](char c) {
    const int code = static_cast<unsigned char>(c);
    return code < ':' ? code - '0' : code - 'A' + 10;
  };
  return static_cast<std::uint8_t>((value(high) * 16 + value(low)) & 0xFF);
}

std::string HexOf(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  for (std::uint8_t b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 0xF];
  }
  return text;
}

void CheckCompleted(const std::string& commandFrame, const corvane::CompletedFrame& frame) {
  const std::size_t requestBytes = commandFrame.size() / 2;
  CORVANE_FUZZ_CHECK(frame.Bytes.size() == requestBytes + 2, "%zu bytes for %zu digits",
                     frame.Bytes.size(), commandFrame.size());
  for (std::size_t k = 0; k < requestBytes; ++k) {
    CORVANE_FUZZ_CHECK(
        frame.Bytes[k] == ReferencePair(commandFrame[2 * k], commandFrame[2 * k + 1]), "byte %zu",
        k);
  }
  CORVANE_FUZZ_CHECK(corvane::sim::CrcMatches(frame.Bytes), "the drive rejects the CRC");
  CORVANE_FUZZ_CHECK(frame.Text.size() == commandFrame.size() + 4 &&
                         frame.Text.compare(0, commandFrame.size(), commandFrame) == 0,
                     "text is not the command frame and four digits");
  const std::vector<std::uint8_t> crc(frame.Bytes.end() - 2, frame.Bytes.end());
  CORVANE_FUZZ_CHECK(frame.Text.substr(commandFrame.size()) == HexOf(crc),
                     "CRC digits %s in the text", frame.Text.c_str());

  // The drive hears the same frame: a read or write request in one piece,
  // anything else at the silence after it.
  corvane::sim::RequestFramer framer;
  auto frames = framer.Feed(frame.Bytes.data(), frame.Bytes.size());
  if (auto rest = framer.Flush()) frames.push_back(*rest);
  std::vector<std::uint8_t> joined;
  for (const auto& piece : frames) joined.insert(joined.end(), piece.begin(), piece.end());
  CORVANE_FUZZ_CHECK(joined == frame.Bytes, "the framer lost or added bytes");
  const bool standard =
      frame.Bytes.size() == 8 && (frame.Bytes[1] == 0x03 || frame.Bytes[1] == 0x06);
  if (standard) CORVANE_FUZZ_CHECK(frames.size() == 1, "a request cut into %zu", frames.size());
}

void CheckText(const std::string& commandFrame) {
  bool refused = false;
  corvane::CompletedFrame frame;
  try {
    frame = corvane::CompleteFrame(commandFrame);
  } catch (const corvane::FrameError& error) {
    refused = true;
    CORVANE_FUZZ_CHECK(std::string(error.what()).size() < 200, "an unbounded message");
  }
  const bool bad = commandFrame.empty() || commandFrame.size() % 2 != 0 ||
                   commandFrame.size() > corvane::kMaxCommandFrameDigits;
  CORVANE_FUZZ_CHECK(refused == bad, "%zu digits %s", commandFrame.size(),
                     refused ? "refused" : "accepted");
  if (!refused) CheckCompleted(commandFrame, frame);
}

// station, function and two words written the way the read-out writes them.
void CheckFields(FuzzedDataProvider& input) {
  const auto station = input.ConsumeIntegral<std::uint8_t>();
  const auto function =
      input.ConsumeBool() ? corvane::kReadHoldingRegisters : input.ConsumeIntegral<std::uint8_t>();
  const auto first = input.ConsumeIntegral<std::uint16_t>();
  const auto second = input.ConsumeIntegral<std::uint16_t>();
  const std::string text =
      corvane::IntToRadixText(station, 16, 2) + corvane::IntToRadixText(function, 16, 2) +
      corvane::IntToRadixText(first, 16, 4) + corvane::IntToRadixText(second, 16, 4);
  const corvane::CompletedFrame frame = corvane::CompleteFrame(text);
  CheckCompleted(text, frame);
  const std::vector<std::uint8_t> request{station,
                                          function,
                                          static_cast<std::uint8_t>(first >> 8),
                                          static_cast<std::uint8_t>(first & 0xFF),
                                          static_cast<std::uint8_t>(second >> 8),
                                          static_cast<std::uint8_t>(second & 0xFF)};
  CORVANE_FUZZ_CHECK(std::equal(request.begin(), request.end(), frame.Bytes.begin()),
                     "fields out of place in %s", frame.Text.c_str());
  if (function == corvane::kReadHoldingRegisters && second >= 1 &&
      second <= corvane::kMaxReadRegisters) {
    const auto expected = corvane::ExpectedReply::ForRequest(frame.Bytes);
    CORVANE_FUZZ_CHECK(expected.Station == station && expected.RegisterCount == second,
                       "the reply rule does not follow the request");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  switch (input.ConsumeIntegralInRange<int>(0, 2)) {
    case 0: {  // hex digits as the program writes them
      std::string text;
      const auto length = input.ConsumeIntegralInRange<std::size_t>(0, 40);
      for (std::size_t k = 0; k < length && input.remaining_bytes() > 0; ++k) {
        text += kDigits[input.ConsumeIntegral<std::uint8_t>() & 0xF];
      }
      CheckText(text);
      break;
    }
    case 1:  // any characters
      CheckText(input.ConsumeRandomLengthString(48));
      break;
    default:
      CheckFields(input);
      break;
  }
  return 0;
}
