#include "acquire/group_list.h"

#include <string>

#include "eds/eds_table.h"
#include "eds/group_table.h"

namespace corvane {

int AppendGroupNumbers(EdsTable& groupTable, int row, std::uint32_t first, std::uint32_t last,
                       bool splitEvery25) {
  if (first > last) return row;  // an empty group adds nothing
  std::string piece = groupTable.Cell(GroupColumn::Params, row);
  for (std::uint32_t number = first; number <= last; ++number) {
    piece += std::to_string(number);
    piece += number == last ? ";" : ", ";
    // The split also follows the group's last number, which leaves an empty row.
    if (splitEvery25 && number % kSingleGroupRowLength == 0 && number != first) {
      groupTable.SetCell(GroupColumn::Params, row, std::move(piece));
      ++row;
      groupTable.SetRowCount(groupTable.RowCount() + 1);
      piece = groupTable.Cell(GroupColumn::Params, row);
    }
  }
  groupTable.SetCell(GroupColumn::Params, row, std::move(piece));
  return row;
}

}  // namespace corvane
