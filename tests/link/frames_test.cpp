/*
 * Tests the frame helpers. CompleteFrame turns a hex command text into its bytes plus a two-byte
 * CRC, and also returns the matching text. SendCommandFrame checks the text and then writes the
 * completed frame to a port. The tests pin down the digit, CRC and radix helpers beneath them case
 * by case. The send tests use a fake port driven by a manual scheduler; the fixture opens it in
 * SetUp, and the port records each write as one byte vector for comparison with the worked frames.
 */
#include "link/frames.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fake_serial_port.h"
#include "manual_scheduler.h"

namespace corvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One frame written three ways: the hex text that is sent, that text with four CRC digits
// appended, and the bytes on the wire. The last two wire bytes are the CRC, in the same order as
// the last four text digits.
struct WorkedFrame {
  const char* commandFrame;
  const char* completedText;
  Bytes wire;
};

// Both the completion test and the sending test read this table, so they must agree on the CRC
// bytes of every frame.
const WorkedFrame kWorkedFrames[] = {
    {"FF0321100003", "FF03211000031BEC", {0xFF, 0x03, 0x21, 0x10, 0x00, 0x03, 0x1B, 0xEC}},
    {"FF0323000004", "FF03230000045A53", {0xFF, 0x03, 0x23, 0x00, 0x00, 0x04, 0x5A, 0x53}},
    {"FF0321100002", "FF0321100002DA2C", {0xFF, 0x03, 0x21, 0x10, 0x00, 0x02, 0xDA, 0x2C}},
    {"FF0321010002", "FF03210100028A29", {0xFF, 0x03, 0x21, 0x01, 0x00, 0x02, 0x8A, 0x29}},
};

class SendCommandFrameTest : public ::testing::Test {
 protected:
  // Opened before each test, so the only send that fails on the port is in the test that closes
  // the port itself.
  void SetUp() override { port.Open(); }
  fakes::ManualScheduler scheduler;
  fakes::FakeSerialPort port{scheduler};
};

TEST(CompleteFrameTest, WorkedFramesGetTheirCrcLowByteFirst) {
  for (const WorkedFrame& worked : kWorkedFrames) {
    SCOPED_TRACE(worked.commandFrame);
    const CompletedFrame frame = CompleteFrame(worked.commandFrame);
    EXPECT_EQ(frame.Text, worked.completedText);
    EXPECT_EQ(frame.Bytes, worked.wire);
  }
}

TEST_F(SendCommandFrameTest, WritesEachWorkedFrameAsOneBlock) {
  // One write per call: the count check below fails if a frame is split across writes or two
  // frames are merged into one.
  for (const WorkedFrame& worked : kWorkedFrames) SendCommandFrame(port, worked.commandFrame);
  ASSERT_EQ(port.writes.size(), std::size(kWorkedFrames));
  for (std::size_t n = 0; n < port.writes.size(); ++n)
    EXPECT_EQ(port.writes[n], kWorkedFrames[n].wire);
}

TEST_F(SendCommandFrameTest, RefusesFramesThatCannotBeSentSoundlyAndWritesNothing) {
  // The second case below shows that kMaxCommandFrameDigits is 34 here; adding two digits gives
  // the refused 36-digit case.
  const std::string longest(kMaxCommandFrameDigits, '0');
  struct Case {
    std::string frame;
    std::string messagePart;
  };
  const Case cases[] = {
      {"FF032110000", "odd number of digits (11)"},
      {longest + "00", "36 digits; at most 34"},
      {std::string(300, 'A'), "300 digits"},
      {"", "empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    try {
      SendCommandFrame(port, c.frame);
      // Reached only when no exception was thrown; any other exception type leaves the loop and
      // fails the test.
      ADD_FAILURE() << "no FrameError";
    } catch (const FrameError& error) {
      EXPECT_NE(std::string(error.what()).find(c.messagePart), std::string::npos) << error.what();
    }
  }
  // Every refusal happens before the port is touched, so no partial frame reaches the wire.
  EXPECT_TRUE(port.writes.empty());

  // 34 digits is the largest frame the buffer holds: 17 request bytes and the CRC.
  SendCommandFrame(port, longest);
  ASSERT_EQ(port.writes.size(), 1u);
  // 34 digits give 17 bytes, and the 2 CRC bytes make 19.
  EXPECT_EQ(port.writes[0].size(), 19u);
}

TEST_F(SendCommandFrameTest, PassesThePortsErrorOn) {
  port.Close();
  // Writing to a closed fake port throws, and SendCommandFrame lets that error propagate as
  // PortError.
  EXPECT_THROW(SendCommandFrame(port, "FF0321010002"), PortError);
}

TEST(CompleteFrameTest, OtherCharactersFollowTheDigitRuleInFrameAndCrc) {
  // Lowercase is not rejected: "ff" is 1F by the digit rule, and the CRC is
  // computed over the bytes as converted.
  const CompletedFrame frame = CompleteFrame("ff0321100003");
  // Twelve digits make six bytes; the CRC is recomputed here apart from CompleteFrame, to check
  // it.
  std::uint8_t request[6];
  StrTo8bitInt("ff0321100003", request);
  EXPECT_EQ(request[0], 0x1F);
  const std::uint16_t crc = Crc16(request, 6);
  // The high byte of Crc16's result goes first on the wire, and the text ends with the same four
  // digits in the same order.
  EXPECT_EQ(frame.Bytes,
            (Bytes{0x1F, 0x03, 0x21, 0x10, 0x00, 0x03, static_cast<std::uint8_t>(crc >> 8),
                   static_cast<std::uint8_t>(crc & 0xFF)}));
  EXPECT_EQ(frame.Text, "ff0321100003" + IntToRadixText(crc, 16, 4));
}

