#pragma once
// The end of every read-out, the same for the window, the command line and the
// fuzz targets: the range pass, the user's corrections (the caller's callback:
// the correction dialog, or nothing), the EDS text composed from the tables and
// appended to the document. The document's tables are then marked complete.

#include <functional>
#include <string>
#include <vector>

#include "eds/eds_document.h"
#include "eds/eds_writer.h"
#include "eds/range_check.h"

namespace corvane {

struct EdsCompletion {
  // The rows the range pass listed, before the corrections.
  std::vector<RangeRow> OutOfRange;
  std::vector<EdsNote> Notes;
  // Empty when the text was composed; else why not, and the EDS page holds
  // nothing new.
  std::string Failure;

  bool Composed() const { return Failure.empty(); }
};

// Called with the rows the range pass listed, only when there are any; it may
// change the document's parameter table (ApplyRangeCorrections).
using RangeCorrection = std::function<void(std::vector<RangeRow>& rows)>;

EdsCompletion CompleteEds(EdsDocument& document, DriveFamily family,
                          const RangeCorrection& correct = {});

}  // namespace corvane
