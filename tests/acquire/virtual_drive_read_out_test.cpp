// Whole read-outs of every built-in profile from the in-process virtual drive,
// with the wire timing of each baud rate, compared cell by cell with what the
// profile file says.

#include <gtest/gtest.h>

#include "acquire/drive_profiles.h"
#include "acquire/read_out_sequencer.h"
#include "eds/eds_document.h"
#include "link/modbus_timing.h"
#include "read_out_rig.h"
#include "sim/builtin_profiles.h"
#include "sim/fault.h"
#include "sim/register_encoding.h"
#include "virtual_read_out.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using acquiretest::VirtualReadOut;

// Cuts the text to the layout width and pads the rest, with zero bytes or spaces as the profile's
// padding says. For example, "Hz" at width 4 with zero padding gives "Hz\0\0", which a QRT410
// profile turns into "Hz  ".
std::string Field(const std::string& text, std::size_t width, const sim::DriveProfile& profile) {
  std::string field = text.substr(0, width);
  field.resize(width, profile.Padding == sim::NamePadding::Zero ? '\0' : ' ');
  // QRT410 texts come with their zero bytes blanked.
  if (profile.Family == DriveFamily::OrsolanQrt410) {
    for (char& c : field) c = c == '\0' ? ' ' : c;
  }
  return field;
}

// What the document must hold for parameter n of the profile.
ParameterEntry Expected(const sim::DriveProfile& profile, const sim::SimParameter& p, int n) {
  const sim::FamilyLayout& layout = sim::LayoutOf(profile.Family);
  // Series N of the QDR family leaves Scale and Attribute at the entry's defaults, so only the
  // other profiles are checked for them.
  const bool seriesN = profile.Family == DriveFamily::VelkoQdr && profile.Series == 'N';
  ParameterEntry entry;
  entry.Keyword = "Param" + std::to_string(n);
  entry.Address = ParamAddress(static_cast<std::uint16_t>(n));
  entry.Name = Field(p.Name, layout.NameWidth, profile);
  entry.Units = Field(p.Units, layout.UnitsWidth, profile);
  // Minimum, maximum and default are turned into register words first, so the document's numbers
  // and the Illegal check below both work on word values.
  const auto min = sim::ToWord(p.Minimum), max = sim::ToWord(p.Maximum),
             def = sim::ToWord(p.DefaultValue);
  entry.Min = std::to_string(min);
  entry.Max = std::to_string(max);
  entry.Default = std::to_string(def);
  if (!seriesN) {
    entry.Scale = std::to_string(p.Decimals);
    // Four codes come from two flags. A read-only parameter gets 0x74 with decimals and 0x30
    // without; a writable one gets 0x64 or 0x20.
    entry.Attribute = p.ReadOnly ? (p.Decimals ? "0x74" : "0x30") : (p.Decimals ? "0x64" : "0x20");
  }
  // A signed parameter is only marked when the profile also supports signed values; otherwise the
  // cell stays empty.
  entry.Signed = p.IsSigned && sim::SupportsSigned(profile) ? "V" : "";
  entry.Illegal = def < min || def > max ? "V" : "";
  return entry;
}

std::string Value(const EdsTable& table, int row) {
  return table.Cell(KeywordColumn::Value, row);
}

