#pragma once
// An EDS file's parameter list for a spreadsheet or a script: one row per
// parameter, as CSV or as JSON. Minimum, maximum and default carry the
// parameter's decimal places ("-12.5" for -125 with one place).

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "eds/files/eds_contents.h"

namespace corvane {

struct ParameterExportRow {
  std::uint32_t Number = 0;
  // The first group that lists the parameter; 0 and empty when none does.
  std::uint32_t GroupNumber = 0;
  std::string GroupName;
  std::string Name;
  std::string Units;
  std::string Min;  // decimal places applied
  std::string Max;
  std::string Default;
  std::string Decimals;  // as written
  std::string DataType;  // "INT", or the code as written when it names no type
  bool ReadOnly = false;
  bool Monitor = false;
  std::string Descriptor;  // as written
};

// The rows in the file's order. A [Params] entry that could not be read would
// leave the list quietly short: EdsReadError, naming its line.
std::vector<ParameterExportRow> ParameterExportRows(const EdsContents& contents);

// The column headings, shared by both formats (as the JSON keys, lower case
// with underscores).
extern const char* const kParameterExportColumns[13];

// CSV as a spreadsheet opens it: UTF-8 with a byte order mark (EDS text is
// Latin-1: a degree sign or micro sign becomes its UTF-8 form), a header row,
// commas, CR LF line ends. Text fields are quoted with inner quotes doubled;
// numbers stand unquoted, a value that is no plain number stays quoted text.
std::string ParametersCsv(const std::vector<ParameterExportRow>& rows);

// A JSON array of objects, one per row, keys as in the CSV header; numbers as
// JSON numbers where they are plain numbers, null where the file leaves the
// field empty, text otherwise.
void WriteParametersJson(std::ostream& out, const std::vector<ParameterExportRow>& rows);

}  // namespace corvane
