// corvane-bench-eds-diff: how long comparing two EDS files of a large drive
// takes: both read by meaning (ReadEdsContents, the format check included),
// then DiffEds, for two files that differ in a few parameters. The goal is
// under 100 ms for 3,840 parameters. Prints one line per size; the best of
// several runs, so a busy machine shows less noise.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "eds/eds_document.h"
#include "eds/eds_file_bytes.h"
#include "eds/eds_writer.h"
#include "eds/files/eds_diff.h"
#include "large_document.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kGoalMs = 100.0;

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

std::string FileOf(const corvane::EdsDocument& document) {
  return corvane::EdsFileBytes(corvane::CreateEDS(document, corvane::DriveFamily::VelkoQdr).Text);
}

}  // namespace

int main() {
  using namespace corvane;
  std::printf("%-10s %12s %12s %12s %12s %8s\n", "params", "read ms", "diff ms", "total ms",
              "differences", "goal");
  bool met = true;
  for (std::uint32_t count : {1000u, 3840u}) {
    EdsDocument document;
    FillLargeDocument(document, count);
    const std::string first = FileOf(document);
    // A few parameters changed, as between two firmware revisions of a drive.
    for (std::uint32_t n : {7u, count / 2, count}) {
      WriteParameterEntry(document.ParamTable, static_cast<int>(n),
                          {ParamKeyword(n), ParamAddress(static_cast<std::uint16_t>(n)), "0x64",
                           "Changed " + std::to_string(n), "Hz", "0", "500", "50", "1", "", ""});
    }
    const std::string second = FileOf(document);

    double best[3] = {1e9, 1e9, 1e9};
    std::size_t differences = 0;
    for (int run = 0; run < 5; ++run) {
      const auto start = Clock::now();
      const EdsContents a = ReadEdsContents(first);
      const EdsContents b = ReadEdsContents(second);
      const auto read = Clock::now();
      differences = DiffEds(a, b).size();
      const auto end = Clock::now();
      best[0] = std::min(best[0], Milliseconds(read - start));
      best[1] = std::min(best[1], Milliseconds(end - read));
      best[2] = std::min(best[2], Milliseconds(end - start));
    }
    const bool ok = best[2] < kGoalMs;
    met = met && ok;
    std::printf("%-10u %12.2f %12.2f %12.2f %12zu %8s\n", count, best[0], best[1], best[2],
                differences, ok ? "met" : "MISSED");
  }
  return met ? 0 : 1;
}
