#include "cli/eds_input.h"

#include <filesystem>
#include <fstream>

namespace corvane {
namespace {

// Reads the whole source into one buffer of its own size (no doubling copies
// for a file, whose size is known up front).
bool ReadAll(std::istream& in, std::string& bytes, std::uintmax_t expected) {
  if (expected > 0) bytes.reserve(static_cast<std::size_t>(expected));
  char chunk[1 << 16];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
  }
  return !in.bad();
}

}  // namespace

EdsInput ReadEdsInput(const std::string& path, std::istream& standardInput) {
  EdsInput input{path == "-" ? std::string("<stdin>") : path, {}, {}};
  if (path == "-") {
    if (!ReadAll(standardInput, input.Bytes, 0)) input.Problem = "cannot read standard input";
    return input;
  }
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    input.Problem = path + " is a folder, not an EDS file";
    return input;
  }
  if (!std::filesystem::exists(path, error)) {
    input.Problem = "cannot read " + path + ": there is no such file";
    return input;
  }
  std::ifstream file(path, std::ios::binary);
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (!file.is_open() || !ReadAll(file, input.Bytes, error ? 0 : size)) {
    input.Problem = "cannot read " + path;
  }
  return input;
}

}  // namespace corvane
