#pragma once
// What the commands share about where their results go: the output file's
// folder checked before a drive is read, and text from files or drives made
// safe to print on a terminal.

#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// --out PATH (or --trace PATH) can be written: its folder exists and is
// writable, and PATH itself is not a folder or a file that cannot be replaced.
// Returns why not, or nullopt.
std::optional<std::string> OutputPathProblem(const std::string& path);

// text with every control byte (below 0x20, and 0x7F) written as \xNN, so a file or a drive cannot
// move the cursor or clear the screen of the terminal it is printed on.
std::string EscapeControlBytes(std::string_view text);

}  // namespace corvane
