/*
 * Checks and corrects the default, minimum and maximum cells of the parameter table, whose row 0
 * is never read as a parameter. RunRangePass first marks Signed any unmarked row that only a
 * signed reading makes valid, then lists the rows marked Illegal; for the named drives, ListRow
 * rewrites signed rows as signed 16-bit numbers and lists a row only if it is still out of range.
 * ClearHeldRangeMarks clears the marks of rows that hold again, and ApplyRangeCorrections writes
 * the dialog's rows back until the first bad one. All three use Range::Holds as their test.
 */
#include "eds/range_check.h"

#include <cstdint>

#include "eds/decimal_text.h"
#include "eds/eds_table.h"
#include "eds/param_table.h"

namespace corvane {

namespace {

// Holds includes both ends: default 5 holds in 5 to 10, and 11 does not.
struct Range {
  std::int64_t Default;
  std::int64_t Min;
  std::int64_t Max;

  bool Holds() const { return Min <= Default && Default <= Max; }
};

// The three cells as 16-bit numbers (their low 16 bits), signed or unsigned;
// nullopt when a cell is not a whole number.
std::optional<Range> Read16(const EdsTable& table, int row, bool asSigned) {
  // Only the low 16 bits are kept, so 65535 read signed is -1, -1 read unsigned is 65535, and
  // 70000 becomes 4464 either way.
  const auto read = [&](int column) -> std::optional<std::int64_t> {
    const auto value = ParseDecimalInteger(table.Cell(column, row));
    if (!value) return std::nullopt;
    const auto bits = static_cast<std::uint16_t>(static_cast<std::uint64_t>(*value));
    return asSigned ? std::int64_t{static_cast<std::int16_t>(bits)} : std::int64_t{bits};
  };
  const auto d = read(ParamColumn::Default);
  const auto lo = read(ParamColumn::Min);
  const auto hi = read(ParamColumn::Max);
  // If any of the three cells is not a whole number, the row has no range at all.
  if (!d || !lo || !hi) return std::nullopt;
  return Range{*d, *lo, *hi};
}

// Whether row r goes to the dialog; rewrites a signed row of the known drives.
bool ListRow(EdsTable& table, int row, bool comparesAgain) {
  // For other drives every marked row is listed as it stands.
  if (!comparesAgain) return true;
  const bool isSigned = IsYesMark(table.Cell(ParamColumn::Signed, row));
  const std::optional<Range> range = Read16(table, row, isSigned);
  // A row whose numbers do not convert is listed unchanged for the user to correct.
  if (!range) return true;
  // Only signed rows are rewritten; an unsigned row keeps its cell text, even where that text lies
  // outside 16 bits.
  if (isSigned) {
    table.SetCell(ParamColumn::Default, row, std::to_string(range->Default));
    table.SetCell(ParamColumn::Min, row, std::to_string(range->Min));
    table.SetCell(ParamColumn::Max, row, std::to_string(range->Max));
  }
  return !range->Holds();
}

// Unmarked, and only its signed reading gives it a range at all.
bool SignedByItsRange(const EdsTable& table, int row) {
  if (IsYesMark(table.Cell(ParamColumn::Signed, row))) return false;
  const std::optional<Range> asUnsigned = Read16(table, row, false);
  const std::optional<Range> asSigned = Read16(table, row, true);
  // For example, minimum 65526, maximum 10: read unsigned, 65526 lies above 10, while read signed
  // the range is -10 to 10, so the row is signed by its range.
  return asUnsigned && asSigned && asUnsigned->Min > asUnsigned->Max &&
         asSigned->Min <= asSigned->Max;
}

// The row as the dialog shows it: keyword and name, without the name's padding.
std::string RowName(const RangeRow& row) {
  // NUL padding becomes blanks, which the next step trims from the end.
  std::string name = row.Name;
  for (char& c : name) {
    if (c == '\0') c = ' ';
  }
  // For a name that is all blanks, find_last_not_of gives npos and +1 wraps to 0, so the whole
  // name is erased.
  name.erase(name.find_last_not_of(' ') + 1);
  return name.empty() ? row.Keyword : row.Keyword + " " + name;
}

std::string Quote(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

}  // namespace

std::vector<RangeRow> RunRangePass(EdsTable& paramTable, std::string_view prodName,
                                   DriveFamily family, std::vector<std::string>* readAsSigned) {
  // Only the HLW620 family and the named model compare signed rows again.
  const bool comparesAgain = family == DriveFamily::OrsolanHlw620 || prodName == kSignedRangeModel;
  std::vector<RangeRow> listed;
  for (int row = 1; row < paramTable.RowCount(); ++row) {
    const auto cell = [&](int column) { return paramTable.Cell(column, row); };
    bool signedByRange = false;
    if (SignedByItsRange(paramTable, row)) {
      signedByRange = true;
      // The cells are recorded before ListRow rewrites them, so the message shows the unsigned
      // reading the drive gave.
      const std::string before = cell(ParamColumn::Min) + " to " + cell(ParamColumn::Max);
      paramTable.SetCell(ParamColumn::Signed, row, std::string(YesMark));
      // Only the rewrite matters here; reading signed numbers as signed again leaves them
      // unchanged when the row is checked below.
      ListRow(paramTable, row, true);  // the signed numbers; again below, to the same
      if (readAsSigned) {
        readAsSigned->push_back(
            RowName({cell(ParamColumn::Keyword), cell(ParamColumn::Name), {}, {}, {}, {}}) +
            ": the drive does not mark it signed, but read unsigned its range " + before +
            " holds no value; read as signed: " + cell(ParamColumn::Min) + " to " +
            cell(ParamColumn::Max) + ", default " + cell(ParamColumn::Default) +
            " (written as INT)");
      }
    }
    if (!IsYesMark(cell(ParamColumn::Illegal))) continue;
    // A row made signed by its range is compared again whatever the drive.
    if (!ListRow(paramTable, row, comparesAgain || signedByRange)) continue;
    // The listed cells are those after any rewrite.
    listed.push_back({cell(ParamColumn::Keyword), cell(ParamColumn::Name),
                      cell(ParamColumn::Default), cell(ParamColumn::Min), cell(ParamColumn::Max),
                      cell(ParamColumn::Units)});
  }
  return listed;
}

// Unlike the pass, the full decimal values are compared here, not their low 16 bits.
void ClearHeldRangeMarks(EdsTable& paramTable) {
  for (int row = 1; row < paramTable.RowCount(); ++row) {
    if (!IsYesMark(paramTable.Cell(ParamColumn::Illegal, row))) continue;
    const auto read = [&](int column) { return ParseDecimalInteger(paramTable.Cell(column, row)); };
    const auto d = read(ParamColumn::Default);
    const auto lo = read(ParamColumn::Min);
    const auto hi = read(ParamColumn::Max);
    if (d && lo && hi && Range{*d, *lo, *hi}.Holds()) {
      paramTable.SetCell(ParamColumn::Illegal, row, "");
    }
  }
}

RangeUpdate ApplyRangeCorrections(const std::vector<RangeRow>& rows, EdsTable& paramTable) {
  RangeUpdate update;
  const auto stop = [&](RangeOutcome outcome, std::string message) {
    update.Outcome = outcome;
    update.Message = std::move(message);
    return update;
  };
  for (const RangeRow& row : rows) {
    const std::string_view keyword = row.Keyword;
    // "Param12" gives 12, while "param3" gives nothing. A keyword shorter than five characters
    // fails the prefix test, so substr(5) is never reached for it.
    const std::optional<std::int64_t> number =
        keyword.substr(0, 5) == "Param" ? ParseDecimalInteger(keyword.substr(5)) : std::nullopt;
    // The number must name an existing parameter row, from 1 up to RowCount() - 1.
    if (!number || *number < 1 || *number >= paramTable.RowCount()) {
      return stop(RangeOutcome::Invalid,
                  Quote(keyword) + " names no parameter of the parameter table");
    }
    const std::pair<const char*, const std::string*> fields[] = {
        {"default", &row.Default}, {"minimum", &row.Min}, {"maximum", &row.Max}};
    std::int64_t values[3] = {};
    for (int k = 0; k < 3; ++k) {
      const auto value = ParseDecimalInteger(*fields[k].second);
      if (!value) {
        return stop(RangeOutcome::Invalid, std::string(keyword) + ": the " + fields[k].first + " " +
                                               Quote(*fields[k].second) + " is not a whole number");
      }
      // The EDS holds each value in 16 bits, signed or unsigned.
      if (*value < -32768 || *value > 65535) {
        // -32768 to 65535 covers both the signed and the unsigned reading.
        return stop(RangeOutcome::Invalid, std::string(keyword) + ": the " + fields[k].first + " " +
                                               std::to_string(*value) + " does not fit in 16 bits");
      }
      values[k] = *value;
    }
    const Range range{values[0], values[1], values[2]};
    if (!range.Holds()) {
      return stop(RangeOutcome::WrongRange, std::string(kWrongRangeMessage) + "\n" + RowName(row) +
                                                ": the default " + std::to_string(range.Default) +
                                                " is not within " + std::to_string(range.Min) +
                                                " to " + std::to_string(range.Max));
    }
    // The EDS gives the three one type: INT (-32768 to 32767) once one is
    // negative, else UINT.
    if (range.Min < 0 && range.Max > 32767) {
      // For example, -5 to 40000 is refused, while -5 to 30000 fits INT.
      return stop(RangeOutcome::Invalid,
                  std::string(keyword) + ": the range " + std::to_string(range.Min) + " to " +
                      std::to_string(range.Max) +
                      " does not fit one 16-bit type (signed values go up to 32767)");
    }
    // The row written is the one the keyword names, not the row's place in the dialog; the
    // converted numbers are written, so 0050 becomes 50, and the name and units are left alone.
    const int target = static_cast<int>(*number);
    paramTable.SetCell(ParamColumn::Default, target, std::to_string(range.Default));
    paramTable.SetCell(ParamColumn::Min, target, std::to_string(range.Min));
    paramTable.SetCell(ParamColumn::Max, target, std::to_string(range.Max));
    // Rows written before a later row stops the loop stay written in the table.
    ++update.WrittenRows;
    update.Written.push_back(RowName(row) + ": default " + std::to_string(range.Default) +
                             ", min " + std::to_string(range.Min) + ", max " +
                             std::to_string(range.Max));
  }
  return update;
}

}  // namespace corvane
