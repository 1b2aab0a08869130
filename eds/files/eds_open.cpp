/*
 * Loads a parsed EDS file into the document's tables, then checks whether those tables can stand
 * for the file. The check composes the tables again and compares the result with the file.
 * ReadEdsContents runs first and can throw. The keyword sections, parameter table and group table
 * are then filled, and KnownMisfit names what the tables cannot hold. If nothing is named, one or
 * two drive families compose the tables and their text is compared with the file's. The verdict
 * becomes the document's origin, either editable with the layout that matched or view-only with a
 * reason, and the file's own text is stored as the saved text.
 */
#include "eds/files/eds_open.h"

#include <algorithm>

#include "eds/eds_document.h"
#include "eds/eds_writer.h"
#include "eds/io_info_text.h"
#include "eds/param_table.h"

namespace corvane {

namespace {

constexpr std::string_view kPathHead = "20 0F 25 ";
constexpr std::string_view kPathTail = " 30 01";

// Each CR directly followed by LF is dropped, so "a\r\nb" becomes "a\nb", while a lone CR is kept;
// OpenEds compares this text, not the raw bytes, with the composed text.
std::string LfText(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    if (bytes[k] == '\r' && k + 1 < bytes.size() && bytes[k + 1] == '\n') continue;
    text += bytes[k];
  }
  return text;
}

// An empty line is not blank here: only a non-empty run of spaces counts, so FillGroups stops
// adding continuation rows at the first empty or non-space line.
bool BlanksOnly(std::string_view line) {
  return !line.empty() && line.find_first_not_of(' ') == std::string_view::npos;
}

// Row 0 is not touched; every row from 1 on looks up its keyword cell in the named section, and a
// keyword the file lacks gets an empty value.
void FillKeywords(EdsTable& table, const EdsContents& contents, std::string_view section) {
  for (int row = 1; row < table.RowCount(); ++row) {
    const EdsKeywordValue* value =
        contents.Keyword(section, table.Cell(KeywordColumn::Keyword, row));
    table.SetCell(KeywordColumn::Value, row, value ? value->Value : std::string());
  }
}

// The instance bytes of the link path the writer builds ("20 0F 25 " + "01 00"
// + " 30 01"); any other path is kept whole, and the comparison then finds it.
std::string AddressOf(std::string_view path) {
  // The strict size test leaves at least one byte between head and tail, so "20 0F 25 01 00 30 01"
  // gives "01 00" and a bare head plus tail is kept whole.
  if (path.size() > kPathHead.size() + kPathTail.size() && path.starts_with(kPathHead) &&
      path.ends_with(kPathTail)) {
    return std::string(
        path.substr(kPathHead.size(), path.size() - kPathHead.size() - kPathTail.size()));
  }
  return std::string(path);
}

// Row r holds the file's r-th parameter in file order, whatever its number; with no parameters the
// table still keeps one empty data row (row count 2).
void FillParameters(EdsDocument& document, const EdsContents& contents) {
  const auto count = static_cast<int>(contents.Parameters.size());
  document.ParamTable.SetRowCount(std::max(count, 1) + 1);
  for (int row = 1; row <= count; ++row) {
    const EdsParameter& p = contents.Parameters[static_cast<std::size_t>(row - 1)];
    ParameterEntry entry;
    entry.Keyword = ParamKeyword(p.Number);
    entry.Address = AddressOf(p.Path);
    entry.Attribute = p.Descriptor;
    entry.Name = p.Name;
    entry.Units = p.Units;
    entry.Min = p.Min;
    entry.Max = p.Max;
    entry.Default = p.Default;
    entry.Scale = p.Decimals;
    entry.Signed = p.SignedType() ? std::string(YesMark) : std::string();
    // Marked as a read-out marks a default outside its range, so the Params
    // grid shows it; the file's numbers carry their sign already.
    const auto min = EdsInteger(p.Min);
    const auto max = EdsInteger(p.Max);
    const auto value = EdsInteger(p.Default);
    // Checked only when all three parse as integers: minimum 0, maximum 100 and default 120 mark
    // the row, and a non-numeric field leaves it unmarked.
    if (min && max && value && (*value < *min || *value > *max)) entry.Illegal = YesMark;
    WriteParameterEntry(document.ParamTable, row, entry);
  }
  document.ParamCount = static_cast<std::uint32_t>(count);
}

// A group's list as the group table holds it: "1, 2, 3;". Where one group of a
// single-group drive runs over lines, each line is a row of its own (the
// writer puts rows 2 on as continuation lines), blank lines after it included.
void FillGroups(EdsDocument& document, const EdsContents& contents,
                const std::vector<std::string_view>& lines, bool splitRows) {
  // Groups past MaxGroups are dropped here; KnownMisfit reports them, so such a file always ends
  // view-only.
  const std::size_t count = std::min<std::size_t>(contents.Groups.size(), MaxGroups);
  EdsTable& table = document.GroupTable;
  table.SetRowCount(static_cast<int>(std::max<std::size_t>(count, 1)) + 1);
  document.GroupCount = static_cast<std::uint8_t>(count);
  for (std::size_t g = 0; g < count; ++g) {
    const EdsGroup& group = contents.Groups[g];
    const int row = static_cast<int>(g) + 1;
    table.SetCell(GroupColumn::Keyword, row, "Group" + std::to_string(group.Number));
    table.SetCell(GroupColumn::Name, row, group.Name);
    document.GroupParamCounts[g] = static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(EdsInteger(group.Count).value_or(0), 0, UINT32_MAX));
    std::vector<std::string> rows(1);
    int rowLine = group.NameLine;
    for (std::size_t k = 0; k < group.Members.size(); ++k) {
      if (splitRows) {
        for (; rowLine < group.MemberLines[k]; ++rowLine) rows.emplace_back();
      }
      rows.back() += std::to_string(group.Members[k]);
      rows.back() += k + 1 == group.Members.size() ? ";" : ", ";
    }
    if (splitRows) {
      for (auto k = static_cast<std::size_t>(rowLine); k < lines.size() && BlanksOnly(lines[k]);
           ++k) {
        rows.emplace_back();
      }
      // Only reached for a single group (row 1), so the table is sized to that group's rows plus
      // the heading row.
      table.SetRowCount(static_cast<int>(rows.size()) + 1);
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
      table.SetCell(GroupColumn::Params, row + static_cast<int>(r), std::move(rows[r]));
    }
  }
}

