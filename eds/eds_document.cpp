/*
 * Builds the five tables with headings, keywords and preset values, and resets them at two depths:
 * ResetForReadOut drops what any Start drops, ClearReadOutTables empties what a running read-out
 * refills, and Clear does both and forgets the saved and composed snapshots. MarkTablesComposed
 * records a hash of the cells, and TablesEditedSinceComposed compares a fresh hash with it.
 */
#include "eds/eds_document.h"

#include <initializer_list>
#include <string>

namespace corvane {

namespace {

// Each heading is padded with blanks so that it sits over the middle of its
// column; the blanks are part of the heading text.
const std::string KeywordValueHeading = std::string(20, ' ') + "Value";
const std::string KeywordDescriptionHeading = std::string(20, ' ') + "Description";

// Keywords take rows 1 onward in list order, so the table needs one row more than it has keywords,
// or SetCell throws std::out_of_range.
void SetKeywords(EdsTable& table, std::initializer_list<const char*> keywords) {
  table.SetCell(KeywordColumn::Value, 0, KeywordValueHeading);
  table.SetCell(KeywordColumn::Description, 0, KeywordDescriptionHeading);
  int row = 1;
  for (const char* keyword : keywords) table.SetCell(KeywordColumn::Keyword, row++, keyword);
}

void SetParamHeadings(EdsTable& table) {
  const std::initializer_list<std::pair<int, const char*>> headings = {
      {ParamColumn::Address, "Address"},
      {ParamColumn::Attribute, "Attribute"},
      {ParamColumn::Name, "Parameter Name"},
      {ParamColumn::Units, "Units"},
      {ParamColumn::Min, "Min"},
      {ParamColumn::Max, "Max"},
      {ParamColumn::Default, "Default"},
      {ParamColumn::Scale, "Scale"},
      {ParamColumn::Illegal, "Illegal"},
      {ParamColumn::Signed, "Signed"},
  };
  for (const auto& [column, heading] : headings) table.SetCell(column, 0, heading);
}

}  // namespace

// Headings are set before ClearReadOutTables, which empties columns only from row 1 and so leaves
// them in place.
EdsDocument::EdsDocument()
    : FileSection({81, 149, 185}, FileRow::Count),
      DeviceSection({81, 333, 185}, DeviceRow::Count),
      ParamClassSection({96, 149, 185}, ParamClassRow::Count),
      ParamTable({81, 62, 60, 160, 64, 64, 64, 64, 45, 19, 17, 47, 64}, 2),
      GroupTable({64, 245, 417}, 2) {
  SetKeywords(FileSection,
              {"DescText", "CreateDate", "CreateTime", "ModDate", "ModTime", "Revision"});
  SetKeywords(DeviceSection, {"VendCode", "VendName", "ProdType", "ProdTypeStr", "ProdCode",
                              "MajRev", "MinRev", "ProdName", "Catalog"});
  SetKeywords(ParamClassSection, {"MaxInst", "Descriptor", "CfgAssembly"});
  SetParamHeadings(ParamTable);
  GroupTable.SetCell(GroupColumn::Name, 0, std::string(33, ' ') + "Name");
  GroupTable.SetCell(GroupColumn::Params, 0, std::string(43, ' ') + "Parameter Number");
  ClearReadOutTables();  // the preset values
}

void EdsDocument::ResetForReadOut() {
  // A view-only origin survives so those tables stay read-only after a Start; any other becomes
  // Nothing, which makes TablesComplete false.
  if (Origin.Holds != TablesHold::ViewOnlyFile) Origin = {};
  EdsText.Clear();
  ParamTable.ClearColumn(ParamColumn::Illegal);
  // Row 1 keeps its cells other than Illegal; every later row is dropped.
  ParamTable.SetRowCount(2);
  ParamCount = 0;
  GroupCount = 0;
  GroupParamCounts.fill(0);
}

void EdsDocument::ClearReadOutTables() {
  Origin = {};
  for (EdsTable* table : {&FileSection, &DeviceSection, &ParamClassSection}) {
    table->ClearColumn(KeywordColumn::Value);
  }
  // 12 is the DeviceNet device type of a communications adapter.
  DeviceSection.SetCell(KeywordColumn::Value, DeviceRow::ProdType, "12");
  ParamClassSection.SetCell(KeywordColumn::Value, ParamClassRow::Descriptor, "03");
  ParamClassSection.SetCell(KeywordColumn::Value, ParamClassRow::CfgAssembly, "0");
  // Row 0 holds the headings and stays.
  ParamTable.SetRowCount(2);
  for (int column = 0; column < ParamTable.ColumnCount(); ++column) ParamTable.ClearColumn(column);
  GroupTable.SetRowCount(2);
  for (int column = 0; column < GroupTable.ColumnCount(); ++column) GroupTable.ClearColumn(column);
  GroupTable.SetCell(GroupColumn::Keyword, 1, "Group1");
}

// ResetForReadOut may keep a view-only origin, but ClearReadOutTables then resets it, so Clear
// always ends at Nothing.
void EdsDocument::Clear() {
  ResetForReadOut();
  ClearReadOutTables();
  savedEdsText_.clear();
  composedTables_ = 0;
  composedText_.clear();
}

void EdsDocument::MarkTablesComposed() {
  composedTables_ = TablesFingerprint();
  composedText_ = EdsText.Text();
}

// False for tables that cannot be composed; otherwise a cell changed and changed back hashes the
// same and counts as no edit.
bool EdsDocument::TablesEditedSinceComposed() const {
  return TablesComplete() && TablesFingerprint() != composedTables_;
}

std::uint64_t EdsDocument::TablesFingerprint() const {
  // FNV-1a over the cells, each closed by a byte no cell holds, so that moving
  // text from one cell into the next changes the hash.
  std::uint64_t hash = 14695981039346656037ULL;
  const auto add = [&hash](unsigned char byte) {
    hash ^= byte;
    hash *= 1099511628211ULL;
  };
  for (const EdsTable* table :
       {&FileSection, &DeviceSection, &ParamClassSection, &ParamTable, &GroupTable}) {
    for (int row = 0; row < table->RowCount(); ++row) {
      for (int column = 0; column < table->ColumnCount(); ++column) {
        // Skipping Illegal keeps a range pass that only marks cells from looking like an edit.
        if (table == &ParamTable && column == ParamColumn::Illegal) continue;
        for (const char c : table->Cell(column, row)) add(static_cast<unsigned char>(c));
        // Markers 0, 1 and 2 close a cell, a row and a table: cells "ab","" hash a,b,0,0 but
        // "a","b" hash a,0,b,0.
        add(0);
      }
      add(1);
    }
    add(2);
  }
  return hash;
}

}  // namespace corvane
