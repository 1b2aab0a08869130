#pragma once
// The EDS files the file commands read: a path or - for standard input, read
// whole, with the reason a user can act on when it cannot be.

#include <istream>
#include <string>

namespace corvane {

struct EdsInput {
  std::string Name;     // the path, or "<stdin>" for -
  std::string Bytes;    // the whole file
  std::string Problem;  // why it could not be read; empty when read
};

EdsInput ReadEdsInput(const std::string& path, std::istream& standardInput);

}  // namespace corvane
