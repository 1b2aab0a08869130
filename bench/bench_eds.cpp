// corvane-bench-eds: how long composing and saving the EDS of a large drive
// takes (the goal is well under 100 ms for 10,000 parameters). Prints one line
// per size; the best of several runs, so a busy machine shows less noise.

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "eds/eds_document.h"
#include "eds/eds_writer.h"
#include "eds/qt/eds_save.h"
#include "large_document.h"

namespace {

using corvane::EdsDocument;
using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

int main() {
  QTemporaryDir dir;
  if (!dir.isValid()) {
    std::fprintf(stderr, "corvane-bench-eds: no temporary folder\n");
    return 1;
  }
  const QString path = QDir(dir.path()).filePath(QStringLiteral("bench.eds"));
  std::printf("%-10s %12s %12s %12s %10s\n", "params", "compose ms", "save ms", "total ms",
              "bytes");
  for (std::uint32_t count : {1000u, 10000u}) {
    EdsDocument document;
    corvane::FillLargeDocument(document, count);
    double best[3] = {1e9, 1e9, 1e9};
    std::size_t bytes = 0;
    for (int run = 0; run < 5; ++run) {
      document.EdsText.Clear();
      const auto start = Clock::now();
      const corvane::EdsComposition composition =
          corvane::CreateEDS(document, corvane::DriveFamily::VelkoQdr);
      corvane::AppendComposition(document, composition);
      const auto composed = Clock::now();
      const corvane::SaveResult saved = corvane::SaveEdsText(document.EdsText.Text(), path);
      const auto end = Clock::now();
      if (!saved.Ok()) {
        std::fprintf(stderr, "corvane-bench-eds: %s\n", qPrintable(saved.Error));
        return 1;
      }
      bytes = composition.Text.size();
      best[0] = std::min(best[0], Milliseconds(composed - start));
      best[1] = std::min(best[1], Milliseconds(end - composed));
      best[2] = std::min(best[2], Milliseconds(end - start));
    }
    std::printf("%-10u %12.2f %12.2f %12.2f %10zu\n", count, best[0], best[1], best[2], bytes);
  }
  return 0;
}
