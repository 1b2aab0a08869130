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

// Each supported rate gets a fresh rig whose drive and port both run at that rate, so the line
// timing differs per pass while the expected values stay the profile's own.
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
      // Both sides are optionals, so an item the sequencer failed to read shows up as a mismatch
      // here, not as a crash.
      EXPECT_EQ(rig.sequencer.CurrentValue(item.Row).Value,
                rig.drive->Registers().Value(item.Register))
          << item.Name;
    }
    // EepromItems() holds 21 items, so 21 requests means one request per item: at no rate was any
    // attempt repeated.
    EXPECT_EQ(rig.drive->RequestCount(), 21u);
  }
}

// The registers are snapshotted before the write so that every item other than row 8 can be
// checked for being left alone.
TEST(EepromVirtualDrive, WriteOfOneEditedItemChangesExactlyThatRegister) {
  VirtualRig rig;
  std::vector<std::uint16_t> before;
  for (const EepromItem& item : EepromItems()) {
    before.push_back(*rig.drive->Registers().Value(item.Register));
  }
  // Row 8 is data_in[1], register 0x7113; the edit is marked for writing and carries the typed
  // text "2002", which becomes 0x2002.
  const std::vector<EepromEdit> edits = {{8, true, "2002"}};
  ASSERT_TRUE(rig.sequencer.StartWrite(edits, rig.scheduler.Now()));
  rig.Run();
  ASSERT_EQ(rig.view.reports.size(), 1u);
  EXPECT_TRUE(rig.view.reports[0].Ok()) << ::testing::PrintToString(rig.view.reports[0].Problems);
  // k walks `before` in step with the items, because both loops go over EepromItems() in the same
  // order.
  std::size_t k = 0;
  for (const EepromItem& item : EepromItems()) {
    const std::uint16_t expected = item.Row == 8 ? 0x2002 : before[k];
    EXPECT_EQ(rig.drive->Registers().Value(item.Register), expected) << item.Name;
    // The sequencer's own value must match as well, because a write sequence ends by reading every
    // item back; the write itself is not taken as the new value.
    EXPECT_EQ(rig.sequencer.CurrentValue(item.Row).Value, expected) << item.Name;
    ++k;
  }
}

// A spoiled reply that a repeat cures leaves no trace; one that every attempt
// meets spoils that item only, and no reply to it becomes a neighbour's value.
TEST(EepromVirtualDrive, AFaultOnOneItemSpoilsOnlyThatItemAndARepeatCuresAPassingOne) {
  // Each case names a fault kind, says whether it hits every attempt or only the first, and gives
  // the reason the target item must report, or no reason if the item must still be read.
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
  // The same table runs against three different items, so a fault's effect is checked for
  // confinement at more than one place in the sequence.
  for (const char* name : {"config_flag", "data_in[1]", "data_out[7]"}) {
    // Dereferenced without a check: each name here must exist in the item table.
    const EepromItem& target = *FindEepromItem(name);
    for (const auto& c : cases) {
      // The fault is limited to function 03 (reads) of the target's register, written as four hex
      // digits; for data_in[1] this gives e.g. "bad-crc@03:7113#1". The "#1" suffix limits the
      // fault to the first attempt.
      const std::string fault =
          c.fault + "@03:" + EepromValueText(target.Register) + (c.everyAttempt ? "" : "#1");
      SCOPED_TRACE(fault + " on " + name);
      sim::DriveSettings settings;
      settings.Faults.push_back(sim::ParseFault(fault));
      VirtualRig rig(settings);
      ASSERT_TRUE(rig.sequencer.StartRead(rig.scheduler.Now()));
      // This uses a larger bound than the 60 s default, because the cases that fail every attempt
      // wait out repeated time-outs.
      rig.Run(300s);
      ASSERT_FALSE(rig.sequencer.Running());
      ASSERT_EQ(rig.view.reports.size(), 1u);
      const EepromReport& report = rig.view.reports[0];
      for (const EepromItem& item : EepromItems()) {
        const EepromReading& read = rig.sequencer.CurrentValue(item.Row);
        // Only a target whose case gives a reason may lack a value; every other item, and the
        // target when a repeat cured it, must hold exactly the register's value, so a late or
        // stray reply that landed on a neighbour fails here.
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
        // rfind with position 0 is a starts-with test; only the prefix naming the item is fixed,
        // and the rest of the message may vary.
        EXPECT_EQ(report.Problems[0].rfind(std::string(name) + ": could not be read", 0), 0u)
            << report.Problems[0];
      }
    }
  }
}

