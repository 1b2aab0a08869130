/*
 * Compares two read EDS files and lists their differences as EdsDifference records, each with a
 * ready line for the user. DiffEds runs three stages (identity keywords, parameters, groups) and
 * puts before each the notes on what either file gives more than once in that section, as
 * SectionOf sorts them. Where a file repeats something, only its first copy is compared. Fields
 * compare exactly, as whole numbers by value, or as hexadecimal path bytes. Changes to [File]
 * dates and times are marked DateOnly, so SameDrive and DiffSummary can tell files that differ in
 * those alone.
 */
#include "eds/files/eds_diff.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>

namespace corvane {

namespace {

// How the values of a field are compared.
enum class Compare {
  Text,    // exactly
  Number,  // by value when both are whole numbers, else exactly
  Path,    // byte by byte as hexadecimal, however spaced
};

bool SameNumber(std::string_view a, std::string_view b) {
  // Equal text matches at once; otherwise both must read as whole numbers through EdsInteger and
  // match by value, so two differing texts that are not numbers differ.
  if (a == b) return true;
  const auto x = EdsInteger(a);
  const auto y = EdsInteger(b);
  return x && y && *x == *y;
}

// Splits on runs of blanks and tabs; leading and trailing ones give no empty word.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = text.find_first_not_of(" \t", at);
    if (start == std::string_view::npos) break;
    std::size_t end = text.find_first_of(" \t", start);
    if (end == std::string_view::npos) end = text.size();
    words.push_back(text.substr(start, end - start));
    at = end;
  }
  return words;
}

bool SamePath(std::string_view a, std::string_view b) {
  // Paths with a different count of bytes differ. A pair that both parse wholly as hexadecimal
  // compares by value, any other pair by text: "20 0F" matches "20  f", while "0x20" stops at the
  // x and is compared as written.
  if (a == b) return true;
  const std::vector<std::string_view> x = Words(a);
  const std::vector<std::string_view> y = Words(b);
  if (x.size() != y.size()) return false;
  for (std::size_t k = 0; k < x.size(); ++k) {
    unsigned u = 0;
    unsigned v = 0;
    const auto [endU, errorU] = std::from_chars(x[k].data(), x[k].data() + x[k].size(), u, 16);
    const auto [endV, errorV] = std::from_chars(y[k].data(), y[k].data() + y[k].size(), v, 16);
    const bool whole = errorU == std::errc() && errorV == std::errc() &&
                       endU == x[k].data() + x[k].size() && endV == y[k].data() + y[k].size();
    if (whole ? u != v : x[k] != y[k]) return false;
  }
  return true;
}

bool Same(Compare how, std::string_view a, std::string_view b) {
  // Text has no case of its own: it breaks out to the exact comparison below.
  switch (how) {
    case Compare::Number:
      return SameNumber(a, b);
    case Compare::Path:
      return SamePath(a, b);
    case Compare::Text:
      break;
  }
  return a == b;
}

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// A parameter's fields in the order the listing gives them.
struct ParameterField {
  const char* Name;
  Compare How;
  // Returns a reference into the row, so the table reads fields without copying them.
  const std::string& (*Get)(const EdsParameter&);
};

