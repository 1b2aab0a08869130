#pragma once
// corvane-cli lint: checks an EDS file and lists what is wrong with it.

#include <ostream>
#include <string>
#include <vector>

namespace corvane {

// args without "lint". Findings go to out, one a line; the count to err. Exit
// status: 0 no errors (warnings allowed), 1 errors, 2 bad usage or an
// unreadable file.
int RunLintCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace corvane
