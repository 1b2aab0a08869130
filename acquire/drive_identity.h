#pragma once
// The identification reply: what it says (series code, group count, firmware
// version) and how the family's identity is written into the document.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "acquire/drive_profiles.h"
#include "base/drive_family.h"

namespace corvane {

class EdsDocument;

struct DriveIdentity {
  std::optional<std::uint8_t> SeriesCode;  // VelkoQdr only: 0..9
  std::uint8_t GroupCount = 0;
  std::uint8_t Firmware = 0;  // OrsolanQrt410 only

  // VelkoQdr series 0..6; nullptr for 7..9 and other families.
  const QdrSeriesProfile* Series() const {
    return SeriesCode ? QdrSeriesByCode(*SeriesCode) : nullptr;
  }
};

// Reads the identification reply of family from its registers (reply_fields.h).
// Throws DecodeError for a reply too short or a series code that is not a
// decimal digit.
DriveIdentity DecodeIdentity(std::span<const std::uint16_t> registers, DriveFamily family);

// Writes the family's (and series') identity into DeviceSection, FileSection
// DescText and, for the families with groups, the GroupTable keywords and names
// (GroupTable rows = GroupCount + 1). Cells the profile leaves open keep their
// text. Returns the drive caption, empty for LumetPx. identity.GroupCount must
// not exceed MaxGroups (throws std::invalid_argument).
std::optional<std::string> WriteIdentity(EdsDocument& document, DriveFamily family,
                                         const DriveIdentity& identity);

}  // namespace corvane
