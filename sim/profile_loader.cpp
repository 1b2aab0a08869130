/*
 * Turns profile text into a DriveProfile line by line: each line loses its carriage return, its
 * comment and surrounding blanks, and its first word picks a setter that checks the rest against
 * the family's FamilyLayout. The 'family' line must precede every other keyword, 'series' must
 * come before any group, and family qdr needs one. Whether the last group holds parameters is
 * checked when the next group starts and at the end. Each failure throws ProfileError with the
 * source name and the current line, or the line of the group or family concerned. LoadProfileFile
 * reads a whole file into memory and names the profile after the file's stem.
 */
#include "sim/profile_loader.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <vector>

namespace corvane::sim {
namespace {

// Only spaces and tabs count as blanks; a line of nothing else gives an empty view, which
// ParseLine skips.
std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// One optional sign, then decimal digits or 0x and hexadecimal digits. A second
// sign ("--5", "+-5", "0x-5") makes it no number.
std::optional<long> ParseNumber(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  // Hex needs a digit after the prefix: "0x" alone has size 2, stays base 10, and from_chars stops
  // at the x, so it is no number.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  // Unsigned, so that from_chars takes no sign of its own.
  unsigned long magnitude = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
  // Any character left over, such as "12a" or a space inside, rejects the whole text.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // Larger magnitudes are refused, so the negation below cannot overflow; as a result LONG_MIN
  // itself cannot be written.
  if (magnitude > static_cast<unsigned long>(std::numeric_limits<long>::max())) {
    return std::nullopt;
  }
  const auto value = static_cast<long>(magnitude);
  return negative ? -value : value;
}

// A '#' at the start of a line or after a space or tab starts a comment; "\#"
// (like every escape) is no comment, and a '#' inside a word is kept.
std::string_view WithoutComment(std::string_view line) {
  for (std::size_t k = 0; k < line.size(); ++k) {
    if (line[k] == '\\') {
      // Skips the escaped byte, so "\#" never starts a comment; in "a#b # note" only the second
      // '#' does, leaving "a#b ".
      ++k;
    } else if (line[k] == '#' && (k == 0 || line[k - 1] == ' ' || line[k - 1] == '\t')) {
      return line.substr(0, k);
    }
  }
  return line;
}

std::string Quoted(std::string_view text) {
  return "'" + std::string(text) + "'";
}

class Parser {
 public:
  Parser(const std::string& source, const std::string& name) : source_(source) {
    profile_.Name = name;
  }

  DriveProfile Run(std::string_view text) {
    std::size_t start = 0;
    // The <= makes a last line without a newline get parsed too; text ending in a newline yields
    // one empty line more, which ParseLine ignores.
    while (start <= text.size()) {
      auto end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      std::string_view line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      ++line_;
      // Comment removal comes before trimming, so the blank in front of a comment '#' is still
      // there to be seen.
      ParseLine(Trim(WithoutComment(line)));
      start = end + 1;
    }
    Finish();
    return profile_;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw ProfileError(source_, line_, what);
  }
  [[noreturn]] void FailAt(int line, const std::string& what) const {
    throw ProfileError(source_, line, what);
  }

  void ParseLine(std::string_view line) {
    if (line.empty()) return;
    const auto space = line.find_first_of(" \t");
    const std::string_view keyword = line.substr(0, space);
    const std::string_view rest =
        space == std::string_view::npos ? std::string_view{} : Trim(line.substr(space));
    if (keyword == "family") return SetFamily(rest);
    // familyLine_ is 1-based, so 0 means no family yet; every later keyword depends on the
    // family's layout.
    if (!familyLine_) Fail(Quoted(keyword) + " before the 'family' line");
    if (keyword == "series") return SetSeries(rest);
    if (keyword == "code") return SetCode(rest);
    if (keyword == "firmware") return SetFirmware(rest);
    if (keyword == "status") return SetStatus(rest);
    if (keyword == "padding") return SetPadding(rest);
    if (keyword == "group") return AddGroup(rest);
    if (keyword == "param") return AddParameter(rest);
    Fail("unknown keyword " + Quoted(keyword) +
         " (expected family, series, code, firmware, status, padding, group or param)");
  }