void ExpectIdentity(const VirtualReadOut& r) {
  const sim::DriveProfile& profile = r.profile;
  const EdsTable& device = r.document.DeviceSection;
  // Each family writes its identity into different rows, so each case checks only the rows that
  // family fills.
  switch (profile.Family) {
    case DriveFamily::VelkoQdr: {
      const std::string letter(1, profile.Series);
      EXPECT_EQ(Value(device, DeviceRow::VendCode), "415");
      EXPECT_EQ(Value(device, DeviceRow::ProdName), "Velko QDR-" + letter);
      // The product code is "0x1" followed by the series letter's position in "RTHNWKP". For
      // example, series W is at position 4, which gives "0x14".
      EXPECT_EQ(Value(device, DeviceRow::ProdCode),
                "0x1" + std::to_string(std::string_view("RTHNWKP").find(profile.Series)));
      EXPECT_EQ(Value(r.document.FileSection, FileRow::DescText), "TQ-31" + letter + " EDS File");
      break;
    }
    case DriveFamily::OrsolanQrt410:
      EXPECT_EQ(Value(device, DeviceRow::VendCode), "37");
      EXPECT_EQ(
          Value(device, DeviceRow::ProdName),
          "QRT410 Drives(" + Qrt410VersionText(static_cast<std::uint8_t>(profile.Firmware)) + ")");
      break;
    case DriveFamily::OrsolanHlw620:
      EXPECT_EQ(Value(device, DeviceRow::VendCode), "37");
      EXPECT_EQ(Value(device, DeviceRow::ProdName), "HLW620 Drives");
      break;
    case DriveFamily::LumetPx:
      EXPECT_EQ(Value(device, DeviceRow::VendCode), "415");
      EXPECT_EQ(Value(device, DeviceRow::ProdTypeStr), "PX-DN");
      EXPECT_EQ(Value(device, DeviceRow::ProdName), "");
      break;
  }
  // The creation date comes from the fixed start time that VirtualReadOut::Run passes to the
  // sequencer, so it is the same on every run.
  EXPECT_EQ(Value(r.document.FileSection, FileRow::CreateDate), "12-01-2026");
}

TEST(VirtualDriveReadOut, EveryBuiltinProfileAtEveryBaudRate) {
  for (const std::string& name : sim::BuiltinProfileNames()) {
    for (int baud : modbus_timing::kSupportedBauds) {
      SCOPED_TRACE(name + " at " + std::to_string(baud));
      VirtualReadOut r(name, baud);
      r.Run(baud);
      // Stops this combination if the read-out did not finish, and shows the first failure as the
      // reason.
      ASSERT_EQ(r.view.finished, 1) << (r.view.failures.empty() ? "" : r.view.failures[0]);
      EXPECT_TRUE(r.view.failures.empty());
      ExpectIdentity(r);

      const sim::DriveProfile& profile = r.profile;
      const auto count = static_cast<int>(profile.ParameterCount());
      EXPECT_EQ(r.document.ParamCount, static_cast<std::uint32_t>(count));
      EXPECT_EQ(Value(r.document.ParamClassSection, ParamClassRow::MaxInst), std::to_string(count));
      // The parameter table has one row more than there are parameters. The loop below reads
      // parameters from row 1 up to the count.
      ASSERT_EQ(r.document.ParamTable.RowCount(), count + 1);
      EXPECT_EQ(r.sequencer.NoParameters(), count == 0);
      // One request per parameter and group, plus the identification: no retries.
      // A drive without parameters is asked which family it answers as (two
      // requests: QRT410's, then the 3-register one).
      const std::size_t groups = profile.Groups.size();
      const std::size_t familyCheck = count == 0 ? 2 : 0;
      // Each exchange logs a request and its reply, hence the factor of two. For example, 11
      // groups and 100 parameters give 2 * (1 + 11 + 100) = 224 entries.
      EXPECT_EQ(r.sequencer.Traffic().Entries().size(), 2 * (1 + groups + count + familyCheck));
      EXPECT_TRUE(r.sequencer.FamilyConfirmed()) << r.sequencer.UnconfirmedFamilyMessage();

      int n = 0;
      // QDR series R lays out its group table apart from the profile's groups, so its parameter
      // lists are checked together after the loop.
      const bool split = profile.Family == DriveFamily::VelkoQdr && profile.Series == 'R';
      for (std::size_t g = 0; g < groups; ++g) {
        std::string list;
        for (const sim::SimParameter& p : profile.Groups[g].Parameters) {
          ++n;
          EXPECT_EQ(ReadParameterEntry(r.document.ParamTable, n), Expected(profile, p, n))
              << "parameter " << n << " (" << p.Name << ")";
          // The parameter numbers are joined with ", " and the last one ends with ";", as in "1,
          // 2, 3;".
          list += std::to_string(n) + (&p == &profile.Groups[g].Parameters.back() ? ";" : ", ");
        }
        // Group rows start at 1, so profile group g sits in row g + 1.
        const int row = static_cast<int>(g) + 1;
        EXPECT_EQ(r.document.GroupTable.Cell(GroupColumn::Keyword, row),
                  "Group" + std::to_string(row));
        if (!split) {
          EXPECT_EQ(r.document.GroupTable.Cell(GroupColumn::Params, row), list);
        }
      }
      if (split) {
        std::string joined;
        // Row 0 is skipped, and the lists of all later rows are joined into one string, to be
        // compared with the full run 1..count.
        for (int row = 1; row < r.document.GroupTable.RowCount(); ++row) {
          joined += r.document.GroupTable.Cell(GroupColumn::Params, row);
        }
        std::string list;
        for (int k = 1; k <= count; ++k) list += std::to_string(k) + (k == count ? ";" : ", ");
        EXPECT_EQ(joined, list);
        // The expected row count follows 2 + (count - 1) / 25, plus 1 when count is a multiple of
        // 25. For example, 26 parameters give 3 rows and 50 give 4.
        EXPECT_EQ(r.document.GroupTable.RowCount(), 2 + (count - 1) / 25 + (count % 25 == 0));
      } else if (profile.Family != DriveFamily::LumetPx) {
        EXPECT_EQ(r.document.GroupTable.RowCount(), static_cast<int>(groups) + 1);
      }
    }
  }
}

