#pragma once
// corvane-cli read: a whole read-out to an EDS file or standard output.

#include <ostream>
#include <string>
#include <vector>

namespace corvane {

// args without "read". Exit status: 0 written, 1 the drive, the line or the
// file failed (nothing written then), 2 bad usage. Needs a QCoreApplication.
int RunReadCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace corvane
