#pragma once
// corvane-cli link-test: the setup dialog's Test, its verdict as the exit status.

#include <ostream>
#include <string>
#include <vector>

namespace corvane {

// args without "link-test". Exit status: 0 passed, 1 failed, 2 bad usage.
// Needs a QCoreApplication.
int RunLinkTestCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace corvane
