/*
 * Fills the keyword sections, parameter table and group table of an EdsDocument through its cell
 * setters. It also sets the counts the document keeps beside those tables. Tables are sized one
 * row longer than their entries because entries occupy rows 1 to n. FillParams sets ParamCount and
 * MaxInst to match the rows it writes. FillGroups and FillSingleGroup set group counts that match
 * the lists they write.
 */
#pragma once
// Small EdsDocuments filled as a read-out would fill them, with fixed dates, for
// the writer, range check and lint tests.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "eds/eds_document.h"

namespace corvane::fakes {

// The cells of one parameter row as text. Illegal and Signed start empty, so a row carries neither
// mark unless given one.
struct SampleParam {
  std::string Attribute;
  std::string Name;
  std::string Units;
  std::string Min;
  std::string Max;
  std::string Default;
  std::string Scale;
  std::string Illegal = {};
  std::string Signed = {};
};

// Sets the Value cell of one row of a keyword section such as [File] or [Device].
inline void SetValue(EdsTable& table, int row, std::string value) {
  table.SetCell(KeywordColumn::Value, row, std::move(value));
}

// [File] and [Device] of a drive of the maker, dated 06-15-2007 10:20:30.
inline void FillIdentity(EdsDocument& document, std::string prodCode = "0x10",
                         std::string prodName = "Velko QDR-H") {
  // Dates and times are fixed so that text produced from the document compares equal between runs.
  SetValue(document.FileSection, FileRow::DescText, "Sample EDS File");
  SetValue(document.FileSection, FileRow::CreateDate, "06-15-2007");
  SetValue(document.FileSection, FileRow::CreateTime, "10:20:30");
  SetValue(document.FileSection, FileRow::ModDate, "06-15-2007");
  SetValue(document.FileSection, FileRow::ModTime, "10:20:30");
  SetValue(document.FileSection, FileRow::Revision, "1.00");
  SetValue(document.DeviceSection, DeviceRow::VendCode, "415");
  SetValue(document.DeviceSection, DeviceRow::VendName, "VELKO ELECTRONIC, INC.");
  SetValue(document.DeviceSection, DeviceRow::ProdTypeStr, "Communications Adapter");
  SetValue(document.DeviceSection, DeviceRow::ProdCode, std::move(prodCode));
  SetValue(document.DeviceSection, DeviceRow::MajRev, "1");
  SetValue(document.DeviceSection, DeviceRow::MinRev, "2");
  SetValue(document.DeviceSection, DeviceRow::ProdName, std::move(prodName));
  SetValue(document.DeviceSection, DeviceRow::Catalog, "QDR-H DeviceNet");
}

// Parameters 1 to n in rows 1 to n, with ParamCount and MaxInst.
inline void FillParams(EdsDocument& document, const std::vector<SampleParam>& params) {
  // Row 0 is left unfilled; parameter n goes in row n.
  document.ParamTable.SetRowCount(static_cast<int>(params.size()) + 1);
  std::uint32_t n = 0;
  for (const SampleParam& p : params) {
    ++n;
    WriteParameterEntry(document.ParamTable, static_cast<int>(n),
                        {ParamKeyword(n), ParamAddress(static_cast<std::uint16_t>(n)), p.Attribute,
                         p.Name, p.Units, p.Min, p.Max, p.Default, p.Scale, p.Illegal, p.Signed});
  }
  // ParamCount holds the count as a number and MaxInst the same count as text, so both agree with
  // the rows written.
  document.ParamCount = n;
  SetValue(document.ParamClassSection, ParamClassRow::MaxInst, std::to_string(n));
}

struct SampleGroup {
  std::string Name;
  std::uint32_t First;
  std::uint32_t Count;
};

// "1, 2, 3;" for the numbers first to first + count - 1.
inline std::string NumberList(std::uint32_t first, std::uint32_t count, bool last = true) {
  std::string list;
  for (std::uint32_t k = 0; k < count; ++k) {
    list += std::to_string(first + k);
    // Worked: first 3 with count 2 gives "3, 4;", or "3, 4, " when last is false. A count of 0
    // gives an empty string.
    list += (k + 1 == count && last) ? ";" : ", ";
  }
  return list;
}

// One row per group.
inline void FillGroups(EdsDocument& document, const std::vector<SampleGroup>& groups) {
  document.GroupTable.SetRowCount(static_cast<int>(groups.size()) + 1);
  int g = 0;
  for (const SampleGroup& group : groups) {
    ++g;
    document.GroupTable.SetCell(GroupColumn::Keyword, g, "Group" + std::to_string(g));
    document.GroupTable.SetCell(GroupColumn::Name, g, group.Name);
    document.GroupTable.SetCell(GroupColumn::Params, g, NumberList(group.First, group.Count));
    // GroupParamCounts is indexed from 0, while group rows start at 1.
    document.GroupParamCounts[static_cast<std::size_t>(g - 1)] = group.Count;
  }
  document.GroupCount = static_cast<std::uint8_t>(g);
}

// One group of parameters 1 to count, its list split after every 25th number.
inline void FillSingleGroup(EdsDocument& document, const std::string& name, std::uint32_t count) {
  // Worked: count 60 gives 3 rows holding 1 to 25, 26 to 50 and 51 to 60, and only the piece
  // ending on 60 ends with ";". With count 50, the second piece ends on 50 and takes the ";". The
  // third row's first number, 51, is past the count, so its piece is 0 and its list is empty.
  const int rows = static_cast<int>(count / 25) + 1;
  document.GroupTable.SetRowCount(rows + 1);
  document.GroupTable.SetCell(GroupColumn::Keyword, 1, "Group1");
  document.GroupTable.SetCell(GroupColumn::Name, 1, name);
  for (int row = 1; row <= rows; ++row) {
    const std::uint32_t first = static_cast<std::uint32_t>(row - 1) * 25 + 1;
    const std::uint32_t pieceCount =
        first > count ? 0 : std::min<std::uint32_t>(25, count - first + 1);
    document.GroupTable.SetCell(GroupColumn::Params, row,
                                NumberList(first, pieceCount, first + pieceCount - 1 == count));
  }
  document.GroupParamCounts[0] = count;
  document.GroupCount = 1;
}

}  // namespace corvane::fakes