// A module that answers nothing at all: the first two requests wait out their
// attempts, the rest are not tried, and every item says why.
TEST(EepromVirtualDrive, NoModuleEndsTheSequenceAfterTheFirstRequestAndEveryItemSaysWhy) {
  // With an answer that is always empty, AnswerNew injects nothing, so every request runs into its
  // time-out.
  FakeRig rig;
  rig.answer = [](const std::vector<std::uint8_t>&, std::size_t) {
    return std::vector<std::uint8_t>{};
  };
  // The Default sequence begins by writing dlen_in and dlen_out (both to 0008, going by the
  // expected problems), and then reads.
  ASSERT_TRUE(rig.sequencer.StartDefault(rig.scheduler.Now()));
  rig.Run(60s);
  ASSERT_FALSE(rig.sequencer.Running());
  // Six port writes for two distinct requests shows that a write nobody answers is sent three
  // times, and that nothing after dlen_out goes out at all.
  EXPECT_EQ(rig.port.writes.size(), 6u) << "two writes, each with its two repeats";
  ASSERT_EQ(rig.view.reports.size(), 1u);
  // Eighteen unconfirmed writes and twenty-one items that could not be read.
  const auto& problems = rig.view.reports[0].Problems;
  // Only two of the 18 writes were sent, yet all 18 are listed: the writes never tried still count
  // as unconfirmed.
  ASSERT_EQ(problems.size(), 18u + 21u);
  EXPECT_EQ(problems[0], "dlen_in: writing 0008 was not confirmed: no reply after 3 attempts");
  EXPECT_EQ(problems[1], "dlen_out: writing 0008 was not confirmed: no reply after 3 attempts");
  EXPECT_EQ(rig.view.refreshes, 2);  // emptied at the start, filled at the end
  for (const EepromItem& item : EepromItems()) {
    EXPECT_FALSE(rig.sequencer.CurrentValue(item.Row).Value.has_value()) << item.Name;
    // Every item carries the same reason, and it names the last request that failed (dlen_out),
    // not the first.
    EXPECT_EQ(rig.sequencer.CurrentValue(item.Row).Problem,
              "not tried: the module did not answer (no reply after 3 attempts while writing "
              "dlen_out)")
        << item.Name;
  }
}

