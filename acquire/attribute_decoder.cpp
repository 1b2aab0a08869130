#include "acquire/attribute_decoder.h"

#include <stdexcept>

#include "acquire/reply_fields.h"
#include "eds/param_table.h"
#include "link/frames.h"

namespace corvane {
namespace {

constexpr std::uint8_t kFlagTwoDecimals = 0x01;  // series T
constexpr std::uint8_t kFlagReadOnly = 0x08;
constexpr std::uint8_t kFlagSigned = 0x80;

// Character positions in ReplyHex (from 1).
constexpr std::size_t kGroupSizeByte = 19;  // byte 5
constexpr std::size_t kRegister0 = 15;      // bytes 4, 5
constexpr std::size_t kRegister1 = 23;      // maximum
constexpr std::size_t kRegister2 = 31;      // minimum
constexpr std::size_t kScaleDigit = 40;     // low digit of byte 10
constexpr std::size_t kFlagsHigh = 43;      // byte 11
constexpr std::size_t kRegister4 = 47;      // default of VelkoQdr and HLW620

// QRT410 pads with zero bytes; these character positions (from 1) of its copy
// become blanks so its texts carry no NULs.
constexpr std::size_t kQrtBlankFirst = 11;
constexpr std::size_t kQrtBlankLast = 39;

// The text of raw from character skip (0-based) on, keep characters long, with
// the drop characters after it cut out and anything further appended: bytes a
// longer reply carries beyond the layout end up at the end of the text.
std::string CutText(const std::string& raw, std::size_t skip, std::size_t keep, std::size_t drop) {
  if (raw.size() <= skip) return {};
  std::string text = raw.substr(skip, keep);
  if (raw.size() > skip + keep + drop) text += raw.substr(skip + keep + drop);
  return text;
}

std::string ScaleCode(const std::string& replyHex) {
  return std::to_string(ReadReplyField(replyHex, kScaleDigit, 1) & 0x3u);
}

}  // namespace

std::uint32_t DecodeGroupSize(const std::string& replyHex, DriveFamily family) {
  if (family == DriveFamily::LumetPx) return 0;
  const std::uint32_t value = ReadReplyField(replyHex, kGroupSizeByte, 2);
  return ProfileOf(family).GroupSizePlusOne ? value + 1 : value;
}

std::string AttributeDescriptor(std::uint8_t flags, const std::string& scale) {
  const bool scaled = scale != "0";
  if (flags & kFlagReadOnly) return scaled ? "0x74" : "0x30";
  return scaled ? "0x64" : "0x20";
}

DecodedAttributes DecodeAttributes(const std::string& replyHex, const std::string& replyRaw,
                                   DriveFamily family, const QdrSeriesProfile* series) {
  DecodedAttributes decoded;
  auto flags = [&] {
    return HexPairToByte(ReplyChar(replyHex, kFlagsHigh), ReplyChar(replyHex, kFlagsHigh + 1));
  };
  switch (family) {
    case DriveFamily::VelkoQdr: {
      decoded.Default = ReadReplyField(replyHex, kRegister4, 4);
      decoded.Name = CutText(replyRaw, 13, 16, 6);
      decoded.Units = CutText(replyRaw, 29, 4, 4);
      if (!series || series->Scale == ScaleRule::NotSet) break;
      const std::uint8_t flagByte = flags();
      decoded.Scale = series->Scale == ScaleRule::TwoIfFlagBit0
                          ? std::string(flagByte & kFlagTwoDecimals ? "2" : "0")
                          : ScaleCode(replyHex);
      if (series->SignedFromFlagBit7 && (flagByte & kFlagSigned)) decoded.Signed = YesMark;
      decoded.Attribute = AttributeDescriptor(flagByte, *decoded.Scale);
      break;
    }
    case DriveFamily::OrsolanHlw620: {
      decoded.Default = ReadReplyField(replyHex, kRegister4, 4);
      decoded.Name = CutText(replyRaw, 13, 24, 6);
      decoded.Units = CutText(replyRaw, 37, 4, 4);
      decoded.Scale = ScaleCode(replyHex);
      const std::uint8_t flagByte = flags();
      if (flagByte & kFlagSigned) decoded.Signed = YesMark;
      decoded.Attribute = AttributeDescriptor(flagByte, *decoded.Scale);
      break;
    }
    case DriveFamily::OrsolanQrt410: {
      decoded.Default = ReadReplyField(replyHex, kRegister0, 4);
      if (replyRaw.size() < kQrtBlankLast) {
        throw DecodeError("The attribute reply is too short: " + std::to_string(kQrtBlankLast) +
                          " bytes were needed, it has " + std::to_string(replyRaw.size()));
      }
      std::string copy = replyRaw;
      for (std::size_t at = kQrtBlankFirst - 1; at < kQrtBlankLast; ++at) {
        if (copy[at] == '\0') copy[at] = ' ';
      }
      decoded.Name = CutText(copy, 15, 24, 4);
      decoded.Units = CutText(copy, 11, 4, 28);
      decoded.Scale = ScaleCode(replyHex);
      decoded.Attribute = AttributeDescriptor(flags(), *decoded.Scale);
      break;
    }
    case DriveFamily::LumetPx:
      throw std::logic_error("No attribute layout is defined for this drive family");
  }
  decoded.Max = ReadReplyField(replyHex, kRegister1, 4);
  decoded.Min = ReadReplyField(replyHex, kRegister2, 4);
  decoded.Illegal = decoded.Default < decoded.Min || decoded.Default > decoded.Max;
  return decoded;
}

void ApplyAttributes(EdsTable& paramTable, int row, const DecodedAttributes& attributes) {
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
