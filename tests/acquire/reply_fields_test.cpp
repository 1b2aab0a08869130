// Reading numbers at ReplyHex positions, and the identification reply.

#include <gtest/gtest.h>

#include "acquire/drive_identity.h"
#include "acquire/reply_fields.h"
#include "eds/eds_document.h"
#include "reply_bytes.h"

namespace corvane {
namespace {

using acquiretest::BufferOf;
using acquiretest::ReadReply;

TEST(ReadReplyField, SkipsTheNextBytesPrefixBetweenDigits) {
  const ReplyBuffer buffer = BufferOf({0xFF, 0x03, 0x1E, 0x00, 0x64});
  ASSERT_EQ(buffer.ReplyHex().size(), 20u);
  struct Case {
    std::size_t position;
    int digits;
    std::uint32_t value;
  };
  for (const Case& c : {Case{15, 4, 100}, Case{15, 3, 6}, Case{19, 2, 0x64}, Case{20, 1, 4},
                        Case{3, 2, 0xFF}, Case{11, 2, 0x1E}, Case{3, 4, 0xFF03}}) {
    SCOPED_TRACE(testing::Message() << c.position << "/" << c.digits);
    EXPECT_EQ(ReadReplyField(buffer.ReplyHex(), c.position, c.digits), c.value);
  }
}

TEST(ReadReplyField, PositionPastTheEndIsAClearError) {
  const ReplyBuffer buffer = BufferOf({0xFF, 0x03, 0x1E, 0x00, 0x64});
  EXPECT_THROW(ReadReplyField(buffer.ReplyHex(), 21, 1), DecodeError);
  // The last digit of a 4-digit field lies 5 characters on.
  EXPECT_THROW(ReadReplyField(buffer.ReplyHex(), 16, 4), DecodeError);
  try {
    ReadReplyField(buffer.ReplyHex(), 47, 4);
    FAIL() << "no error";
  } catch (const DecodeError& error) {
    EXPECT_STREQ(error.what(), "The reply is too short: character 47 was needed, it has 20");
  }
}

TEST(DecodeIdentity, EachFamilyReadsItsOwnFields) {
  struct Case {
    const char* name;
    DriveFamily family;
    std::vector<std::uint16_t> registers;
    std::optional<std::uint8_t> series;
    std::uint8_t groups;
    std::uint8_t firmware;
  };
  const Case cases[] = {
      // Series code from byte 4, group count from the low digit of byte 7.
      {"qdr W", DriveFamily::VelkoQdr, {0x0400, 0x000B, 0x0000}, 4, 11, 0},
      {"qdr R", DriveFamily::VelkoQdr, {0x0000, 0x0001, 0x0102}, 0, 1, 0},
      {"qdr high digit ignored", DriveFamily::VelkoQdr, {0x0200, 0x00FB, 0x0000}, 2, 11, 0},
      {"qrt410 count + 1", DriveFamily::OrsolanQrt410, {0x0410, 0x0069, 0x0009, 0}, {}, 8, 105},
      {"qrt410 digit 0 wraps", DriveFamily::OrsolanQrt410, {0x0410, 0x0007, 0x0000, 0}, {}, 255, 7},
      {"hlw620", DriveFamily::OrsolanHlw620, {0x0230, 0x0008}, {}, 8, 0},
      {"px has no groups", DriveFamily::LumetPx, {0x0A00, 0x0005, 0x0100}, {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DriveIdentity identity =
        DecodeIdentity(BufferOf(ReadReply(c.registers)).ReplyHex(), c.family);
    EXPECT_EQ(identity.SeriesCode, c.series);
    EXPECT_EQ(identity.GroupCount, c.groups);
    EXPECT_EQ(identity.Firmware, c.firmware);
  }
}

TEST(DecodeIdentity, SeriesCodeThatIsNoDigitIsAClearError) {
  const std::string hex = BufferOf(ReadReply({0x0A00, 0x0003, 0x0000})).ReplyHex();
  try {
    DecodeIdentity(hex, DriveFamily::VelkoQdr);
    FAIL() << "no error";
  } catch (const DecodeError& error) {
    EXPECT_STREQ(error.what(),
                 "The drive reported the series code A, which is not a decimal digit");
  }
  // Too short for the group count: an error, not a read past the end.
  EXPECT_THROW(
      DecodeIdentity(BufferOf({0xFF, 0x03, 0x02, 0x04, 0x00}).ReplyHex(), DriveFamily::VelkoQdr),
      DecodeError);
}

TEST(DecodeIdentity, SeriesCodesSevenToNineSelectNoSeries) {
  for (std::uint16_t code : {0x0700, 0x0800, 0x0900}) {
    const auto identity =
        DecodeIdentity(BufferOf(ReadReply({code, 3, 0})).ReplyHex(), DriveFamily::VelkoQdr);
    ASSERT_TRUE(identity.SeriesCode.has_value());
    EXPECT_EQ(identity.Series(), nullptr);
  }
}

}  // namespace
}  // namespace corvane
