/*
 * Judges an EDS against the format's rules in two passes. ParseEds splits the bytes into sections
 * and entries and records syntax findings. Checker then walks those sections for structural rules:
 * required sections and keywords, the 21 fields of each ParamN entry, data type sizes and ranges,
 * MaxInst and group membership. Every finding goes into one caller-owned vector through Checker's
 * Add overloads, and CheckSections finally sorts that vector by line and column so syntax and rule
 * findings interleave in file order. EdsInteger reads every number the rules look at.
 */
#include "eds/lint/eds_lint.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <map>
#include <optional>
#include <set>

#include "eds/lint/eds_syntax.h"

namespace corvane {

namespace {

using lint::Entry;
using lint::Field;
using lint::Section;

// Code is what a ParamN entry names in its data type field, and Size is compared with its data
// size field. Min and Max bound the minimum, maximum and default only when Integer is true.
struct DataType {
  std::int64_t Code;
  const char* Name;
  std::int64_t Size;
  bool Integer;
  std::int64_t Min;
  std::int64_t Max;
};

// The limit given to REAL and LREAL. CheckLimits runs only for Integer types, so these values are
// never compared.
constexpr std::int64_t kNoLimit = 0;

// The elementary data types an EDS names by code.
constexpr DataType kDataTypes[] = {
    {0xC1, "BOOL", 1, true, 0, 1},
    {0xC2, "SINT", 1, true, -128, 127},
    {0xC3, "INT", 2, true, -32768, 32767},
    {0xC4, "DINT", 4, true, INT32_MIN, INT32_MAX},
    {0xC5, "LINT", 8, true, INT64_MIN, INT64_MAX},
    {0xC6, "USINT", 1, true, 0, 255},
    {0xC7, "UINT", 2, true, 0, 65535},
    {0xC8, "UDINT", 4, true, 0, UINT32_MAX},
    {0xC9, "ULINT", 8, true, 0, INT64_MAX},
    {0xCA, "REAL", 4, false, kNoLimit, kNoLimit},
    {0xCB, "LREAL", 8, false, kNoLimit, kNoLimit},
    {0xD1, "BYTE", 1, true, 0, 255},
    {0xD2, "WORD", 2, true, 0, 65535},
    {0xD3, "DWORD", 4, true, 0, UINT32_MAX},
    {0xD4, "LWORD", 8, true, 0, INT64_MAX},
};

// Searches the table in order and returns nullptr for any code not listed, which CheckParam
// reports as an unknown data type.
const DataType* FindDataType(std::int64_t code) {
  for (const DataType& type : kDataTypes) {
    if (type.Code == code) return &type;
  }
  return nullptr;
}

// Keeps only a reference to the findings vector, so that vector must outlive the Checker. Check is
// the single entry point, and every helper reports through Add.
class Checker {
 public:
  explicit Checker(std::vector<LintFinding>& findings) : findings_(findings) {}

  // Order matters here. CheckParams runs first because the set of ParamN numbers it returns is
  // what CheckParamClass and CheckGroups compare against. With no [Params] section that set stays
  // empty, so any MaxInst other than 0 and every group member is reported.
  void Check(const std::vector<Section>& sections) {
    std::set<std::string> seen;
    for (const Section& section : sections) {
      // A duplicate section is reported at the later header. Find below returns the first section
      // of a name, so only that one gets the rule checks.
      if (!seen.insert(section.Name).second) {
        Add(LintSeverity::Error, section.Line, 1, "section [" + section.Name + "] appears twice",
            "merge the two sections");
      }
      CheckDuplicateKeywords(section);
    }
    const Section* file = Find(sections, "File");
    const Section* device = Find(sections, "Device");
    if (file == nullptr) Add(LintSeverity::Error, 1, 1, "no [File] section", "add [File]");
    if (device == nullptr) Add(LintSeverity::Error, 1, 1, "no [Device] section", "add [Device]");
    if (file != nullptr) {
      RequireStrings(*file, {"DescText"});
      // With numeric false, the date, time and revision must be present and non-empty but need not
      // be numbers. The Device codes and revisions must also parse with EdsInteger.
      RequireValues(*file, {"CreateDate", "CreateTime", "Revision"}, false);
    }
    if (device != nullptr) {
      RequireStrings(*device, {"VendName", "ProdTypeStr", "ProdName"});
      RequireValues(*device, {"VendCode", "ProdType", "ProdCode", "MajRev", "MinRev"}, true);
    }
    std::set<std::int64_t> params;
    if (const Section* section = Find(sections, "Params")) params = CheckParams(*section);
    if (const Section* section = Find(sections, "ParamClass")) CheckParamClass(*section, params);
    if (const Section* section = Find(sections, "Groups")) CheckGroups(*section, params);
  }