// The table's order sets the order of one parameter's change lines; a field empty in both files
// compares equal.
const ParameterField kParameterFields[] = {
    {"name", Compare::Text, [](const EdsParameter& p) -> const std::string& { return p.Name; }},
    {"units", Compare::Text, [](const EdsParameter& p) -> const std::string& { return p.Units; }},
    {"minimum", Compare::Number, [](const EdsParameter& p) -> const std::string& { return p.Min; }},
    {"maximum", Compare::Number, [](const EdsParameter& p) -> const std::string& { return p.Max; }},
    {"default", Compare::Number,
     [](const EdsParameter& p) -> const std::string& { return p.Default; }},
    {"data type", Compare::Number,
     [](const EdsParameter& p) -> const std::string& { return p.DataType; }},
    {"descriptor", Compare::Number,
     [](const EdsParameter& p) -> const std::string& { return p.Descriptor; }},
    {"multiplier", Compare::Number,
     [](const EdsParameter& p) -> const std::string& { return p.Scaling[0]; }},
    {"divisor", Compare::Number,
     [](const EdsParameter& p) -> const std::string& { return p.Scaling[1]; }},
    {"base", Compare::Number,
     [](const EdsParameter& p) -> const std::string& { return p.Scaling[2]; }},
    {"offset", Compare::Number,
     [](const EdsParameter& p) -> const std::string& { return p.Scaling[3]; }},
    {"multiplier link", Compare::Number,
     [](const EdsParameter& p) -> const std::string& { return p.Links[0]; }},
    {"divisor link", Compare::Number,
     [](const EdsParameter& p) -> const std::string& { return p.Links[1]; }},
    {"base link", Compare::Number,
     [](const EdsParameter& p) -> const std::string& { return p.Links[2]; }},
    {"offset link", Compare::Number,
     [](const EdsParameter& p) -> const std::string& { return p.Links[3]; }},
    {"decimal places", Compare::Number,
     [](const EdsParameter& p) -> const std::string& { return p.Decimals; }},
    {"data size", Compare::Number,
     [](const EdsParameter& p) -> const std::string& { return p.DataSize; }},
    {"help", Compare::Text, [](const EdsParameter& p) -> const std::string& { return p.Help; }},
    {"link path", Compare::Path,
     [](const EdsParameter& p) -> const std::string& { return p.Path; }},
};

// How a value is shown in a line: text in quotes, numbers as written.
std::string Shown(Compare how, std::string_view value) {
  // Empty numbers show as "(none)"; text and path values are quoted, so an empty one shows as "".
  return how == Compare::Number ? std::string(value.empty() ? "(none)" : value) : Quoted(value);
}

bool IsDate(const EdsKeywordValue& value) {
  // Only these four [File] keywords are marked DateOnly; any other difference makes SameDrive
  // false.
  return value.Section == "File" &&
         (value.Keyword == "CreateDate" || value.Keyword == "CreateTime" ||
          value.Keyword == "ModDate" || value.Keyword == "ModTime");
}

std::string KeywordPlace(const EdsKeywordValue& value) {
  return "[" + value.Section + "] " + value.Keyword;
}

std::string ShownKeyword(const EdsKeywordValue& value) {
  return value.Quoted ? Quoted(value.Value) : value.Value;
}

// Quoted strings compare exactly; a list of fields piece by piece, numbers by value.
bool SameKeyword(const EdsKeywordValue& a, const EdsKeywordValue& b) {
  // If either side is quoted, they match only when both are quoted with identical text. Otherwise
  // the ", "-joined fields compare piece by piece and must end together: "1, 2" against "1, 2, 3"
  // matches 1 and 2, then only one side runs out, so they differ.
  if (a.Quoted || b.Quoted) return a.Quoted == b.Quoted && a.Value == b.Value;
  std::string_view x = a.Value;
  std::string_view y = b.Value;
  while (true) {
    const std::size_t endX = x.find(", ");
    const std::size_t endY = y.find(", ");
    if (!SameNumber(x.substr(0, endX), y.substr(0, endY))) return false;
    if (endX == std::string_view::npos || endY == std::string_view::npos) {
      return endX == endY;
    }
    x.remove_prefix(endX + 2);
    y.remove_prefix(endY + 2);
  }
}

std::string KeyOf(const EdsKeywordValue& value) {
  return value.Section + '\n' + value.Keyword;
}

