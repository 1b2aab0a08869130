#pragma once
// The reference reading of the read-out's replies: numbers taken at character
// positions of ReplyHex ("\xHH" per byte) and texts cut from ReplyRaw, the way
// the replies were decoded before the validated registers were. The decoders
// are checked against it reply by reply.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "acquire/attribute_decoder.h"
#include "acquire/drive_identity.h"
#include "acquire/reply_fields.h"
#include "link/reply_buffer.h"

namespace corvane::acquiretest {

// '0'..'9' give 0..9, the uppercase letters A..F give 10..15.
inline int HexDigitValue(char digit) {
  const int code = static_cast<unsigned char>(digit);
  return code < ':' ? code - '0' : code - 'A' + 10;
}

// The single character at position (from 1); DecodeError past the end.
inline char TextChar(const std::string& text, std::size_t position) {
  if (position == 0) throw std::invalid_argument("Reply positions count from 1");
  if (position > text.size()) {
    throw DecodeError("The reply is too short: character " + std::to_string(position) +
                      " was needed, it has " + std::to_string(text.size()));
  }
  return text[position - 1];
}

// digitCount (1 to 4) digits from position (from 1), taken at the offsets 0, 1,
// 4 and 5 so the "\x" of the next byte is skipped; most significant first.
inline std::uint32_t ReadHexField(const std::string& replyHex, std::size_t position,
                                  int digitCount) {
  static constexpr std::array<std::size_t, 4> kOffsets = {0, 1, 4, 5};
  if (digitCount < 1 || digitCount > 4) throw std::invalid_argument("1 to 4 digits");
  std::uint32_t value = 0;
  for (int k = 0; k < digitCount; ++k) {
    const char digit = TextChar(replyHex, position + kOffsets[static_cast<std::size_t>(k)]);
    value = value * 16 + static_cast<std::uint32_t>(HexDigitValue(digit));
  }
  return value;
}

inline int HexDigitsOf(RegisterPart part) {
  switch (part) {
    case RegisterPart::Word:
      return 4;
    case RegisterPart::HighByte:
    case RegisterPart::LowByte:
      return 2;
    case RegisterPart::HighByteLowDigit:
    case RegisterPart::LowByteLowDigit:
      return 1;
  }
  return 0;
}

// A field read where the mapping says it stands in ReplyHex.
inline std::uint32_t ReadHexField(const std::string& replyHex, const ReplyField& field) {
  return ReadHexField(replyHex, field.HexPosition, HexDigitsOf(field.Part));
}

// Every field of the mapping, for tables.
inline constexpr std::array<ReplyField, 11> kAllReplyFields = {
    kQrtDefaultField,  kSeriesCodeField, kGroupSizeField, kMaxField,
    kQrtFirmwareField, kGroupCountField, kMinField,       kQrtGroupCountField,
    kScaleCodeField,   kFlagsField,      kDefaultField,
};

// The text of raw from character skip (0-based) on, keep characters long, with
// the drop characters after it cut out and anything further appended.
inline std::string CutText(const std::string& raw, std::size_t skip, std::size_t keep,
                           std::size_t drop) {
  if (raw.size() <= skip) return {};
  std::string text = raw.substr(skip, keep);
  if (raw.size() > skip + keep + drop) text += raw.substr(skip + keep + drop);
  return text;
}

// The text where the mapping says it stands in ReplyRaw; drop as it was cut.
inline std::string CutText(const std::string& raw, const ReplyText& text, std::size_t drop) {
  return CutText(raw, text.RawPosition - 1, text.Characters, drop);
}

inline DriveIdentity HexIdentity(const ReplyBuffer& reply, DriveFamily family) {
  const std::string& hex = reply.ReplyHex();
  DriveIdentity identity;
  switch (family) {
    case DriveFamily::VelkoQdr: {
      const char code = TextChar(hex, kSeriesCodeField.HexPosition);
      if (code < '0' || code > '9') {
        throw DecodeError(std::string("The drive reported the series code ") + code +
                          ", which is not a decimal digit");
      }
      identity.SeriesCode = static_cast<std::uint8_t>(code - '0');
      identity.GroupCount = static_cast<std::uint8_t>(ReadHexField(hex, kGroupCountField));
      break;
    }
    case DriveFamily::OrsolanHlw620:
      identity.GroupCount = static_cast<std::uint8_t>(ReadHexField(hex, kGroupCountField));
      break;
    case DriveFamily::OrsolanQrt410:
      identity.GroupCount = static_cast<std::uint8_t>(ReadHexField(hex, kQrtGroupCountField) - 1);
      identity.Firmware = static_cast<std::uint8_t>(ReadHexField(hex, kQrtFirmwareField));
      break;
    case DriveFamily::LumetPx:
      break;
  }
  return identity;
}

inline std::uint32_t HexGroupSize(const ReplyBuffer& reply, DriveFamily family) {
  if (family == DriveFamily::LumetPx) return 0;
  const std::uint32_t value = ReadHexField(reply.ReplyHex(), kGroupSizeField);
  return ProfileOf(family).GroupSizePlusOne ? value + 1 : value;
}

inline DecodedAttributes HexAttributes(const ReplyBuffer& reply, DriveFamily family,
                                       const QdrSeriesProfile* series) {
  const std::string& hex = reply.ReplyHex();
  const std::string& raw = reply.ReplyRaw();
  DecodedAttributes decoded;
  const auto flags = [&] { return static_cast<std::uint8_t>(ReadHexField(hex, kFlagsField)); };
  const auto scaleCode = [&] { return std::to_string(ReadHexField(hex, kScaleCodeField) & 3u); };
  switch (family) {
    case DriveFamily::VelkoQdr: {
      decoded.Default = ReadHexField(hex, kDefaultField);
      decoded.Name = CutText(raw, kQdrNameText, 6);
      decoded.Units = CutText(raw, kQdrUnitsText, 4);
      if (!series || series->Scale == ScaleRule::NotSet) break;
      const std::uint8_t flagByte = flags();
      decoded.Scale = series->Scale == ScaleRule::TwoIfFlagBit0
                          ? std::string(flagByte & 0x01 ? "2" : "0")
                          : scaleCode();
      if (series->SignedFromFlagBit7 && (flagByte & 0x80)) decoded.Signed = YesMark;
      decoded.Attribute = AttributeDescriptor(flagByte, *decoded.Scale);
      break;
    }
    case DriveFamily::OrsolanHlw620: {
      decoded.Default = ReadHexField(hex, kDefaultField);
      decoded.Name = CutText(raw, kHlwNameText, 6);
      decoded.Units = CutText(raw, kHlwUnitsText, 4);
      decoded.Scale = scaleCode();
      const std::uint8_t flagByte = flags();
      if (flagByte & 0x80) decoded.Signed = YesMark;
      decoded.Attribute = AttributeDescriptor(flagByte, *decoded.Scale);
      break;
    }
    case DriveFamily::OrsolanQrt410: {
      decoded.Default = ReadHexField(hex, kQrtDefaultField);
      // Characters 11 to 39 of ReplyRaw: zero bytes become blanks.
      if (raw.size() < 39) throw DecodeError("The attribute reply is too short");
      std::string copy = raw;
      for (std::size_t at = 10; at < 39; ++at) {
        if (copy[at] == '\0') copy[at] = ' ';
      }
      decoded.Name = CutText(copy, kQrtNameText, 4);
      decoded.Units = CutText(copy, kQrtUnitsText, 28);
      decoded.Scale = scaleCode();
      decoded.Attribute = AttributeDescriptor(flags(), *decoded.Scale);
      break;
    }
    case DriveFamily::LumetPx:
      throw std::logic_error("No attribute layout is defined for this drive family");
  }
  decoded.Max = ReadHexField(hex, kMaxField);
  decoded.Min = ReadHexField(hex, kMinField);
  decoded.Illegal = decoded.Default < decoded.Min || decoded.Default > decoded.Max;
  return decoded;
}

}  // namespace corvane::acquiretest
