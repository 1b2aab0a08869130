#pragma once
// The read-out benchmark's results as a table for people and as JSON for tools.

#include <iosfwd>
#include <vector>

#include "bench/read_out_bench.h"

namespace corvane {

// The ratio a read-out at baud should stay within: the faster the line, the
// more the 1 ms tick weighs against an exchange's wire time.
double ReadOutRatioTarget(int baud);

void PrintReadOutTable(std::ostream& out, const std::vector<ReadOutBenchRow>& rows);
// An array of objects with the keys profile, baud, requests, wall_ms, limit_ms, ratio.
void PrintReadOutJson(std::ostream& out, const std::vector<ReadOutBenchRow>& rows);

}  // namespace corvane