void DiffKeywords(const EdsContents& a, const EdsContents& b, std::vector<EdsDifference>& out) {
  std::unordered_map<std::string, const EdsKeywordValue*> inB;
  // emplace ignores later copies, so each map holds the first copy of a section and keyword; the
  // maps decide presence and which copy is compared.
  for (const EdsKeywordValue& value : b.Keywords) inB.emplace(KeyOf(value), &value);
  std::unordered_map<std::string, const EdsKeywordValue*> inA;
  for (const EdsKeywordValue& value : a.Keywords) inA.emplace(KeyOf(value), &value);

  const auto add = [&out](EdsDifferenceKind kind, const EdsKeywordValue& either, std::string old,
                          std::string now, std::string what) {
    EdsDifference d;
    d.Kind = kind;
    d.Place = KeywordPlace(either);
    d.Old = std::move(old);
    d.New = std::move(now);
    d.DateOnly = IsDate(either);
    // The line is place, colon and what changed, with "(date only)" or "(time only)" after a date
    // or time keyword.
    d.Line = d.Place + ": " + what;
    if (d.DateOnly) d.Line += " " + DateOnlyMark(d);
    out.push_back(std::move(d));
  };
  for (const EdsKeywordValue& x : a.Keywords) {
    const auto found = inB.find(KeyOf(x));
    if (found == inB.end()) {
      add(EdsDifferenceKind::KeywordRemoved, x, x.Value, {},
          "removed (was " + ShownKeyword(x) + ")");
      continue;
    }
    if (inA.at(KeyOf(x)) != &x) continue;  // a second entry of the same name
    const EdsKeywordValue& y = *found->second;
    if (!SameKeyword(x, y)) {
      add(EdsDifferenceKind::Keyword, x, x.Value, y.Value,
          ShownKeyword(x) + " -> " + ShownKeyword(y));
    }
  }
  // Keywords only the second file has come after the removals and changes, in that file's order,
  // once per name.
  for (const EdsKeywordValue& y : b.Keywords) {
    if (inA.contains(KeyOf(y))) continue;
    if (inB.at(KeyOf(y)) != &y) continue;
    add(EdsDifferenceKind::KeywordAdded, y, {}, y.Value, "added " + ShownKeyword(y));
  }
}

// Drives pad their names with blanks; the title reads better without them.
std::string ParameterTitle(const EdsParameter& p) {
  // Trailing blanks are cut; an empty name, or one of blanks only, leaves just "ParamN".
  const std::size_t end = p.Name.find_last_not_of(' ');
  return "Param" + std::to_string(p.Number) +
         (end == std::string::npos ? "" : " " + p.Name.substr(0, end + 1));
}

void DiffParameters(const EdsContents& a, const EdsContents& b, std::vector<EdsDifference>& out) {
  std::unordered_map<std::uint32_t, const EdsParameter*> inA;
  std::unordered_map<std::uint32_t, const EdsParameter*> inB;
  inA.reserve(a.Parameters.size());
  inB.reserve(b.Parameters.size());
  // Collects each number once: the first file's as they first appear, then the second file's that
  // the first lacks; sorting lists the union in ascending order whatever the file order.
  std::vector<std::uint32_t> numbers;
  numbers.reserve(a.Parameters.size() + b.Parameters.size());
  for (const EdsParameter& p : a.Parameters) {
    if (inA.emplace(p.Number, &p).second) numbers.push_back(p.Number);
  }
  for (const EdsParameter& p : b.Parameters) {
    if (inB.emplace(p.Number, &p).second && !inA.contains(p.Number)) numbers.push_back(p.Number);
  }
  std::sort(numbers.begin(), numbers.end());

  for (std::uint32_t number : numbers) {
    const auto x = inA.find(number);
    const auto y = inB.find(number);
    EdsDifference d;
    d.Place = "Param" + std::to_string(number);
    d.Number = number;
    if (y == inB.end()) {
      d.Kind = EdsDifferenceKind::ParameterRemoved;
      d.Old = x->second->Name;
      d.Line = ParameterTitle(*x->second) + ": removed";
      out.push_back(std::move(d));
      continue;
    }
    if (x == inA.end()) {
      d.Kind = EdsDifferenceKind::ParameterAdded;
      d.New = y->second->Name;
      d.Line = ParameterTitle(*y->second) + ": added";
      out.push_back(std::move(d));
      continue;
    }
    const EdsParameter& old = *x->second;
    const EdsParameter& now = *y->second;
    // Each differing field gives its own record copied from d, so Place and Number carry over; a
    // parameter with no differing field gives none.
    for (const ParameterField& field : kParameterFields) {
      const std::string& before = field.Get(old);
      const std::string& after = field.Get(now);
      if (Same(field.How, before, after)) continue;
      EdsDifference changed = d;
      changed.Kind = EdsDifferenceKind::ParameterChanged;
      changed.Field = field.Name;
      changed.Old = before;
      changed.New = after;
      changed.Line = ParameterTitle(old) + ": " + field.Name + " " + Shown(field.How, before) +
                     " -> " + Shown(field.How, after);
      out.push_back(std::move(changed));
    }
  }
}

