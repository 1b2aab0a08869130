// The EDS writer at the end of a read-out: a document filled the way the
// read-out fills it (identity, group lists, decoded attribute rows) but with
// any bytes in every text the drive or the user supplies, then the range pass
// with the user's corrections typed into the dialog, then CreateEDS and
// AppendComposition, and the saved file's bytes judged by the EDS checker.
//
// Property: the writer either refuses (EdsCompositionError) or composes a file
// the checker finds no error in. The one error allowed is an empty required
// value, which the writer reports in a note of its own. Warnings are allowed
// (a kept out-of-range default, bytes outside ASCII).

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "acquire/attribute_decoder.h"
#include "acquire/drive_identity.h"
#include "acquire/group_list.h"
#include "eds/eds_completion.h"
#include "eds/eds_document.h"
#include "eds/eds_file_bytes.h"
#include "eds/eds_writer.h"
#include "eds/lint/eds_lint.h"
#include "eds/range_check.h"
#include "fuzz_check.h"

namespace {

using namespace corvane;

std::string Text(FuzzedDataProvider& input, std::size_t most) {
  return input.ConsumeRandomLengthString(most);
}

void FillIdentity(EdsDocument& document, DriveFamily family, FuzzedDataProvider& input) {
  DriveIdentity identity;
  if (family == DriveFamily::VelkoQdr) identity.SeriesCode = input.ConsumeIntegralInRange(0, 9);
  identity.Firmware = input.ConsumeIntegral<std::uint8_t>();
  identity.GroupCount =
      input.ConsumeIntegralInRange<std::uint8_t>(0, family == DriveFamily::LumetPx ? 0 : 15);
  WriteIdentity(document, family, identity);
  document.GroupCount = identity.GroupCount;

  EdsTable& file = document.FileSection;
  file.SetCell(KeywordColumn::Value, FileRow::CreateDate, "12-01-2026");
  file.SetCell(KeywordColumn::Value, FileRow::CreateTime, "08:30:00");
  file.SetCell(KeywordColumn::Value, FileRow::ModDate, "12-01-2026");
  file.SetCell(KeywordColumn::Value, FileRow::ModTime, "08:30:00");
  file.SetCell(KeywordColumn::Value, FileRow::Revision, "1.00");

  // Texts the user may have typed into the keyword tables before this read-out.
  if (input.ConsumeBool()) file.SetCell(KeywordColumn::Value, FileRow::DescText, Text(input, 40));
  EdsTable& device = document.DeviceSection;
  for (int row :
       {DeviceRow::VendName, DeviceRow::ProdTypeStr, DeviceRow::ProdName, DeviceRow::Catalog}) {
    if (input.ConsumeBool()) device.SetCell(KeywordColumn::Value, row, Text(input, 40));
  }
}

// Group sizes and lists the way the read-out appends them; returns the count.
std::uint32_t FillGroups(EdsDocument& document, DriveFamily family, FuzzedDataProvider& input) {
  const bool sizeMinusOne = family == DriveFamily::VelkoQdr || family == DriveFamily::OrsolanHlw620;
  const bool seriesR =
      family == DriveFamily::VelkoQdr &&
      document.DeviceSection.Cell(KeywordColumn::Value, DeviceRow::ProdCode) == "0x10";
  const bool split = seriesR && document.GroupCount == 1;
  std::uint32_t count = 0;
  int row = 1;
  for (int g = 0; g < document.GroupCount; ++g) {
    const auto size =
        input.ConsumeIntegralInRange<std::uint32_t>(sizeMinusOne ? 1 : 0, split ? 80 : 12);
    document.GroupParamCounts[static_cast<std::size_t>(g)] = size;
    count += size;
    row = AppendGroupNumbers(document.GroupTable, row, count - size + 1, count, split) + 1;
    if (input.ConsumeBool()) {
      document.GroupTable.SetCell(GroupColumn::Name, g + 1, Text(input, 30));
    }
  }
  document.ParamCount = count;
  document.ParamClassSection.SetCell(KeywordColumn::Value, ParamClassRow::MaxInst,
                                     std::to_string(count));
  return count;
}

void FillParameters(EdsDocument& document, DriveFamily family, std::uint32_t count,
                    FuzzedDataProvider& input) {
  EdsTable& table = document.ParamTable;
  table.SetRowCount(static_cast<int>(count) + 1);
  for (std::uint32_t n = 1; n <= count; ++n) {
    const int row = static_cast<int>(n);
    table.SetCell(ParamColumn::Keyword, row, ParamKeyword(n));
    table.SetCell(ParamColumn::Address, row, ParamAddress(static_cast<std::uint16_t>(n)));
    DecodedAttributes decoded;
    decoded.Default = input.ConsumeIntegral<std::uint16_t>();
    decoded.Max = input.ConsumeIntegral<std::uint16_t>();
    decoded.Min = input.ConsumeIntegral<std::uint16_t>();
    decoded.Illegal = decoded.Default < decoded.Min || decoded.Default > decoded.Max;
    decoded.Name = Text(input, 30);
    decoded.Units = Text(input, 8);
    // Series N sets neither scale nor descriptor.
    if (input.ConsumeBool()) {
      decoded.Scale = std::to_string(input.ConsumeIntegralInRange(0, 3));
      decoded.Attribute =
          AttributeDescriptor(input.ConsumeIntegral<std::uint8_t>(), *decoded.Scale);
    }
    const bool signs = family == DriveFamily::OrsolanHlw620 || family == DriveFamily::VelkoQdr;
    if (signs && input.ConsumeBool()) decoded.Signed = std::string(YesMark);
    ApplyAttributes(table, row, decoded);
  }
}

// A number as the user types it into the dialog, or any text.
std::string Typed(FuzzedDataProvider& input, const std::string& shown) {
  switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0:
      return shown;
    case 1:
      return std::to_string(input.ConsumeIntegralInRange(-40000, 70000));
    case 2:
      return std::to_string(input.ConsumeIntegral<std::int16_t>());
    default:
      return Text(input, 8);
  }
}

