#pragma once
// A virtual drive's parameter set: identity, groups and per-parameter attributes,
// as loaded from a profile file. The register encoding lives in drive_registers.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/drive_family.h"

namespace corvane::sim {

struct SimParameter {
  std::string Name;  // bytes as the drive sends them, before padding
  std::string Units;
  // Values as written in the profile; signed parameters may be negative and go on
  // the wire as 16-bit two's complement.
  int Minimum = 0;
  int Maximum = 0;
  int DefaultValue = 0;
  int Value = 0;  // the parameter's current setting
  int Decimals = 0;
  bool ReadOnly = false;
  bool IsSigned = false;
};

struct SimGroup {
  std::string Name;
  std::vector<SimParameter> Parameters;
};

// How a name or units text shorter than its field is filled.
enum class NamePadding { Zero, Space };

struct DriveProfile {
  std::string Name;  // "qdr-w", or the file's stem for a user profile
  DriveFamily Family = DriveFamily::VelkoQdr;
  char Series = 0;              // 'R', 'T', 'H', 'N', 'W', 'K' or 'P' for VelkoQdr
  std::uint8_t SeriesCode = 0;  // identification register 0, high byte
  std::uint16_t Firmware = 0;   // VelkoQdr/LumetPx: register 2; OrsolanQrt410: version byte
  std::array<std::uint16_t, 2> Status{};  // link-test registers 2101 and 2102
  NamePadding Padding = NamePadding::Zero;
  std::vector<SimGroup> Groups;

  std::size_t ParameterCount() const;
};

// Register-layout facts of a family.
struct FamilyLayout {
  std::string_view Keyword;        // as written after "family" in a profile
  std::size_t NameWidth;           // characters in the name field
  std::size_t UnitsWidth;          // characters in the units field
  std::size_t AttributeRegisters;  // registers per attribute block (0: none)
  std::size_t MaxGroups;           // what the identification reply can report
  bool SizeMinusOne;               // the group-size register holds size - 1
};

const FamilyLayout& LayoutOf(DriveFamily family);

// Series letters of VelkoQdr in series-code order (code 0 is R).
inline constexpr std::string_view kQdrSeriesLetters = "RTHNWKP";

// Whether the drive marks signed parameters (flags bit 7): series W and HLW620.
bool SupportsSigned(const DriveProfile& profile);

}  // namespace corvane::sim
