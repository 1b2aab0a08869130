#pragma once
// Start's rules, before any window or request: what every Start resets, and the
// link check that decides whether the read-out may begin.

#include "acquire/app_state.h"
#include "eds/eds_document.h"

namespace corvane {

// The reset comes before the check: a refused Start still leaves an empty EDS
// page and no marks, so nothing of the previous read-out passes for new. Only
// after a passed link test is every table the read-out fills cleared too, so
// no cell of an earlier drive reaches this one's EDS (a refused Start keeps the
// user's edits); a refused one puts out the Fail lamp. Returns whether the read-out may begin.
bool PrepareStart(EdsDocument& document, AppState& state);

}  // namespace corvane
