// The JSON every --json prints: strings quoted so any bytes give valid JSON,
// and the nesting written as built.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <sstream>

#include "base/json_writer.h"

namespace corvane {
namespace {

// Each case pairs raw bytes with their exact quoted form and is checked twice: against that text,
// and through Qt's JSON parser. A quoting that matched the table but broke JSON would still fail.
// The NUL case passes length 14 so the string keeps the zero byte and what follows it.
TEST(JsonWriter, StringsAreQuotedSoAnyBytesGiveValidJson) {
  const struct {
    std::string text;
    const char* quoted;
  } cases[] = {
      {"plain", R"("plain")"},
      {"say \"hi\" \\ there", R"("say \"hi\" \\ there")"},
      {"line\nbreak\ttab\rcr", R"("line\nbreak\ttab\rcr")"},
      {std::string("nul\0bell\x07 del\x7F", 14), R"("nul\u0000bell\u0007 del\u007f")"},
      {"caf\xC3\xA9", "\"caf\xC3\xA9\""},           // UTF-8 stays as it is
      {"M\xE4x", R"("M\u00e4x")"},                  // a Latin-1 byte is its character
      {"\xC3", R"("\u00c3")"},                      // a cut-off sequence
      {"\xE0\x80\x80", R"("\u00e0\u0080\u0080")"},  // an overlong one
      {"\xED\xA0\x80", R"("\u00ed\u00a0\u0080")"},  // a surrogate
  };
  for (const auto& c : cases) {
    // Labels a failure with the expected quoted text, so the failing one of the nine cases can be
    // told apart.
    SCOPED_TRACE(c.quoted);
    EXPECT_EQ(JsonQuoted(c.text), c.quoted);
    // And a JSON reader takes it back.
    const std::string document = "[" + JsonQuoted(c.text) + "]";
    QJsonParseError error{};
    // Only the parse error is looked at and the parsed value is dropped. This shows the output is
    // valid JSON, not that it decodes back to the same bytes.
    QJsonDocument::fromJson(QByteArray::fromStdString(document), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << document;
  }
}

// The expected text shows two spaces of indent per level and a comma after every member but the
// last. It also shows an empty array written as [], an empty optional as null, and a newline after
// the closing brace.
TEST(JsonWriter, NestingIsWrittenAsBuilt) {
  std::ostringstream out;
  JsonWriter json(out);
  json.BeginObject()
      .Field("name", "ttyUSB0")
      .Field("count", 3)
      .Field("ok", false)
      .Field("missing", std::optional<std::string>())
      .Field("list", std::vector<std::string>{"a", "b"})
      .Key("empty")
      .BeginArray()
      .EndArray()
      .Key("rows")
      .BeginArray()
      .BeginObject()
      .Field("line", 12)
      .EndObject()
      .EndArray()
      .EndObject();
  EXPECT_EQ(out.str(),
            "{\n"
            "  \"name\": \"ttyUSB0\",\n"
            "  \"count\": 3,\n"
            "  \"ok\": false,\n"
            "  \"missing\": null,\n"
            "  \"list\": [\n"
            "    \"a\",\n"
            "    \"b\"\n"
            "  ],\n"
            "  \"empty\": [],\n"
            "  \"rows\": [\n"
            "    {\n"
            "      \"line\": 12\n"
            "    }\n"
            "  ]\n"
            "}\n");
}

// Each case makes a fresh writer and breaks one nesting rule: a value in an object with no key, a
// key in an array, and an object closed while an array is open.
TEST(JsonWriter, CallsOutOfOrderAreRefused) {
  std::ostringstream out;
  EXPECT_THROW(JsonWriter(out).BeginObject().String("no key"), std::logic_error);
  EXPECT_THROW(JsonWriter(out).BeginArray().Key("key"), std::logic_error);
  EXPECT_THROW(JsonWriter(out).BeginArray().EndObject(), std::logic_error);
}

}  // namespace
}  // namespace corvane
