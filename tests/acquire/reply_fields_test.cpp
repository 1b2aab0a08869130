// Where the fields of the replies lie: the registers the decoders read and the
// ReplyHex character positions they stand at, which agree on every reply the
// built-in drives give; and the identification reply.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "acquire/attribute_decoder.h"
#include "acquire/drive_identity.h"
#include "acquire/family_probe.h"
#include "acquire/reply_fields.h"
#include "eds/eds_document.h"
#include "link/frames.h"
#include "link/rtu_reply.h"
#include "reply_bytes.h"
#include "reply_text_reading.h"
#include "sim/builtin_profiles.h"
#include "sim/drive_model.h"

namespace corvane {
namespace {

using acquiretest::BufferOf;
using acquiretest::ReadHexField;

// The reading of the reply text (its character positions), kept as the
// reference the register reading is held against.
TEST(ReadHexField, SkipsTheNextBytesPrefixBetweenDigits) {
  // ReplyHex writes each byte as four characters, "\x" and two uppercase digits, so 5 bytes give
  // 20 characters and the digits of byte n stand at 4n-1 and 4n. Position 15 with 4 digits reads
  // characters 15, 16, 19 and 20: "00" of byte 4 and "64" of byte 5, giving 0x0064 = 100; with 3
  // digits it stops at "006" = 6.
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
    EXPECT_EQ(ReadHexField(buffer.ReplyHex(), c.position, c.digits), c.value);
  }
}

// Reading past the end throws DecodeError naming the first missing character and the text's
// length.
TEST(ReadHexField, PositionPastTheEndIsAClearError) {
  const ReplyBuffer buffer = BufferOf({0xFF, 0x03, 0x1E, 0x00, 0x64});
  EXPECT_THROW(ReadHexField(buffer.ReplyHex(), 21, 1), DecodeError);
  // The last digit of a 4-digit field lies 5 characters on.
  EXPECT_THROW(ReadHexField(buffer.ReplyHex(), 16, 4), DecodeError);
  try {
    ReadHexField(buffer.ReplyHex(), 47, 4);
    FAIL() << "no error";
  } catch (const DecodeError& error) {
    EXPECT_STREQ(error.what(), "The reply is too short: character 47 was needed, it has 20");
  }
}

// One line of the identity fields for comparing two readings; a missing series code prints -1.
std::string Text(const DriveIdentity& identity) {
  std::ostringstream text;
  text << "series " << (identity.SeriesCode ? int(*identity.SeriesCode) : -1) << ", groups "
       << int(identity.GroupCount) << ", firmware " << int(identity.Firmware);
  return text.str();
}

// One line of every decoded attribute; an unset optional prints "unset", and " illegal" appears
// only when that flag is set.
std::string Text(const DecodedAttributes& a) {
  const auto set = [](const std::optional<std::string>& text) {
    return text ? "\"" + *text + "\"" : std::string("unset");
  };
  std::ostringstream text;
  text << a.Default << " " << a.Max << " " << a.Min << " name " << set(a.Name) << " units "
       << set(a.Units) << " scale " << set(a.Scale) << " attribute " << set(a.Attribute)
       << " signed " << set(a.Signed) << (a.Illegal ? " illegal" : "");
  return text.str();
}

// Both readings give the same text, or both refuse the reply.
void ExpectAgreement(const std::function<std::string()>& byRegisters,
                     const std::function<std::string()>& byText) {
  // Only DecodeError counts as a refusal; any other exception is not caught here and ends the
  // test.
  std::string registers = "refused", text = "refused";
  try {
    registers = byRegisters();
  } catch (const DecodeError&) {
  }
  try {
    text = byText();
  } catch (const DecodeError&) {
  }
  EXPECT_EQ(registers, text);
}

// Each built-in profile runs as a simulated drive and answers every family's identification and,
// for its own family, every group size and attribute request; each reply is read both from its
// registers and from its text.
TEST(ReplyFields, RegistersAndReplyTextAgreeOnEveryReplyOfTheBuiltInDrives) {
  int identifications = 0, groupSizes = 0, attributes = 0;
  for (const std::string& name : sim::BuiltinProfileNames()) {
    SCOPED_TRACE(name);
    const sim::DriveProfile profile = sim::LoadBuiltinProfile(name);
    sim::DriveModel drive(profile, sim::DriveSettings{0, {}, {}});
    // The reply to one request, validated as the exchange engine validates it.
    struct Answer {
      RtuReply Reply;
      ReplyBuffer Text;
    };
    const auto ask = [&](const std::string& command, std::uint16_t count) {
      // The command text is completed into a frame and the drive answers it; the same bytes go to
      // DecodeReply, which expects count registers, and into a ReplyBuffer for the text reading.
      const CompletedFrame frame = CompleteFrame(command);
      const std::vector<std::uint8_t> bytes = drive.Handle(frame.Bytes).Bytes;
      Answer answer{DecodeReply(bytes, ExpectedReply::ReadRegisters(count)), BufferOf(bytes)};
      EXPECT_EQ(answer.Reply.Status, ReplyStatus::Complete) << command;
      return answer;
    };
    const auto fieldsAgree = [&](const Answer& answer) {
      for (const ReplyField& field : acquiretest::kAllReplyFields) {
        SCOPED_TRACE(field.HexPosition);
        // The text goes on with the CRC where the registers end.
        if (field.Register >= answer.Reply.Registers.size()) {
          EXPECT_THROW(ReadField(answer.Reply.Registers, field), DecodeError);
          continue;
        }
        ExpectAgreement(
            [&] { return std::to_string(ReadField(answer.Reply.Registers, field)); },
            [&] { return std::to_string(ReadHexField(answer.Text.ReplyHex(), field)); });
      }
    };

    // Every family's identification request, as the read-out and the
    // detector ask them, to every drive.
    for (const DriveFamily family : kFamilyProbeOrder) {
      SCOPED_TRACE(FamilyName(family));
      const FamilyProfile& rules = ProfileOf(family);
      const Answer answer =
          ask(std::string(rules.IdentificationFrame), rules.IdentificationRegisters);
      // A drive may refuse another family's identification with an exception reply; such replies
      // have no fields to compare and are not counted.
      if (answer.Reply.IsException()) continue;
      ++identifications;
      fieldsAgree(answer);
      ExpectAgreement([&] { return Text(DecodeIdentity(answer.Reply.Registers, family)); },
                      [&] { return Text(acquiretest::HexIdentity(answer.Text, family)); });
    }

    const DriveFamily family = profile.Family;
    const FamilyProfile& rules = ProfileOf(family);
    // The drive's own family is asked once more for the group count and series that the requests
    // below rely on.
    const DriveIdentity identity = DecodeIdentity(
        ask(std::string(rules.IdentificationFrame), rules.IdentificationRegisters).Reply.Registers,
        family);
    // PX drives have no groups, so their check ends with the identification.
    if (family == DriveFamily::LumetPx) continue;
    ASSERT_EQ(identity.GroupCount, profile.Groups.size());
    for (std::uint32_t group = 0; group < identity.GroupCount; ++group) {
      const Answer size = ask(GroupSizeRequest(identity.GroupCount, group), 1);
      ++groupSizes;
      fieldsAgree(size);
      EXPECT_EQ(DecodeGroupSize(size.Reply.Registers, family),
                acquiretest::HexGroupSize(size.Text, family));
      const std::size_t count = profile.Groups[group].Parameters.size();
      for (std::uint32_t index = 0; index < count; ++index) {
        SCOPED_TRACE(testing::Message() << "parameter " << group << "-" << index);
        const Answer reply = ask(AttributeRequest(family, group, index), rules.AttributeRegisters);
        ++attributes;
        fieldsAgree(reply);
        // Both readings get the same series profile, which picks the scale and sign rules for QDR
        // drives.
        EXPECT_EQ(Text(DecodeAttributes(reply.Reply.Registers, family, identity.Series())),
                  Text(acquiretest::HexAttributes(reply.Text, family, identity.Series())));
      }
    }
  }
  // Every profile answered: the table is no empty loop.
  EXPECT_GE(identifications, static_cast<int>(sim::BuiltinProfileNames().size()));
  EXPECT_GT(groupSizes, 0);
  // More than 100 attribute replies shows that the parameter loop really ran over the profiles.
  EXPECT_GT(attributes, 100);
}

// Register bytes count as reply bytes, so byte 4 is the high byte of register 0 and byte 7 the low
// byte of register 1: "qdr W" gives series 4 from 0x0400 and 11 groups from 0x0B. QRT410 takes the
// count from the third register minus one (9 gives 8, 0 wraps to 255 in the 8-bit field) and the
// firmware from the second (0x69 = 105).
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
    const DriveIdentity identity = DecodeIdentity(c.registers, c.family);
    EXPECT_EQ(identity.SeriesCode, c.series);
    EXPECT_EQ(identity.GroupCount, c.groups);
    EXPECT_EQ(identity.Firmware, c.firmware);
  }
}

