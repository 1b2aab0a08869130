#include "eds/eds_completion.h"

#include "eds/keyword_sections.h"

namespace corvane {

EdsCompletion CompleteEds(EdsDocument& document, DriveFamily family,
                          const RangeCorrection& correct) {
  EdsCompletion result;
  document.TablesComplete = true;
  result.OutOfRange =
      RunRangePass(document.ParamTable,
                   document.DeviceSection.Cell(KeywordColumn::Value, DeviceRow::ProdName), family);
  if (!result.OutOfRange.empty() && correct) {
    std::vector<RangeRow> rows = result.OutOfRange;
    correct(rows);
  }
  try {
    const EdsComposition composition = CreateEDS(document, family);
    AppendComposition(document, composition);
    result.Notes = composition.Notes;
  } catch (const EdsCompositionError& error) {
    result.Failure = error.what();
  }
  return result;
}

}  // namespace corvane