// The port is always set to 19200; a module at another rate must be found by the sequencer trying
// its other rates, and the port must be put back to 19200 afterwards.
TEST(EepromVirtualDrive, AModuleAtAnotherRateIsFoundAtItAndTheReportSaysWhich) {
  const std::vector<int> allRates(modbus_timing::kSupportedBauds.begin(),
                                  modbus_timing::kSupportedBauds.end());
  // answeredBaud is 0 when no other rate was needed or none answered; read says whether the report
  // ends without problems and the values match.
  struct Case {
    const char* what;
    int moduleBaud;
    std::vector<int> otherRates;
    bool write;
    int answeredBaud;
    bool read;
  };
  const Case cases[] = {
      {"read, module at 9600", 9600, allRates, false, 9600, true},
      {"read, module at 38400", 38400, allRates, false, 38400, true},
      {"write, module at 4800", 4800, allRates, true, 4800, true},
      {"read at the port's own rate tries nothing else", 19200, allRates, false, 0, true},
      {"no other rates to try", 9600, {}, false, 0, false},
      {"module at a rate not among those tried", 9600, {19200, 38400}, false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The rig is built by hand here because the drive's line rate and the port's rate must differ,
    // which VirtualRig always sets equal.
    fakes::ManualScheduler scheduler;
    auto drive =
        std::make_shared<sim::DriveModel>(sim::LoadBuiltinProfile(sim::kDefaultProfileName),
                                          sim::DriveSettings{.LineBaud = c.moduleBaud});
    sim::VirtualSerialPort port(scheduler, drive);
    port.SetBaud(19200);
    RecordingView view;
    EepromSequencer sequencer(port, view);
    sequencer.SetOtherRates(c.otherRates);
    Subscription data = port.SubscribeData(
        [&](std::span<const std::uint8_t> bytes) { sequencer.OnReceived(bytes, scheduler.Now()); });
    const std::vector<EepromEdit> edits = {{8, true, "2002"}};
    ASSERT_TRUE(c.write ? sequencer.StartWrite(edits, scheduler.Now())
                        : sequencer.StartRead(scheduler.Now()));
    // This is a bounded run of at most 300 000 one-millisecond ticks (300 s), since each rate
    // tried may wait out its own time-outs.
    for (int ms = 0; ms < 300000 && sequencer.Running(); ++ms) {
      scheduler.AdvanceBy(1ms);
      sequencer.Tick(scheduler.Now());
    }
    ASSERT_FALSE(sequencer.Running());
    ASSERT_EQ(view.reports.size(), 1u);
    const EepromReport& report = view.reports[0];
    EXPECT_EQ(report.OwnBaud, 19200);
    EXPECT_EQ(report.AnsweredBaud, c.answeredBaud);
    // Other rates count as tried whenever the module is off 19200 and the list is non-empty, even
    // if none of them answered: for the module at 9600 with only {19200, 38400} this is true, yet
    // the read fails.
    EXPECT_EQ(report.OtherRatesTried, c.moduleBaud != 19200 && !c.otherRates.empty());
    EXPECT_EQ(report.Ok(), c.read) << ::testing::PrintToString(report.Problems);
    EXPECT_EQ(port.Baud(), 19200) << "the port keeps the rate it was given";
    for (const EepromItem& item : EepromItems()) {
      if (c.read) {
        EXPECT_EQ(sequencer.CurrentValue(item.Row).Value, drive->Registers().Value(item.Register))
            << item.Name;
      } else {
        EXPECT_FALSE(sequencer.CurrentValue(item.Row).Value.has_value()) << item.Name;
      }
    }
    if (c.write) {
      // The write found the module at 4800 and landed in the register of row 8.
      EXPECT_EQ(drive->Registers().Value(EepromItemAt(8)->Register), 0x2002);
    }
  }
}

TEST(EepromVirtualDrive, WritesThatAreNotConfirmedAreReportedByItem) {
  // These are the two address bytes of data_in[1]'s register, 0x7113.
  const std::vector<std::uint8_t> dataIn1 = {0x71, 0x13};
  const auto isWriteTo = [](const std::vector<std::uint8_t>& request,
                            const std::vector<std::uint8_t>& reg) {
    // Byte 1 is the function code (06 is a single-register write), and bytes 2 and 3 are the
    // register address; every request is assumed to have at least four bytes.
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
         // Flipping bit 0 of byte 5, the value's low byte, turns 2002 into 2003. The drive stores
         // 2003, and its echo of 2003 no longer matches the request, so the write is repeated
         // until its three attempts are used up.
         auto changed = request;
         changed[5] ^= 0x01;
         drive.Handle(changed);
         return CompleteFrame("FF0671132003").Bytes;
       },
       "data_in[1]: writing 2002 was not confirmed: wrong echo of the write after 3 attempts", 3},
      {"exception",
       [](sim::DriveModel&, const std::vector<std::uint8_t>&) {
         // Function 0x86 is 0x06 with the exception bit set, and 04 is the exception code. It is
         // an answer, so it is not repeated and counts one attempt.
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
    // Only writes to data_in[1] go to the case's answer; every other request, reads included, is
    // answered by the drive model.
    rig.answer = [&](const std::vector<std::uint8_t>& request, std::size_t) {
      if (isWriteTo(request, dataIn1)) return c.answerWrite(rig.drive, request);
      return rig.drive.Handle(request).Bytes;
    };
    // Rows 7 and 9 on either side of the faulty row show that one write's failure does not stop or
    // spoil the writes around it.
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
    // Each case adds the writes to row 8 (3 for a repeated failure, 1 otherwise), one write each
    // for rows 7 and 9, and the 21 reads that follow; for "no reply" that is 3 + 2 + 21 = 26.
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
  // The write is reported as unverified rather than failed, because its echo did arrive and only
  // the read-back was lost.
  EXPECT_EQ(problems[0],
            "data_in[1]: the value written could not be read back: no reply after 3 attempts");
  // The register does hold the new value, so an unverified write is not the same as an unwritten
  // one.
  EXPECT_EQ(rig.drive->Registers().Value(0x7113), 0x2002);
}

}  // namespace
}  // namespace corvane