// One baud rate is enough here, since only the group names are compared.
TEST(VirtualDriveReadOut, GroupNamesOfTheBuiltinProfilesMatchTheFamilyTables) {
  for (const std::string& name : sim::BuiltinProfileNames()) {
    SCOPED_TRACE(name);
    VirtualReadOut r(name, 38400);
    r.Run(38400);
    ASSERT_EQ(r.view.finished, 1);
    for (std::size_t g = 0; g < r.profile.Groups.size(); ++g) {
      EXPECT_EQ(r.document.GroupTable.Cell(GroupColumn::Name, static_cast<int>(g) + 1),
                r.profile.Groups[g].Name);
    }
  }
}

std::size_t Requests(const TrafficLog& log) {
  std::size_t count = 0;
  // Only requests are counted; the bool comparison adds 1 for each request and 0 for each reply.
  for (const auto& entry : log.Entries()) count += entry.Direction == TrafficDirection::Request;
  return count;
}

TEST(VirtualDriveReadOut, LineFaultsOnTheWire) {
  struct Case {
    const char* fault;
    bool finishes;
    std::string failure;  // start of the message
    // When true, the faulty run sends exactly one request more than the clean run; late replies
    // that still arrive within the time-out set it to false.
    bool retried = true;
  };
  const Case cases[] = {
      {"bad-crc@7", true, ""},
      {"truncated@7", true, ""},
      {"wrong-station@7", true, ""},
      {"no-reply@7", true, ""},
      {"late=40@7", true, "", false},
      {"late=900@7", true, "", false},  // slow, but within the time-out
      // Later than the time-out: the late reply and the one to the repeated request
      // both arrive, and the second must not be taken for the next parameter.
      {"late=1500@20", true, ""},
      {"exception=4@7", false, "The drive answered with exception 04"},
      {"disconnect-after=9", false,
       "The port closed while reading the size of group 8: the virtual drive hung up"},
  };
  // A run of the same profile without faults gives the request count and the cell contents each
  // faulty run is compared with.
  VirtualReadOut clean("qdr-w", 19200);
  clean.Run(19200);
  ASSERT_EQ(clean.view.finished, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    sim::DriveSettings settings;
    // Each case puts a single fault, parsed from its text, into the drive's settings.
    settings.Faults.push_back(sim::ParseFault(c.fault));
    VirtualReadOut r("qdr-w", 19200, settings);
    r.Run(19200);
    EXPECT_EQ(r.view.finished, c.finishes ? 1 : 0);
    if (c.finishes) {
      // The bool retried adds 1 or 0 to the clean run's request count.
      EXPECT_EQ(Requests(r.sequencer.Traffic()), Requests(clean.sequencer.Traffic()) + c.retried);
      // A fault the read-out recovers from must leave every parameter row equal to the clean run's
      // row.
      for (int row = 1; row <= static_cast<int>(r.document.ParamCount); ++row) {
        ASSERT_EQ(ReadParameterEntry(r.document.ParamTable, row),
                  ReadParameterEntry(clean.document.ParamTable, row))
            << "row " << row;
      }
    } else {
      ASSERT_EQ(r.view.failures.size(), 1u);
      // Only the start of the message is fixed, so any detail after it may vary.
      EXPECT_TRUE(r.view.failures[0].starts_with(c.failure)) << r.view.failures[0];
    }
  }
}

}  // namespace
}  // namespace corvane
