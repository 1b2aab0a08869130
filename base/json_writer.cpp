/*
 * Writes indented JSON to a stream and checks its structure. A stack of levels records, for each
 * open object or array, how many members it holds and whether a key awaits its value. Misordered
 * calls throw std::logic_error. Strings are escaped, with bytes that start no valid UTF-8 sequence
 * escaped one at a time.
 */
#include "base/json_writer.h"

#include <cstdio>
#include <stdexcept>

namespace corvane {
namespace {

// The length of the valid UTF-8 sequence at text[at], 0 when there is none.
std::size_t Utf8Length(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  std::uint32_t least = 0;
  std::uint32_t code = 0;
  // Leads 0xC0 and 0xC1 could only start overlong two-byte forms, and 0xF4 is the highest lead
  // reaching 0x10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, least = 0x80, code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, least = 0x800, code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, least = 0x10000, code = lead & 0x07u;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(k) & 0xC0u) != 0x80u) return 0;
    code = (code << 6) | (byte(k) & 0x3Fu);
  }
  // Rejects overlong forms, values past 0x10FFFF and surrogates. For example, E0 80 80 decodes to
  // 0, which is below the three-byte minimum of 0x800.
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

bool IsJsonNumber(std::string_view text) {
  std::size_t at = 0;
  const auto digits = [&] {
    const std::size_t start = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    return at - start;
  };
  if (at < text.size() && text[at] == '-') ++at;
  const std::size_t whole = at;
  const std::size_t count = digits();
  // Leading zeros are refused: "0" and "-0.5" pass, "01" fails. A lone sign or an empty string has
  // no digits and fails. An exponent leaves bytes unread, so it fails too.
  if (count == 0 || (count > 1 && text[whole] == '0')) return false;
  if (at < text.size() && text[at] == '.') {
    ++at;
    if (digits() == 0) return false;
  }
  return at == text.size();
}

std::string JsonQuoted(std::string_view text) {
  std::string quoted = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      if (const std::size_t length = Utf8Length(text, i)) {
        quoted.append(text.substr(i, length));
        i += length;
        continue;
      }
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      quoted += escaped;
    } else if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (c == '\n') {
      quoted += "\\n";
    } else if (c == '\t') {
      quoted += "\\t";
    } else if (c == '\r') {
      quoted += "\\r";
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      quoted += escaped;
    } else {
      quoted += c;
    }
    ++i;
  }
  return quoted + "\"";
}

void JsonWriter::Indent() {
  out_ << '\n';
  for (std::size_t k = 0; k < levels_.size(); ++k) out_ << "  ";
}

void JsonWriter::BeforeValue() {
  if (levels_.empty()) return;
  Level& level = levels_.back();
  if (level.Object) {
    if (!level.KeyGiven) throw std::logic_error("JSON: a value in an object needs a key");
    level.KeyGiven = false;
    return;  // Key wrote the separator and the indentation
  }
  // In an array, a comma precedes every member except the first. Count holds the number of members
  // written so far.
  if (level.Count++ > 0) out_ << ',';
  Indent();
}

JsonWriter& JsonWriter::Key(std::string_view name) {
  // A second Key before the first one's value also throws, because KeyGiven is still set.
  if (levels_.empty() || !levels_.back().Object || levels_.back().KeyGiven) {
    throw std::logic_error("JSON: a key outside an object");
  }
  Level& level = levels_.back();
  if (level.Count++ > 0) out_ << ',';
  Indent();
  out_ << JsonQuoted(name) << ": ";
  level.KeyGiven = true;
  return *this;
}

JsonWriter& JsonWriter::BeginObject() {
  BeforeValue();
  out_ << '{';
  levels_.push_back({true});
  return *this;
}

JsonWriter& JsonWriter::BeginArray() {
  BeforeValue();
  out_ << '[';
  levels_.push_back({false});
  return *this;
}

JsonWriter& JsonWriter::End(bool object) {
  // An end while a key awaits its value also throws, so an object never closes on a dangling key.
  if (levels_.empty() || levels_.back().Object != object || levels_.back().KeyGiven) {
    throw std::logic_error("JSON: an end without its beginning");
  }
  const bool empty = levels_.back().Count == 0;
  levels_.pop_back();
  // An empty container closes on its own line as {} or []. Otherwise the level is popped first, so
  // the closing bracket starts a new line at the outer indentation.
  if (!empty) Indent();
  out_ << (object ? '}' : ']');
  if (levels_.empty()) out_ << '\n';
  return *this;
}

JsonWriter& JsonWriter::EndObject() {
  return End(true);
}

JsonWriter& JsonWriter::EndArray() {
  return End(false);
}

JsonWriter& JsonWriter::String(std::string_view text) {
  BeforeValue();
  out_ << JsonQuoted(text);
  return *this;
}

JsonWriter& JsonWriter::Number(std::int64_t value) {
  BeforeValue();
  out_ << value;
  return *this;
}

JsonWriter& JsonWriter::Number(std::string_view decimal) {
  if (!IsJsonNumber(decimal)) {
    throw std::logic_error("JsonWriter: \"" + std::string(decimal) + "\" is no JSON number");
  }
  BeforeValue();
  out_ << decimal;
  return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
  BeforeValue();
  out_ << (value ? "true" : "false");
  return *this;
}

JsonWriter& JsonWriter::Null() {
  BeforeValue();
  out_ << "null";
  return *this;
}

JsonWriter& JsonWriter::Field(std::string_view name, std::string_view text) {
  return Key(name).String(text);
}

JsonWriter& JsonWriter::Field(std::string_view name, std::int64_t value) {
  return Key(name).Number(value);
}

JsonWriter& JsonWriter::Field(std::string_view name, bool value) {
  return Key(name).Bool(value);
}

JsonWriter& JsonWriter::Field(std::string_view name, const std::optional<std::string>& text) {
  Key(name);
  return text ? String(*text) : Null();
}

JsonWriter& JsonWriter::Field(std::string_view name, const std::optional<std::int64_t>& value) {
  Key(name);
  return value ? Number(*value) : Null();
}

JsonWriter& JsonWriter::Field(std::string_view name, const std::vector<std::string>& texts) {
  Key(name).BeginArray();
  for (const std::string& text : texts) String(text);
  return EndArray();
}

}  // namespace corvane
