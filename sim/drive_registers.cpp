/*
 * Builds one drive's register space from its profile and serves reads and writes on it. Fixed and
 * EEPROM registers share one address-to-value map, and a set marks the addresses that take writes.
 * Attribute blocks sit in a separate map keyed by their start address and are read only from that
 * start.
 */
#include "sim/drive_registers.h"

#include "sim/register_encoding.h"

namespace corvane::sim {

DriveRegisters::DriveRegisters(const DriveProfile& profile) {
  Define(IdentificationAddress(profile), IdentificationRegisters(profile));
  Define(kStatusAddress, {profile.Status[0], profile.Status[1]});
  // The EEPROM is defined after the fixed registers, so an EEPROM address that is also fixed takes
  // the EEPROM's initial value and becomes writable.
  for (const auto& item : EepromRegisters()) {
    fixed_[item.Address] = item.Initial;
    writable_.insert(item.Address);
  }
  // A family with no attribute registers gets neither group-size registers nor attribute blocks.
  if (LayoutOf(profile.Family).AttributeRegisters == 0) return;
  for (std::size_t g = 0; g < profile.Groups.size(); ++g) {
    const SimGroup& group = profile.Groups[g];
    Define(GroupSizeAddress(profile, g), {GroupSizeRegister(profile, group)});
    for (std::size_t i = 0; i < group.Parameters.size(); ++i) {
      // Group in the high byte, parameter index in the low: group 2, parameter 5 gives 0x0205.
      const auto address = static_cast<std::uint16_t>((g << 8) | i);
      attributeBlocks_[address] = AttributeRegisters(profile, group.Parameters[i]);
    }
  }
}

void DriveRegisters::Define(std::uint16_t address, const std::vector<std::uint16_t>& values) {
  for (std::size_t k = 0; k < values.size(); ++k) {
    fixed_[static_cast<std::uint16_t>(address + k)] = values[k];
  }
}

ReadResult DriveRegisters::Read(std::uint16_t address, std::uint16_t count) const {
  if (count == 0 || count > kMaxReadCount) return {{}, ExceptionCode::IllegalDataValue};
  // A read starting at a block's start is served from that block alone, even if the address is
  // also in the fixed map. A count past the block's end is an address error, never a read into the
  // next block.
  if (const auto block = attributeBlocks_.find(address); block != attributeBlocks_.end()) {
    if (count > block->second.size()) return {{}, ExceptionCode::IllegalDataAddress};
    return {{block->second.begin(), block->second.begin() + count}, std::nullopt};
  }
  ReadResult result;
  for (unsigned k = 0; k < count; ++k) {
    // Kept unsigned so the sum can pass 0xFFFF: address 0xFFFF with count 2 reaches 0x10000, which
    // counts as missing. Any gap fails the whole read.
    const unsigned at = address + k;
    const auto found = at <= 0xFFFF ? fixed_.find(static_cast<std::uint16_t>(at)) : fixed_.end();
    if (found == fixed_.end()) return {{}, ExceptionCode::IllegalDataAddress};
    result.Values.push_back(found->second);
  }
  return result;
}

std::optional<ExceptionCode> DriveRegisters::Write(std::uint16_t address, std::uint16_t value) {
  if (!writable_.contains(address)) return ExceptionCode::IllegalDataAddress;
  fixed_[address] = value;
  return std::nullopt;
}

std::optional<std::uint16_t> DriveRegisters::Value(std::uint16_t address) const {
  const auto found = fixed_.find(address);
  if (found == fixed_.end()) return std::nullopt;
  return found->second;
}

}  // namespace corvane::sim