// Lists at most `most` numbers, then the total: 15 numbers with most 12 give the first 12 followed
// by ", ... (15 in all)". Passing the list's size shows it whole.
std::string NumberList(const std::vector<std::uint32_t>& numbers, std::size_t most) {
  std::string list;
  for (std::size_t k = 0; k < numbers.size() && k < most; ++k) {
    if (k != 0) list += ", ";
    list += std::to_string(numbers[k]);
  }
  if (numbers.size() > most) {
    list += ", ... (" + std::to_string(numbers.size()) + " in all)";
  }
  return list;
}

// "added 4, 5; removed 2", or "the same ones in another order".
std::string MembersChange(std::vector<std::uint32_t> old, std::vector<std::uint32_t> now) {
  // Works on sorted copies, so order does not count: old [3, 1] and new [1, 4] give "added 4;
  // removed 3".
  std::sort(old.begin(), old.end());
  std::sort(now.begin(), now.end());
  std::vector<std::uint32_t> added;
  std::vector<std::uint32_t> removed;
  std::set_difference(now.begin(), now.end(), old.begin(), old.end(), std::back_inserter(added));
  std::set_difference(old.begin(), old.end(), now.begin(), now.end(), std::back_inserter(removed));
  constexpr std::size_t kShown = 12;
  std::string text;
  if (!added.empty()) text += "added " + NumberList(added, kShown);
  if (!removed.empty()) {
    text += (text.empty() ? "" : "; ") + std::string("removed ") + NumberList(removed, kShown);
  }
  return text.empty() ? "the same ones listed in another order or more than once" : text;
}

std::string GroupTitle(const EdsGroup& g) {
  return "Group" + std::to_string(g.Number) + (g.Name.empty() ? "" : " " + g.Name);
}

