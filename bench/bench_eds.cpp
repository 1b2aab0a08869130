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

namespace {

using corvane::EdsDocument;
using Clock = std::chrono::steady_clock;

void SetValue(corvane::EdsTable& table, int row, std::string value) {
  table.SetCell(corvane::KeywordColumn::Value, row, std::move(value));
}

// A document as a read-out of a drive with count parameters in 20 groups fills it.
void Fill(EdsDocument& document, std::uint32_t count) {
  using namespace corvane;
  SetValue(document.FileSection, FileRow::DescText, "Benchmark drive");
  SetValue(document.FileSection, FileRow::CreateDate, "01-02-2026");
  SetValue(document.FileSection, FileRow::CreateTime, "10:00:00");
  SetValue(document.FileSection, FileRow::ModDate, "01-02-2026");
  SetValue(document.FileSection, FileRow::ModTime, "10:00:00");
  SetValue(document.FileSection, FileRow::Revision, "1.00");
  const char* device[] = {"415", "VELKO",       "12",   "Communications Adapter", "0x20", "1",
                          "0",   "Velko QDR-H", "QDR-H"};
  for (int row = 1; row <= 9; ++row) SetValue(document.DeviceSection, row, device[row - 1]);
  SetValue(document.ParamClassSection, ParamClassRow::MaxInst, std::to_string(count));
  document.ParamTable.SetRowCount(static_cast<int>(count) + 1);
  for (std::uint32_t n = 1; n <= count; ++n) {
    WriteParameterEntry(document.ParamTable, static_cast<int>(n),
                        {ParamKeyword(n), ParamAddress(static_cast<std::uint16_t>(n)), "0x64",
                         "Parameter " + std::to_string(n), "Hz", n % 7 == 0 ? "-100" : "0", "600",
                         "60", "1", "", ""});
  }
  document.ParamCount = count;
  const std::uint32_t groups = 20;
  document.GroupTable.SetRowCount(static_cast<int>(groups) + 1);
  for (std::uint32_t g = 0; g < groups; ++g) {
    const std::uint32_t first = g * count / groups + 1;
    const std::uint32_t last = (g + 1) * count / groups;
    std::string list;
    for (std::uint32_t n = first; n <= last; ++n) {
      list += std::to_string(n) + (n == last ? ";" : ", ");
    }
    const int row = static_cast<int>(g) + 1;
    document.GroupTable.SetCell(GroupColumn::Keyword, row, "Group" + std::to_string(row));
    document.GroupTable.SetCell(GroupColumn::Name, row, "Group " + std::to_string(row));
    document.GroupTable.SetCell(GroupColumn::Params, row, list);
    document.GroupParamCounts[g] = last - first + 1;
  }
  document.GroupCount = groups;
}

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
    Fill(document, count);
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