 private:
  // The Field and Entry overloads report an Error at that piece's position; only this overload can
  // record a warning.
  void Add(LintSeverity severity, int line, int column, std::string message, std::string hint) {
    findings_.push_back({severity, line, column, std::move(message), std::move(hint)});
  }
  void Add(const Field& at, std::string message, std::string hint) {
    Add(LintSeverity::Error, at.Line, at.Column, std::move(message), std::move(hint));
  }
  void Add(const Entry& at, std::string message, std::string hint) {
    Add(LintSeverity::Error, at.Line, at.Column, std::move(message), std::move(hint));
  }

  static const Section* Find(const std::vector<Section>& sections, std::string_view name) {
    for (const Section& section : sections) {
      if (section.Name == name) return &section;
    }
    return nullptr;
  }
  static const Entry* FindEntry(const Section& section, std::string_view keyword) {
    for (const Entry& entry : section.Entries) {
      if (entry.Keyword == keyword) return &entry;
    }
    return nullptr;
  }

  void CheckDuplicateKeywords(const Section& section) {
    std::set<std::string> keywords;
    for (const Entry& entry : section.Entries) {
      if (!keywords.insert(entry.Keyword).second) {
        Add(entry, entry.Keyword + " appears twice in [" + section.Name + "]",
            "keep one of the entries");
      }
    }
  }

  // Reports a missing keyword at the section header's line and returns nullptr, so callers skip
  // their further checks of that keyword.
  const Entry* Require(const Section& section, const std::string& keyword) {
    const Entry* entry = FindEntry(section, keyword);
    if (entry == nullptr) {
      Add(LintSeverity::Error, section.Line, 1, "[" + section.Name + "] has no " + keyword,
          "add " + keyword + " = ...;");
    }
    return entry;
  }

  void RequireStrings(const Section& section, std::initializer_list<const char*> keywords) {
    for (const char* keyword : keywords) {
      const Entry* entry = Require(section, keyword);
      if (entry == nullptr) continue;
      // Name = "a", "b"; has two fields and fails. Name = "a" "b"; is one string joined by the
      // scanner and passes.
      if (entry->Fields.size() != 1 || !entry->Fields[0].Quoted) {
        Add(*entry, std::string(keyword) + " must be one quoted string",
            "write it as " + std::string(keyword) + " = \"...\";");
      }
    }
  }

  void RequireValues(const Section& section, std::initializer_list<const char*> keywords,
                     bool numeric) {
    for (const char* keyword : keywords) {
      const Entry* entry = Require(section, keyword);
      if (entry == nullptr) continue;
      // An entry with no field, several fields or one empty field is reported as empty before any
      // number check, so each keyword gets at most one finding.
      if (entry->Fields.size() != 1 || entry->Fields[0].Text.empty()) {
        Add(*entry, std::string(keyword) + " is empty",
            "fill in " + std::string(keyword) + " (in the program: on the " + section.Name +
                " tab, then recompose)");
      } else if (numeric && !EdsInteger(entry->Fields[0].Text)) {
        Add(entry->Fields[0],
            std::string(keyword) + " \"" + entry->Fields[0].Text + "\" is not a number",
            "write a decimal number or a hexadecimal one with 0x");
      }
    }
  }

