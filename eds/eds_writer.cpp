#include "eds/eds_writer.h"

#include <array>
#include <string_view>

#include "eds/decimal_text.h"
#include "eds/eds_document.h"
#include "eds/quoted_value.h"

namespace corvane {

namespace {

// The blanks between keyword and "= " put the equals sign in column 22 for the
// keywords these rows hold.
struct KeywordLayout {
  int Row;
  int Blanks;
  bool Quoted;
};

constexpr std::array<KeywordLayout, 6> kFileLayout = {{
    {FileRow::DescText, 5, true},
    {FileRow::CreateDate, 3, false},
    {FileRow::CreateTime, 3, false},
    {FileRow::ModDate, 6, false},
    {FileRow::ModTime, 6, false},
    {FileRow::Revision, 5, false},
}};

constexpr std::array<KeywordLayout, 9> kDeviceLayout = {{
    {DeviceRow::VendCode, 5, false},
    {DeviceRow::VendName, 5, true},
    {DeviceRow::ProdType, 5, false},
    {DeviceRow::ProdTypeStr, 2, true},
    {DeviceRow::ProdCode, 5, false},
    {DeviceRow::MajRev, 7, false},
    {DeviceRow::MinRev, 7, false},
    {DeviceRow::ProdName, 5, true},
    {DeviceRow::Catalog, 6, true},
}};

constexpr std::array<KeywordLayout, 3> kParamClassLayout = {{
    {ParamClassRow::MaxInst, 6, false},
    {ParamClassRow::Descriptor, 3, false},
    {ParamClassRow::CfgAssembly, 2, false},
}};

constexpr std::string_view kIndent = "                       ";                     // 23 blanks
constexpr std::string_view kGroupIndent = "               ";                        // 15 blanks
constexpr std::string_view kGroupContinuation = "                               ";  // 31

// Descriptor and decimal places written for an entry whose cell is empty (the
// N series reports neither); an empty field would make the entry unreadable.
constexpr std::string_view kFilledAttribute = "0x00";
constexpr std::string_view kFilledScale = "0";

class Composer {
 public:
  Composer(const EdsDocument& document, DriveFamily family)
      : document_(document), family_(family) {}

  EdsComposition Compose() {
    CheckCounts();
    // Rough size: the ten lines of an entry take about 280 bytes.
    out_.reserve(2048 + static_cast<std::size_t>(document_.ParamCount) * 300);
    KeywordSection("[File]", document_.FileSection, kFileLayout, "File");
    KeywordSection("[Device]", document_.DeviceSection, kDeviceLayout, "Device");
    Line("[IO_Info]");
    out_ += EdsDocument::IoInfoText();
    Line("");
    KeywordSection("[ParamClass]", document_.ParamClassSection, kParamClassLayout, "ParamClass");
    Params();
    Groups();
    if (filledEntries_ != 0) {
      notes_.push_back(
          {EdsNoteKind::Filled,
           std::to_string(filledEntries_) +
               (filledEntries_ == 1 ? " parameter entry has" : " parameter entries have") +
               " no Attribute or Scale; written with descriptor 0x00 and 0 decimal "
               "places"});
    }
    return {std::move(out_), std::move(notes_)};
  }

 private:
  void CheckCounts() const {
    const auto paramRows = static_cast<std::uint32_t>(document_.ParamTable.RowCount() - 1);
    if (document_.ParamCount > paramRows) {
      throw EdsCompositionError("Cannot compose the EDS: " + std::to_string(document_.ParamCount) +
                                " parameters are counted but the parameter table holds " +
                                std::to_string(paramRows));
    }
    if (document_.GroupCount > MaxGroups ||
        document_.GroupCount > document_.GroupTable.RowCount() - 1) {
      throw EdsCompositionError("Cannot compose the EDS: " + std::to_string(document_.GroupCount) +
                                " groups are counted but the group table holds " +
                                std::to_string(document_.GroupTable.RowCount() - 1));
    }
  }

