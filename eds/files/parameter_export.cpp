#include "eds/files/parameter_export.h"

#include <unordered_map>

#include "base/json_writer.h"

namespace corvane {

namespace {

// EDS text is single-byte Latin-1; each byte above 0x7F becomes the two bytes
// of the same character in UTF-8.
std::string Utf8FromLatin1(std::string_view text) {
  std::string utf8;
  utf8.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      utf8 += c;
    } else {
      utf8 += static_cast<char>(0xC0 | (byte >> 6));
      utf8 += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return utf8;
}

// A number a spreadsheet reads back exactly: plain decimal, no leading zero,
// at most 15 significant digits (more are rounded away).
bool SpreadsheetNumber(std::string_view text) {
  if (!IsJsonNumber(text)) return false;
  std::size_t digits = 0;
  bool significant = false;
  for (const char c : text) {
    if (c < '0' || c > '9') continue;
    significant = significant || c != '0';
    if (significant) ++digits;
  }
  return digits <= 15;
}

// Whether a spreadsheet would take the text for a formula: one that starts
// with =, + or @, or with - not followed by a number. A file from elsewhere may
// hold anything in its names.
bool ReadAsFormula(std::string_view text) {
  if (text.empty()) return false;
  switch (text[0]) {
    case '=':
    case '+':
    case '@':
    case '\t':
    case '\r':
      return true;
    case '-':
      return text.size() > 1 && !(text[1] >= '0' && text[1] <= '9') && text[1] != '.' &&
             text[1] != ' ';
    default:
      return false;
  }
}

// Quoted, with quotes doubled; a text a spreadsheet would run as a formula is
// shown as text by the apostrophe in front of it.
std::string CsvText(std::string_view text) {
  std::string quoted = ReadAsFormula(text) ? "\"'" : "\"";
  for (const char c : Utf8FromLatin1(text)) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string CsvValue(std::string_view text) {
  return SpreadsheetNumber(text) ? std::string(text) : CsvText(text);
}

const char* YesNo(bool flag) {
  return flag ? "yes" : "no";
}

}  // namespace

const char* const kParameterExportColumns[13] = {
    "number",  "group",          "group_name", "name",      "units",   "minimum",   "maximum",
    "default", "decimal_places", "data_type",  "read_only", "monitor", "descriptor"};

std::vector<ParameterExportRow> ParameterExportRows(const EdsContents& contents) {
  if (contents.UnreadParamEntries != 0) {
    for (const EdsUnreadEntry& entry : contents.UnreadEntries) {
      if (entry.Section != "Params") continue;
      throw EdsReadError("line " + std::to_string(entry.Line) + ": the entry " +
                         (entry.Keyword.empty() ? "there" : entry.Keyword) +
                         " in [Params] cannot be read (" + entry.Reason +
                         "); the parameter list would miss it, so none is exported");
    }
  }
  // The first group that lists each parameter, found in one pass over the groups.
  std::unordered_map<std::uint32_t, const EdsGroup*> groupOf;
  for (const EdsGroup& group : contents.Groups) {
    for (const std::uint32_t member : group.Members) groupOf.emplace(member, &group);
  }
  std::vector<ParameterExportRow> rows;
  rows.reserve(contents.Parameters.size());
  for (const EdsParameter& p : contents.Parameters) {
    ParameterExportRow row;
    row.Number = p.Number;
    if (const auto found = groupOf.find(p.Number); found != groupOf.end()) {
      row.GroupNumber = found->second->Number;
      row.GroupName = found->second->Name;
    }
    row.Name = p.Name;
    row.Units = p.Units;
    row.Min = ApplyDecimals(p.Min, p.Decimals);
    row.Max = ApplyDecimals(p.Max, p.Decimals);
    row.Default = ApplyDecimals(p.Default, p.Decimals);
    row.Decimals = p.Decimals;
    row.DataType = p.DataTypeName();
    row.ReadOnly = p.ReadOnly();
    row.Monitor = p.Monitor();
    row.Descriptor = p.Descriptor;
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string ParametersCsv(const std::vector<ParameterExportRow>& rows) {
  std::string csv = "\xEF\xBB\xBF";  // the byte order mark: spreadsheets then read UTF-8
  for (std::size_t k = 0; k < std::size(kParameterExportColumns); ++k) {
    if (k != 0) csv += ',';
    csv += CsvText(kParameterExportColumns[k]);
  }
  csv += "\r\n";
  for (const ParameterExportRow& row : rows) {
    csv += std::to_string(row.Number);
    csv += ',';
    if (row.GroupNumber != 0) csv += std::to_string(row.GroupNumber);
    for (const std::string* text : {&row.GroupName, &row.Name, &row.Units}) {
      csv += ',';
      csv += CsvText(*text);
    }
    for (const std::string* value : {&row.Min, &row.Max, &row.Default, &row.Decimals}) {
      csv += ',';
      csv += CsvValue(*value);
    }
    for (const std::string_view text :
         {std::string_view(row.DataType), std::string_view(YesNo(row.ReadOnly)),
          std::string_view(YesNo(row.Monitor)), std::string_view(row.Descriptor)}) {
      csv += ',';
      csv += CsvText(text);
    }
    csv += "\r\n";
  }
  return csv;
}

void WriteParametersJson(std::ostream& out, const std::vector<ParameterExportRow>& rows) {
  JsonWriter json(out);
  const auto value = [&json](const char* key, const std::string& text) {
    json.Key(key);
    if (text.empty()) {
      json.Null();
    } else if (IsJsonNumber(text)) {
      json.Number(text);
    } else {
      json.String(Utf8FromLatin1(text));
    }
  };
  json.BeginArray();
  for (const ParameterExportRow& row : rows) {
    json.BeginObject().Field("number", static_cast<std::int64_t>(row.Number)).Key("group");
    if (row.GroupNumber != 0) {
      json.Number(static_cast<std::int64_t>(row.GroupNumber));
    } else {
      json.Null();
    }
    json.Field("group_name", Utf8FromLatin1(row.GroupName))
        .Field("name", Utf8FromLatin1(row.Name))
        .Field("units", Utf8FromLatin1(row.Units));
    value("minimum", row.Min);
    value("maximum", row.Max);
    value("default", row.Default);
    value("decimal_places", row.Decimals);
    json.Field("data_type", Utf8FromLatin1(row.DataType))
        .Field("read_only", row.ReadOnly)
        .Field("monitor", row.Monitor)
        .Field("descriptor", Utf8FromLatin1(row.Descriptor))
        .EndObject();
  }
  json.EndArray();
}

}  // namespace corvane