TEST(Crc16Test, KnownValuesWithBytesExchanged) {
  const std::string check = "123456789";
  // The expected value is the byte-exchanged form of the CRC of the usual check string.
  EXPECT_EQ(Crc16(reinterpret_cast<const std::uint8_t*>(check.data()), 9), 0x374B);
  // An empty input returns the starting register value, FFFF.
  EXPECT_EQ(Crc16(nullptr, 0), 0xFFFF);
  const Bytes request = {0x11, 0x03, 0x00, 0x6B, 0x00, 0x03};
  EXPECT_EQ(Crc16(request.data(), 6), 0x7687);
}

TEST(HexPairToByteTest, DigitRule) {
  struct Case {
    char high, low;
    std::uint8_t byte;
  };
  // Each character counts as its code minus '0', less 7 more if it is above '9'. The pair then
  // makes high*16+low kept to 8 bits, so "ff" gives 47*16+47 = 799, and 799 mod 256 = 0x1F.
  const Case cases[] = {
      {'0', '0', 0x00}, {'F', 'F', 0xFF}, {'9', 'A', 0x9A},
      {'A', '9', 0xA9}, {'1', 'a', 0x3A},  // lowercase a counts 42: wrong as a low digit
      {'a', '1', 0xA1},                    // ... and right as a high digit (42 * 16 mod 256 = A0)
      {'G', '0', 0x00},                    // G counts 16, which overflows out of the byte
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HexPairToByte(c.high, c.low), c.byte) << c.high << c.low;
  }
}

TEST(StrTo8bitIntTest, WritesOnlyWholePairsAndLeavesTheRest) {
  std::uint8_t bytes[4] = {0x5A, 0x5A, 0x5A, 0x5A};
  // "ABC" fills one byte; the odd C is dropped, so the next byte keeps its 5A.
  StrTo8bitInt("ABC", bytes);
  EXPECT_EQ(bytes[0], 0xAB);
  EXPECT_EQ(bytes[1], 0x5A);

  StrTo8bitInt("7", bytes + 2);
  StrTo8bitInt("", bytes + 2);
  EXPECT_EQ(bytes[2], 0x5A);

  // No 8-bit position counter: a text longer than 255 characters converts fully.
  const std::string longText = std::string(300, '1') + "EF";
  // 302 digits make 151 bytes (indices 0 to 150); the spare slot at 151 shows that nothing is
  // written past the last pair.
  std::vector<std::uint8_t> big(longText.size() / 2 + 1, 0x5A);
  StrTo8bitInt(longText, big.data());
  EXPECT_EQ(big[149], 0x11);
  EXPECT_EQ(big[150], 0xEF);
  EXPECT_EQ(big[151], 0x5A);
}

TEST(IntToRadixTextTest, Table) {
  struct Case {
    std::int32_t value;
    int radix, width;
    const char* text;
  };
  // Width 0 gives the shortest form. A positive width pads with zeros or keeps only the last
  // digits: 300 is 12C, so width 2 gives 2C. Width is capped at 32. Values down to -65536 are
  // written as value plus 65536, so -1 is FFFF.
  const Case cases[] = {
      {0, 16, 2, "00"},
      {0, 16, 0, "0"},
      {5, 16, 2, "05"},
      {26, 16, 2, "1A"},
      {255, 16, 2, "FF"},
      {256, 16, 2, "00"},
      {300, 16, 2, "2C"},
      {300, 16, 0, "12C"},
      {-1, 16, 4, "FFFF"},
      {-65536, 16, 0, "0"},
      {0x7FFFFFFF, 16, 0, "7FFFFFFF"},
      {10, 2, 0, "1010"},
      {35, 36, 0, "Z"},
      {1, 16, 32, "00000000000000000000000000000001"},
      {1, 16, 40, "00000000000000000000000000000001"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IntToRadixText(c.value, c.radix, c.width), c.text)
        << c.value << " radix " << c.radix << " width " << c.width;
  }
}

TEST(IntToRadixTextTest, RefusesArgumentsWithoutADigitForm) {
  // Radix must be from 2 to 36, width must not be negative, and a value below -65536 has no digit
  // form.
  EXPECT_THROW(IntToRadixText(5, 0, 2), std::invalid_argument);  // would divide by zero
  EXPECT_THROW(IntToRadixText(5, 1, 2), std::invalid_argument);
  EXPECT_THROW(IntToRadixText(5, 37, 2), std::invalid_argument);
  EXPECT_THROW(IntToRadixText(5, 16, -1), std::invalid_argument);
  EXPECT_THROW(IntToRadixText(-65537, 16, 4), std::invalid_argument);
}

}  // namespace
}  // namespace corvane
