// The virtual drive's profile loader over any text, and the drive a loaded
// profile makes.
//
// Properties: a text either loads or is refused with ProfileError (any other
// exception, or a ProfileError naming a line the text does not have, is a
// fault); a loaded profile keeps the documented limits; its drive answers the
// read-out's own requests with CRC-good replies that the read-out's decoders
// turn back into the profile's group count, group sizes and parameter ranges.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "acquire/attribute_decoder.h"
#include "acquire/drive_identity.h"
#include "acquire/drive_profiles.h"
#include "fuzz_check.h"
#include "link/frames.h"
#include "link/rtu_reply.h"
#include "sim/drive_model.h"
#include "sim/profile_loader.h"
#include "sim/register_encoding.h"

namespace {

using namespace corvane;

// The registers of the drive's reply to one request, checked as the read-out
// checks it.
std::vector<std::uint16_t> Ask(sim::DriveModel& drive, const std::string& commandFrame,
                               std::uint16_t registers) {
  const CompletedFrame frame = CompleteFrame(commandFrame);
  const sim::DriveReply reply = drive.Handle(frame.Bytes);
  const RtuReply decoded = DecodeReply(reply.Bytes, ExpectedReply::ReadRegisters(registers));
  CORVANE_FUZZ_CHECK(decoded.Status == ReplyStatus::Complete && !decoded.IsException() &&
                         decoded.Length == reply.Bytes.size(),
                     "request %s: %s", frame.Text.c_str(), decoded.Problem.c_str());
  return decoded.Registers;
}

void CheckDrive(const sim::DriveProfile& profile) {
  const DriveFamily family = profile.Family;
  const sim::FamilyLayout& layout = sim::LayoutOf(family);
  CORVANE_FUZZ_CHECK(profile.Groups.size() <= layout.MaxGroups, "%zu groups",
                     profile.Groups.size());
  if (family == DriveFamily::LumetPx) {
    CORVANE_FUZZ_CHECK(profile.Groups.empty(), "PX with groups");
  }
  sim::DriveModel drive(profile, sim::DriveSettings{0, {}, {}});
  const FamilyProfile& rules = ProfileOf(family);
  const std::vector<std::uint16_t> identification =
      Ask(drive, std::string(rules.IdentificationFrame), rules.IdentificationRegisters);
  const DriveIdentity identity = DecodeIdentity(identification, family);
  if (family == DriveFamily::LumetPx) return;
  CORVANE_FUZZ_CHECK(identity.GroupCount == profile.Groups.size(), "group count %u of %zu",
                     identity.GroupCount, profile.Groups.size());

  for (std::size_t g = 0; g < profile.Groups.size(); ++g) {
    const auto& parameters = profile.Groups[g].Parameters;
    const std::vector<std::uint16_t> size =
        Ask(drive, GroupSizeRequest(identity.GroupCount, static_cast<std::uint32_t>(g)), 1);
    CORVANE_FUZZ_CHECK(DecodeGroupSize(size, family) == parameters.size(), "group %zu size", g);
    // The first and the last parameter of each group are enough to catch a
    // layout that drifts.
    for (std::size_t i : {std::size_t{0}, parameters.size() - 1}) {
      if (i >= parameters.size()) continue;
      const sim::SimParameter& p = parameters[i];
      const std::vector<std::uint16_t> attributes = Ask(
          drive,
          AttributeRequest(family, static_cast<std::uint32_t>(g), static_cast<std::uint32_t>(i)),
          rules.AttributeRegisters);
      const DecodedAttributes decoded = DecodeAttributes(attributes, family, identity.Series());
      CORVANE_FUZZ_CHECK(decoded.Min == sim::ToWord(p.Minimum) &&
                             decoded.Max == sim::ToWord(p.Maximum) &&
                             decoded.Default == sim::ToWord(p.DefaultValue),
                         "range of parameter %zu of group %zu", i, g);
      std::string name = p.Name.substr(0, layout.NameWidth);
      if (family == DriveFamily::OrsolanQrt410) {
        for (char& c : name) c = c == '\0' ? ' ' : c;  // the family's texts carry no NULs
      }
      CORVANE_FUZZ_CHECK(decoded.Name && decoded.Name->size() == layout.NameWidth &&
                             decoded.Name->compare(0, name.size(), name) == 0,
                         "name of parameter %zu of group %zu", i, g);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  sim::DriveProfile profile;
  try {
    profile = sim::ParseProfile(text, "fuzz.profile", "fuzz");
  } catch (const sim::ProfileError& error) {
    int lines = 1;
    for (char c : text) lines += c == '\n';
    CORVANE_FUZZ_CHECK(error.Line() >= 0 && error.Line() <= lines, "line %d of %d: %s",
                       error.Line(), lines, error.what());
    CORVANE_FUZZ_CHECK(error.Source() == "fuzz.profile", "source %s", error.Source().c_str());
    return 0;
  }
  CheckDrive(profile);
  return 0;
}
