/*
 * Reads EDS bytes into EdsContents by walking the sections the checker's parser yields. ParamN
 * entries of [Params] become EdsParameter rows, GroupN entries of [Groups] become EdsGroup rows,
 * and [IO_Info] is copied as raw lines. Every other entry becomes a keyword value with its fields
 * joined. After the walk, a CopyCounter gathers sections, keywords, parameters and groups under
 * kind-prefixed keys to list what the file gives more than once. Bytes with neither a [Device] nor
 * a [Params] section are refused with EdsReadError.
 */
#include "eds/files/eds_contents.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "eds/lint/eds_syntax.h"

namespace corvane {

namespace {

using lint::Entry;
using lint::Field;
using lint::Section;

// "Param12" gives 12; "ParamX", "Param0" and "Param+1" give nothing.
std::optional<std::uint32_t> NumberAfter(std::string_view keyword, std::string_view prefix) {
  // A keyword not starting with the prefix gives nothing; from_chars then rejects signs, trailing
  // characters and values too large for 32 bits, so an overlong number gives nothing too.
  if (keyword.substr(0, prefix.size()) != prefix) return std::nullopt;
  const std::string_view digits = keyword.substr(prefix.size());
  if (digits.empty()) return std::nullopt;
  std::uint32_t number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (error != std::errc() || end != digits.data() + digits.size() || number == 0) {
    return std::nullopt;
  }
  return number;
}

// A missing field reads as a static empty string, so the returned reference stays valid and a
// short entry leaves the later members empty.
const std::string& FieldText(const Entry& entry, std::size_t k) {
  static const std::string kEmpty;
  return k < entry.Fields.size() ? entry.Fields[k].Text : kEmpty;
}

// Fields sit at fixed positions: 2 to 11 from path through default, 12 to 15 the four scaling
// values, 16 to 19 their links, 20 the decimals; fields 0 and 1 are not read here.
EdsParameter ReadParameter(std::uint32_t number, const Entry& entry) {
  EdsParameter p;
  p.Number = number;
  p.Line = entry.Line;
  p.Path = FieldText(entry, 2);
  p.Descriptor = FieldText(entry, 3);
  p.DataType = FieldText(entry, 4);
  p.DataSize = FieldText(entry, 5);
  p.Name = FieldText(entry, 6);
  p.Units = FieldText(entry, 7);
  p.Help = FieldText(entry, 8);
  p.Min = FieldText(entry, 9);
  p.Max = FieldText(entry, 10);
  p.Default = FieldText(entry, 11);
  for (std::size_t k = 0; k < 4; ++k) {
    p.Scaling[k] = FieldText(entry, 12 + k);
    p.Links[k] = FieldText(entry, 16 + k);
  }
  p.Decimals = FieldText(entry, 20);
  return p;
}

EdsGroup ReadGroup(std::uint32_t number, const Entry& entry) {
  EdsGroup group;
  group.Number = number;
  group.Line = entry.Line;
  group.Name = FieldText(entry, 0);
  group.Count = FieldText(entry, 1);
  // An entry with no fields has no name field, so the name's line falls back to the entry's own
  // line.
  group.NameLine = entry.Fields.empty() ? entry.Line : entry.Fields[0].Line;
  // Fields from the third on are members; zero and negative values are dropped, and MemberLines
  // stays parallel to Members because both are pushed together.
  for (std::size_t k = 2; k < entry.Fields.size(); ++k) {
    const auto member = EdsInteger(entry.Fields[k].Text);
    // The checker names members that are no numbers; they belong to no parameter.
    if (member && *member > 0 && *member <= UINT32_MAX) {
      group.Members.push_back(static_cast<std::uint32_t>(*member));
      group.MemberLines.push_back(entry.Fields[k].Line);
    }
  }
  return group;
}

// Copies are gathered under a key; the places with more than one are the
// duplicates, in the file order of their second copy.
class CopyCounter {
 public:
  // The first copy of a key takes the next slot in found_ and seconds_, keeping the two vectors
  // parallel, and index_ maps the key to that slot; later copies only add their line, and the
  // second one's line becomes the sort key.
  void Add(EdsDuplicate::What kind, std::string key, std::string place, std::uint32_t number,
           int line) {
    const auto [at, added] = index_.emplace(std::move(key), found_.size());
    if (added) {
      found_.push_back({kind, std::move(place), number, {}});
      seconds_.push_back(0);
    }
    std::vector<int>& lines = found_[at->second].Lines;
    lines.push_back(line);
    if (lines.size() == 2) seconds_[at->second] = line;
  }