// The series code is read as a single hex digit of byte 4; 0x0A gives 'A', which is refused with a
// message naming it.
TEST(DecodeIdentity, SeriesCodeThatIsNoDigitIsAClearError) {
  const std::vector<std::uint16_t> registers{0x0A00, 0x0003, 0x0000};
  try {
    DecodeIdentity(registers, DriveFamily::VelkoQdr);
    FAIL() << "no error";
  } catch (const DecodeError& error) {
    EXPECT_STREQ(error.what(),
                 "The drive reported the series code A, which is not a decimal digit");
  }
  // Too short for the group count: an error, not a read past the end.
  EXPECT_THROW(DecodeIdentity(std::vector<std::uint16_t>{0x0400}, DriveFamily::VelkoQdr),
               DecodeError);
}

// Codes 7, 8 and 9 are decimal digits and are kept as the series code, but Series() finds no
// series profile for them and gives null.
TEST(DecodeIdentity, SeriesCodesSevenToNineSelectNoSeries) {
  for (std::uint16_t code : {0x0700, 0x0800, 0x0900}) {
    const auto identity =
        DecodeIdentity(std::vector<std::uint16_t>{code, 3, 0}, DriveFamily::VelkoQdr);
    ASSERT_TRUE(identity.SeriesCode.has_value());
    EXPECT_EQ(identity.Series(), nullptr);
  }
}

}  // namespace
}  // namespace corvane
