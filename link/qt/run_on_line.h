#pragma once
// A job run to its end on a local event loop, for callers that have no loop
// of their own to return to (the command line): the line is lent to the job,
// and the loop runs until the job is done or the port closes under it.

#include "link/line_job.h"
#include "link/qt/serial_line.h"

namespace corvane {

// Lends line to job and waits until the job is done. Throws what Lend throws
// (LineBusy, PortError: the port did not open or the job's Begin refused); the
// line is then as it was. Needs a QCoreApplication.
void RunOnLine(SerialLine& line, LineJob& job);

}  // namespace corvane