  void Line(std::string_view text) {
    out_ += text;
    out_ += '\n';
  }

  // Appends the cell between double quotes; where tells the user which value
  // changed.
  void Quoted(std::string_view cell, const std::string& where) {
    out_ += '"';
    const QuotedValue value = MakeQuotedValue(cell);
    out_ += value.Text;
    out_ += '"';
    if (value.Changed()) {
      notes_.push_back({EdsNoteKind::Replaced, where + ": " + value.Describe() +
                                                   " in the EDS (the table keeps the original)"});
    }
  }

  template <std::size_t N>
  void KeywordSection(std::string_view header, const EdsTable& table,
                      const std::array<KeywordLayout, N>& layout, const char* tab) {
    Line(header);
    for (const KeywordLayout& row : layout) {
      const std::string& keyword = table.Cell(KeywordColumn::Keyword, row.Row);
      const std::string& value = table.Cell(KeywordColumn::Value, row.Row);
      out_.append(8, ' ');
      out_ += keyword;
      out_.append(static_cast<std::size_t>(row.Blanks), ' ');
      out_ += "= ";
      if (row.Quoted) {
        Quoted(value, std::string(header) + " " + keyword);
      } else {
        out_ += value;
        if (value.empty()) {
          notes_.push_back({EdsNoteKind::EmptyRequired,
                            keyword + " is empty, and configuration tools reject \"" + keyword +
                                " = ;\": fill it in on the " + tab + " tab and recompose"});
        }
      }
      Line(";");
    }
    Line("");
  }

  void Params() {
    Line("[Params]");
    for (std::uint32_t n = 1; n <= document_.ParamCount; ++n) Entry(static_cast<int>(n));
  }

  void Entry(int row) {
    const EdsTable& table = document_.ParamTable;
    const auto cell = [&](int column) -> const std::string& { return table.Cell(column, row); };
    const std::string& keyword = cell(ParamColumn::Keyword);
    const std::string& minimum = cell(ParamColumn::Min);
    const std::optional<std::int64_t> minimumValue = ParseDecimalInteger(minimum);
    if (!minimumValue) {
      throw EdsCompositionError("Cannot compose the EDS: the minimum of " + keyword + " (row " +
                                std::to_string(row) + ") is \"" + minimum +
                                "\", which is not a whole number");
    }
    std::string_view attribute = cell(ParamColumn::Attribute);
    std::string_view scale = cell(ParamColumn::Scale);
    if (attribute.empty() || scale.empty()) ++filledEntries_;
    if (attribute.empty()) attribute = kFilledAttribute;
    if (scale.empty()) scale = kFilledScale;

    out_.append(8, ' ');
    out_ += keyword;
    Line("       = ");
    out_ += kIndent;
    Line("0,");
    out_ += kIndent;
    out_ += "7, ";
    // The instance inside the link path is quoted too.
    Quoted("20 0F 25 " + cell(ParamColumn::Address) + " 30 01", keyword + " address");
    Line(",");
    out_ += kIndent;
    out_ += attribute;
    Line(SignedEntry(*minimumValue, row) ? ", 0xC3, 2," : ", 0xC7, 2,");
    out_ += kIndent;
    Quoted(cell(ParamColumn::Name), keyword + " name");
    out_ += ',';
    Quoted(cell(ParamColumn::Units), keyword + " units");
    Line(",");
    out_ += kIndent;
    Line("\"\",");
    out_ += kIndent;
    out_ += minimum;
    out_ += ", ";
    out_ += cell(ParamColumn::Max);
    out_ += ", ";
    out_ += cell(ParamColumn::Default);
    Line(", ");
    out_ += kIndent;
    Line("1, 1, 1, 0,");
    out_ += kIndent;
    out_ += "0, 0, 0, 0, ";
    out_ += scale;
    Line(";");
    Line("");
  }

