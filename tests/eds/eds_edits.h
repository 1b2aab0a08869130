#pragma once
// Small edits to the bytes of an EDS file the writer made, for the compare and
// export tests: one field of a ParamN entry, or one piece of text.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace corvane::fakes {

inline std::string ReadGoldenEds(const char* name) {
  std::ifstream in(std::string(CORVANE_SOURCE_DIR) + "/tests/eds/golden/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// bytes with the one occurrence of from replaced by to.
inline std::string Replaced(std::string bytes, const std::string& from, const std::string& to) {
  const std::size_t at = bytes.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  EXPECT_EQ(bytes.find(from, at + 1), std::string::npos) << from << " is there more than once";
  if (at != std::string::npos) bytes.replace(at, from.size(), to);
  return bytes;
}

// bytes with field k (0 the first after "=") of the entry keyword replaced by
// value, written as given (quotes included for a string).
inline std::string WithEntryField(std::string bytes, const std::string& keyword, std::size_t k,
                                  const std::string& value) {
  const std::size_t entry = bytes.find(keyword + " ");
  EXPECT_NE(entry, std::string::npos) << keyword;
  if (entry == std::string::npos) return bytes;
  std::size_t at = bytes.find('=', entry) + 1;
  bool quoted = false;
  std::size_t field = 0;
  std::size_t start = at;
  for (; at < bytes.size(); ++at) {
    const char c = bytes[at];
    if (c == '"') quoted = !quoted;
    if (quoted || (c != ',' && c != ';')) continue;
    if (field == k) break;
    ++field;
    start = at + 1;
    if (c == ';') break;
  }
  EXPECT_EQ(field, k) << keyword << " has no field " << k;
  // The field without the blanks and line ends around it.
  while (start < at && std::isspace(static_cast<unsigned char>(bytes[start]))) ++start;
  std::size_t end = at;
  while (end > start && std::isspace(static_cast<unsigned char>(bytes[end - 1]))) --end;
  bytes.replace(start, end - start, value);
  return bytes;
}

}  // namespace corvane::fakes
