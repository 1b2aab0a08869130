// What the drive answers, decoded the plain Modbus way and compared with the
// profile it was built from: identification, group sizes, every parameter's
// attribute block, the link-test registers, the EEPROM and the exceptions.

#include <gtest/gtest.h>

#include "sim/builtin_profiles.h"
#include "sim/drive_model.h"
#include "sim_test_util.h"

namespace corvane::sim {
namespace {

using simtest::Read;
using simtest::RegistersOf;
using simtest::Request;
using simtest::StripPadding;
using simtest::TextOf;

// Where each family keeps things in an attribute block (registers from 0).
struct Layout {
  // Each field counts registers from the start of a block. count is the block's length. defaultAt
  // holds the default value. nameAt is where the name starts, and nameRegisters is how long it is
  // at two characters per register. unitsAt starts the units, which TextOf reads as two registers.
  // With the default layout the name fills registers 5 to 12, which gives 16 characters, the width
  // that NamesArePaddedAsTheProfileSays pads to.
  std::size_t count, defaultAt, nameAt, nameRegisters, unitsAt;
};
// Only QRT410 and HLW620 get their own layouts, so every other family, VelkoQdr and LumetPx among
// them, takes the 15-register block. QRT410 keeps its default in register 0, which is why the
// value check further down skips that family.
Layout LayoutFor(DriveFamily family) {
  switch (family) {
    case DriveFamily::OrsolanQrt410:
      return {18, 0, 6, 12, 4};
    case DriveFamily::OrsolanHlw620:
      return {19, 4, 5, 12, 17};
    default:
      return {15, 4, 5, 8, 13};
  }
}

// Reads the word as two's complement only when the flag says signed, so 0xFFF6 compares as -10 for
// a signed parameter and as 65526 otherwise.
int AsProfileValue(std::uint16_t word, bool isSigned) {
  return isSigned ? static_cast<std::int16_t>(word) : word;
}

// Sends the raw request bytes through DriveModel::Handle, the same entry point the wire uses, and
// turns the reply bytes back into register values.
std::vector<std::uint16_t> Ask(DriveModel& drive, const std::vector<std::uint8_t>& request) {
  return RegistersOf(drive.Handle(request).Bytes);
}

// Parameterised over every built-in profile name. Each test builds its own DriveModel, so nothing
// one test writes reaches another.
class EveryProfile : public ::testing::TestWithParam<std::string> {};

TEST_P(EveryProfile, IdentificationReportsSeriesAndGroupCount) {
  DriveModel drive(LoadBuiltinProfile(GetParam()));
  const DriveProfile& profile = drive.Profile();
  const auto groups = profile.Groups.size();
  // The identification differs by family. VelkoQdr and LumetPx give three registers at 0x2110,
  // HLW620 gives two there, and QRT410 gives four at 0x2300 with the group count plus one. For
  // QDR, bits 8 to 11 of the first register index kQdrSeriesLetters.
  switch (profile.Family) {
    case DriveFamily::VelkoQdr:
    case DriveFamily::LumetPx: {
      const auto id = Ask(drive, Read(0x2110, 3));
      ASSERT_EQ(id.size(), 3u);
      EXPECT_EQ(id[1] & 0xFF, groups);
      if (profile.Family == DriveFamily::VelkoQdr) {
        EXPECT_EQ(kQdrSeriesLetters[(id[0] >> 8) & 0x0F], profile.Series);
      }
      break;
    }
    case DriveFamily::OrsolanHlw620: {
      const auto id = Ask(drive, Read(0x2110, 2));
      ASSERT_EQ(id.size(), 2u);
      EXPECT_EQ(id[1] & 0xFF, groups);
      break;
    }
    case DriveFamily::OrsolanQrt410: {
      const auto id = Ask(drive, Read(0x2300, 4));
      ASSERT_EQ(id.size(), 4u);
      EXPECT_EQ(id[1] & 0xFF, 105) << "firmware 1.05";
      EXPECT_EQ(id[2] & 0xFF, groups + 1);
      break;
    }
  }
  // Every family, whatever its identification looks like, answers a two-register read at 0x2101.
  EXPECT_EQ(Ask(drive, Read(0x2101, 2)).size(), 2u) << "link-test registers";
}

TEST_P(EveryProfile, GroupSizesAndAttributesDecodeToTheProfile) {
  DriveModel drive(LoadBuiltinProfile(GetParam()));
  const DriveProfile& profile = drive.Profile();
  const Layout layout = LayoutFor(profile.Family);
  // Sizes sit in the page just past the last group: high byte is the group count plus one, low
  // byte is the group index. For qdr-w, with 11 groups (0x00 to 0x0A), this gives 0x0C00, so group
  // 3's size is read at 0x0C03.
  const auto sizeBase = static_cast<std::uint16_t>((profile.Groups.size() + 1) << 8);
  for (std::size_t g = 0; g < profile.Groups.size(); ++g) {
    const auto& group = profile.Groups[g];
    const auto size = Ask(drive, Read(static_cast<std::uint16_t>(sizeBase | g), 1));
    ASSERT_EQ(size.size(), 1u);
    // Every family except QRT410 reports the size minus one, so a group of 24 parameters reads
    // back as 23 (0x17).
    const bool minusOne = profile.Family != DriveFamily::OrsolanQrt410;
    EXPECT_EQ((size[0] & 0xFF) + (minusOne ? 1u : 0u), group.Parameters.size()) << group.Name;

    for (std::size_t i = 0; i < group.Parameters.size(); ++i) {
      const SimParameter& p = group.Parameters[i];
      SCOPED_TRACE(GetParam() + " parameter " + std::to_string(g) + "-" + std::to_string(i) + " " +
                   p.Name);
      // An attribute block's address puts the group in the high byte and the parameter index in
      // the low byte. For example, group 1 parameter 2 is 0x0102.
      const auto r = Ask(drive, Read(static_cast<std::uint16_t>((g << 8) | i),
                                     static_cast<std::uint16_t>(layout.count)));
      ASSERT_EQ(r.size(), layout.count);
      // Register 3 packs the flags into its low byte (bit 7 signed, bit 3 read-only) and the
      // decimals into bits 8 and 9.
      const std::uint8_t flags = r[3] & 0xFF;
      const bool isSigned = (flags & 0x80) != 0;
      EXPECT_EQ(isSigned, p.IsSigned);
      EXPECT_EQ((flags & 0x08) != 0, p.ReadOnly);
      EXPECT_EQ(AsProfileValue(r[1], isSigned), p.Maximum);
      EXPECT_EQ(AsProfileValue(r[2], isSigned), p.Minimum);
      EXPECT_EQ(AsProfileValue(r[layout.defaultAt], isSigned), p.DefaultValue);
      // Register 0 is the current value only where it is not the default. In QRT410's layout
      // defaultAt is 0, so there it was already checked as the default.
      if (profile.Family != DriveFamily::OrsolanQrt410) {
        EXPECT_EQ(AsProfileValue(r[0], isSigned), p.Value);
      }
      EXPECT_EQ((r[3] >> 8) & 0x03, p.Decimals);
      // For series T, flag bit 0 mirrors the decimals: set means 2, clear means 0. The loader
      // accepts only those two values for T.
      if (profile.Series == 'T') {
        EXPECT_EQ((flags & 0x01) ? 2 : 0, p.Decimals);
      }
      // StripPadding lets zero-padded and space-padded names both compare equal to the profile's
      // bare name.
      EXPECT_EQ(StripPadding(TextOf(r, layout.nameAt, layout.nameRegisters)), p.Name);
      EXPECT_EQ(StripPadding(TextOf(r, layout.unitsAt, 2)), p.Units);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sim, EveryProfile, ::testing::ValuesIn(BuiltinProfileNames()),
                         [](const auto& info) {
                           // gtest parameter names take only letters, digits and underscores, so
                           // "qdr-w" becomes "qdr_w".
                           std::string name = info.param;
                           for (char& c : name) c = c == '-' ? '_' : c;
                           return name;
                         });

// qdr-w pads names with zero bytes and qdr-r with spaces. Both tests read group 0's first
// parameter and its eight name registers, which is 16 bytes.
TEST(DriveReplies, NamesArePaddedAsTheProfileSays) {
  DriveModel zero(LoadBuiltinProfile("qdr-w"));
  const auto name = TextOf(Ask(zero, Read(0x0000, 15)), 5, 8);
  const std::string expected = zero.Profile().Groups[0].Parameters[0].Name;
  EXPECT_EQ(name, expected + std::string(16 - expected.size(), '\0'));

  DriveModel space(LoadBuiltinProfile("qdr-r"));
  const auto spaced = TextOf(Ask(space, Read(0x0000, 15)), 5, 8);
  const std::string spacedName = space.Profile().Groups[0].Parameters[0].Name;
  EXPECT_EQ(spaced, spacedName + std::string(16 - spacedName.size(), ' '));
}

TEST(DriveReplies, ShorterReadsOfABlockGiveItsFirstRegisters) {
  DriveModel drive(LoadBuiltinProfile("qdr-w"));
  const auto whole = Ask(drive, Read(0x0102, 15));
  const auto part = Ask(drive, Read(0x0102, 5));
  EXPECT_EQ(part, std::vector<std::uint16_t>(whole.begin(), whole.begin() + 5));
  // 0x2111 is the second register of the three-register id block. Its whole value is 11, qdr-w's
  // group count, so its high byte is zero.
  EXPECT_EQ(Ask(drive, Read(0x2111, 1)), std::vector<std::uint16_t>{11}) << "inside the id block";
}

TEST(DriveReplies, EepromReadsAndWritesWithTheStandardEcho) {
  DriveModel drive(LoadBuiltinProfile("qdr-w"));
  // qdr-w's EEPROM registers are not contiguous. Each one listed reads alone, but a read spanning
  // a gap, such as 0x7101 with count 2, is refused.
  const std::pair<std::uint16_t, std::uint16_t> initial[] = {
      {0x7101, 0x0000}, {0x7104, 0x0001}, {0x7105, 0x0001}, {0x7110, 0x0008}, {0x7111, 0x0008},
      {0x7112, 0x2000}, {0x7113, 0x2001}, {0x7119, 0x2000}, {0x7130, 0x2101}, {0x7137, 0x2108}};
  for (const auto& [address, value] : initial) {
    EXPECT_EQ(Ask(drive, Read(address, 1)), std::vector<std::uint16_t>{value})
        << std::hex << address;
  }
  // 0x7110 to 0x7119 form one unbroken run. run[3] is 0x7113, so it matches the single read of
  // 0x7113 above.
  const auto run = Ask(drive, Read(0x7110, 10));
  EXPECT_EQ(run.size(), 10u);
  EXPECT_EQ(run[3], 0x2001);

  // Function 06 writes one register. The reply is the request byte for byte, and the new value
  // then reads back.
  const auto write = Request(0x06, 0x7113, 0x2002);
  EXPECT_EQ(drive.Handle(write).Bytes, write) << "the reply echoes the request";
  EXPECT_EQ(Ask(drive, Read(0x7113, 1)), std::vector<std::uint16_t>{0x2002});
}

// Each exception reply is station FF, the function with its top bit set, the exception code and a
// CRC. The counts 0 and 126 fall outside 1 to 125. 0x0018 is parameter 24, one past group 0's last
// index of 23. 0x0B00 is group 11, where qdr-w has groups 0 to 10.
TEST(DriveReplies, ExceptionsForWhatTheDriveDoesNotHave) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> request;
    std::uint8_t function, code;
  } cases[] = {
      {"unknown function", Request(0x04, 0x2110, 1), 0x84, 0x01},
      {"read no registers", Read(0x2110, 0), 0x83, 0x03},
      {"read 126 registers", Read(0x7110, 126), 0x83, 0x03},
      {"no such register", Read(0x1234, 1), 0x83, 0x02},
      {"past the id block", Read(0x2110, 4), 0x83, 0x02},
      {"gap in the EEPROM", Read(0x7101, 2), 0x83, 0x02},
      {"past an attribute block", Read(0x0000, 16), 0x83, 0x02},
      {"parameter past the group", Read(0x0018, 15), 0x83, 0x02},
      {"group that does not exist", Read(0x0B00, 15), 0x83, 0x02},
      {"write the identification", Request(0x06, 0x2110, 1), 0x86, 0x02},
      {"write an attribute", Request(0x06, 0x0000, 1), 0x86, 0x02},
  };
  DriveModel drive(LoadBuiltinProfile("qdr-w"));  // group 0 has 24 parameters
  for (const auto& c : cases) {
    const DriveReply reply = drive.Handle(c.request);
    std::vector<std::uint8_t> expected{0xFF, c.function, c.code};
    AppendCrc(expected);
    EXPECT_EQ(reply.Bytes, expected) << c.what;
  }
}

// There are three kinds of silence. A frame with a broken CRC, a read for station 1, and a
// broadcast write to station 0 all get no reply. The broadcast still sets 0x7110 to 4, yet none of
// the three counts as a request to this drive.
TEST(DriveReplies, SilentForBadCrcAndOtherStationsButCarriesOutBroadcastWrites) {
  DriveModel drive(LoadBuiltinProfile("qdr-w"));
  auto badCrc = Read(0x2110, 3);
  badCrc.back() ^= 0x01;
  EXPECT_TRUE(drive.Handle(badCrc).Bytes.empty());
  EXPECT_TRUE(drive.Handle(Request(0x03, 0x2110, 3, 0x01)).Bytes.empty());
  EXPECT_TRUE(drive.Handle(Request(0x06, 0x7110, 4, 0x00)).Bytes.empty());
  EXPECT_EQ(drive.RequestCount(), 0u) << "none of these is a request to this drive";
  EXPECT_EQ(drive.Registers().Value(0x7110), 4);
}

}  // namespace
}  // namespace corvane::sim