void DiffGroups(const EdsContents& a, const EdsContents& b, std::vector<EdsDifference>& out) {
  std::unordered_map<std::uint32_t, const EdsGroup*> inA;
  std::unordered_map<std::uint32_t, const EdsGroup*> inB;
  std::vector<std::uint32_t> numbers;
  for (const EdsGroup& g : a.Groups) {
    if (inA.emplace(g.Number, &g).second) numbers.push_back(g.Number);
  }
  for (const EdsGroup& g : b.Groups) {
    if (inB.emplace(g.Number, &g).second && !inA.contains(g.Number)) numbers.push_back(g.Number);
  }
  std::sort(numbers.begin(), numbers.end());
  for (std::uint32_t number : numbers) {
    const auto x = inA.find(number);
    const auto y = inB.find(number);
    EdsDifference d;
    d.Place = "Group" + std::to_string(number);
    d.Number = number;
    // A number in only one file gives one record carrying that group's name, taken from the first
    // file when removed and from the second when added.
    if (y == inB.end() || x == inA.end()) {
      const bool removed = y == inB.end();
      const EdsGroup& g = removed ? *x->second : *y->second;
      d.Kind = removed ? EdsDifferenceKind::GroupRemoved : EdsDifferenceKind::GroupAdded;
      (removed ? d.Old : d.New) = g.Name;
      d.Line = GroupTitle(g) + ": " + (removed ? "removed" : "added");
      out.push_back(std::move(d));
      continue;
    }
    const EdsGroup& old = *x->second;
    const EdsGroup& now = *y->second;
    // Names compare exactly and members as ordered lists, so reordering members alone gives a
    // GroupMembers record.
    if (old.Name != now.Name) {
      EdsDifference renamed = d;
      renamed.Kind = EdsDifferenceKind::GroupRenamed;
      renamed.Field = "name";
      renamed.Old = old.Name;
      renamed.New = now.Name;
      renamed.Line = GroupTitle(old) + ": name " + Quoted(old.Name) + " -> " + Quoted(now.Name);
      out.push_back(std::move(renamed));
    }
    if (old.Members != now.Members) {
      EdsDifference members = d;
      members.Kind = EdsDifferenceKind::GroupMembers;
      members.Field = "members";
      // Old and New hold the whole member lists, while Line summarises only the change.
      members.Old = NumberList(old.Members, old.Members.size());
      members.New = NumberList(now.Members, now.Members.size());
      members.Line = GroupTitle(old) + ": members " + MembersChange(old.Members, now.Members);
      out.push_back(std::move(members));
    }
  }
}

bool GivenTwice(const EdsDifference& d) {
  return d.Kind == EdsDifferenceKind::KeywordGivenTwice ||
         d.Kind == EdsDifferenceKind::ParameterGivenTwice ||
         d.Kind == EdsDifferenceKind::GroupGivenTwice;
}

EdsDifferenceKind GivenTwiceKind(const EdsDuplicate& duplicate) {
  using What = EdsDuplicate::What;
  // A repeated [Params] or [Groups] section counts with the parameters or groups; other sections,
  // and any keyword even inside [Params], count with the identity.
  if (duplicate.Kind == What::Parameter || duplicate.Place == "[Params]") {
    return EdsDifferenceKind::ParameterGivenTwice;
  }
  if (duplicate.Kind == What::Group || duplicate.Place == "[Groups]") {
    return EdsDifferenceKind::GroupGivenTwice;
  }
  return EdsDifferenceKind::KeywordGivenTwice;
}

// What either file gives more than once, listed first in its section: the
// comparison takes the first copy, so what the others say is not compared.
void DiffDuplicates(const EdsContents& a, const EdsContents& b, EdsDifferenceSection section,
                    std::vector<EdsDifference>& out) {
  for (const EdsContents* file : {&a, &b}) {
    const bool first = file == &a;
    for (const EdsDuplicate& duplicate : file->Duplicates) {
      EdsDifference d;
      d.Kind = GivenTwiceKind(duplicate);
      if (SectionOf(d) != section) continue;
      d.Place = duplicate.Place;
      d.Number = duplicate.Number;
      std::string lines;
      for (std::size_t k = 0; k < duplicate.Lines.size(); ++k) {
        lines += (k == 0 ? "" : ", ") + std::to_string(duplicate.Lines[k]);
      }
      (first ? d.Old : d.New) = "lines " + lines;
      d.Line = duplicate.Place + ": given " +
               (duplicate.Lines.size() == 2 ? std::string("twice")
                                            : std::to_string(duplicate.Lines.size()) + " times") +
               " in the " + (first ? "first" : "second") + " file (lines " + lines +
               "): that file is ambiguous, only the first is compared";
      out.push_back(std::move(d));
    }
  }
}