  void SetFamily(std::string_view value) {
    if (familyLine_)
      Fail("a second 'family' line (the first is on line " + std::to_string(familyLine_) + ")");
    for (DriveFamily family : {DriveFamily::VelkoQdr, DriveFamily::OrsolanQrt410,
                               DriveFamily::OrsolanHlw620, DriveFamily::LumetPx}) {
      if (LayoutOf(family).Keyword == value) {
        profile_.Family = family;
        familyLine_ = line_;
        // A code of its own for the family without series; the program ignores it.
        if (family == DriveFamily::LumetPx) profile_.SeriesCode = 0x0A;
        return;
      }
    }
    Fail("unknown family " + Quoted(value) + " (expected qdr, qrt410, hlw620 or px)");
  }

  void SetSeries(std::string_view value) {
    if (profile_.Family != DriveFamily::VelkoQdr) Fail("'series' is only for family qdr");
    // Series decides whether 'signed' flags and series-T decimals are allowed, and those are
    // checked as each param is read.
    if (!profile_.Groups.empty()) Fail("'series' must come before the first group");
    const auto code = kQdrSeriesLetters.find(value);
    // find matches any substring, such as "TH" at 1 or an empty value at 0, so the length check is
    // what limits this to one letter.
    if (value.size() != 1 || code == std::string_view::npos) {
      Fail("unknown series " + Quoted(value) + " (expected one of R T H N W K P)");
    }
    profile_.Series = value.front();
    // A 'code' line wins whether it comes before or after; otherwise the letter's position is the
    // code, W giving 4.
    if (!codeSet_) profile_.SeriesCode = static_cast<std::uint8_t>(code);
  }

  long Number(std::string_view text, const std::string& what, long low, long high) const {
    const auto value = ParseNumber(text);
    if (!value) {
      Fail(what + " " + Quoted(text) +
           " is not a number (expected decimal digits or 0x and hexadecimal digits, with at "
           "most one sign)");
    }
    if (*value < low || *value > high) {
      Fail(what + " " + std::to_string(*value) + " is outside " + std::to_string(low) + ".." +
           std::to_string(high));
    }
    return *value;
  }

  void SetCode(std::string_view value) {
    profile_.SeriesCode = static_cast<std::uint8_t>(Number(value, "code", 0, 255));
    codeSet_ = true;
  }

  void SetFirmware(std::string_view value) {
    const long high = profile_.Family == DriveFamily::OrsolanQrt410 ? 255 : 65535;
    profile_.Firmware = static_cast<std::uint16_t>(Number(value, "firmware", 0, high));
  }

  void SetStatus(std::string_view value) {
    std::istringstream words{std::string(value)};
    std::string first, second, extra;
    // Exactly two words: one value or a third word fails with the same message.
    if (!(words >> first >> second) || (words >> extra)) Fail("'status' needs two register values");
    profile_.Status[0] = static_cast<std::uint16_t>(Number(first, "status", 0, 65535));
    profile_.Status[1] = static_cast<std::uint16_t>(Number(second, "status", 0, 65535));
  }

  void SetPadding(std::string_view value) {
    if (value == "zero") {
      profile_.Padding = NamePadding::Zero;
    } else if (value == "space") {
      profile_.Padding = NamePadding::Space;
    } else {
      Fail("unknown padding " + Quoted(value) + " (expected zero or space)");
    }
  }

  void AddGroup(std::string_view name) {
    const FamilyLayout& layout = LayoutOf(profile_.Family);
    if (layout.MaxGroups == 0) Fail("family " + std::string(layout.Keyword) + " has no groups");
    // Closing the previous group is checked here, as only now is it known that no more params
    // follow it.
    CheckGroupClosed();
    // Counted before adding, so qrt410 (MaxGroups 14) takes a 14th group and refuses a 15th.
    if (profile_.Groups.size() == layout.MaxGroups) {
      Fail("more than " + std::to_string(layout.MaxGroups) +
           " groups; the identification reply of family " + std::string(layout.Keyword) +
           " cannot report more");
    }
    if (name.empty()) Fail("'group' needs a name");
    profile_.Groups.push_back(SimGroup{std::string(name), {}});
    // Kept so an empty group is reported at its own line, not where the next group or the end of
    // the text is.
    groupLine_ = line_;
  }

