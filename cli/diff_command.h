#pragma once
// corvane-cli diff: compares two EDS files by meaning and says whether they
// describe the same drive.

#include <ostream>
#include <string>
#include <vector>

namespace corvane {

// args without "diff". The differences go to out, grouped (identity,
// parameters, groups), then a summary line. Exit status: 0 the same drive
// (dates and times of [File] may differ), 1 different drives, 2 bad usage or
// a file that cannot be read or is no EDS.
int RunDiffCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace corvane
