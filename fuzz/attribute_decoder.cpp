// The attribute, group-size and identification decoders over any registers,
// the way the read-out hands over a validated reply.
//
// Properties: a decoder either throws DecodeError (only for a reply too short
// for its family's layout, or an identification whose series code is no digit)
// or returns exactly the fields at the layout's byte positions; texts come only
// from the layout's registers; the decoded row lands in the parameter table as
// decimal text; identity writing accepts every group count it can hold.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "acquire/attribute_decoder.h"
#include "acquire/drive_identity.h"
#include "acquire/reply_fields.h"
#include "eds/eds_document.h"
#include "fuzz_check.h"

namespace {

using corvane::DriveFamily;

// Bytes (from 0) of the attribute reply: station, function, count, then the
// registers; register r starts at byte 3 + 2r.
std::uint32_t WordAt(const std::string& raw, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(raw[at]) << 8 |
                                    static_cast<unsigned char>(raw[at + 1]));
}
unsigned char ByteAt(const std::string& raw, std::size_t at) {
  return static_cast<unsigned char>(raw[at]);
}

// Bytes of a reply (station, function and count included) that holds every
// register of the family's attribute layout.
std::size_t NeededBytes(DriveFamily family) {
  switch (family) {
    case DriveFamily::VelkoQdr:
      return 3 + 2 * 15;
    case DriveFamily::OrsolanHlw620:
      return 3 + 2 * 19;
    case DriveFamily::OrsolanQrt410:
      return 3 + 2 * 18;
    case DriveFamily::LumetPx:
      break;
  }
  return 0;
}

// A reply as bytes, and the registers that follow its station, function and
// count (a CRC counts as one more register, a byte left over as none).
struct Reply {
  std::vector<std::uint16_t> registers;
  std::string raw;
};

std::string Descriptor(unsigned char flags, const std::string& scale) {
  const bool readOnly = (flags & 0x08) != 0;
  const bool scaled = scale != "0";
  return readOnly ? (scaled ? "0x74" : "0x30") : (scaled ? "0x64" : "0x20");
}

void CheckAttributes(const Reply& reply, DriveFamily family,
                     const corvane::QdrSeriesProfile* series) {
  const std::string& raw = reply.raw;
  corvane::DecodedAttributes decoded;
  try {
    decoded = corvane::DecodeAttributes(reply.registers, family, series);
  } catch (const corvane::DecodeError&) {
    CORVANE_FUZZ_CHECK(raw.size() < NeededBytes(family),
                       "a reply of %zu bytes refused as too short", raw.size());
    return;
  } catch (const std::logic_error&) {
    CORVANE_FUZZ_CHECK(family == DriveFamily::LumetPx, "only PX has no attribute layout");
    return;
  }
  CORVANE_FUZZ_CHECK(family != DriveFamily::LumetPx, "PX decoded an attribute reply");
  CORVANE_FUZZ_CHECK(raw.size() >= NeededBytes(family), "%zu bytes decoded", raw.size());

  const bool qrt = family == DriveFamily::OrsolanQrt410;
  CORVANE_FUZZ_CHECK(decoded.Default == WordAt(raw, qrt ? 3 : 11), "default %u", decoded.Default);
  CORVANE_FUZZ_CHECK(decoded.Max == WordAt(raw, 5), "maximum %u", decoded.Max);
  CORVANE_FUZZ_CHECK(decoded.Min == WordAt(raw, 7), "minimum %u", decoded.Min);
  CORVANE_FUZZ_CHECK(
      decoded.Illegal == (decoded.Default < decoded.Min || decoded.Default > decoded.Max),
      "Illegal mark");

  const unsigned char flags = ByteAt(raw, 10);
  const std::string byteScale = std::to_string(ByteAt(raw, 9) & 0x3);
  std::optional<std::string> scale;
  bool markSigned = false;
  switch (family) {
    case DriveFamily::VelkoQdr:
      if (series && series->Scale == corvane::ScaleRule::TwoIfFlagBit0) {
        scale = (flags & 0x01) ? "2" : "0";
      } else if (series && series->Scale == corvane::ScaleRule::CodeFromByte10) {
        scale = byteScale;
      }
      markSigned = scale && series->SignedFromFlagBit7 && (flags & 0x80);
      break;
    case DriveFamily::OrsolanHlw620:
      scale = byteScale;
      markSigned = (flags & 0x80) != 0;
      break;
    default:
      scale = byteScale;
      break;
  }
  CORVANE_FUZZ_CHECK(decoded.Scale == scale, "scale %s", decoded.Scale.value_or("-").c_str());
  CORVANE_FUZZ_CHECK(
      decoded.Attribute == (scale ? std::optional(Descriptor(flags, *scale)) : std::nullopt),
      "descriptor %s", decoded.Attribute.value_or("-").c_str());
  CORVANE_FUZZ_CHECK(
      decoded.Signed == (markSigned ? std::optional<std::string>("V") : std::nullopt),
      "Signed mark");

  // Texts: exactly the name and units fields, whatever follows them.
  CORVANE_FUZZ_CHECK(decoded.Name && decoded.Units, "texts not set");
  {
    std::string expectedName, expectedUnits;
    switch (family) {
      case DriveFamily::VelkoQdr:
        expectedName = raw.substr(13, 16);
        expectedUnits = raw.substr(29, 4);
        break;
      case DriveFamily::OrsolanHlw620:
        expectedName = raw.substr(13, 24);
        expectedUnits = raw.substr(37, 4);
        break;
      default:
        // Zero bytes become blanks in this family's texts.
        expectedName = raw.substr(15, 24);
        expectedUnits = raw.substr(11, 4);
        for (std::string* text : {&expectedName, &expectedUnits}) {
          for (char& c : *text) c = c == '\0' ? ' ' : c;
        }
        break;
    }
    CORVANE_FUZZ_CHECK(*decoded.Name == expectedName && *decoded.Units == expectedUnits,
                       "texts of a whole reply");
  }

  corvane::EdsDocument document;
  corvane::ApplyAttributes(document.ParamTable, 1, decoded);
  const auto cell = [&](int column) { return document.ParamTable.Cell(column, 1); };
  using corvane::ParamColumn;
  CORVANE_FUZZ_CHECK(cell(ParamColumn::Default) == std::to_string(decoded.Default) &&
                         cell(ParamColumn::Min) == std::to_string(decoded.Min) &&
                         cell(ParamColumn::Max) == std::to_string(decoded.Max),
                     "range cells");
  CORVANE_FUZZ_CHECK(cell(ParamColumn::Illegal) == (decoded.Illegal ? "V" : ""), "Illegal cell");
  CORVANE_FUZZ_CHECK(cell(ParamColumn::Name) == *decoded.Name, "name cell");
}