// What of the file the tables cannot hold, as far as it can be named before
// composing; empty when nothing is known to be wrong.
std::string KnownMisfit(const EdsContents& contents) {
  // The checks run in this order and only the first failure is reported: parameters 1, 2, 4 give
  // "entry 3 is Param4".
  const std::size_t count = contents.Parameters.size();
  for (std::size_t k = 0; k < count; ++k) {
    if (contents.Parameters[k].Number != k + 1) {
      return "its parameters are not numbered 1 to " + std::to_string(count) +
             " in file order (entry " + std::to_string(k + 1) + " is Param" +
             std::to_string(contents.Parameters[k].Number) + ")";
    }
  }
  if (contents.Groups.size() > MaxGroups) {
    return "it has " + std::to_string(contents.Groups.size()) + " groups, and the tables hold " +
           std::to_string(MaxGroups);
  }
  for (std::size_t k = 0; k < contents.Groups.size(); ++k) {
    if (contents.Groups[k].Number != k + 1) {
      return "its groups are not numbered 1 to " + std::to_string(contents.Groups.size()) +
             " in file order";
    }
  }
  // The program's own [IO_Info] lines plus one empty line must equal the file's lines exactly,
  // count included.
  std::vector<std::string_view> ioInfo(IoInfoLines().begin(), IoInfoLines().end());
  ioInfo.emplace_back();
  if (!contents.HasIoInfo || !std::equal(ioInfo.begin(), ioInfo.end(), contents.IoInfoLines.begin(),
                                         contents.IoInfoLines.end())) {
    return "its [IO_Info] block is not the one this program writes";
  }
  for (const EdsKeywordValue& value : contents.Keywords) {
    if (value.Section != "File" && value.Section != "Device" && value.Section != "ParamClass") {
      return "it has a [" + value.Section + "] section (line " + std::to_string(value.Line) +
             "), which the tables do not hold";
    }
  }
  return {};
}

