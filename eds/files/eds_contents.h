#pragma once
// An EDS file read back by meaning: the keyword values of its sections, every
// ParamN entry field by field, and the groups with their members. Opening a
// file into the document, comparing two files and exporting the parameter list
// all start from it. Built on the checker's parser, so a file reads the same
// here as it is judged there.

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "eds/lint/eds_lint.h"

namespace corvane {

struct EdsKeywordValue {
  std::string Section;  // without brackets: "File", "Device", "ParamClass", ...
  std::string Keyword;
  std::string Value;  // a string's contents, or the unquoted text; fields joined by ", "
  bool Quoted = false;
  int Line = 0;
};

struct EdsParameter {
  std::uint32_t Number = 0;  // n of "Paramn"
  int Line = 0;
  std::string Path;        // the link path's bytes: "20 0F 25 01 00 30 01"
  std::string Descriptor;  // "0x64"
  std::string DataType;    // "0xC7"
  std::string DataSize;
  std::string Name;
  std::string Units;
  std::string Help;
  std::string Min;
  std::string Max;
  std::string Default;
  // Multiplier, divisor, base and offset, then their four links.
  std::array<std::string, 4> Scaling;
  std::array<std::string, 4> Links;
  std::string Decimals;

  // Descriptor bits a configuration tool acts on.
  bool ReadOnly() const;
  bool Monitor() const;
  // "INT", "UINT", ... or the code as written when it names no known type.
  std::string DataTypeName() const;
  bool SignedType() const;
};

struct EdsGroup {
  std::uint32_t Number = 0;  // n of "Groupn"
  int Line = 0;
  std::string Name;
  std::string Count;  // as written; the members are what the entry lists
  std::vector<std::uint32_t> Members;
  // The line of the name, and of each member: a long list may run over lines.
  int NameLine = 0;
  std::vector<int> MemberLines;
};

// Something the file gives more than once: a section, a keyword of a section,
// a parameter or a group. The file then says two things about it, and a
// reader that takes the first copy misses the other.
struct EdsDuplicate {
  enum class What { Section, Keyword, Parameter, Group };
  What Kind = What::Keyword;
  std::string Place;         // "[Device]", "[Device] ProdName", "Param3", "Group2"
  std::uint32_t Number = 0;  // the parameter's or group's; 0 otherwise
  std::vector<int> Lines;    // of every copy, in file order
};

// An entry that could not be read (a missing ';', a line that starts no
// entry): it is in none of the lists of EdsContents.
struct EdsUnreadEntry {
  std::string Section;
  std::string Keyword;  // empty for a line that starts with no keyword
  int Line = 0;
  std::string Reason;
};

struct EdsContents {
  // [File], [Device] and [ParamClass] entries (and any other section's that
  // are neither parameters nor groups), in file order. [IO_Info] is kept apart.
  std::vector<EdsKeywordValue> Keywords;
  std::vector<EdsParameter> Parameters;  // file order
  std::vector<EdsGroup> Groups;          // file order
  // The [IO_Info] section's lines as the file has them (without line ends),
  // from the line after its header to the line before the next section.
  std::vector<std::string> IoInfoLines;
  bool HasIoInfo = false;
  // The first few entries of each section that could not be read, and how
  // many of [Params] there were in all.
  std::vector<EdsUnreadEntry> UnreadEntries;
  std::size_t UnreadParamEntries = 0;
  // What the file gives more than once, in file order of the second copy.
  // Keywords, Parameters and Groups hold every copy.
  std::vector<EdsDuplicate> Duplicates;
  // The checker's findings for the same bytes.
  std::vector<LintFinding> Findings;

  const EdsKeywordValue* Keyword(std::string_view section, std::string_view keyword) const;
  const EdsParameter* Parameter(std::uint32_t number) const;
  // The group a parameter is listed in first (0 when none).
  std::uint32_t GroupOf(std::uint32_t parameter) const;
};

// Thrown for bytes that are no EDS at all: neither a [Device] nor a [Params]
// section could be read.
class EdsReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

EdsContents ReadEdsContents(std::string_view bytes);

// The file's lines without their line ends (CR LF or LF); a last line ended by
// its line end adds no empty line after it.
std::vector<std::string_view> EdsLines(std::string_view bytes);

// value / 10^decimals as decimal text ("-12.5" for -125 and 1); the text as it
// stands when it is no whole number or decimals is not 0 to 9.
std::string ApplyDecimals(std::string_view value, std::string_view decimals);

}  // namespace corvane
