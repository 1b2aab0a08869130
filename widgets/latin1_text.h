#pragma once
// The document's text is single-byte: Latin-1 maps bytes 0-255 one to one onto
// the first 256 characters, so every byte shows and none is lost on the way.

#include <QString>

#include <string_view>

namespace corvane {

inline QString Latin1(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace corvane
