#pragma once
// The bytes of an EDS file for a text of '\n'-separated lines: every line ended
// by CR LF, including a last line the text left open. An empty text is an empty
// file.

#include <string>
#include <string_view>

namespace corvane {

std::string EdsFileBytes(std::string_view text);

}  // namespace corvane