  // Parameter numbers of the ParamN entries.
  std::set<std::int64_t> CheckParams(const Section& section) {
    std::set<std::int64_t> numbers;
    for (const Entry& entry : section.Entries) {
      // The keyword must start with Param, and the rest is parsed as the number. Param12 gives 12,
      // while a bare Param gives nullopt and is skipped.
      const std::optional<std::int64_t> number =
          entry.Keyword.rfind("Param", 0) == 0 ? EdsInteger(entry.Keyword.substr(5)) : std::nullopt;
      // Numbers below 1 are skipped without a finding, and so are suffixes carrying a sign or an
      // x. Param0, Param+3 and Param0x1 are all skipped, although EdsInteger would read the last
      // two.
      if (!number || *number < 1 ||
          entry.Keyword.substr(5).find_first_of("+-xX") != std::string::npos) {
        continue;  // enumerations and other entries may live here too
      }
      // The set counts Param5 written twice only once, but CheckParam still checks each copy.
      // CheckDuplicateKeywords has already reported the repeat.
      numbers.insert(*number);
      CheckParam(entry);
    }
    return numbers;
  }

  void CheckParam(const Entry& entry) {
    const std::string& name = entry.Keyword;
    // With any count other than 21 the field positions are unknown, so nothing further is checked
    // for this entry.
    if (entry.Fields.size() != 21) {
      Add(entry, name + " has " + std::to_string(entry.Fields.size()) + " fields instead of 21",
          "a parameter entry has reserved, path size, path, descriptor, data type, data size, "
          "name, units, help, min, max, default, four scaling and four link fields and the "
          "decimal places");
      return;
    }
    const auto& f = entry.Fields;
    // Reads field k as a whole number and reports it when it is quoted, empty or unparsable; the
    // hint differs only for an empty field. On failure it returns nullopt, so checks that depend
    // on the value are skipped.
    const auto number = [&](int k, const char* what) -> std::optional<std::int64_t> {
      const Field& field = f[static_cast<std::size_t>(k)];
      const auto value = field.Quoted ? std::nullopt : EdsInteger(field.Text);
      if (!value) {
        Add(field, name + ": the " + what + " \"" + field.Text + "\" is not a number",
            field.Text.empty() ? "fill in the field" : "write a decimal or 0x number");
      }
      return value;
    };
    const auto quoted = [&](int k, const char* what) {
      if (!f[static_cast<std::size_t>(k)].Quoted) {
        Add(f[static_cast<std::size_t>(k)], name + ": the " + what + " must be a quoted string",
            "put it between double quotes");
      }
    };
    number(0, "reserved field");
    const auto pathSize = number(1, "path size");
    quoted(2, "path");
    // The path's byte count is compared only when the size parsed and the path is quoted.
    // Otherwise the findings just made already cover the problem.
    if (pathSize && f[2].Quoted) CheckPath(f[2], *pathSize, name);
    number(3, "descriptor");
    const auto typeCode = number(4, "data type");
    const auto size = number(5, "data size");
    quoted(6, "name");
    quoted(7, "units");
    quoted(8, "help string");
    // A data type that fails to parse, or an unknown code, gives no type. Then the data size is
    // not compared and no limits are judged.
    const DataType* type = typeCode ? FindDataType(*typeCode) : nullptr;
    if (typeCode && type == nullptr) {
      Add(f[4], name + ": unknown data type " + f[4].Text,
          "use an elementary type code (0xC1-0xD4)");
    }
    // For example, data type 0xC7 (UINT) with data size 4 is reported with the hint to write 2.
    if (type != nullptr && size && *size != type->Size) {
      Add(f[5],
          name + ": data size " + f[5].Text + " does not match " + type->Name + " (" +
              std::to_string(type->Size) + " bytes)",
          "write " + std::to_string(type->Size));
    }
    // Limits are judged only for integer types; for REAL and LREAL the minimum, maximum and
    // default are not read at all.
    if (type != nullptr && type->Integer) CheckLimits(entry, *type);
    // Fields 12 to 19 are the four scaling and four link fields. An empty unquoted one is allowed,
    // but a quoted one always fails, because number rejects quoted fields.
    for (int k = 12; k < 20; ++k) {
      if (!f[static_cast<std::size_t>(k)].Text.empty() || f[static_cast<std::size_t>(k)].Quoted) {
        number(k, "scaling field");
      }
    }
    // The decimal places field is mandatory, so an empty one is reported.
    number(20, "decimal places");
  }

