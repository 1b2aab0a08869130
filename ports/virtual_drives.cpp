/*
 * Keeps one shared drive model per profile name, loaded on the first request with the settings
 * current at that time, and maps drive families to built-in profile names.
 */
#include "ports/virtual_drives.h"

#include "link/serial_port.h"
#include "sim/builtin_profiles.h"
#include "sim/drive_model.h"
#include "sim/profile_loader.h"

namespace corvane {

VirtualDrives::VirtualDrives(std::function<std::string()> defaultProfile)
    : defaultProfile_(std::move(defaultProfile)) {}

VirtualDrives::~VirtualDrives() = default;

std::shared_ptr<sim::DriveModel> VirtualDrives::Drive(const std::string& profile) {
  // The default is asked for at each call, so it follows the family chosen at that moment.
  const std::string name = profile.empty() ? defaultProfile_() : profile;
  auto& drive = drives_[name];
  if (!drive) {
    try {
      drive = std::make_shared<sim::DriveModel>(sim::LoadProfile(name), settings_);
    } catch (const std::exception& error) {
      // operator[] left an empty slot; erasing it lets a later call try loading again rather than
      // return a null drive.
      drives_.erase(name);
      throw PortError("Cannot open the virtual drive \"" + name + "\": " + error.what());
    }
  }
  return drive;
}

std::string DefaultVirtualProfile(DriveFamily family) {
  switch (family) {
    case DriveFamily::OrsolanQrt410:
      return "qrt410";
    case DriveFamily::OrsolanHlw620:
      return "hlw620";
    case DriveFamily::LumetPx:
      return "px";
    case DriveFamily::VelkoQdr:
      // VelkoQdr, like any unlisted value, gets sim::kDefaultProfileName.
      break;
  }
  return sim::kDefaultProfileName;
}

}  // namespace corvane
