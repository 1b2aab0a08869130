#pragma once
// The date and time a read-out writes into [File], from the system clock: the
// window and the command line take it from here, so both date a file alike.

#include "acquire/read_out_sequencer.h"

namespace corvane {

CivilTime SystemCivilTime();

}  // namespace corvane
