#pragma once
// corvane-cli scan: finds the drive on one or more ports by itself.

#include <ostream>
#include <string>
#include <vector>

namespace corvane {

int RunScanCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace corvane
