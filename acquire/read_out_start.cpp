/*
 * Applies Start's reset, link check and table clearing to the document and state, in that order.
 */
#include "acquire/read_out_start.h"

namespace corvane {

bool PrepareStart(EdsDocument& document, AppState& state) {
  document.ResetForReadOut();
  if (!state.LinkTested()) {
    state.PutOutFailLamp();
    return false;
  }
  document.ClearReadOutTables();
  return true;
}

}  // namespace corvane
