/*
 * Finds the profile texts built into the program by name and parses them. LoadProfile decides
 * whether its argument is a built-in name or a path to a profile file.
 */
#include "sim/builtin_profiles.h"

#include <string_view>

#include "sim/builtin_profile_data.h"
#include "sim/profile_loader.h"

namespace corvane::sim {

std::vector<std::string> BuiltinProfileNames() {
  std::vector<std::string> names;
  for (const auto& entry : BuiltinProfileTexts()) names.emplace_back(entry.Name);
  return names;
}

DriveProfile LoadBuiltinProfile(const std::string& name) {
  for (const auto& entry : BuiltinProfileTexts()) {
    if (entry.Name == name) {
      return ParseProfile(entry.Text, "built-in profile " + name, name);
    }
  }
  // The error lists every built-in name, separated by commas.
  std::string known;
  for (const auto& entry : BuiltinProfileTexts()) {
    known += (known.empty() ? "" : ", ") + std::string(entry.Name);
  }
  throw ProfileError(name, 0,
                     "no built-in profile of that name (built in: " + known +
                         "; for a profile file give its path, e.g. ./" + name + ".profile)");
}

DriveProfile LoadProfile(const std::string& nameOrPath) {
  for (const auto& entry : BuiltinProfileTexts()) {
    if (entry.Name == nameOrPath) return LoadBuiltinProfile(nameOrPath);
  }
  // A bare word that is no built-in name is most likely a typo, not a file.
  if (nameOrPath.find('/') == std::string::npos && nameOrPath.find('.') == std::string::npos) {
    return LoadBuiltinProfile(nameOrPath);
  }
  return LoadProfileFile(nameOrPath);
}

}  // namespace corvane::sim