  // \xNN, \\, \| and \# let a profile hold any byte, including zero, the
  // separator and a '#' after a space, which would start a comment.
  std::string Unescape(std::string_view text, const std::string& what) const {
    std::string out;
    for (std::size_t k = 0; k < text.size(); ++k) {
      if (text[k] != '\\') {
        out += text[k];
      } else if (k + 1 < text.size() &&
                 (text[k + 1] == '\\' || text[k + 1] == '|' || text[k + 1] == '#')) {
        out += text[++k];
      } else if (k + 3 < text.size() && text[k + 1] == 'x') {
        const char* digits = text.data() + k + 2;
        unsigned value = 0;
        const auto [end, error] = std::from_chars(digits, digits + 2, value, 16);
        if (error != std::errc() || end != digits + 2) {
          Fail("bad escape in " + what + " (use \\xNN, \\\\, \\| or \\#)");
        }
        out += static_cast<char>(value);
        k += 3;
      } else {
        Fail("bad escape in " + what + " (use \\xNN, \\\\, \\| or \\#)");
      }
    }
    return out;
  }

  std::vector<std::string_view> SplitFields(std::string_view text) const {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (std::size_t k = 0; k <= text.size(); ++k) {
      // An escaped byte is skipped so "\|" does not split; the escape stays in the field for
      // Unescape to resolve.
      if (k < text.size() && text[k] == '\\') {
        ++k;
      } else if (k == text.size() || text[k] == '|') {
        fields.push_back(Trim(text.substr(start, k - start)));
        start = k + 1;
      }
    }
    return fields;
  }

  void AddParameter(std::string_view rest) {
    if (profile_.Groups.empty()) Fail("'param' before the first 'group'");
    const auto fields = SplitFields(rest);
    if (fields.size() != 7 && fields.size() != 8) {
      Fail(
          "expected 7 or 8 fields separated by '|' (name | units | min | max | default | "
          "decimals | flags [| value]), found " +
          std::to_string(fields.size()));
    }
    const FamilyLayout& layout = LayoutOf(profile_.Family);
    SimParameter parameter;
    parameter.Name = Unescape(fields[0], "the name");
    parameter.Units = Unescape(fields[1], "the units");
    if (parameter.Name.size() > layout.NameWidth) {
      Fail("name " + Quoted(parameter.Name) + " has " + std::to_string(parameter.Name.size()) +
           " characters; this family sends at most " + std::to_string(layout.NameWidth));
    }
    if (parameter.Units.size() > layout.UnitsWidth) {
      Fail("units " + Quoted(parameter.Units) + " have more than " +
           std::to_string(layout.UnitsWidth) + " characters");
    }
    // Flags first: 'signed' moves every numeric range from 0..65535 to -32768..32767.
    ParseFlags(fields[6], parameter);
    const long low = parameter.IsSigned ? -32768 : 0;
    const long high = parameter.IsSigned ? 32767 : 65535;
    parameter.Minimum = static_cast<int>(Number(fields[2], "minimum", low, high));
    parameter.Maximum = static_cast<int>(Number(fields[3], "maximum", low, high));
    parameter.DefaultValue = static_cast<int>(Number(fields[4], "default", low, high));
    parameter.Value = fields.size() == 8 ? static_cast<int>(Number(fields[7], "value", low, high))
                                         : parameter.DefaultValue;
    parameter.Decimals = static_cast<int>(Number(fields[5], "decimals", 0, 3));
    // Series stays 0 for families other than qdr, so this applies only to qdr series T.
    if (profile_.Series == 'T' && parameter.Decimals != 0 && parameter.Decimals != 2) {
      Fail("series T shows only 0 or 2 decimals, not " + std::to_string(parameter.Decimals));
    }
    // The program reads the low byte of the group-size register: size - 1 there
    // covers 256 parameters, a size sent as it is only 255.
    auto& group = profile_.Groups.back();
    const std::size_t limit = layout.SizeMinusOne ? 256 : 255;
    // Checked before the push, so with size - 1 a group stops at 256 parameters (sent as 255) and
    // otherwise at 255.
    if (group.Parameters.size() == limit) {
      Fail("group " + Quoted(group.Name) + " has more than " + std::to_string(limit) +
           " parameters; family " + std::string(layout.Keyword) + " reports a group's size" +
           (layout.SizeMinusOne ? " - 1" : "") + " in one byte");
    }
    group.Parameters.push_back(std::move(parameter));
  }