  std::vector<EdsDuplicate> Duplicates() && {
    std::vector<std::pair<int, EdsDuplicate>> twice;
    for (std::size_t k = 0; k < found_.size(); ++k) {
      if (found_[k].Lines.size() > 1) twice.emplace_back(seconds_[k], std::move(found_[k]));
    }
    std::stable_sort(twice.begin(), twice.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<EdsDuplicate> duplicates;
    duplicates.reserve(twice.size());
    for (auto& [order, duplicate] : twice) duplicates.push_back(std::move(duplicate));
    return duplicates;
  }

 private:
  std::unordered_map<std::string, std::size_t> index_;
  std::vector<EdsDuplicate> found_;
  std::vector<int> seconds_;  // the line of the second copy
};

std::vector<EdsDuplicate> FindDuplicates(const std::vector<Section>& sections,
                                         const EdsContents& contents) {
  using What = EdsDuplicate::What;
  CopyCounter copies;
  for (const Section& section : sections) {
    // The one-letter prefixes keep the kinds apart, and the '\n' between section and keyword keeps
    // "[A] BC" and "[AB] C" apart; sections and keywords carry number 0.
    copies.Add(What::Section, "s" + section.Name, "[" + section.Name + "]", 0, section.Line);
  }
  for (const EdsKeywordValue& value : contents.Keywords) {
    copies.Add(What::Keyword, "k" + value.Section + '\n' + value.Keyword,
               "[" + value.Section + "] " + value.Keyword, 0, value.Line);
  }
  for (const EdsParameter& parameter : contents.Parameters) {
    copies.Add(What::Parameter, "p" + std::to_string(parameter.Number),
               "Param" + std::to_string(parameter.Number), parameter.Number, parameter.Line);
  }
  for (const EdsGroup& group : contents.Groups) {
    copies.Add(What::Group, "g" + std::to_string(group.Number),
               "Group" + std::to_string(group.Number), group.Number, group.Line);
  }
  return std::move(copies).Duplicates();
}

}  // namespace

// Splits on LF and strips one CR before it; a trailing LF empties the view and ends the loop with
// no empty last line. "a\r\nb\n" gives "a" and "b"; empty bytes give no lines.
std::vector<std::string_view> EdsLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
  }
  return lines;
}

std::string ApplyDecimals(std::string_view value, std::string_view decimals) {
  const auto number = EdsInteger(value);
  const auto places = EdsInteger(decimals);
  if (!number || !places || *places < 0 || *places > 9) return std::string(value);
  if (*places == 0) return std::to_string(*number);
  const bool negative = *number < 0;
  // Through the magnitude as unsigned, so the most negative value survives.
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(*number) : static_cast<std::uint64_t>(*number);
  std::string digits = std::to_string(magnitude);
  const auto width = static_cast<std::size_t>(*places);
  // Pads with zeros so at least one digit precedes the point: 5 with 2 places becomes "005", then
  // "0.05"; -125 with 1 place becomes "12.5" with the sign put back.
  if (digits.size() <= width) digits.insert(0, width + 1 - digits.size(), '0');
  digits.insert(digits.size() - width, 1, '.');
  return negative ? "-" + digits : digits;
}

bool EdsParameter::ReadOnly() const {
  // Descriptor text that EdsInteger cannot read gives false rather than a guess.
  const auto bits = EdsInteger(Descriptor);
  return bits && (*bits & 0x10) != 0;
}

bool EdsParameter::Monitor() const {
  const auto bits = EdsInteger(Descriptor);
  return bits && (*bits & 0x20) != 0;
}

std::string EdsParameter::DataTypeName() const {
  struct Named {
    std::int64_t Code;
    const char* Name;
  };
  static constexpr Named kNames[] = {
      {0xC1, "BOOL"},  {0xC2, "SINT"}, {0xC3, "INT"},   {0xC4, "DINT"},  {0xC5, "LINT"},
      {0xC6, "USINT"}, {0xC7, "UINT"}, {0xC8, "UDINT"}, {0xC9, "ULINT"}, {0xCA, "REAL"},
      {0xCB, "LREAL"}, {0xD1, "BYTE"}, {0xD2, "WORD"},  {0xD3, "DWORD"}, {0xD4, "LWORD"},
  };
  // The code is compared as a value, so any text EdsInteger reads as the same number finds the
  // name.
  if (const auto code = EdsInteger(DataType)) {
    for (const Named& named : kNames) {
      if (named.Code == *code) return named.Name;
    }
  }
  return DataType;
}

