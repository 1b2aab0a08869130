#pragma once
// The parameter numbers of one group appended to the [Groups] grid's lists.

#include <cstdint>

namespace corvane {

class EdsTable;

// A single-group drive of series R spreads its list over rows of this many numbers.
inline constexpr std::uint32_t kSingleGroupRowLength = 25;

// Appends first..last to column 2 of row (each followed by ", ", the last by
// ";"). With splitEvery25, after each multiple of 25 that is not first the list
// moves on to a new row added at the end of the table. Returns the row the list
// ends on (row plus the number of splits).
int AppendGroupNumbers(EdsTable& groupTable, int row, std::uint32_t first, std::uint32_t last,
                       bool splitEvery25);

}  // namespace corvane
