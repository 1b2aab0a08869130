#include "eds/eds_completion.h"

#include "eds/decimal_text.h"
#include "eds/keyword_sections.h"
#include "eds/param_table.h"

namespace corvane {

namespace {

// What the range pass could not read as a range at all (a minimum above the
// maximum, signed or not) stays as the drive gave it; the checker calls it an
// error, and the user learns which row it is.
void AddEmptyRangeNotes(const EdsTable& table, std::vector<EdsNote>& notes) {
  for (int row = 1; row < table.RowCount(); ++row) {
    const auto min = ParseDecimalInteger(table.Cell(ParamColumn::Min, row));
    const auto max = ParseDecimalInteger(table.Cell(ParamColumn::Max, row));
    if (!min || !max || *min <= *max) continue;
    std::string name = table.Cell(ParamColumn::Name, row);
    for (char& c : name) {
      if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    }
    name.erase(name.find_last_not_of(' ') + 1);
    notes.push_back({EdsNoteKind::EmptyRange,
                     table.Cell(ParamColumn::Keyword, row) + (name.empty() ? "" : " " + name) +
                         ": its minimum " + std::to_string(*min) + " lies above its maximum " +
                         std::to_string(*max) +
                         ", so no value is valid; a configuration tool refuses such an entry"});
  }
}

}  // namespace

EdsCompletion CompleteEds(EdsDocument& document, DriveFamily family,
                          const RangeCorrection& correct) {
  EdsCompletion result;
  document.Origin = {TablesHold::ReadOut, {}, {}};
  std::vector<std::string> readAsSigned;
  result.OutOfRange = RunRangePass(
      document.ParamTable, document.DeviceSection.Cell(KeywordColumn::Value, DeviceRow::ProdName),
      family, &readAsSigned);
  if (!result.OutOfRange.empty() && correct) {
    std::vector<RangeRow> rows = result.OutOfRange;
    correct(rows);
  }
  try {
    const EdsComposition composition = CreateEDS(document, family);
    AppendComposition(document, composition);
    for (std::string& line : readAsSigned) {
      result.Notes.push_back({EdsNoteKind::ReadAsSigned, std::move(line)});
    }
    result.Notes.insert(result.Notes.end(), composition.Notes.begin(), composition.Notes.end());
    AddEmptyRangeNotes(document.ParamTable, result.Notes);
  } catch (const EdsCompositionError& error) {
    result.Failure = error.what();
  }
  return result;
}

}  // namespace corvane