void CheckGroupSize(const Reply& reply, DriveFamily family) {
  const std::string& raw = reply.raw;
  try {
    const std::uint32_t size = corvane::DecodeGroupSize(reply.registers, family);
    CORVANE_FUZZ_CHECK(family == DriveFamily::LumetPx || raw.size() >= 5, "%zu bytes", raw.size());
    std::uint32_t expected = 0;
    if (family == DriveFamily::OrsolanQrt410) expected = ByteAt(raw, 4);
    if (family == DriveFamily::VelkoQdr || family == DriveFamily::OrsolanHlw620) {
      expected = ByteAt(raw, 4) + 1u;
    }
    CORVANE_FUZZ_CHECK(size == expected, "group size %u, expected %u", size, expected);
  } catch (const corvane::DecodeError&) {
    CORVANE_FUZZ_CHECK(raw.size() < 5 && family != DriveFamily::LumetPx, "%zu bytes refused",
                       raw.size());
  }
}

void CheckIdentity(const Reply& reply, DriveFamily family) {
  const std::string& raw = reply.raw;
  corvane::DriveIdentity identity;
  try {
    identity = corvane::DecodeIdentity(reply.registers, family);
  } catch (const corvane::DecodeError&) {
    const bool badSeries =
        family == DriveFamily::VelkoQdr && raw.size() >= 4 && (ByteAt(raw, 3) & 0xF) > 9;
    const std::size_t needed = family == DriveFamily::OrsolanQrt410 ? 9
                               : family == DriveFamily::LumetPx     ? 0
                                                                    : 7;
    CORVANE_FUZZ_CHECK(badSeries || raw.size() < needed, "identity of %zu bytes refused",
                       raw.size());
    return;
  }
  switch (family) {
    case DriveFamily::VelkoQdr:
      CORVANE_FUZZ_CHECK(identity.SeriesCode == (ByteAt(raw, 3) & 0xF), "series code");
      CORVANE_FUZZ_CHECK(identity.GroupCount == (ByteAt(raw, 6) & 0xF), "group count");
      break;
    case DriveFamily::OrsolanHlw620:
      CORVANE_FUZZ_CHECK(identity.GroupCount == (ByteAt(raw, 6) & 0xF), "group count");
      break;
    case DriveFamily::OrsolanQrt410:
      CORVANE_FUZZ_CHECK(
          identity.GroupCount == static_cast<std::uint8_t>((ByteAt(raw, 8) & 0xF) - 1),
          "group count");
      CORVANE_FUZZ_CHECK(identity.Firmware == ByteAt(raw, 6), "firmware");
      break;
    case DriveFamily::LumetPx:
      break;
  }
  corvane::EdsDocument document;
  try {
    corvane::WriteIdentity(document, family, identity);
  } catch (const std::invalid_argument&) {
    CORVANE_FUZZ_CHECK(identity.GroupCount > corvane::MaxGroups, "%u groups refused",
                       identity.GroupCount);
    return;
  }
  if (family != DriveFamily::LumetPx) {
    CORVANE_FUZZ_CHECK(document.GroupTable.RowCount() == identity.GroupCount + 1, "group rows");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const auto family = static_cast<DriveFamily>(input.ConsumeIntegralInRange<int>(0, 3));
  const corvane::QdrSeriesProfile* series =
      corvane::QdrSeriesByCode(input.ConsumeIntegralInRange<std::uint8_t>(0, 10));
  // The input is a reply frame; its registers follow station, function and count.
  const std::vector<std::uint8_t> bytes = input.ConsumeRemainingBytes<std::uint8_t>();
  Reply reply;
  reply.raw.assign(bytes.begin(), bytes.end());
  for (std::size_t k = 3; k + 1 < bytes.size(); k += 2) {
    reply.registers.push_back(static_cast<std::uint16_t>(bytes[k] << 8 | bytes[k + 1]));
  }
  CheckAttributes(reply, family, series);
  CheckGroupSize(reply, family);
  CheckIdentity(reply, family);
  return 0;
}
