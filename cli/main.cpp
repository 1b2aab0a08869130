// corvane-cli: the read-out, the link test and the EDS checker without a window.
#include <QCoreApplication>

#include <iostream>
#include <string>
#include <vector>

#include "cli/command_line.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("corvane-cli");
  // The arguments as the shell gave them: port paths and file names are bytes.
  const std::vector<std::string> args(argv + 1, argv + argc);
  return corvane::RunCommandLine(args, std::cout, std::cerr);
}