  // Counts the path's bytes as two hex digits each, with blanks between them optional: "20 0F 24
  // 01" and "200F2401" both give 4. A lone digit or a character that is not hex gives one finding
  // and skips the size comparison.
  void CheckPath(const Field& path, std::int64_t size, const std::string& name) {
    std::int64_t bytes = 0;
    std::size_t k = 0;
    const std::string& text = path.Text;
    while (k < text.size()) {
      if (text[k] == ' ') {
        ++k;
        continue;
      }
      if (k + 1 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[k])) ||
          !std::isxdigit(static_cast<unsigned char>(text[k + 1]))) {
        Add(path, name + ": the path \"" + text + "\" is not a list of hexadecimal bytes",
            "write the path as pairs of hexadecimal digits separated by blanks");
        return;
      }
      ++bytes;
      k += 2;
    }
    // For example, path size 6 with "20 0F 24 01" is reported as 4 bytes against 6.
    if (bytes != size) {
      Add(path,
          name + ": the path holds " + std::to_string(bytes) + " bytes but its size says " +
              std::to_string(size),
          "make the path size the number of path bytes");
    }
  }

  // Fields 9, 10 and 11 are the minimum, maximum and default. Each is first checked against the
  // type's range, and a value out of range is cleared so the order checks below never compare it.
  void CheckLimits(const Entry& entry, const DataType& type) {
    const char* what[] = {"minimum", "maximum", "default"};
    std::optional<std::int64_t> values[3];
    for (int k = 0; k < 3; ++k) {
      const Field& field = entry.Fields[static_cast<std::size_t>(9 + k)];
      values[k] = field.Quoted ? std::nullopt : EdsInteger(field.Text);
      if (!values[k]) {
        Add(field, entry.Keyword + ": the " + what[k] + " \"" + field.Text + "\" is not a number",
            "write a whole number");
      } else if (*values[k] < type.Min || *values[k] > type.Max) {
        Add(field,
            entry.Keyword + ": the " + what[k] + " " + field.Text + " does not fit " + type.Name,
            "write a value from " + std::to_string(type.Min) + " to " + std::to_string(type.Max) +
                " or choose another data type");
        values[k].reset();
      }
    }
    // A minimum above the maximum leaves no valid value at all; a configuration
    // tool refuses the entry.
    if (values[0] && values[1] && *values[0] > *values[1]) {
      // The finding sits at the minimum field. Returning keeps the default check from adding a
      // second finding for the same broken range. For an unsigned type (Min 0), the hint also
      // suggests INT with signed numbers.
      const Field& at = entry.Fields[9];
      Add(at,
          entry.Keyword + ": the minimum " + at.Text + " lies above the maximum " +
              entry.Fields[10].Text + ": no value is valid",
          type.Min < 0 ? "correct the range so that min <= max"
                       : "correct the range so that min <= max; a signed parameter is written "
                         "with signed numbers and data type INT (0xC3)");
      return;
    }
    // A warning, not an error: the entry is well formed, and keeping a drive's
    // own out-of-range default is the user's choice in the correction dialog.
    if (values[0] && values[1] && values[2] &&
        !(*values[0] <= *values[2] && *values[2] <= *values[1])) {
      // For example, min 0, max 100 and default 150 give this warning; default 100 does not,
      // because both bounds are inclusive.
      const Field& at = entry.Fields[11];
      Add(LintSeverity::Warning, at.Line, at.Column,
          entry.Keyword + ": the default " + at.Text + " lies outside " + entry.Fields[9].Text +
              " to " + entry.Fields[10].Text,
          "correct the range or the default so that min <= default <= max");
    }
  }

  // Without MaxInst nothing is checked. MaxInst is compared with the count of distinct ParamN
  // numbers, so for Param1, Param2 and Param7 it must be 3, not 7.
  void CheckParamClass(const Section& section, const std::set<std::int64_t>& params) {
    const Entry* maxInst = FindEntry(section, "MaxInst");
    if (maxInst == nullptr) return;
    const auto value =
        maxInst->Fields.size() == 1 ? EdsInteger(maxInst->Fields[0].Text) : std::nullopt;
    if (!value) {
      Add(*maxInst, "MaxInst is not a number", "write the number of ParamN entries");
    } else if (*value != static_cast<std::int64_t>(params.size())) {
      Add(maxInst->Fields[0],
          "MaxInst is " + maxInst->Fields[0].Text + " but [Params] holds " +
              std::to_string(params.size()) + " ParamN entries",
          "make MaxInst the number of parameters");
    }
  }

