#pragma once
// corvane-cli's commands and the dispatch to them by the first argument.

#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace corvane {

// A command takes its arguments (without its name) and the streams for its
// result and its messages, and returns the exit status.
using CliCommandFunction = int (*)(const std::vector<std::string>& args, std::ostream& out,
                                   std::ostream& err);

struct CliCommand {
  const char* Name;
  const char* Summary;  // one line for the usage text
  CliCommandFunction Run;
};

// Every command the program offers, in the order the usage text lists them.
std::span<const CliCommand> CliCommands();

// args without the program name. Exit status: the command's, or 2 when no
// known command was given (the usage text then goes to err).
int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   std::span<const CliCommand> commands = CliCommands());

}  // namespace corvane