  // INT for a negative minimum. A signed parameter the range pass rewrote may
  // keep its minimum at 0 or above with a negative default or maximum (the user
  // may keep an out-of-range default), which UINT cannot hold.
  bool SignedEntry(std::int64_t minimum, int row) const {
    if (minimum < 0) return true;
    for (int column : {ParamColumn::Default, ParamColumn::Max}) {
      const auto value = ParseDecimalInteger(document_.ParamTable.Cell(column, row));
      if (value && *value < 0) return true;
    }
    return false;
  }

  void GroupHead(int row, std::uint32_t count) {
    const EdsTable& table = document_.GroupTable;
    const std::string& keyword = table.Cell(GroupColumn::Keyword, row);
    out_.append(7, ' ');
    out_ += keyword;
    Line("=");
    out_ += kGroupIndent;
    Quoted(table.Cell(GroupColumn::Name, row), "[Groups] " + keyword + " name");
    out_ += ',';
    out_ += std::to_string(count);
    // The list carries the entry's closing semicolon; a group the drive reports
    // empty (the QRT410 family sends sizes as they are, 0 included) has none,
    // so the entry is closed right after its count.
    const std::string& list = table.Cell(GroupColumn::Params, row);
    if (list.empty()) {
      Line(";");
      return;
    }
    out_ += ", ";
    Line(list);
  }

  void Groups() {
    Line("[Groups]");
    const EdsTable& table = document_.GroupTable;
    // The maker's drives with product code 0x10 keep all parameters in one group
    // whose list runs over several rows; the QRT410 family reports 0x10 as well
    // but has several groups. Such a drive reporting another number of groups
    // got one row per group from the read-out, and is written that way: read as
    // one group's continuation, those rows would be lists of their own.
    const bool singleGroup =
        document_.DeviceSection.Cell(KeywordColumn::Value, DeviceRow::ProdCode) == "0x10" &&
        family_ != DriveFamily::OrsolanQrt410 && document_.GroupCount == 1;
    if (singleGroup) {
      if (table.RowCount() < 2) {
        throw EdsCompositionError("Cannot compose the EDS: the group table has no group row");
      }
      GroupHead(1, document_.GroupParamCounts[0]);
      for (int row = 2; row < table.RowCount(); ++row) {
        out_ += kGroupContinuation;
        Line(table.Cell(GroupColumn::Params, row));
      }
      return;
    }
    for (int g = 1; g <= document_.GroupCount; ++g) {
      GroupHead(g, document_.GroupParamCounts[static_cast<std::size_t>(g - 1)]);
      Line("");
    }
  }

  const EdsDocument& document_;
  DriveFamily family_;
  std::string out_;
  std::vector<EdsNote> notes_;
  std::size_t filledEntries_ = 0;
};

}  // namespace

EdsComposition CreateEDS(const EdsDocument& document, DriveFamily family) {
  return Composer(document, family).Compose();
}

void AppendComposition(EdsDocument& document, const EdsComposition& composition) {
  document.EdsText.AppendBlock(composition.Text);
  document.MarkTablesComposed();
}

std::vector<std::string> SummariseNotes(const std::vector<EdsNote>& notes) {
  std::vector<std::string> lines;
  std::size_t replaced = 0;
  const EdsNote* firstReplaced = nullptr;
  for (const EdsNote& note : notes) {
    if (note.Kind == EdsNoteKind::Replaced) {
      if (!firstReplaced) firstReplaced = &note;
      ++replaced;
      continue;
    }
    lines.push_back(note.Message);
  }
  if (replaced == 1) {
    lines.push_back(firstReplaced->Message);
  } else if (replaced > 1) {
    lines.push_back(std::to_string(replaced) +
                    " quoted values held NUL padding or characters an EDS string cannot hold "
                    "(control characters, quotes, backslashes): the EDS has blanks or "
                    "replacements there, the tables keep what the drive sent. The first: " +
                    firstReplaced->Message);
  }
  return lines;
}

}  // namespace corvane
