#include "cli/cli_output.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace corvane {

std::optional<std::string> OutputPathProblem(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path target(path);
  if (fs::is_directory(target, error)) return path + " is a folder";
  if (fs::exists(target, error)) {
    if (access(path.c_str(), W_OK) != 0) return path + " cannot be written (no permission)";
  }
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  if (!fs::is_directory(folder, error)) {
    return "the folder " + folder.string() + " does not exist";
  }
  // The file is written beside the target and then renamed, so the folder
  // itself must take new files.
  if (access(folder.c_str(), W_OK | X_OK) != 0) {
    return "the folder " + folder.string() + " cannot be written (no permission)";
  }
  return std::nullopt;
}

std::string EscapeControlBytes(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02X", byte);
      escaped += code;
    } else {
      escaped += c;
    }
  }
  return escaped;
}

}  // namespace corvane
