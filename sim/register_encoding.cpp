/*
 * Turns a drive profile into the register values the simulated drive answers with, family by
 * family. IdentificationAddress and IdentificationRegisters give where the identification block
 * sits and what it holds, GroupSizeAddress and GroupSizeRegister place and encode each group's
 * size, and AttributeRegisters builds one parameter's block from its numbers, a scale-and-flags
 * word and its name and units packed by PackText. EepromRegisters builds its table on the first
 * call and returns that same vector on every later call.
 */
#include "sim/register_encoding.h"

namespace corvane::sim {
namespace {

// Set, besides the scale digit, only for VelkoQdr series T parameters with exactly two decimals.
constexpr std::uint8_t kFlagTwoDecimals = 0x01;  // series T's own scale bit
constexpr std::uint8_t kFlagReadOnly = 0x08;
constexpr std::uint8_t kFlagSigned = 0x80;

// QRT410 identifies itself at 2300 with a product word of its own.
constexpr std::uint16_t kQrt410ProductWord = 0x0410;

// Scale goes in the high byte and flag bits in the low byte. Example: a read-only series T
// parameter with 2 decimals gives scale 2 and flags 0x08 | 0x01 = 0x09, so 0x0209.
std::uint16_t ScaleAndFlags(const DriveProfile& profile, const SimParameter& parameter) {
  std::uint8_t flags = 0;
  if (parameter.ReadOnly) flags |= kFlagReadOnly;
  // The signed bit needs both the parameter and the profile (through SupportsSigned); otherwise a
  // signed parameter encodes as unsigned.
  if (parameter.IsSigned && SupportsSigned(profile)) flags |= kFlagSigned;
  if (profile.Family == DriveFamily::VelkoQdr && profile.Series == 'T' && parameter.Decimals == 2) {
    flags |= kFlagTwoDecimals;
  }
  // Only the low two bits of Decimals survive: 5 decimals would encode as scale 1.
  const auto scale = static_cast<std::uint8_t>(parameter.Decimals & 0x03);
  return static_cast<std::uint16_t>((scale << 8) | flags);
}

void Append(std::vector<std::uint16_t>& to, const std::vector<std::uint16_t>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

}  // namespace

const std::vector<EepromRegister>& EepromRegisters() {
  // The lambda runs once, on first use; C++ makes that static initialisation thread-safe, and
  // every caller gets a reference to the same vector.
  static const std::vector<EepromRegister> kRegisters = [] {
    std::vector<EepromRegister> registers{{0x7101, 0x0000}, {0x7104, 0x0001}, {0x7105, 0x0001},
                                          {0x7110, 0x0008}, {0x7111, 0x0008}, {0x7112, 0x2000},
                                          {0x7113, 0x2001}};
    // Six registers, 0x7114 through 0x7119, all shipped as 0x2000.
    for (std::uint16_t address = 0x7114; address <= 0x7119; ++address) {
      registers.push_back({address, 0x2000});
    }
    // Eight registers, 0x7130 through 0x7137, shipped as 0x2101 through 0x2108, for 21 entries in
    // all.
    for (std::uint16_t k = 0; k < 8; ++k) {
      registers.push_back(
          {static_cast<std::uint16_t>(0x7130 + k), static_cast<std::uint16_t>(0x2101 + k)});
    }
    return registers;
  }();
  return kRegisters;
}

std::uint16_t IdentificationAddress(const DriveProfile& profile) {
  return profile.Family == DriveFamily::OrsolanQrt410 ? 0x2300 : 0x2110;
}

// QRT410 answers four words: its product word, the firmware's low byte, the group count plus one
// and a zero. HLW620 answers firmware and group count. QDR and Px fall through to: series code in
// the high byte, group count, firmware; e.g. series code 4, three groups, firmware 0x0102 gives
// {0x0400, 3, 0x0102}.
std::vector<std::uint16_t> IdentificationRegisters(const DriveProfile& profile) {
  const auto groups = static_cast<std::uint16_t>(profile.Groups.size());
  switch (profile.Family) {
    case DriveFamily::OrsolanQrt410:
      return {kQrt410ProductWord, static_cast<std::uint16_t>(profile.Firmware & 0xFFu),
              static_cast<std::uint16_t>(groups + 1), 0x0000};
    case DriveFamily::OrsolanHlw620:
      return {profile.Firmware, groups};
    case DriveFamily::VelkoQdr:
    case DriveFamily::LumetPx:
      break;
  }
  return {static_cast<std::uint16_t>(profile.SeriesCode << 8), groups, profile.Firmware};
}

// Example: three groups, group 2 gives (4 << 8) | 2 = 0x0402. Only the index's low byte is kept.
std::uint16_t GroupSizeAddress(const DriveProfile& profile, std::size_t group) {
  return static_cast<std::uint16_t>(((profile.Groups.size() + 1) << 8) | (group & 0xFFu));
}

std::uint16_t GroupSizeRegister(const DriveProfile& profile, const SimGroup& group) {
  const std::size_t size = group.Parameters.size();
  // SizeMinusOne layouts report 31 for a 32-parameter group; with no parameters size - 1 wraps and
  // the cast leaves 0xFFFF.
  return static_cast<std::uint16_t>(LayoutOf(profile.Family).SizeMinusOne ? size - 1 : size);
}

std::vector<std::uint16_t> PackText(const std::string& text, std::size_t width,
                                    NamePadding padding) {
  // Cuts to width, then pads to width. Example: "Hz", width 4, space padding gives "Hz  ", so
  // registers 0x487A and 0x2020.
  std::string field = text.substr(0, width);
  field.resize(width, padding == NamePadding::Zero ? '\0' : ' ');
  std::vector<std::uint16_t> registers;
  // Needs a full pair, so with an odd width the last character is dropped: width 5 yields two
  // registers.
  for (std::size_t k = 0; k + 1 < field.size(); k += 2) {
    registers.push_back(static_cast<std::uint16_t>((static_cast<std::uint8_t>(field[k]) << 8) |
                                                   static_cast<std::uint8_t>(field[k + 1])));
  }
  return registers;
}

std::vector<std::uint16_t> AttributeRegisters(const DriveProfile& profile,
                                              const SimParameter& parameter) {
  // Both texts are packed before the switch, even for LumetPx, whose block stays empty.
  const FamilyLayout& layout = LayoutOf(profile.Family);
  const auto name = PackText(parameter.Name, layout.NameWidth, profile.Padding);
  const auto units = PackText(parameter.Units, layout.UnitsWidth, profile.Padding);
  std::vector<std::uint16_t> block;
  switch (profile.Family) {
    // Order: current value, maximum, minimum, scale and flags, default, then name, then units.
    case DriveFamily::VelkoQdr:
    case DriveFamily::OrsolanHlw620:
      block = {ToWord(parameter.Value), ToWord(parameter.Maximum), ToWord(parameter.Minimum),
               ScaleAndFlags(profile, parameter), ToWord(parameter.DefaultValue)};
      Append(block, name);
      Append(block, units);
      break;
    // QRT410 sends no current value: default comes first, and units come before name.
    case DriveFamily::OrsolanQrt410:
      block = {ToWord(parameter.DefaultValue), ToWord(parameter.Maximum), ToWord(parameter.Minimum),
               ScaleAndFlags(profile, parameter)};
      Append(block, units);
      Append(block, name);
      break;
    case DriveFamily::LumetPx:
      break;
  }
  return block;
}

}  // namespace corvane::sim
