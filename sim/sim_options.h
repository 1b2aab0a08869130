#pragma once
// Command line of corvane-drive-sim.

#include <chrono>
#include <string>
#include <vector>

#include "sim/drive_model.h"
#include "sim/fault.h"

namespace corvane::sim {

struct SimOptions {
  std::string Profile;  // built-in name or file path
  DriveSettings Drive;
  bool Verbose = false;
  bool ExitWithParent = false;  // stop when the process that started it ends
  bool ListProfiles = false;
  bool Help = false;
  bool Version = false;
};

// args without the program name. Throws std::invalid_argument with a message
// that names the offending argument.
SimOptions ParseSimOptions(const std::vector<std::string>& args);

std::string SimUsage();

}  // namespace corvane::sim
