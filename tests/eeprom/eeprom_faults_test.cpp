// Reads and writes against the virtual drive with its line timing, and what a
// faulty line or module does to them: only the items concerned suffer, nothing
// hangs, and no bad reply is ever taken for a value.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "eeprom_rig.h"
#include "link/modbus_timing.h"
#include "sim/fault.h"

namespace corvane {
namespace {

using namespace eepromtest;

TEST(EepromVirtualDrive, ReadFillsEveryItemAtEveryBaudRate) {
  for (int baud : modbus_timing::kSupportedBauds) {
    SCOPED_TRACE(baud);
    VirtualRig rig({}, baud);
    ASSERT_TRUE(rig.sequencer.StartRead(rig.scheduler.Now()));
    rig.Run();
    ASSERT_FALSE(rig.sequencer.Running());
    ASSERT_EQ(rig.view.reports.size(), 1u);
    EXPECT_TRUE(rig.view.reports[0].Ok()) << ::testing::PrintToString(rig.view.reports[0].Problems);
    for (const EepromItem& item : EepromItems()) {
      EXPECT_EQ(rig.sequencer.CurrentValue(item.Row).Value,
                rig.drive->Registers().Value(item.Register))
          << item.Name;
    }
    EXPECT_EQ(rig.drive->RequestCount(), 21u);
  }
}

TEST(EepromVirtualDrive, WriteOfOneEditedItemChangesExactlyThatRegister) {
  VirtualRig rig;
  std::vector<std::uint16_t> before;
  for (const EepromItem& item : EepromItems()) {
    before.push_back(*rig.drive->Registers().Value(item.Register));
  }
  const std::vector<EepromEdit> edits = {{8, true, "2002"}};
  ASSERT_TRUE(rig.sequencer.StartWrite(edits, rig.scheduler.Now()));
  rig.Run();
  ASSERT_EQ(rig.view.reports.size(), 1u);
  EXPECT_TRUE(rig.view.reports[0].Ok()) << ::testing::PrintToString(rig.view.reports[0].Problems);
  std::size_t k = 0;
  for (const EepromItem& item : EepromItems()) {
    const std::uint16_t expected = item.Row == 8 ? 0x2002 : before[k];
    EXPECT_EQ(rig.drive->Registers().Value(item.Register), expected) << item.Name;
    EXPECT_EQ(rig.sequencer.CurrentValue(item.Row).Value, expected) << item.Name;
    ++k;
  }
}

// A spoiled reply that a repeat cures leaves no trace; one that every attempt
// meets spoils that item only, and no reply to it becomes a neighbour's value.
TEST(EepromVirtualDrive, AFaultOnOneItemSpoilsOnlyThatItemAndARepeatCuresAPassingOne) {
  const struct {
    std::string fault;
    bool everyAttempt;
    std::string reason;  // empty: the item is read after all
  } cases[] = {
      {"no-reply", false, ""},
      {"bad-crc", false, ""},
      {"truncated=4", false, ""},
      {"wrong-station=1", false, ""},
      {"no-reply", true, "no reply after 3 attempts"},
      {"bad-crc", true, "bad CRC after 3 attempts"},
      {"truncated=4", true, "incomplete reply (4 bytes) after 3 attempts"},
      {"wrong-station=1", true, "wrong station after 3 attempts"},
      // The module said no: not repeated.
      {"exception=2", false, "exception 02 (illegal data address)"},
      // Later than every attempt's time-out: the replies must not become the
      // next items' values.
      {"late=3500", true, "no reply after 3 attempts"},
      // Later than the first attempt's time-out: its reply answers the second
      // attempt (the same request), and the second's must not answer the next.
      {"late=1500", true, ""},
      {"late=600", true, ""},  // slow, but within the time-out
  };
  for (const char* name : {"config_flag", "data_in[1]", "data_out[7]"}) {
    const EepromItem& target = *FindEepromItem(name);
    for (const auto& c : cases) {
      const std::string fault =
          c.fault + "@03:" + EepromValueText(target.Register) + (c.everyAttempt ? "" : "#1");
      SCOPED_TRACE(fault + " on " + name);
      sim::DriveSettings settings;
      settings.Faults.push_back(sim::ParseFault(fault));
      VirtualRig rig(settings);
      ASSERT_TRUE(rig.sequencer.StartRead(rig.scheduler.Now()));
      rig.Run(300s);
      ASSERT_FALSE(rig.sequencer.Running());
      ASSERT_EQ(rig.view.reports.size(), 1u);
      const EepromReport& report = rig.view.reports[0];
      for (const EepromItem& item : EepromItems()) {
        const EepromReading& read = rig.sequencer.CurrentValue(item.Row);
        if (item.Name == name && !c.reason.empty()) {
          EXPECT_FALSE(read.Value.has_value()) << item.Name;
          EXPECT_EQ(read.Problem, c.reason);
        } else {
          EXPECT_EQ(read.Value, rig.drive->Registers().Value(item.Register)) << item.Name;
        }
      }
      if (c.reason.empty()) {
        EXPECT_TRUE(report.Ok()) << ::testing::PrintToString(report.Problems);
      } else {
        ASSERT_EQ(report.Problems.size(), 1u) << ::testing::PrintToString(report.Problems);
        EXPECT_EQ(report.Problems[0].rfind(std::string(name) + ": could not be read", 0), 0u)
            << report.Problems[0];
      }
    }
  }
}

// A module that answers nothing at all: the first two requests wait out their
// attempts, the rest are not tried, and every item says why.
TEST(EepromVirtualDrive, NoModuleEndsTheSequenceAfterTheFirstRequestAndEveryItemSaysWhy) {
  FakeRig rig;
  rig.answer = [](const std::vector<std::uint8_t>&, std::size_t) {
    return std::vector<std::uint8_t>{};
  };
  ASSERT_TRUE(rig.sequencer.StartDefault(rig.scheduler.Now()));
  rig.Run(60s);
  ASSERT_FALSE(rig.sequencer.Running());
  EXPECT_EQ(rig.port.writes.size(), 6u) << "two writes, each with its two repeats";
  ASSERT_EQ(rig.view.reports.size(), 1u);
  // Eighteen unconfirmed writes and twenty-one items that could not be read.
  const auto& problems = rig.view.reports[0].Problems;
  ASSERT_EQ(problems.size(), 18u + 21u);
  EXPECT_EQ(problems[0], "dlen_in: writing 0008 was not confirmed: no reply after 3 attempts");
  EXPECT_EQ(problems[1], "dlen_out: writing 0008 was not confirmed: no reply after 3 attempts");
  EXPECT_EQ(rig.view.refreshes, 2);  // emptied at the start, filled at the end
  for (const EepromItem& item : EepromItems()) {
    EXPECT_FALSE(rig.sequencer.CurrentValue(item.Row).Value.has_value()) << item.Name;
    EXPECT_EQ(rig.sequencer.CurrentValue(item.Row).Problem,
              "not tried: the module did not answer (no reply after 3 attempts while writing "
              "dlen_out)")
        << item.Name;
  }
}

TEST(EepromVirtualDrive, WritesThatAreNotConfirmedAreReportedByItem) {
  const std::vector<std::uint8_t> dataIn1 = {0x71, 0x13};
  const auto isWriteTo = [](const std::vector<std::uint8_t>& request,
                            const std::vector<std::uint8_t>& reg) {
    return request[1] == 0x06 && request[2] == reg[0] && request[3] == reg[1];
  };
  const struct {
    const char* what;
    // Changes the module's answer to the write of data_in[1].
    std::function<std::vector<std::uint8_t>(sim::DriveModel&, const std::vector<std::uint8_t>&)>
        answerWrite;
    std::string problem;
    std::size_t attempts;
  } cases[] = {
      {"echo of another value",
       [](sim::DriveModel& drive, const std::vector<std::uint8_t>& request) {
         auto changed = request;
         changed[5] ^= 0x01;
         drive.Handle(changed);
         return CompleteFrame("FF0671132003").Bytes;
       },
       "data_in[1]: writing 2002 was not confirmed: wrong echo of the write after 3 attempts", 3},
      {"exception",
       [](sim::DriveModel&, const std::vector<std::uint8_t>&) {
         return CompleteFrame("FF8604").Bytes;
       },
       "data_in[1]: writing 2002 was not confirmed: exception 04", 1},
      {"echoed but not kept",
       [](sim::DriveModel&, const std::vector<std::uint8_t>& request) { return request; },
       "data_in[1]: wrote 2002 but read back 2001", 1},
      {"no reply",
       [](sim::DriveModel&, const std::vector<std::uint8_t>&) {
         return std::vector<std::uint8_t>{};
       },
       "data_in[1]: writing 2002 was not confirmed: no reply after 3 attempts", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeRig rig;
    rig.answer = [&](const std::vector<std::uint8_t>& request, std::size_t) {
      if (isWriteTo(request, dataIn1)) return c.answerWrite(rig.drive, request);
      return rig.drive.Handle(request).Bytes;
    };
    const std::vector<EepromEdit> edits = {{7, true, "2100"}, {8, true, "2002"}, {9, true, "2003"}};
    ASSERT_TRUE(rig.sequencer.StartWrite(edits, rig.scheduler.Now()));
    rig.Run();
    ASSERT_EQ(rig.view.reports.size(), 1u);
    const auto& problems = rig.view.reports[0].Problems;
    ASSERT_EQ(problems.size(), 1u) << ::testing::PrintToString(problems);
    EXPECT_EQ(problems[0].rfind(c.problem, 0), 0u) << problems[0];
    // The neighbours were written and verified; a write the module did not
    // confirm was tried again (an exception is an answer, not repeated).
    EXPECT_EQ(rig.sequencer.CurrentValue(7).Value, 0x2100);
    EXPECT_EQ(rig.sequencer.CurrentValue(9).Value, 0x2003);
    EXPECT_EQ(rig.port.writes.size(), c.attempts + 2u + 21u);
  }
}

TEST(EepromVirtualDrive, AnUnreadableReadBackLeavesTheWriteUnverified) {
  sim::DriveSettings settings;
  // Every read of data_in[1]: the write goes through, its read-back does not.
  settings.Faults.push_back(sim::ParseFault("no-reply@03:7113"));
  VirtualRig rig(settings);
  const std::vector<EepromEdit> edits = {{8, true, "2002"}};
  ASSERT_TRUE(rig.sequencer.StartWrite(edits, rig.scheduler.Now()));
  rig.Run();
  ASSERT_EQ(rig.view.reports.size(), 1u);
  const auto& problems = rig.view.reports[0].Problems;
  ASSERT_EQ(problems.size(), 1u) << ::testing::PrintToString(problems);
  EXPECT_EQ(problems[0],
            "data_in[1]: the value written could not be read back: no reply after 3 attempts");
  EXPECT_EQ(rig.drive->Registers().Value(0x7113), 0x2002);
}

}  // namespace
}  // namespace corvane
