/*
 * Converts '\n' line ends to CR LF for saving.
 */
#include "eds/eds_file_bytes.h"

#include <algorithm>

namespace corvane {

std::string EdsFileBytes(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size() + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) +
                2);
  for (char c : text) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  // An open last line is closed too: "a\nb" gives "a\r\nb\r\n".
  if (!text.empty() && text.back() != '\n') bytes += "\r\n";
  return bytes;
}

}  // namespace corvane
