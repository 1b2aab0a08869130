#pragma once
// Small virtual drive profiles written for one test.

#include <string>
#include <vector>

namespace corvane::acquiretest {

// Parameters are named "P<group>-<index>" with range 0..100, default 10.
inline std::string ProfileText(const std::string& header, const std::vector<int>& groupSizes) {
  std::string text = header + "\npadding space\n";
  for (std::size_t g = 0; g < groupSizes.size(); ++g) {
    text += "group G" + std::to_string(g) + "\n";
    for (int i = 0; i < groupSizes[g]; ++i) {
      text += "param P" + std::to_string(g) + "-" + std::to_string(i) +
              " | Hz | 0 | 100 | 10 | 1 | -\n";
    }
  }
  return text;
}

}  // namespace corvane::acquiretest
