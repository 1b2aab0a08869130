/*
 * Decodes a drive's identification reply into a DriveIdentity and writes the family's and series'
 * identity into the EDS document. DecodeIdentity only reads registers. WriteIdentity then fills
 * the device and file sections, and sizes and labels the group table from the decoded group count.
 */
#include "acquire/drive_identity.h"

#include <stdexcept>

#include "acquire/reply_fields.h"
#include "eds/eds_document.h"

namespace corvane {
namespace {

void SetValue(EdsTable& table, int row, std::string text) {
  table.SetCell(KeywordColumn::Value, row, std::move(text));
}

}  // namespace

// HLW620 reads the same group count field as QDR but no series code. PX decodes nothing and
// returns a default identity.
DriveIdentity DecodeIdentity(std::span<const std::uint16_t> registers, DriveFamily family) {
  DriveIdentity identity;
  switch (family) {
    case DriveFamily::VelkoQdr: {
      const std::uint32_t code = ReadField(registers, kSeriesCodeField);
      // Codes 7 to 9 pass this check but have no series profile, so Series() later returns nullptr
      // for them.
      if (code > 9) {
        throw DecodeError(std::string("The drive reported the series code ") +
                          "0123456789ABCDEF"[code] + ", which is not a decimal digit");
      }
      identity.SeriesCode = static_cast<std::uint8_t>(code);
      identity.GroupCount = static_cast<std::uint8_t>(ReadField(registers, kGroupCountField));
      break;
    }
    case DriveFamily::OrsolanHlw620:
      identity.GroupCount = static_cast<std::uint8_t>(ReadField(registers, kGroupCountField));
      break;
    case DriveFamily::OrsolanQrt410:
      // The drive sends the count plus one; a digit 0 wraps to 255 in 8 bits.
      identity.GroupCount =
          static_cast<std::uint8_t>(ReadField(registers, kQrtGroupCountField) - 1);
      identity.Firmware = static_cast<std::uint8_t>(ReadField(registers, kQrtFirmwareField));
      break;
    case DriveFamily::LumetPx:
      break;
  }
  return identity;
}

std::optional<std::string> WriteIdentity(EdsDocument& document, DriveFamily family,
                                         const DriveIdentity& identity) {
  // Checked before any cell is written, so a rejected identity leaves the document untouched.
  if (identity.GroupCount > MaxGroups) {
    throw std::invalid_argument("At most " + std::to_string(MaxGroups) +
                                " parameter groups fit the document, not " +
                                std::to_string(identity.GroupCount));
  }
  const FamilyProfile& profile = ProfileOf(family);
  EdsTable& device = document.DeviceSection;
  SetValue(device, DeviceRow::ProdTypeStr, std::string(kDefaultProdTypeStr));
  SetValue(device, DeviceRow::VendCode, std::string(profile.VendCode));
  SetValue(device, DeviceRow::VendName, std::string(profile.VendName));
  SetValue(device, DeviceRow::ProdTypeStr, std::string(profile.ProdTypeStr));

  const QdrSeriesProfile* series = identity.Series();
  const auto texts = IdentityTextsFor(family, series, identity.Firmware);
  // For LumetPx, the vendor cells above are already written when this returns.
  if (!texts) return std::nullopt;  // LumetPx: vendor only, no groups

  if (texts->ProdCode) SetValue(device, DeviceRow::ProdCode, *texts->ProdCode);
  SetValue(device, DeviceRow::MajRev, "1");
  SetValue(device, DeviceRow::MinRev, "1");
  SetValue(device, DeviceRow::ProdName, texts->ProdName);
  SetValue(device, DeviceRow::Catalog, texts->Catalog);
  SetValue(document.FileSection, FileRow::DescText, texts->DescText);

  EdsTable& groups = document.GroupTable;
  // The table gets one row more than the groups. Rows 1 to GroupCount get the keywords Group1,
  // Group2 and so on; row 0 is not touched here.
  groups.SetRowCount(identity.GroupCount + 1);
  for (int row = 1; row <= identity.GroupCount; ++row) {
    groups.SetCell(GroupColumn::Keyword, row, "Group" + std::to_string(row));
  }
  // Names go to rows 1, 2, ... as far as the table reaches; a drive reporting
  // more groups than the profile names leaves the extra rows unnamed.
  std::span<const std::string_view> names = profile.GroupNames;
  if (family == DriveFamily::VelkoQdr) {
    // A QDR drive of unknown series gets no group names at all, only keywords.
    names = series ? series->GroupNames : std::span<const std::string_view>();
  }
  // Example: a GroupCount of 8 with the 11 T names gives 9 rows, so k stops at 8 and rows 1 to 8
  // are named.
  for (std::size_t k = 0; k < names.size() && static_cast<int>(k) + 1 < groups.RowCount(); ++k) {
    groups.SetCell(GroupColumn::Name, static_cast<int>(k) + 1, std::string(names[k]));
  }
  return texts->DriveCaption;
}

}  // namespace corvane
