#pragma once
// Whole numbers held as decimal text in the document's cells ("60", "-100",
// "65436"): read strictly, so a stray blank or letter is an error, not a zero.

#include <cstdint>
#include <optional>
#include <string_view>

namespace corvane {

// An optional sign and one or more decimal digits, nothing else; nullopt for any
// other text and for numbers beyond 64 bits.
std::optional<std::int64_t> ParseDecimalInteger(std::string_view text);

}  // namespace corvane
