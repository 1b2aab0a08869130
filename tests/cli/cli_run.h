#pragma once
// Runs corvane-cli's dispatcher in process with string streams, and reads
// files back as bytes.

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"

namespace corvane::fakes {

struct CliRun {
  int Status = -1;
  std::string Out;
  std::string Err;
};

inline CliRun RunCli(const std::vector<std::string>& args) {
  std::ostringstream out;
  std::ostringstream err;
  const int status = RunCommandLine(args, out, err);
  return {status, out.str(), err.str()};
}

inline std::string FileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A profile whose defaults all lie in their range, so its EDS passes the checker.
inline std::string InRangePort() {
  return "virtual:" CORVANE_CLI_FIXTURES "/in_range.profile";
}

}  // namespace corvane::fakes
