#include "eds/decimal_text.h"

#include <charconv>

namespace corvane {

std::optional<std::int64_t> ParseDecimalInteger(std::string_view text) {
  // from_chars takes a minus sign but not a plus sign; both are written by people.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, 10);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

}  // namespace corvane
