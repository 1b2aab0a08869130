#pragma once
// corvane-cli export: an EDS file's parameter list as CSV or JSON.

#include <ostream>
#include <string>
#include <vector>

namespace corvane {

// args without "export". The export goes to --out or to out. Exit status: 0
// written, 1 the output could not be written, 2 bad usage or a file that
// cannot be read or is no EDS.
int RunExportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace corvane
