/*
 * Holds each family's fixed profile, the QDR series table and their group names, and builds the
 * texts and request frames derived from them. ProfileOf and QdrSeriesByCode hand out references
 * and pointers into static tables, so callers may keep them for the program's life.
 * IdentityTextsFor derives the device texts from the family, the series and the firmware version.
 * AttributeRequest and GroupSizeRequest build request frames from a profile's register count and
 * group numbers.
 */
#include "acquire/drive_profiles.h"

#include <array>
#include <stdexcept>

#include "link/frames.h"

namespace corvane {
namespace {

using namespace std::string_view_literals;

// Each name list is in group order: entry k names GroupTable row k + 1.
constexpr std::array kQdrTGroupNames = {
    "User Parameters"sv,
    "Basic Parameters"sv,
    "Operation Method Parameters"sv,
    "Output Function Parameters"sv,
    "Input Function Parameters"sv,
    "Multi-Step Speed and PLC Parameters"sv,
    "Protection Parameters"sv,
    "Motor Parameters"sv,
    "Special Parameters"sv,
    "Communication Parameters"sv,
    "PID Parameters"sv,
};
// Series R has one group only, named the same as its keyword.
constexpr std::array kQdrRGroupNames = {"Group1"sv};
constexpr std::array kQdrWGroupNames = {
    "System Parameters"sv,        "Basic Parameters"sv,          "Digital IN/OUT Parameters"sv,
    "Analog IN/OUT Parameters"sv, "Multi-Speed Parameters"sv,    "Motor Parameters"sv,
    "Protection Parameters"sv,    "Special Parameters"sv,        "PID Control Parameters"sv,
    "Communication Parameters"sv, "Speed Feedback Parameters"sv,
};
constexpr std::array kQdrKGroupNames = {
    "AC Drive Status Parameters"sv,
    "Basic Parameters"sv,
    "Operation Method Parameters"sv,
    "Output Function Parameters"sv,
    "Input Function Parameters"sv,
    "Multi-step Speed Frequency Parameters"sv,
    "Protection Function Parameters"sv,
    "AC Drive and Motor Parameters"sv,
    "Special Parameters"sv,
    "Communication Parameters"sv,
    "PID Control Parameters"sv,
    "Fan and Pump Control Parameters"sv,
};
constexpr std::array kQdrPGroupNames = {
    "User Parameters"sv,
    "Basic Parameters"sv,
    "Operation Method Parameters"sv,
    "Output Function Parameters"sv,
    "Input Function Parameters"sv,
    "Multi-Step Speed Parameters"sv,
    "Protection Parameters"sv,
    "Motor Parameters"sv,
    "Special Parameters"sv,
    "Communication Parameters"sv,
    "PID Control Parameters"sv,
    "Hide Parameters"sv,
};
constexpr std::array kQrt410GroupNames = {
    "BASIC GROUPING (Quick Start)"sv,
    "INPUTS"sv,
    "OUTPUTS"sv,
    "DRIVE CONTROL"sv,
    "Motor Control"sv,
    "PROTECTIVE"sv,
    "KEYPAD/DISPLAY"sv,
    "Communication Parameters"sv,
};
constexpr std::array kHlw620GroupNames = {
    "Group 20: MACRO"sv, "Group 30: INPUTS"sv, "Group 40: OUTPUT"sv, "Group 50: DRIVE"sv,
    "Group 60: MOTOR"sv, "Group 70: PROTEC"sv, "Group 80: KEYPAD"sv, "Group 90: COMMUN"sv,
};

// Series N lists the T names without the last one ("PID Parameters").
const std::array<QdrSeriesProfile, 7> kQdrSeries = {{
    {0, 'R', "0x10", kQdrRGroupNames, ScaleRule::CodeFromByte10, false},
    {1, 'T', "0x11", kQdrTGroupNames, ScaleRule::TwoIfFlagBit0, false},
    {2, 'H', "0x12", kQdrTGroupNames, ScaleRule::CodeFromByte10, false},
    {3, 'N', "0x13", std::span(kQdrTGroupNames).first(10), ScaleRule::NotSet, false},
    {4, 'W', "0x14", kQdrWGroupNames, ScaleRule::CodeFromByte10, true},
    {5, 'K', "0x15", kQdrKGroupNames, ScaleRule::CodeFromByte10, false},
    {6, 'P', "0x16", kQdrPGroupNames, ScaleRule::CodeFromByte10, false},
}};

// QDR's group names are empty because WriteIdentity takes QDR names from the series instead.
const FamilyProfile kQdr{DriveFamily::VelkoQdr,
                         "FF0321100003",
                         3,
                         "415",
                         "VELKO ELECTRONIC, INC.",
                         kDefaultProdTypeStr,
                         15,
                         true,
                         {}};
// Unlike QDR and HLW620, QRT410 reports the group size itself, so its GroupSizePlusOne flag is
// false.
const FamilyProfile kQrt410{
    DriveFamily::OrsolanQrt410, "FF0323000004", 4, "37", "Orsolan", "QRTDN", 18, false,
    kQrt410GroupNames};
const FamilyProfile kHlw620{
    DriveFamily::OrsolanHlw620, "FF0321100002", 2, "37", "Orsolan", "HLWDN", 19, true,
    kHlw620GroupNames};
// PX shares QDR's identification frame, register count and vendor. Its zero attribute register
// count makes AttributeRequest throw, and it has no group names.
const FamilyProfile kPx{DriveFamily::LumetPx,
                        "FF0321100003",
                        3,
                        "415",
                        "VELKO ELECTRONIC, INC.",
                        "PX-DN",
                        0,
                        false,
                        {}};

// Only the low byte is kept, written as two hex digits: 0x112 gives "12".
std::string Hex2(std::uint32_t value) {
  return IntToRadixText(static_cast<std::int32_t>(value & 0xFFu), 16, 2);
}

}  // namespace

const FamilyProfile& ProfileOf(DriveFamily family) {
  switch (family) {
    case DriveFamily::VelkoQdr:
      return kQdr;
    case DriveFamily::OrsolanQrt410:
      return kQrt410;
    case DriveFamily::OrsolanHlw620:
      return kHlw620;
    case DriveFamily::LumetPx:
      return kPx;
  }
  // Reached only for a value outside the four enumerators.
  throw std::invalid_argument("Unknown drive family " + std::to_string(static_cast<int>(family)));
}

const QdrSeriesProfile* QdrSeriesByCode(std::uint8_t code) {
  // Codes 7 and above give nullptr, which callers treat as an unknown series.
  return code < kQdrSeries.size() ? &kQdrSeries[code] : nullptr;
}

// Example: 105 gives "1.05", 120 gives "1.20", and 7 gives "0.07".
std::string Qrt410VersionText(std::uint8_t version) {
  const int minor = version % 100;
  return std::to_string(version / 100) + (minor < 10 ? ".0" : ".") + std::to_string(minor);
}

std::optional<IdentityTexts> IdentityTextsFor(DriveFamily family, const QdrSeriesProfile* series,
                                              std::uint8_t version) {
  IdentityTexts texts;
  switch (family) {
    case DriveFamily::VelkoQdr: {
      // With no series the letter is empty. ProdName becomes "Velko QDR-" and ProdCode stays
      // unset, so WriteIdentity keeps that cell's text.
      const std::string letter = series ? std::string(1, series->Letter) : std::string();
      if (series) texts.ProdCode = std::string(series->ProdCode);
      texts.ProdName = "Velko QDR-" + letter;
      texts.Catalog = "Velko QDR-" + letter + " Drive DeviceNet communication module";
      texts.DescText = "TQ-31" + letter + " EDS File";
      texts.DriveCaption = "Reading the parameters from the QDR-" + letter + " drive ...";
      return texts;
    }
    case DriveFamily::OrsolanQrt410:
      texts.ProdCode = "0x10";
      texts.ProdName = "QRT410 Drives(" + Qrt410VersionText(version) + ")";
      texts.Catalog = "QRT410 Drive DeviceNet Communication Module";
      texts.DescText = "QRTDN EDS File";
      texts.DriveCaption = "Reading the parameters from the QRT410 drive ...";
      return texts;
    case DriveFamily::OrsolanHlw620:
      texts.ProdCode = "0x06";
      texts.ProdName = "HLW620 Drives";
      texts.Catalog = "HLW620 Drive DeviceNet Communication Module";
      texts.DescText = "HLWDN EDS File";
      texts.DriveCaption = "Reading the parameters from the HLW620 drive ...";
      return texts;
    case DriveFamily::LumetPx:
      break;
  }
  // PX falls through to nullopt because it has no identity texts.
  return std::nullopt;
}

// Yields ten captions: eight for QDR (series codes 0 to 6 plus the unknown code 7), one each for
// QRT410 and HLW620, and none for PX.
std::vector<std::string> BuiltInDriveCaptions() {
  std::vector<std::string> captions;
  for (DriveFamily family : {DriveFamily::VelkoQdr, DriveFamily::OrsolanQrt410,
                             DriveFamily::OrsolanHlw620, DriveFamily::LumetPx}) {
    // One past the last series code stands for an unknown series.
    for (std::uint8_t code = 0; code <= kQdrSeries.size(); ++code) {
      // Version 0 is enough here, because no caption uses the firmware version.
      const auto texts = IdentityTextsFor(family, QdrSeriesByCode(code), 0);
      if (texts) captions.push_back(texts->DriveCaption);
      if (family != DriveFamily::VelkoQdr) break;
    }
  }
  return captions;
}

std::string AttributeRequest(DriveFamily family, std::uint32_t group, std::uint32_t index) {
  const FamilyProfile& profile = ProfileOf(family);
  // A register count of 0 marks a family without attribute replies, which is PX.
  if (profile.AttributeRegisters == 0) {
    throw std::logic_error("No attribute request is defined for this drive family");
  }
  // Example: QRT410's 18 registers, group 2 and index 5 give "FF03" + "02" + "05" + "0012" =
  // "FF0302050012".
  return "FF03" + Hex2(group) + Hex2(index) + IntToRadixText(profile.AttributeRegisters, 16, 4);
}

// The group count plus one comes right after "FF03", then the group, then a one-register read.
// Example: count 8 and group 3 give "FF0309030001".
std::string GroupSizeRequest(std::uint32_t groupCount, std::uint32_t group) {
  return "FF03" + Hex2(groupCount + 1) + Hex2(group) + "0001";
}

}  // namespace corvane
