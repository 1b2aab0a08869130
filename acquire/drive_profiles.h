#pragma once
// What each drive family, and each series of the maker's own family, brings to a
// read-out: identity texts, group names, requests and the attribute layout.
// Fixed tables; nothing is read from a file.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/drive_family.h"

namespace corvane {

// How an attribute reply of a series sets Scale, Signed and Attribute.
enum class ScaleRule {
  CodeFromByte10,  // decimal places from the scale byte
  TwoIfFlagBit0,   // "2" when flags bit 0 is set, else "0"
  NotSet,          // Scale, Attribute and Signed keep what they held
};

struct QdrSeriesProfile {
  std::uint8_t Code;          // series code in the identification reply
  char Letter;                // 'R', 'T', ...
  std::string_view ProdCode;  // "0x10" ...
  std::span<const std::string_view> GroupNames;
  ScaleRule Scale;
  bool SignedFromFlagBit7;
};

struct FamilyProfile {
  DriveFamily Family;
  std::string_view IdentificationFrame;  // CommandFrame without CRC
  std::uint16_t IdentificationRegisters;
  std::string_view VendCode;
  std::string_view VendName;
  std::string_view ProdTypeStr;
  std::uint16_t AttributeRegisters;              // per attribute request; 0: none defined
  bool GroupSizePlusOne;                         // the drive reports a group's size minus one
  std::span<const std::string_view> GroupNames;  // empty for VelkoQdr (by series) and LumetPx
};

const FamilyProfile& ProfileOf(DriveFamily family);

// Series 0..6 (R, T, H, N, W, K, P); nullptr for any other code.
const QdrSeriesProfile* QdrSeriesByCode(std::uint8_t code);

// Every ProdTypeStr starts as this; three families then write their own.
inline constexpr std::string_view kDefaultProdTypeStr = "Communications Adapter";

// The QRT410 firmware byte as shown in its product name: 105 -> "1.05", 7 -> "0.07".
std::string Qrt410VersionText(std::uint8_t version);

// The identity texts of a read-out: letter is the series letter of VelkoQdr
// (empty for an unknown series), version the QRT410 firmware byte.
struct IdentityTexts {
  std::optional<std::string> ProdCode;
  std::string ProdName;
  std::string Catalog;
  std::string DescText;
  std::string DriveCaption;
};
// Empty for LumetPx, which has no product identity of its own.
std::optional<IdentityTexts> IdentityTextsFor(DriveFamily family, const QdrSeriesProfile* series,
                                              std::uint8_t version);

// Every drive caption a read-out may show: each family's, each series' and
// that of a series the program does not know.
std::vector<std::string> BuiltInDriveCaptions();

// "FF03" + group + index + register count: the attribute request of a parameter.
std::string AttributeRequest(DriveFamily family, std::uint32_t group, std::uint32_t index);
// "FF03" + (groupCount + 1) + group + "0001": the size of one group.
std::string GroupSizeRequest(std::uint32_t groupCount, std::uint32_t group);

}  // namespace corvane
