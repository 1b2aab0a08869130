// Group sizes and attribute rows, family by family and series by series.

#include <gtest/gtest.h>

#include "acquire/attribute_decoder.h"
#include "acquire/reply_fields.h"
#include "eds/eds_document.h"
#include "reply_bytes.h"

namespace corvane {
namespace {

using acquiretest::AppendText;

// Raw register values for one reply; fill pads name and units, a space or a zero byte.
struct Attributes {
  std::uint16_t value = 0, max = 0, min = 0, scaleFlags = 0, defaultValue = 0;
  std::string name = "Name", units = "Hz";
  char fill = ' ';
};

// Registers in each family's layout.
std::vector<std::uint16_t> QdrReply(const Attributes& a) {
  // QDR layout: five words, then a 16-character name and 4-character units.
  std::vector<std::uint16_t> registers{a.value, a.max, a.min, a.scaleFlags, a.defaultValue};
  AppendText(registers, a.name, 16, a.fill);
  AppendText(registers, a.units, 4, a.fill);
  return registers;
}
std::vector<std::uint16_t> HlwReply(const Attributes& a) {
  // HLW620 has QDR's leading words but a 24-character name.
  std::vector<std::uint16_t> registers{a.value, a.max, a.min, a.scaleFlags, a.defaultValue};
  AppendText(registers, a.name, 24, a.fill);
  AppendText(registers, a.units, 4, a.fill);
  return registers;
}
std::vector<std::uint16_t> QrtReply(const Attributes& a) {
  // QRT410 starts with the default, has no current value and puts units before name.
  std::vector<std::uint16_t> registers{a.defaultValue, a.max, a.min, a.scaleFlags};
  AppendText(registers, a.units, 4, a.fill);
  AppendText(registers, a.name, 24, a.fill);
  return registers;
}

// The series code only matters for VelkoQdr; other families get no series.
DecodedAttributes Decode(const std::vector<std::uint16_t>& reply, DriveFamily family,
                         std::uint8_t series = 0) {
  return DecodeAttributes(reply, family,
                          family == DriveFamily::VelkoQdr ? QdrSeriesByCode(series) : nullptr);
}

// 0x1F decodes to 32 for QDR and HLW620, which report size minus one, but 31 for QRT410; 0xFF
// gives 256 for QDR, one past a byte; LumetPx gives 0 whatever the byte.
TEST(DecodeGroupSize, FamiliesThatReportSizeMinusOneAddOne) {
  struct Case {
    std::uint8_t byte;
    DriveFamily family;
    std::uint32_t size;
  };
  for (const Case& c :
       {Case{0x1F, DriveFamily::VelkoQdr, 32}, Case{0x1F, DriveFamily::OrsolanHlw620, 32},
        Case{0x1F, DriveFamily::OrsolanQrt410, 31}, Case{0xA5, DriveFamily::VelkoQdr, 166},
        Case{0xA5, DriveFamily::OrsolanQrt410, 165}, Case{0xFF, DriveFamily::VelkoQdr, 256},
        Case{0x00, DriveFamily::OrsolanQrt410, 0}, Case{0x1F, DriveFamily::LumetPx, 0}}) {
    SCOPED_TRACE(testing::Message() << int(c.byte) << " family " << int(c.family));
    // The high byte of the register is not part of the size.
    EXPECT_EQ(
        DecodeGroupSize(std::vector<std::uint16_t>{static_cast<std::uint16_t>(0x0300 | c.byte)},
                        c.family),
        c.size);
  }
}

TEST(DecodeAttributes, SeriesRExampleWithDefaultAboveMaximum) {
  // 0x0288 is scale digit 2 with flags 0x88 (read-only 0x08, signed 0x80); default 600 above
  // maximum 500 must mark the row Illegal. Series 0 gets no sign mark, series 4 gets "V".
  const Attributes a{.value = 0, .max = 500, .min = 0, .scaleFlags = 0x0288, .defaultValue = 600};
  const DecodedAttributes r = Decode(QdrReply(a), DriveFamily::VelkoQdr, 0);
  EXPECT_EQ(r.Scale, "2");
  EXPECT_EQ(r.Attribute, "0x74");
  EXPECT_EQ(r.Max, 500u);
  EXPECT_EQ(r.Min, 0u);
  EXPECT_EQ(r.Default, 600u);
  EXPECT_TRUE(r.Illegal);
  EXPECT_FALSE(r.Signed.has_value());

  const DecodedAttributes w = Decode(QdrReply(a), DriveFamily::VelkoQdr, 4);
  EXPECT_EQ(w.Signed, "V");
  EXPECT_EQ(w.Attribute, "0x74");
}

TEST(DecodeAttributes, ScaleAndDescriptorRules) {
  struct Case {
    const char* name;
    std::uint16_t scaleFlags;
    std::uint8_t series;
    std::optional<std::string> scale, attribute;
  };
  // Read from the expectations: 0x20 plain, 0x30 read-only, 0x64 with decimals, 0x74 read-only
  // with decimals. Scale masking: 0x0A gives 2, 0x0B gives 3, 0x0C gives 0, and 0x13 gives 3.
  const Case cases[] = {
      {"writable, no decimals", 0x0000, 0, "0", "0x20"},
      {"read-only, no decimals", 0x0008, 0, "0", "0x30"},
      {"writable, one decimal", 0x0100, 2, "1", "0x64"},
      // Only bits 0 and 1 of the scale digit count.
      {"digit A", 0x0A00, 0, "2", "0x64"},
      {"digit B", 0x0B00, 5, "3", "0x64"},
      {"digit C", 0x0C00, 6, "0", "0x20"},
      {"high digit of the scale byte ignored", 0x1300, 0, "3", "0x64"},
      // Series T: two decimals exactly when flags bit 0 is set, whatever byte 10 says.
      {"T bit 0 set", 0x0001, 1, "2", "0x64"},
      {"T bit 0 clear", 0x0300, 1, "0", "0x20"},
      {"T read-only bit 0", 0x0009, 1, "2", "0x74"},
      {"N sets nothing", 0x0288, 3, std::nullopt, std::nullopt},
      {"unknown series sets nothing", 0x0288, 8, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case uses max 10 and min 0; the 0x80 bit appears only in the series N and
    // unknown-series cases, which set no fields at all, so no case should carry a sign mark.
    const DecodedAttributes r = Decode(QdrReply({.max = 10, .min = 0, .scaleFlags = c.scaleFlags}),
                                       DriveFamily::VelkoQdr, c.series);
    EXPECT_EQ(r.Scale, c.scale);
    EXPECT_EQ(r.Attribute, c.attribute);
    EXPECT_FALSE(r.Signed.has_value());
  }
}

TEST(DecodeAttributes, SignedMarkOnlyWhereTheDriveUsesBit7) {
  // 0xFC18 and 0xFFCE are the 16-bit two's complement of -1000 and -50. The sign mark is expected
  // for QDR series 4 and HLW620, not QDR series 2 or QRT410.
  const Attributes a{.max = 1000, .min = 0xFC18, .scaleFlags = 0x0180, .defaultValue = 0xFFCE};
  EXPECT_EQ(Decode(QdrReply(a), DriveFamily::VelkoQdr, 4).Signed, "V");  // W
  EXPECT_FALSE(Decode(QdrReply(a), DriveFamily::VelkoQdr, 2).Signed);    // H
  EXPECT_EQ(Decode(HlwReply(a), DriveFamily::OrsolanHlw620).Signed, "V");
  EXPECT_FALSE(Decode(QrtReply(a), DriveFamily::OrsolanQrt410).Signed);
  // Unsigned comparison: the two's-complement default lies above the maximum.
  EXPECT_TRUE(Decode(QdrReply(a), DriveFamily::VelkoQdr, 4).Illegal);
  // Min stays the raw word 0xFC18, not sign-extended.
  EXPECT_EQ(Decode(QdrReply(a), DriveFamily::VelkoQdr, 4).Min, 0xFC18u);
}

TEST(DecodeAttributes, EachFamilyTakesDefaultNameAndUnitsFromItsLayout) {
  // Value 7 and default 300 differ so a decoder reading the wrong position fails; names come back
  // padded with spaces to 16 or 24 characters and units to 4.
  const Attributes a{.value = 7,
                     .max = 6000,
                     .min = 1,
                     .scaleFlags = 0x0100,
                     .defaultValue = 300,
                     .name = "Accel Time 1",
                     .units = "sec"};
  struct Case {
    const char* family;
    std::vector<std::uint16_t> reply;
    DriveFamily id;
    std::string name;
  };
  const Case cases[] = {
      {"qdr", QdrReply(a), DriveFamily::VelkoQdr, "Accel Time 1    "},
      {"hlw620", HlwReply(a), DriveFamily::OrsolanHlw620, "Accel Time 1            "},
      {"qrt410", QrtReply(a), DriveFamily::OrsolanQrt410, "Accel Time 1            "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    const DecodedAttributes r = Decode(c.reply, c.id, 2);
    EXPECT_EQ(r.Default, 300u) << "not the current value";
    EXPECT_EQ(r.Max, 6000u);
    EXPECT_EQ(r.Min, 1u);
    EXPECT_EQ(r.Name, c.name);
    EXPECT_EQ(r.Units, "sec ");
    EXPECT_EQ(r.Scale, "1");
    EXPECT_EQ(r.Attribute, "0x64");
    EXPECT_FALSE(r.Illegal);
  }
}

TEST(DecodeAttributes, Qrt410BlanksZeroBytesWhileOthersKeepThem) {
  // Zero-filled text: QRT410 turns the zero bytes into spaces, QDR and HLW620 keep them.
  const Attributes a{.max = 10, .name = "SPEED", .units = "Hz", .fill = '\0'};
  const DecodedAttributes qrt = Decode(QrtReply(a), DriveFamily::OrsolanQrt410);
  EXPECT_EQ(qrt.Name, "SPEED" + std::string(19, ' '));
  EXPECT_EQ(qrt.Units, "Hz  ");
  const DecodedAttributes qdr = Decode(QdrReply(a), DriveFamily::VelkoQdr, 2);
  EXPECT_EQ(qdr.Name, "SPEED" + std::string(11, '\0'));
  // The length argument is needed: constructing from the literal alone would stop at the first
  // zero byte.
  EXPECT_EQ(qdr.Units, std::string("Hz\0\0", 4));
  const DecodedAttributes hlw = Decode(HlwReply(a), DriveFamily::OrsolanHlw620);
  EXPECT_EQ(hlw.Name, "SPEED" + std::string(19, '\0'));
}

TEST(DecodeAttributes, ShortReplyIsAnErrorNotAReadPastTheEnd) {
  // QDR cut to four registers loses the default at index 4; QRT410 cut to 17 loses the last name
  // register. Both must throw DecodeError.
  auto reply = QdrReply({.max = 10});
  reply.resize(4);  // the default is register 4
  EXPECT_THROW(Decode(reply, DriveFamily::VelkoQdr, 2), DecodeError);
  auto qrt = QrtReply({.max = 10});
  qrt.resize(17);  // the name ends in register 17
  EXPECT_THROW(Decode(qrt, DriveFamily::OrsolanQrt410), DecodeError);
}

TEST(ApplyAttributes, WritesWhatIsSetAndKeepsTheRest) {
  EdsDocument document;
  EdsTable& table = document.ParamTable;
  // Every column but 0 starts as "old" so columns ApplyAttributes leaves alone show through.
  for (int column = 1; column < ParamColumn::Count; ++column) table.SetCell(column, 1, "old");
  DecodedAttributes n;  // a series N row: no scale, descriptor or sign
  n.Default = 5;
  n.Max = 4;
  n.Min = 0;
  n.Name = "Name";
  n.Units = "Hz";
  n.Illegal = true;
  // With Scale, Attribute and Signed unset, those columns and Address keep "old", while the two
  // picture columns are expected empty afterwards.
  ApplyAttributes(table, 1, n);
  const ParameterEntry row = ReadParameterEntry(table, 1);
  EXPECT_EQ(row.Default, "5");
  EXPECT_EQ(row.Max, "4");
  EXPECT_EQ(row.Min, "0");
  EXPECT_EQ(row.Name, "Name");
  EXPECT_EQ(row.Units, "Hz");
  EXPECT_EQ(row.Illegal, "V");
  EXPECT_EQ(row.Scale, "old");
  EXPECT_EQ(row.Attribute, "old");
  EXPECT_EQ(row.Signed, "old");
  EXPECT_EQ(row.Address, "old");
  EXPECT_EQ(table.Cell(ParamColumn::ReadOnlyPicture, 1), "");
  EXPECT_EQ(table.Cell(ParamColumn::DecimalsPicture, 1), "");

  // A default inside the range leaves the mark column as it was.
  table.SetCell(ParamColumn::Illegal, 1, "");
  // A false Illegal writes nothing: the cell cleared above stays empty rather than receiving "V".
  n.Illegal = false;
  ApplyAttributes(table, 1, n);
  EXPECT_EQ(table.Cell(ParamColumn::Illegal, 1), "");
}

}  // namespace
}  // namespace corvane