bool EdsParameter::SignedType() const {
  const auto code = EdsInteger(DataType);
  return code && (*code == 0xC2 || *code == 0xC3 || *code == 0xC4 || *code == 0xC5);
}

const EdsKeywordValue* EdsContents::Keyword(std::string_view section,
                                            std::string_view keyword) const {
  // Linear search returning the first match in file order; nullptr when the keyword is absent.
  for (const EdsKeywordValue& value : Keywords) {
    if (value.Section == section && value.Keyword == keyword) return &value;
  }
  return nullptr;
}

const EdsParameter* EdsContents::Parameter(std::uint32_t number) const {
  // Files list their parameters in order, so the n-th entry is the first guess.
  if (number >= 1 && number <= Parameters.size() && Parameters[number - 1].Number == number) {
    return &Parameters[number - 1];
  }
  // A missed guess falls back to a full scan; nullptr when no row has the number.
  for (const EdsParameter& parameter : Parameters) {
    if (parameter.Number == number) return &parameter;
  }
  return nullptr;
}

std::uint32_t EdsContents::GroupOf(std::uint32_t parameter) const {
  // Groups and their members are scanned in file order, so a parameter listed in two groups
  // reports the earlier group.
  for (const EdsGroup& group : Groups) {
    for (std::uint32_t member : group.Members) {
      if (member == parameter) return group.Number;
    }
  }
  return 0;
}

EdsContents ReadEdsContents(std::string_view bytes) {
  // Told at once, before a large file is split into lines and parsed.
  if (const std::string binary = lint::BinaryDataReason(bytes); !binary.empty()) {
    throw EdsReadError("this is no EDS file: it " + binary);
  }
  EdsContents contents;
  std::vector<LintFinding> syntax;
  // ParseEds collects syntax findings into syntax, which CheckSections takes over along with the
  // sections to give the whole findings list.
  const std::vector<Section> sections = lint::ParseEds(bytes, syntax);
  contents.Findings = lint::CheckSections(sections, std::move(syntax));

  bool eds = false;
  const std::vector<std::string_view> lines = EdsLines(bytes);
  for (std::size_t s = 0; s < sections.size(); ++s) {
    const Section& section = sections[s];
    // Either section marks the bytes as an EDS, but the verdict waits until the walk and the
    // duplicate search are done.
    if (section.Name == "Device" || section.Name == "Params") eds = true;
    for (const lint::BrokenEntry& broken : section.Broken) {
      contents.UnreadEntries.push_back({section.Name, broken.Keyword, broken.Line, broken.Reason});
    }
    if (section.Name == "Params") contents.UnreadParamEntries += section.BrokenCount;
    if (section.Name == "IO_Info") {
      contents.HasIoInfo = true;
      const std::size_t first = static_cast<std::size_t>(section.Line);  // the line after
      const std::size_t end = s + 1 < sections.size()
                                  ? static_cast<std::size_t>(sections[s + 1].Line - 1)
                                  : lines.size();
      for (std::size_t k = first; k < end && k < lines.size(); ++k) {
        contents.IoInfoLines.emplace_back(lines[k]);
      }
      // The continue keeps [IO_Info] entries out of Keywords.
      continue;
    }
    // A [Params] or [Groups] entry whose keyword is no numbered ParamN or GroupN falls through and
    // is kept as a keyword value.
    for (const Entry& entry : section.Entries) {
      if (section.Name == "Params") {
        if (const auto number = NumberAfter(entry.Keyword, "Param")) {
          contents.Parameters.push_back(ReadParameter(*number, entry));
          continue;
        }
      } else if (section.Name == "Groups") {
        if (const auto number = NumberAfter(entry.Keyword, "Group")) {
          contents.Groups.push_back(ReadGroup(*number, entry));
          continue;
        }
      }
      EdsKeywordValue value{section.Name, entry.Keyword, {}, false, entry.Line};
      for (std::size_t k = 0; k < entry.Fields.size(); ++k) {
        if (k != 0) value.Value += ", ";
        value.Value += entry.Fields[k].Text;
      }
      // Quoted only for a single quoted field; a list of fields counts as unquoted.
      value.Quoted = entry.Fields.size() == 1 && entry.Fields[0].Quoted;
      contents.Keywords.push_back(std::move(value));
    }
  }
  contents.Duplicates = FindDuplicates(sections, contents);
  if (!eds) {
    throw EdsReadError(
        "this is no EDS file: it has neither a [Device] nor a [Params] section that could be "
        "read");
  }
  return contents;
}

}  // namespace corvane
