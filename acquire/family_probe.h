#pragma once
// Which family a drive answers as, asked when a read-out of the chosen family
// was refused or could not be decoded before any parameter was read: the order
// the families' identification requests go out in, whether a reply is one its
// family can use, and the hint the user gets.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "base/drive_family.h"

namespace corvane {

// Requests that only one family's drives answer come first. QRT410 alone has
// registers at 2300. The 3-register request at 2110 is answered by the maker's
// own drives and by PX alike, told apart by the series code (a PX's is no
// decimal digit); families that share a request stand next to each other and it
// is asked once for them. HLW620's 2-register request at 2110 is answered by
// those drives too, so it comes last: it names HLW620 only when the 3-register
// request was refused.
inline constexpr std::array<DriveFamily, 4> kFamilyProbeOrder = {
    DriveFamily::OrsolanQrt410,
    DriveFamily::VelkoQdr,
    DriveFamily::LumetPx,
    DriveFamily::OrsolanHlw620,
};

// Whether registers, a valid answer to family's identification request, are
// one that family can read out: its identification decodes and reports no more
// groups than fit.
bool AnswersAs(DriveFamily family, std::span<const std::uint16_t> registers);

// How the user chooses a family on a front end, after the hint: "choose it
// under Tools > VFD Type", "use --family hlw620".
using FamilyChoiceAdvice = std::function<std::string(DriveFamily)>;

// "This drive answers as an Orsolan HLW620, not as a Velko QDR Series: " and
// the advice, if any.
std::string WrongFamilyHint(DriveFamily chosen, DriveFamily found,
                            const FamilyChoiceAdvice& advice);

// A read-out as chosen that found no parameters, on a drive that did not answer
// as chosen: "The read-out as a Lumet PX found no parameters. This drive
// answers as a Velko QDR Series, not as a Lumet PX: " and the advice; found
// empty: the drive answered as no family.
std::string UnconfirmedFamilyText(DriveFamily chosen, std::optional<DriveFamily> found,
                                  const FamilyChoiceAdvice& advice);

}  // namespace corvane
