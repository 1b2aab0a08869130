#pragma once
// The virtual drives of a run and which built-in profile a plain "virtual" port
// opens for each drive family.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "base/drive_family.h"
#include "sim/drive_model.h"

namespace corvane {

// The virtual drives of this run, one per profile, shared by every port that
// opens it, so what one window writes into a drive's EEPROM another reads back.
class VirtualDrives {
 public:
  // defaultProfile names the profile a plain "virtual" port uses (it follows
  // the chosen drive family).
  explicit VirtualDrives(std::function<std::string()> defaultProfile);
  ~VirtualDrives();

  // profile: a built-in name or a profile file's path; empty for the default.
  // Throws PortError when the profile cannot be loaded.
  std::shared_ptr<sim::DriveModel> Drive(const std::string& profile);

  // Line rate, turnaround and faults of the drives loaded from now on (a drive
  // already loaded keeps its own): lets a benchmark have a drive that answers at
  // once at any rate.
  void SetDriveSettings(sim::DriveSettings settings) { settings_ = std::move(settings); }

 private:
  std::function<std::string()> defaultProfile_;
  sim::DriveSettings settings_;
  std::map<std::string, std::shared_ptr<sim::DriveModel>> drives_;
};

// The profile a plain "virtual" port uses for a drive family: the maker's own
// drives get series W.
std::string DefaultVirtualProfile(DriveFamily family);

}  // namespace corvane
