/*
 * Checks how replies on the serial link are judged. DecodeReply compares the bytes received so far
 * with an ExpectedReply built from the request and reports whether the reply is complete, needs
 * more bytes or is invalid, with the reason in Problem. A complete reply carries the length it
 * used, its registers, their raw bytes and any exception code. ReplyFrameLength predicts a frame's
 * length from what has arrived. ExpectedReply::ForRequest and ReadRegisters build the expectation
 * and refuse requests for which no reply rule exists.
 */
#include "link/rtu_reply.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "link/frames.h"

namespace corvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

// FF 03 06 00 12 00 05 00 01 + CRC: three registers 0012, 0005, 0001.
const Bytes kReadReply = {0xFF, 0x03, 0x06, 0x00, 0x12, 0x00, 0x05, 0x00, 0x01, 0x00, 0xD3};

TEST(DecodeReplyTest, CompleteAnswers) {
  struct Case {
    const char* name;
    Bytes received;
    ExpectedReply expected;
    // The number of bytes the reply uses; this may be fewer than were received, as in the
    // trailing-bytes case.
    std::size_t length;
    std::vector<std::uint16_t> registers;
    // Set only when the station answered with an exception.
    std::optional<std::uint8_t> exception;
  };
  const Case cases[] = {
      {"read 3 registers",
       kReadReply,
       ExpectedReply::ReadRegisters(3),
       11,
       {0x0012, 0x0005, 0x0001},
       {}},
      {"station 11 example",
       {0x11, 0x03, 0x06, 0xAE, 0x41, 0x56, 0x52, 0x43, 0x40, 0x49, 0xAD},
       ExpectedReply::ReadRegisters(3, 0x11),
       11,
       {0xAE41, 0x5652, 0x4340},
       {}},
      {"read 1 register",
       {0xFF, 0x03, 0x02, 0x20, 0x02, 0x09, 0x91},
       ExpectedReply::ReadRegisters(1),
       7,
       {0x2002},
       {}},
      {"exception to a read",
       {0xFF, 0x83, 0x02, 0xA1, 0x01},
       ExpectedReply::ReadRegisters(3),
       5,
       {},
       0x02},
      {"write echo",
       {0xFF, 0x06, 0x71, 0x13, 0x20, 0x02, 0xEE, 0xEC},
       ExpectedReply::WriteRegister(0x7113, 0x2002),
       8,
       {},
       {}},
      {"trailing bytes are not part of it",
       [] {
         // The read reply followed by two more bytes; Length must stay 11 so that a caller can
         // keep the rest for the next frame.
         Bytes b = kReadReply;
         b.push_back(0xFF);
         b.push_back(0x03);
         return b;
       }(),
       ExpectedReply::ReadRegisters(3),
       11,
       {0x0012, 0x0005, 0x0001},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RtuReply reply = DecodeReply(c.received, c.expected);
    EXPECT_EQ(reply.Status, ReplyStatus::Complete) << reply.Problem;
    EXPECT_EQ(reply.Length, c.length);
    EXPECT_EQ(reply.Registers, c.registers);
    EXPECT_EQ(reply.ExceptionCode, c.exception);
    // Data holds the raw register bytes, two per register: six for the three-register reads, none
    // for an exception or an echo.
    EXPECT_EQ(reply.Data.size(), 2 * c.registers.size());
  }
}

// Every proper prefix of a valid reply, from empty up to one byte short, must give NeedMore and
// never Invalid, so a reply arriving in pieces is not refused part way.
TEST(DecodeReplyTest, EveryProperBeginningNeedsMore) {
  const Bytes exception = {0xFF, 0x83, 0x02, 0xA1, 0x01};
  const Bytes echo = {0xFF, 0x06, 0x71, 0x13, 0x20, 0x02, 0xEE, 0xEC};
  const std::pair<Bytes, ExpectedReply> replies[] = {
      {kReadReply, ExpectedReply::ReadRegisters(3)},
      {exception, ExpectedReply::ReadRegisters(3)},
      {echo, ExpectedReply::WriteRegister(0x7113, 0x2002)},
  };
  for (const auto& [bytes, expected] : replies) {
    for (std::size_t n = 0; n < bytes.size(); ++n) {
      // The cast keeps the iterator arithmetic in the signed difference type.
      const Bytes part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
      EXPECT_EQ(DecodeReply(part, expected).Status, ReplyStatus::NeedMore) << n << " bytes";
    }
  }
}

TEST(DecodeReplyTest, InvalidAnswersSayWhy) {
  Bytes badCrc = kReadReply;
  // Flipping the lowest bit of the last byte turns 0xD3 into 0xD2, which the problem text shows as
  // 00D2 against the computed 00D3.
  badCrc.back() ^= 0x01;
  Bytes badData = kReadReply;
  badData[4] = 0x13;  // a corrupted register byte shows as a CRC mismatch
  struct Case {
    Bytes received;
    ExpectedReply expected;
    std::string problemPart;
  };
  // A wrong byte is refused as soon as it arrives: one byte settles a wrong station and two a
  // wrong function; a count of 04 is wrong for one register, which needs 1 × 2 = 02.
  const Case cases[] = {
      {{0x01}, ExpectedReply::ReadRegisters(1), "station 01, expected FF"},
      {{0xFF, 0x04}, ExpectedReply::ReadRegisters(1), "Function 04 in reply, expected 03"},
      {{0xFF, 0x86, 0x02}, ExpectedReply::ReadRegisters(1), "Function 86"},
      {{0xFF, 0x03, 0x04}, ExpectedReply::ReadRegisters(1), "Byte count 04 in reply, expected 02"},
      {badCrc, ExpectedReply::ReadRegisters(3), "CRC 00D2 in reply, computed 00D3"},
      {badData, ExpectedReply::ReadRegisters(3), "CRC"},
      {{0xFF, 0x83, 0x02, 0xA1, 0x00}, ExpectedReply::ReadRegisters(3), "CRC"},
      // A well-formed write reply that does not echo what was written.
      {CompleteFrame("FF0671132003").Bytes, ExpectedReply::WriteRegister(0x7113, 0x2002),
       "echoes register 7113 value 2003, expected register 7113 value 2002"},
  };
  for (const Case& c : cases) {
    const RtuReply reply = DecodeReply(c.received, c.expected);
    // The streamed problemPart labels the case; only part of Problem has to match.
    EXPECT_EQ(reply.Status, ReplyStatus::Invalid) << c.problemPart;
    EXPECT_NE(reply.Problem.find(c.problemPart), std::string::npos) << reply.Problem;
  }
}

// A frame's own header says how long it is, whoever it answers; what it has
// not said yet is taken from the request.
TEST(ReplyFrameLengthTest, ByTheHeaderThenByTheRequest) {
  // A read reply has three header bytes, two bytes per register and two CRC bytes, so read3 gives
  // 3 + 6 + 2 = 11.
  const ExpectedReply read3 = ExpectedReply::ReadRegisters(3);
  const ExpectedReply write = ExpectedReply::WriteRegister(0x0010, 1);
  struct Case {
    const char* name;
    Bytes start;
    ExpectedReply expected;
    std::size_t length;
  };
  // Before the header is in, the request decides the length; once the function byte is in, the
  // frame decides: {0x01, 0x03, 0x02} gives 3 + 2 + 2 = 7 despite read3, function 06 gives a write
  // echo's 8, an exception gives 5 and an unknown function gives 0.
  const Case cases[] = {
      {"nothing yet, a read", {}, read3, 11},
      {"the station alone, a write", {0xFF}, write, 8},
      {"a read whose count is still to come", {0xFF, 0x03}, read3, 11},
      {"a read that counts otherwise", {0x01, 0x03, 0x02}, read3, 7},
      {"a write reply while a read is asked", {0xFF, 0x06}, read3, 8},
      {"an exception", {0xFF, 0x83}, read3, 5},
      {"another station's exception to a write", {0x01, 0x86}, write, 5},
      {"a function no reply of ours has", {0xFF, 0x10, 0x00}, read3, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReplyFrameLength(c.start, c.expected), c.length) << c.name;
  }
}

TEST(ExpectedReplyTest, FromTheRequestSent) {
  // ForRequest reads the station, the function and the register count from the request bytes.
  const ExpectedReply identify = ExpectedReply::ForRequest(CompleteFrame("FF0321100003").Bytes);
  EXPECT_EQ(identify.Station, 0xFF);
  EXPECT_EQ(identify.Function, kReadHoldingRegisters);
  EXPECT_EQ(identify.RegisterCount, 3);

  const Bytes classic = {0x11, 0x03, 0x00, 0x6B, 0x00, 0x03, 0x76, 0x87};
  EXPECT_EQ(ExpectedReply::ForRequest(classic).Station, 0x11);

  const Bytes write = {0xFF, 0x06, 0x71, 0x13, 0x20, 0x02};  // without its CRC
  const ExpectedReply echo = ExpectedReply::ForRequest(write);
  EXPECT_EQ(echo.Function, kWriteSingleRegister);
  EXPECT_EQ(echo.Address, 0x7113);
  EXPECT_EQ(echo.Value, 0x2002);
  // The echo expectation accepts a reply that repeats the same address and value.
  const RtuReply reply = DecodeReply(CompleteFrame("FF0671132002").Bytes, echo);
  EXPECT_EQ(reply.Status, ReplyStatus::Complete);
}

TEST(ExpectedReplyTest, RefusesRequestsWithoutAReplyRule) {
  // Refused: a function with no reply rule, a read too short to hold its count, a read of zero
  // registers, and a count above kMaxReadRegisters.
  EXPECT_THROW(ExpectedReply::ForRequest(Bytes{0xFF, 0x10, 0x71, 0x13, 0x00, 0x01}),
               std::invalid_argument);
  EXPECT_THROW(ExpectedReply::ForRequest(Bytes{0xFF, 0x03, 0x21, 0x10, 0x00}),
               std::invalid_argument);
  EXPECT_THROW(ExpectedReply::ForRequest(Bytes{0xFF, 0x03, 0x21, 0x10, 0x00, 0x00}),
               std::invalid_argument);
  EXPECT_THROW(ExpectedReply::ReadRegisters(kMaxReadRegisters + 1), std::invalid_argument);
}

}  // namespace
}  // namespace corvane
