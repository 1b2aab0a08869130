#pragma once
// The range check before the EDS is written: every default is to lie between
// its minimum and maximum (both ends included). The pass lists the parameters
// the user must correct, after comparing signed parameters of the drives whose
// signed parameters are known again as signed numbers; Update writes the
// corrected values back into the parameter table.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/drive_family.h"

namespace corvane {

class EdsTable;

// One row of the correction dialog, in its column order.
struct RangeRow {
  std::string Keyword;  // "Param" + n: finds the parameter's row again
  std::string Name;
  std::string Default;
  std::string Min;
  std::string Max;
  std::string Units;

  bool operator==(const RangeRow&) const = default;
};

// The model whose signed parameters are compared again, with the HLW620 family.
inline constexpr std::string_view kSignedRangeModel = "Velko QDR-W";

// Goes through the parameter table's rows marked Illegal and returns those to
// list, in table order. For the HLW620 family and the QDR-W model a signed row
// is rewritten as signed 16-bit numbers and listed only when still out of range,
// an unsigned row only when out of range as unsigned 16-bit numbers; rows of
// other drives are listed as marked. A row whose numbers do not convert is
// listed unchanged, for the user to correct.
//
// A row the drive did not mark signed whose minimum lies above its maximum as
// unsigned 16-bit numbers, but not as signed ones, would leave no valid value:
// its numbers are signed ones the drive did not mark. It is marked Signed and
// then treated as any signed row (rewritten as signed numbers, listed only
// when still out of range), whatever the drive; readAsSigned, when given, gets
// one line per such row for the user.
std::vector<RangeRow> RunRangePass(EdsTable& paramTable, std::string_view prodName,
                                   DriveFamily family,
                                   std::vector<std::string>* readAsSigned = nullptr);

// Clears the Illegal mark of every row whose default, minimum and maximum are
// whole numbers and whose default now lies within its range as the cells read:
// rows corrected since the mark was set. The next pass lists only what is left.
void ClearHeldRangeMarks(EdsTable& paramTable);

inline constexpr std::string_view kWrongRangeMessage = "Parameter has wrong range";

enum class RangeOutcome {
  AllWritten,  // every listed row was written back
  WrongRange,  // a row's default lies outside its range
  Invalid,     // a row holds something that is not a usable number
};

struct RangeUpdate {
  RangeOutcome Outcome = RangeOutcome::AllWritten;
  std::size_t WrittenRows = 0;  // rows written back, counted from the first
  // For the user when not AllWritten. A wrong range says kWrongRangeMessage on
  // its first line and, on the next, the row and the range it missed.
  std::string Message;
  // One line per row written back, as written: "Param3 Max Output Volt:
  // default 2500, min 1, max 2550".
  std::vector<std::string> Written;
};

// Checks the dialog's rows in order and writes each good one back (default,
// minimum and maximum as converted, so 0050 becomes 50); stops at the first row
// that is out of range or does not convert, leaving it and the rows after it
// unwritten. The Illegal marks stay.
RangeUpdate ApplyRangeCorrections(const std::vector<RangeRow>& rows, EdsTable& paramTable);

}  // namespace corvane