std::string Count(std::size_t count, const char* one, const char* many) {
  // The singular is used only for exactly 1; zero takes the plural.
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::vector<EdsDifference> DiffEds(const EdsContents& a, const EdsContents& b) {
  // The call order puts each section's duplicate notes ahead of its differences and the sections
  // in identity, parameters, groups order.
  std::vector<EdsDifference> differences;
  DiffDuplicates(a, b, EdsDifferenceSection::Identity, differences);
  DiffKeywords(a, b, differences);
  DiffDuplicates(a, b, EdsDifferenceSection::Parameters, differences);
  DiffParameters(a, b, differences);
  DiffDuplicates(a, b, EdsDifferenceSection::Groups, differences);
  DiffGroups(a, b, differences);
  return differences;
}

bool SameDrive(std::span<const EdsDifference> differences) {
  // True for an empty list too, since all_of holds on no elements.
  return std::all_of(differences.begin(), differences.end(),
                     [](const EdsDifference& d) { return d.DateOnly; });
}

EdsDifferenceSection SectionOf(const EdsDifference& difference) {
  switch (difference.Kind) {
    case EdsDifferenceKind::Keyword:
    case EdsDifferenceKind::KeywordAdded:
    case EdsDifferenceKind::KeywordRemoved:
    case EdsDifferenceKind::KeywordGivenTwice:
      return EdsDifferenceSection::Identity;
    case EdsDifferenceKind::ParameterAdded:
    case EdsDifferenceKind::ParameterRemoved:
    case EdsDifferenceKind::ParameterChanged:
    case EdsDifferenceKind::ParameterGivenTwice:
      return EdsDifferenceSection::Parameters;
    case EdsDifferenceKind::GroupAdded:
    case EdsDifferenceKind::GroupRemoved:
    case EdsDifferenceKind::GroupRenamed:
    case EdsDifferenceKind::GroupMembers:
    case EdsDifferenceKind::GroupGivenTwice:
      break;
  }
  return EdsDifferenceSection::Groups;
}

std::string DiffSummary(std::span<const EdsDifference> differences) {
  if (differences.empty()) return "No differences: the files describe the same drive.";
  const std::string total = Count(differences.size(), "difference", "differences");
  if (SameDrive(differences)) {
    return total + ", dates and times only: the files describe the same drive.";
  }
  // Counts are indexed by SectionOf's value cast to int, so the sections must run 0 to 2 in the
  // order of where. One [File] date change and two parameter changes give "3 differences (1 in the
  // identity, 2 in the parameters; 1 date or time): the files describe different drives."
  std::size_t counts[3] = {0, 0, 0};
  std::size_t dates = 0;
  for (const EdsDifference& d : differences) {
    ++counts[static_cast<int>(SectionOf(d))];
    if (d.DateOnly) ++dates;
  }
  const char* where[3] = {" in the identity", " in the parameters", " in the groups"};
  std::string parts;
  for (int k = 0; k < 3; ++k) {
    if (counts[k] == 0) continue;
    if (!parts.empty()) parts += ", ";
    parts += std::to_string(counts[k]) + where[k];
  }
  if (dates != 0) parts += "; " + Count(dates, "date or time", "dates or times");
  const std::size_t twice =
      static_cast<std::size_t>(std::count_if(differences.begin(), differences.end(), GivenTwice));
  // Any record of a place given more than once replaces the different-drives verdict with the
  // ambiguity one.
  if (twice != 0) {
    return total + " (" + parts + "; " + Count(twice, "place", "places") +
           " given more than once): the files cannot be called the same while one of them is "
           "ambiguous.";
  }
  return total + " (" + parts + "): the files describe different drives.";
}

std::string DateOnlyMark(const EdsDifference& difference) {
  if (!difference.DateOnly) return {};
  // Records not marked DateOnly get empty text; CreateTime and ModTime end in "Time", and the
  // other two date keywords get "(date only)".
  return difference.Place.ends_with("Time") ? "(time only)" : "(date only)";
}

}  // namespace corvane