// The correction dialog as a user may work it.
void CorrectRanges(EdsDocument& document, std::vector<RangeRow>& rows, FuzzedDataProvider& input) {
  // The user may press Update several times, editing between presses.
  for (int press = input.ConsumeIntegralInRange(0, 2); press > 0 && !rows.empty(); --press) {
    for (RangeRow& row : rows) {
      row.Default = Typed(input, row.Default);
      row.Max = Typed(input, row.Max);
    }
    ApplyRangeCorrections(rows, document.ParamTable);
  }
}

bool Explained(const LintFinding& finding, const std::vector<EdsNote>& notes) {
  // A drive's range that holds no value is kept as the drive gave it, and said.
  const std::size_t minimum = finding.Message.find(": the minimum ");
  if (minimum != std::string::npos &&
      finding.Message.find(" lies above the maximum ") != std::string::npos) {
    const std::string keyword = finding.Message.substr(0, minimum);
    for (const EdsNote& note : notes) {
      if (note.Kind == EdsNoteKind::EmptyRange && (note.Message.rfind(keyword + " ", 0) == 0 ||
                                                   note.Message.rfind(keyword + ":", 0) == 0)) {
        return true;
      }
    }
  }
  const std::string suffix = " is empty";
  const std::string& message = finding.Message;
  if (message.size() <= suffix.size() ||
      message.compare(message.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return false;
  }
  const std::string keyword = message.substr(0, message.size() - suffix.size());
  for (const EdsNote& note : notes) {
    if (note.Kind == EdsNoteKind::EmptyRequired && note.Message.rfind(keyword + " ", 0) == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const auto family = static_cast<DriveFamily>(input.ConsumeIntegralInRange(0, 3));
  EdsDocument document;
  FillIdentity(document, family, input);
  const std::uint32_t count = FillGroups(document, family, input);
  FillParameters(document, family, count, input);
  // An empty value the user left in an editable keyword cell.
  if (input.ConsumeBool()) {
    document.DeviceSection.SetCell(KeywordColumn::Value, input.ConsumeIntegralInRange(1, 9), "");
  }

  const EdsCompletion completion = CompleteEds(
      document, family, [&](std::vector<RangeRow>& rows) { CorrectRanges(document, rows, input); });
  if (!completion.Composed()) return 0;
  const std::string& text = document.EdsText.Text();

  const std::string bytes = EdsFileBytes(text);
  for (const LintFinding& finding : LintEds(bytes)) {
    if (finding.Severity == LintSeverity::Warning || Explained(finding, completion.Notes)) {
      continue;
    }
    std::fprintf(stderr, "%s\n----\n%s----\n", FormatFinding("composed.eds", finding).c_str(),
                 text.c_str());
    CORVANE_FUZZ_CHECK(false, "the composed EDS fails the checker");
  }
  return 0;
}
