#pragma once
// The four drive families the program serves; chosen by the user, held by the
// main window for the read-out.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace corvane {

enum class DriveFamily : std::uint8_t {
  VelkoQdr = 0,       // the maker's own drives, seven series
  OrsolanQrt410 = 1,  // first OEM family
  OrsolanHlw620 = 2,  // second OEM family
  LumetPx = 3,        // second OEM customer's series
};

// The families as the drive-family dialog lists them, in DriveFamily order;
// messages that name a family use the same words, so the user finds it there.
inline constexpr std::array<std::string_view, 4> kFamilyNames = {
    "Velko QDR Series",
    "Orsolan QRT410",
    "Orsolan HLW620",
    "Lumet PX Series",
};

inline constexpr std::string_view FamilyName(DriveFamily family) {
  return kFamilyNames[static_cast<std::size_t>(family)];
}

}  // namespace corvane