// The first line where composed and file differ, for the user.
std::string FirstDifference(std::string_view file, std::string_view composed) {
  // k counts the leading lines both texts share; quote drops leading spaces and cuts at 60
  // characters, adding "...".
  const std::vector<std::string_view> a = EdsLines(file);
  const std::vector<std::string_view> b = EdsLines(composed);
  std::size_t k = 0;
  while (k < a.size() && k < b.size() && a[k] == b[k]) ++k;
  const auto quote = [](std::string_view line) {
    std::string text(line.substr(0, 60));
    while (!text.empty() && text.front() == ' ') text.erase(0, 1);
    return "\"" + text + (line.size() > 60 ? "...\"" : "\"");
  };
  const std::string where = "line " + std::to_string(k + 1);
  // All lines match yet the texts differ, so only line ends can differ: a missing final '\n' is
  // named first, otherwise the line ends are blamed.
  if (k >= a.size() && k >= b.size()) {
    return file.empty() || file.back() != '\n' ? "its last line has no line end"
                                               : "its line ends are not all CR LF";
  }
  if (k >= a.size()) return "the tables would write more after the file's end (" + where + ")";
  if (k >= b.size()) return where + " " + quote(a[k]) + " and what follows are not in the tables";
  return where + " reads " + quote(a[k]) + " where the tables would write " + quote(b[k]);
}

}  // namespace

OpenedEds OpenEds(EdsDocument& document, std::string_view bytes) {
  // Reading happens before the document is touched, so an EdsReadError leaves it as it was.
  const EdsContents contents = ReadEdsContents(bytes);  // throws before anything changes
  const std::string text = LfText(bytes);
  const std::vector<std::string_view> lines = EdsLines(bytes);

  document.Clear();
  FillKeywords(document.FileSection, contents, "File");
  FillKeywords(document.DeviceSection, contents, "Device");
  FillKeywords(document.ParamClassSection, contents, "ParamClass");
  FillParameters(document, contents);

  // One group of a drive with product code 0x10 is written over several lines
  // by every family but QRT410 (which writes it as one line and a blank one):
  // the layout of the file tells which the tables follow.
  const bool singleGroupDrive =
      document.DeviceSection.Cell(KeywordColumn::Value, DeviceRow::ProdCode) == "0x10" &&
      contents.Groups.size() == 1;
  // Only a single-group drive whose ProdCode cell reads exactly "0x10" gets the file's line
  // layout; "16" or "0x010" would not.
  FillGroups(document, contents, lines, singleGroupDrive);

  OpenedEds opened;
  opened.ParameterCount = contents.Parameters.size();
  opened.GroupCount = contents.Groups.size();
  opened.Findings = contents.Findings;
  std::optional<DriveFamily> layout;
  // Composition is tried only when no misfit is known; otherwise that misfit stays the reason.
  opened.ViewOnlyReason = KnownMisfit(contents);
  if (opened.ViewOnlyReason.empty()) {
    // Empty when the composed text equals the file text exactly; otherwise the first differing
    // line or the composition error's message.
    const auto composes = [&](DriveFamily family) -> std::string {
      try {
        const EdsComposition composition = CreateEDS(document, family);
        return composition.Text == text ? std::string() : FirstDifference(text, composition.Text);
      } catch (const EdsCompositionError& error) {
        return error.what();
      }
    };
    // For a single-group drive the second family is tried only after the first fails, and its
    // success clears the first family's reason. layout stays unset for every other file.
    opened.ViewOnlyReason = composes(DriveFamily::VelkoQdr);
    if (singleGroupDrive) {
      if (opened.ViewOnlyReason.empty()) {
        layout = DriveFamily::VelkoQdr;
      } else if (composes(DriveFamily::OrsolanQrt410).empty()) {
        opened.ViewOnlyReason.clear();
        layout = DriveFamily::OrsolanQrt410;
      }
    }
  }
  document.Origin = opened.Editable()
                        ? TablesOrigin{TablesHold::OpenedFile, layout, {}}
                        : TablesOrigin{TablesHold::ViewOnlyFile, {}, opened.ViewOnlyReason};
  document.EdsText.SetText(text);
  document.MarkEdsTextSaved();
  document.MarkTablesComposed();
  return opened;
}

}  // namespace corvane
