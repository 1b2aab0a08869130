#include "cli/cli_output.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cstdio>
#include <filesystem>

namespace corvane {
namespace {

bool Writable(const std::string& path) {
#ifdef _WIN32
  return _access(path.c_str(), 2) == 0;  // 2: write; Windows has no search right
#else
  return access(path.c_str(), W_OK) == 0;
#endif
}

bool TakesNewFiles(const std::string& folder) {
#ifdef _WIN32
  // A folder's read-only attribute does not stop new files (Windows sets it on
  // Documents and other shell folders): whether it takes one, the write says.
  (void)folder;
  return true;
#else
  return access(folder.c_str(), W_OK | X_OK) == 0;
#endif
}

}  // namespace

std::optional<std::string> OutputPathProblem(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path target(path);
  if (fs::is_directory(target, error)) return path + " is a folder";
  if (fs::exists(target, error)) {
    if (!Writable(path)) return path + " cannot be written (no permission)";
  }
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  if (!fs::is_directory(folder, error)) {
    return "the folder " + folder.string() + " does not exist";
  }
  // The file is written beside the target and then renamed, so the folder
  // itself must take new files.
  if (!TakesNewFiles(folder.string())) {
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
