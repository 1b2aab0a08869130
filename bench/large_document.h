/*
 * Fills an EdsDocument the way a read-out of a large drive would, so the benchmarks have a
 * realistic document to compose, save, read back and compare. The file and device sections get
 * fixed text, and the parameter table gets count rows written through WriteParameterEntry. The
 * group table splits the parameters into 20 contiguous ranges, and their sizes go into
 * GroupParamCounts beside ParamCount and GroupCount.
 */
#pragma once
// The large drive the benchmarks compose, save, read back and compare: count
// parameters in 20 groups, as a read-out fills the document.

#include <cstdint>
#include <string>

#include "eds/eds_document.h"
#include "eds/eds_writer.h"

namespace corvane {

inline void SetBenchValue(EdsTable& table, int row, std::string value) {
  table.SetCell(KeywordColumn::Value, row, std::move(value));
}

// A document as a read-out of a drive with count parameters in 20 groups fills it.
inline void FillLargeDocument(EdsDocument& document, std::uint32_t count) {
  SetBenchValue(document.FileSection, FileRow::DescText, "Benchmark drive");
  SetBenchValue(document.FileSection, FileRow::CreateDate, "01-02-2026");
  SetBenchValue(document.FileSection, FileRow::CreateTime, "10:00:00");
  SetBenchValue(document.FileSection, FileRow::ModDate, "01-02-2026");
  SetBenchValue(document.FileSection, FileRow::ModTime, "10:00:00");
  SetBenchValue(document.FileSection, FileRow::Revision, "1.00");
  const char* device[] = {"415", "VELKO",       "12",   "Communications Adapter", "0x20", "1",
                          "0",   "Velko QDR-H", "QDR-H"};
  // Rows 1 to 9 of the device section take the nine entries of device in order, so row 1 gets
  // device[0].
  for (int row = 1; row <= 9; ++row) SetBenchValue(document.DeviceSection, row, device[row - 1]);
  SetBenchValue(document.ParamClassSection, ParamClassRow::MaxInst, std::to_string(count));
  // One row more than count, because parameters fill rows 1 to count; row 0 is not written here.
  document.ParamTable.SetRowCount(static_cast<int>(count) + 1);
  for (std::uint32_t n = 1; n <= count; ++n) {
    // Every parameter whose number is a multiple of 7 gets "-100" in that field instead of "0", so
    // not all rows are alike.
    WriteParameterEntry(document.ParamTable, static_cast<int>(n),
                        {ParamKeyword(n), ParamAddress(static_cast<std::uint16_t>(n)), "0x64",
                         "Parameter " + std::to_string(n), "Hz", n % 7 == 0 ? "-100" : "0", "600",
                         "60", "1", "", ""});
  }
  document.ParamCount = count;
  const std::uint32_t groups = 20;
  document.GroupTable.SetRowCount(static_cast<int>(groups) + 1);
  for (std::uint32_t g = 0; g < groups; ++g) {
    // Integer division spreads the parameters evenly and leaves no gaps. With count 50, group 0
    // runs 1..2 (0*50/20+1, 1*50/20) and group 1 runs 3..5. With count under 20, some groups get
    // first == last + 1, which leaves an empty list and a count of 0.
    const std::uint32_t first = g * count / groups + 1;
    const std::uint32_t last = (g + 1) * count / groups;
    std::string list;
    for (std::uint32_t n = first; n <= last; ++n) {
      // Numbers are separated by ", " and the last one ends with ";", as in "3, 4, 5;".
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

}  // namespace corvane