  void ParseFlags(std::string_view text, SimParameter& parameter) const {
    // A lone '-' means no flags; an empty flags field is no flag and fails below.
    if (text == "-") return;
    std::size_t start = 0;
    // Comma-separated; a repeated flag is accepted, and an empty item as in "ro," fails as
    // unknown.
    while (start <= text.size()) {
      auto end = text.find(',', start);
      if (end == std::string_view::npos) end = text.size();
      const auto flag = Trim(text.substr(start, end - start));
      if (flag == "ro") {
        parameter.ReadOnly = true;
      } else if (flag == "signed") {
        // Depends on Series, which is why 'series' may not follow a group.
        if (!SupportsSigned(profile_)) {
          Fail("signed parameters exist only on series W (family qdr) and family hlw620");
        }
        parameter.IsSigned = true;
      } else {
        Fail("unknown flag " + Quoted(flag) + " (expected ro, signed or -)");
      }
      start = end + 1;
    }
  }

  // Family QDR and HLW620 report a group's size as size - 1, so an empty group
  // cannot be told to the program.
  void CheckGroupClosed() const {
    if (profile_.Groups.empty()) return;
    const auto& group = profile_.Groups.back();
    // QRT410 sends the size as it is, so an empty group is allowed there.
    if (group.Parameters.empty() && LayoutOf(profile_.Family).SizeMinusOne) {
      FailAt(groupLine_, "group " + Quoted(group.Name) +
                             " has no parameters; this family reports size - 1, so a group "
                             "needs at least one");
    }
  }

  void Finish() {
    // FailAt with 0 gives a message without a line number, since the whole source lacks the line.
    if (!familyLine_) FailAt(0, "no 'family' line");
    if (profile_.Family == DriveFamily::VelkoQdr && profile_.Series == 0) {
      FailAt(familyLine_, "family qdr needs a 'series' line");
    }
    CheckGroupClosed();
  }

  std::string source_;
  DriveProfile profile_;
  int line_ = 0;
  int familyLine_ = 0;
  int groupLine_ = 0;
  // Set by a 'code' line so a later 'series' line does not replace the explicit code.
  bool codeSet_ = false;
};

std::string StemOf(const std::string& path) {
  // Without a slash, npos + 1 wraps to 0 and the whole path is kept.
  auto stem = path.substr(path.find_last_of('/') + 1);
  const auto dot = stem.rfind('.');
  // The dot > 0 test keeps a leading dot: "dir/.drive" stays ".drive", while "dir/qdr-w.txt" gives
  // "qdr-w".
  if (dot != std::string::npos && dot > 0) stem.erase(dot);
  return stem;
}

}  // namespace

ProfileError::ProfileError(const std::string& source, int line, const std::string& what)
    : std::runtime_error(source + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " +
                         what),
      source_(source),
      line_(line) {}

DriveProfile ParseProfile(std::string_view text, const std::string& source,
                          const std::string& name) {
  return Parser(source, name).Run(text);
}

DriveProfile LoadProfileFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw ProfileError(path, 0, std::string("cannot open: ") + std::strerror(errno));
  std::ostringstream text;
  text << file.rdbuf();
  // Only a read error sets bad; an empty file still parses and then fails for lack of a family
  // line.
  if (file.bad()) throw ProfileError(path, 0, "cannot read the file");
  return ParseProfile(text.str(), path, StemOf(path));
}

}  // namespace corvane::sim