  // Each entry is read as a quoted name, a member count and member parameter numbers. Group1 =
  // "Motor", 2, 1, 3; passes when Param1 and Param3 exist. A bad name or count skips the rest of
  // that entry, but a wrong count is still followed by the member check.
  void CheckGroups(const Section& section, const std::set<std::int64_t>& params) {
    for (const Entry& entry : section.Entries) {
      const auto& f = entry.Fields;
      if (f.size() < 2 || !f[0].Quoted) {
        Add(entry, entry.Keyword + " must start with a quoted name and a count",
            "write " + entry.Keyword + " = \"Name\", count, members...;");
        continue;
      }
      const auto count = f[1].Quoted ? std::nullopt : EdsInteger(f[1].Text);
      if (!count) {
        Add(f[1], entry.Keyword + ": the count \"" + f[1].Text + "\" is not a number",
            "write the number of members");
        continue;
      }
      const auto members = static_cast<std::int64_t>(f.size() - 2);
      if (*count != members) {
        Add(f[1],
            entry.Keyword + " counts " + f[1].Text + " members but lists " +
                std::to_string(members),
            "make the count the number of listed parameters");
      }
      for (std::size_t k = 2; k < f.size(); ++k) {
        const auto member = f[k].Quoted ? std::nullopt : EdsInteger(f[k].Text);
        // A member that is quoted, or that is not a number CheckParams collected, is reported at
        // its own field.
        if (!member || params.count(*member) == 0) {
          Add(f[k], entry.Keyword + ": member \"" + f[k].Text + "\" is no parameter of [Params]",
              "list only numbers of ParamN entries");
        }
      }
    }
  }

  std::vector<LintFinding>& findings_;
};

}  // namespace

// Strips one sign and an optional 0x or 0X prefix, then needs from_chars to consume every
// remaining character. "-0x1F" gives -31, while "12 " and "0x" give nullopt. A value beyond int64
// gives nullopt through the range error from from_chars.
std::optional<std::int64_t> EdsInteger(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  // from_chars itself accepts a leading '-', so this check rejects a second sign, as in "--5" or
  // "0x-5", and an empty rest, as in "-".
  if (text.empty() || text[0] == '-' || text[0] == '+') return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return negative ? -value : value;
}

// Takes findings by value, so the syntax findings from ParseEds come in and leave together with
// the rule findings. stable_sort keeps findings at the same line and column in the order they were
// added.
std::vector<LintFinding> lint::CheckSections(const std::vector<Section>& sections,
                                             std::vector<LintFinding> findings) {
  Checker(findings).Check(sections);
  std::stable_sort(findings.begin(), findings.end(),
                   [](const LintFinding& a, const LintFinding& b) {
                     return a.Line != b.Line ? a.Line < b.Line : a.Column < b.Column;
                   });
  return findings;
}

std::vector<LintFinding> LintEds(std::string_view bytes) {
  std::vector<LintFinding> findings;
  const std::vector<Section> sections = lint::ParseEds(bytes, findings);
  // The parser's findings come first in the vector and the checker's follow; sorting then merges
  // them by position.
  return lint::CheckSections(sections, std::move(findings));
}

// Any severity other than Error prints as warning, and the hint is always wrapped, even when it is
// empty.
std::string FormatFinding(std::string_view fileName, const LintFinding& finding) {
  return std::string(fileName) + ":" + std::to_string(finding.Line) + ":" +
         std::to_string(finding.Column) + ": " +
         (finding.Severity == LintSeverity::Error ? "error" : "warning") + ": " + finding.Message +
         " (hint: " + finding.Hint + ")";
}

std::size_t CountErrors(const std::vector<LintFinding>& findings) {
  return static_cast<std::size_t>(
      std::count_if(findings.begin(), findings.end(),
                    [](const LintFinding& f) { return f.Severity == LintSeverity::Error; }));
}

}  // namespace corvane
