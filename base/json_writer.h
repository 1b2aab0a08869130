#pragma once
// The JSON the program writes (every command's --json, the parameter export):
// a small streaming writer with two-space indentation, and the string quoting
// it rests on.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// text as a JSON string, quotes included. Valid UTF-8 passes through; a byte
// that is not part of valid UTF-8 (a drive's Latin-1 name) is written as the
// Latin-1 character it stands for, and control bytes as \n, \t or \u00XX, so the
// result is always valid JSON.
std::string JsonQuoted(std::string_view text);

// text is a plain decimal number as JSON writes one: "-12.5", "0", "600"; not
// "060", "+1", "1.", "1e3" or "0x10".
bool IsJsonNumber(std::string_view text);

// Writes one JSON value to out as it is built:
//   JsonWriter json(out);
//   json.BeginObject().Field("file", path).Key("warnings").BeginArray();
//   ... json.EndArray().EndObject();   // the closing brace ends the line
// Calls out of order (a value without a key in an object) are a program fault
// and throw std::logic_error.
class JsonWriter {
 public:
  explicit JsonWriter(std::ostream& out) : out_(out) {}

  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  // The next value's name, in an object.
  JsonWriter& Key(std::string_view name);

  JsonWriter& String(std::string_view text);
  JsonWriter& Number(std::int64_t value);
  // A number given as its decimal text ("-12.5"), written as it stands, so no
  // digit is lost to a binary fraction. Text that is no JSON number is a
  // program fault (std::logic_error).
  JsonWriter& Number(std::string_view decimal);
  JsonWriter& Bool(bool value);
  JsonWriter& Null();

  // Key(name) then the value; an empty optional writes null.
  JsonWriter& Field(std::string_view name, std::string_view text);
  JsonWriter& Field(std::string_view name, const char* text) {
    return Field(name, std::string_view(text));
  }
  JsonWriter& Field(std::string_view name, const std::string& text) {
    return Field(name, std::string_view(text));
  }
  JsonWriter& Field(std::string_view name, std::int64_t value);
  JsonWriter& Field(std::string_view name, int value) {
    return Field(name, static_cast<std::int64_t>(value));
  }
  JsonWriter& Field(std::string_view name, std::size_t value) {
    return Field(name, static_cast<std::int64_t>(value));
  }
  JsonWriter& Field(std::string_view name, bool value);
  JsonWriter& Field(std::string_view name, const std::optional<std::string>& text);
  JsonWriter& Field(std::string_view name, const std::optional<std::int64_t>& value);
  // An array of strings.
  JsonWriter& Field(std::string_view name, const std::vector<std::string>& texts);

 private:
  struct Level {
    bool Object = false;
    int Count = 0;
    bool KeyGiven = false;
  };
  void BeforeValue();
  void Indent();
  JsonWriter& End(bool object);

  std::ostream& out_;
  std::vector<Level> levels_;
};

}  // namespace corvane
