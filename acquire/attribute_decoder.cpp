/*
 * Turns raw register replies into group sizes and ParamTable row values, following each drive
 * family's layout. DecodeAttributes reads the family's fields through ReadField and ReadText, and
 * leaves an optional field empty where the layout gives nothing. ApplyAttributes then writes only
 * the fields that are set, so decoding and writing the table stay two separate steps.
 */
#include "acquire/attribute_decoder.h"

#include <stdexcept>

#include "acquire/reply_fields.h"
#include "eds/param_table.h"

namespace corvane {
namespace {

constexpr std::uint8_t kFlagTwoDecimals = 0x01;  // series T
constexpr std::uint8_t kFlagReadOnly = 0x08;
constexpr std::uint8_t kFlagSigned = 0x80;

// The scale code is the field's two low bits, so the text is always one of "0" to "3".
std::string ScaleCode(std::span<const std::uint16_t> registers) {
  return std::to_string(ReadField(registers, kScaleCodeField) & 0x3u);
}

// QRT410 pads its texts with zero bytes; they become blanks so its texts carry
// no NULs.
std::string Blanked(std::string text) {
  for (char& c : text) {
    if (c == '\0') c = ' ';
  }
  return text;
}

}  // namespace

std::uint32_t DecodeGroupSize(std::span<const std::uint16_t> registers, DriveFamily family) {
  if (family == DriveFamily::LumetPx) return 0;
  const std::uint32_t value = ReadField(registers, kGroupSizeField);
  // Example: a field value of 9 gives 10 for a family whose profile sets GroupSizePlusOne, and 9
  // for QRT410.
  return ProfileOf(family).GroupSizePlusOne ? value + 1 : value;
}

// Scale "0" means no decimal places; any other scale text counts as scaled. Example: flags 0x08
// with scale "2" give "0x74", and flags 0x00 with scale "0" give "0x20".
std::string AttributeDescriptor(std::uint8_t flags, const std::string& scale) {
  const bool scaled = scale != "0";
  if (flags & kFlagReadOnly) return scaled ? "0x74" : "0x30";
  return scaled ? "0x64" : "0x20";
}

DecodedAttributes DecodeAttributes(std::span<const std::uint16_t> registers, DriveFamily family,
                                   const QdrSeriesProfile* series) {
  DecodedAttributes decoded;
  // Deferred so that the flags field is read only on the paths that use it. A QDR reply with no
  // known series, or with a NotSet scale rule, never reads it.
  auto flags = [&] { return static_cast<std::uint8_t>(ReadField(registers, kFlagsField)); };
  switch (family) {
    case DriveFamily::VelkoQdr: {
      decoded.Default = ReadField(registers, kDefaultField);
      decoded.Name = ReadText(registers, kQdrNameText);
      decoded.Units = ReadText(registers, kQdrUnitsText);
      // Leaving Scale, Signed and Attribute unset here means ApplyAttributes keeps whatever those
      // cells already held.
      if (!series || series->Scale == ScaleRule::NotSet) break;
      const std::uint8_t flagByte = flags();
      decoded.Scale = series->Scale == ScaleRule::TwoIfFlagBit0
                          ? std::string(flagByte & kFlagTwoDecimals ? "2" : "0")
                          : ScaleCode(registers);
      if (series->SignedFromFlagBit7 && (flagByte & kFlagSigned)) decoded.Signed = YesMark;
      decoded.Attribute = AttributeDescriptor(flagByte, *decoded.Scale);
      break;
    }
    case DriveFamily::OrsolanHlw620: {
      decoded.Default = ReadField(registers, kDefaultField);
      decoded.Name = ReadText(registers, kHlwNameText);
      decoded.Units = ReadText(registers, kHlwUnitsText);
      decoded.Scale = ScaleCode(registers);
      const std::uint8_t flagByte = flags();
      if (flagByte & kFlagSigned) decoded.Signed = YesMark;
      decoded.Attribute = AttributeDescriptor(flagByte, *decoded.Scale);
      break;
    }
    case DriveFamily::OrsolanQrt410: {
      decoded.Default = ReadField(registers, kQrtDefaultField);
      decoded.Name = Blanked(ReadText(registers, kQrtNameText));
      decoded.Units = Blanked(ReadText(registers, kQrtUnitsText));
      decoded.Scale = ScaleCode(registers);
      decoded.Attribute = AttributeDescriptor(flags(), *decoded.Scale);
      break;
    }
    case DriveFamily::LumetPx:
      // Throwing here also keeps the range reads below from running for PX.
      throw std::logic_error("No attribute layout is defined for this drive family");
  }
  decoded.Max = ReadField(registers, kMaxField);
  decoded.Min = ReadField(registers, kMinField);
  // The comparison is unsigned. A default of 0 with a minimum of 1 counts as illegal, and so does
  // any default above Max.
  decoded.Illegal = decoded.Default < decoded.Min || decoded.Default > decoded.Max;
  return decoded;
}

void ApplyAttributes(EdsTable& paramTable, int row, const DecodedAttributes& attributes) {
  // The two picture columns are emptied for every row applied, whatever the reply held.
  paramTable.SetCell(ParamColumn::ReadOnlyPicture, row, {});
  paramTable.SetCell(ParamColumn::DecimalsPicture, row, {});
  paramTable.SetCell(ParamColumn::Default, row, std::to_string(attributes.Default));
  auto setIf = [&](int column, const std::optional<std::string>& text) {
    if (text) paramTable.SetCell(column, row, *text);
  };
  setIf(ParamColumn::Name, attributes.Name);
  setIf(ParamColumn::Units, attributes.Units);
  setIf(ParamColumn::Scale, attributes.Scale);
  setIf(ParamColumn::Signed, attributes.Signed);
  setIf(ParamColumn::Attribute, attributes.Attribute);
  paramTable.SetCell(ParamColumn::Max, row, std::to_string(attributes.Max));
  paramTable.SetCell(ParamColumn::Min, row, std::to_string(attributes.Min));
  if (attributes.Illegal) paramTable.SetCell(ParamColumn::Illegal, row, std::string(YesMark));
}

}  // namespace corvane
