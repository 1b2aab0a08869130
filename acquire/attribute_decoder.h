#pragma once
// Group-size and attribute replies: the size of one group, and one ParamTable
// row (range, texts, scale, descriptor and the two marks) in the family's layout.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "acquire/drive_profiles.h"
#include "base/drive_family.h"

namespace corvane {

class EdsTable;

// Parameters in one group from its size reply (the low byte of its register):
// the byte plus one for the families that report size - 1, the byte itself for
// QRT410, 0 for PX.
std::uint32_t DecodeGroupSize(std::span<const std::uint16_t> registers, DriveFamily family);

// What one attribute reply says. A field left empty is "not set": the cell keeps
// what it held.
struct DecodedAttributes {
  std::uint32_t Default = 0;  // LastDefault
  std::uint32_t Max = 0;      // LastMax
  std::uint32_t Min = 0;      // LastMin
  std::optional<std::string> Name;
  std::optional<std::string> Units;
  std::optional<std::string> Scale;
  std::optional<std::string> Attribute;
  std::optional<std::string> Signed;
  bool Illegal = false;  // default outside min..max (unsigned)
};

// Decodes an attribute reply from its registers in the family's layout
// (reply_fields.h). series is the VelkoQdr series of the drive (nullptr: none
// known). Throws DecodeError for a reply too short for the layout;
// std::logic_error for LumetPx, which has none.
DecodedAttributes DecodeAttributes(std::span<const std::uint16_t> registers, DriveFamily family,
                                   const QdrSeriesProfile* series);

// Writes one decoded reply into ParamTable row: empties the two picture columns,
// writes what is set and the range, and marks Illegal (never clears it).
void ApplyAttributes(EdsTable& paramTable, int row, const DecodedAttributes& attributes);

// The EDS descriptor from the flags byte and the decimal places: read-only
// (bit 3) and scaled parameters get their own bits.
std::string AttributeDescriptor(std::uint8_t flags, const std::string& scale);

}  // namespace corvane
