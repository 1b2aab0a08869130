// The Read, Write and Default sequences as they appear on the wire, the rules
// Write applies to what the user typed, and what ends a sequence early.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eeprom_rig.h"
#include "sim/register_encoding.h"

namespace corvane {
namespace {

using namespace eepromtest;

// Appends b to a copy of a. Write and Default send their writes and then a complete Read, so the
// tests build the expected wire traffic as Concat(writes, FullRead()).
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(EepromSequence, ReadAsksEveryItemOnceInRowOrderAndShowsValuesOnlyAtTheEnd) {
  FakeRig rig;
  // StartRead sends the first request before it returns, as StartsWhileRunningAreIgnored shows by
  // counting one write right after the start, so the loop below has a request to answer.
  ASSERT_TRUE(rig.sequencer.StartRead(rig.scheduler.Now()));
  EXPECT_EQ(rig.sequencer.EepromOperation(), kEepromRead);
  // Row 23 is the last row with an item. Rows run past it: the Write cases mark row 24, which has
  // nothing to write.
  EXPECT_EQ(rig.sequencer.EepromLastRow(), 23);
  // Part way through, the column is empty: it shows this Read's values only.
  while (rig.port.writes.size() < 10) {
    rig.AnswerNew();
    rig.scheduler.AdvanceBy(1ms);
    rig.sequencer.Tick(rig.scheduler.Now());
  }
  // Row numbers run one ahead of item numbers because row 6 holds no item. Items 1 to 5 sit on
  // rows 1 to 5 and items 6 to 10 on rows 7 to 11.
  EXPECT_EQ(rig.sequencer.EepromRow(), 11);  // the tenth item
  EXPECT_FALSE(rig.sequencer.CurrentValue(1).Value.has_value());
  EXPECT_EQ(rig.sequencer.CurrentValue(1).Problem, "not read yet");
  // This single refresh is the column being emptied as the Read began. The second refresh, at the
  // end, is the first to show values.
  EXPECT_EQ(rig.view.refreshes, 1);

  rig.Run();
  // Each item is asked once, in row order, with no repeat and nothing sent after the read.
  EXPECT_EQ(rig.Sent(), FullRead());
  EXPECT_EQ(rig.view.refreshes, 2);
  ASSERT_EQ(rig.view.reports.size(), 1u);
  EXPECT_TRUE(rig.view.reports[0].Ok());
  // kEepromIdleRow marks that no sequence is under way.
  EXPECT_EQ(rig.sequencer.EepromRow(), kEepromIdleRow);
  // Each row must hold its own register's value from the simulated drive, so no reply landed on
  // the wrong row.
  for (const EepromItem& item : EepromItems()) {
    EXPECT_EQ(rig.sequencer.CurrentValue(item.Row).Value,
              rig.drive.Registers().Value(item.Register))
        << item.Name;
  }
}

TEST(EepromSequence, DefaultWritesTheEighteenDefaultsInOrderThenReadsAllBack) {
  FakeRig rig;
  // Default begins at row 4, its first written row; the rows above it are not written.
  ASSERT_TRUE(rig.sequencer.StartDefault(rig.scheduler.Now()));
  EXPECT_EQ(rig.sequencer.EepromRow(), 4);
  EXPECT_EQ(rig.sequencer.EepromOperation(), kEepromDefault);
  rig.Run();

  // Each expected write is "FF06", then the register and the value in four hex digits each, with
  // WithCrc adding the check, as the loops below build them. These first four go to registers
  // 0x7110 to 0x7113.
  std::vector<std::string> writes = {WithCrc("FF0671100008"), WithCrc("FF0671110008"),
                                     WithCrc("FF0671122000"), WithCrc("FF0671132001")};
  // Registers 0x7114 to 0x7119 each get 0x2000: six writes, so ten so far.
  for (int reg = 0x7114; reg <= 0x7119; ++reg) {
    writes.push_back(WithCrc("FF06" + EepromValueText(static_cast<std::uint16_t>(reg)) + "2000"));
  }
  // Eight more writes, where register 0x7130 + k gets 0x2101 + k. For example k = 2 writes 0x2103
  // to 0x7132. That makes 4 + 6 + 8 = 18 defaults.
  for (int k = 0; k < 8; ++k) {
    writes.push_back(WithCrc("FF06" + EepromValueText(static_cast<std::uint16_t>(0x7130 + k)) +
                             EepromValueText(static_cast<std::uint16_t>(0x2101 + k))));
  }
  EXPECT_EQ(rig.Sent(), Concat(writes, FullRead()));
  ASSERT_EQ(rig.view.reports.size(), 1u);
  EXPECT_TRUE(rig.view.reports[0].Ok()) << ::testing::PrintToString(rig.view.reports[0].Problems);
  EXPECT_EQ(rig.view.reports[0].Operation, kEepromDefault);
  // Row 16 is the item at 0x7130 (the Write case for row 16 sends to 0x7130), so the read-back
  // shows the first default, 0x2101.
  EXPECT_EQ(rig.sequencer.CurrentValue(16).Value, 0x2101);
}

TEST(EepromSequence, WriteSendsOnlyMarkedRowsWithAValueThenReadsAllBack) {
  const struct {
    const char* what;
    std::vector<EepromEdit> edits;
    std::vector<std::string> writes;
  } cases[] = {
      {"no marks", {{8, false, "2002"}, {4, false, "0004"}}, {}},
      {"marks without values", {{8, true, ""}, {9, true, ""}}, {}},
      {"one marked row",
       {{8, true, "2002"}, {9, false, "1234"}, {7, true, ""}},
       {WithCrc("FF0671132002")}},
      {"short values become four digits, in row order",
       {{16, true, "ab"}, {4, true, "4"}},
       {WithCrc("FF0671100004"), WithCrc("FF06713000AB")}},
      // Separator and blank rows have nothing to write.
      {"rows without an item", {{6, true, "1111"}, {24, true, "2222"}}, {}},
  };
  // Each case gets a fresh rig. A row is sent only when it is marked, has a non-empty value and
  // holds an item. When nothing qualifies, StartWrite still returns true and runs a plain Read.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeRig rig;
    ASSERT_TRUE(rig.sequencer.StartWrite(c.edits, rig.scheduler.Now()));
    // With no row to write, the operation reports kEepromRead rather than kEepromWrite.
    EXPECT_EQ(rig.sequencer.EepromOperation(), c.writes.empty() ? kEepromRead : kEepromWrite);
    rig.Run();
    // Writes go out in row order, not edit order. In the short-values case row 16 is listed first,
    // but row 4's write to 0x7110 is sent first, and "ab" is sent padded and upper-cased as 00AB.
    EXPECT_EQ(rig.Sent(), Concat(c.writes, FullRead()));
    ASSERT_EQ(rig.view.reports.size(), 1u);
    EXPECT_TRUE(rig.view.reports[0].Ok()) << ::testing::PrintToString(rig.view.reports[0].Problems);
    EXPECT_EQ(rig.view.refreshes, 2);
  }
}

TEST(EepromSequence, WriteRefusesAValueThatIsNotHexBeforeSendingAnything) {
  // Each text is refused: five digits, an inner space, non-hex letters, a sign, and a 0x prefix.
  for (const char* typed : {"12345", "20 2", "xyz", "-1", "0x12"}) {
    SCOPED_TRACE(typed);
    FakeRig rig;
    const std::vector<EepromEdit> edits = {{4, true, "0004"}, {8, true, typed}};
    try {
      rig.sequencer.StartWrite(edits, rig.scheduler.Now());
      ADD_FAILURE() << "accepted";
    } catch (const EepromInputError& error) {
      // The message names the bad edit by its index in the list and by its row: here the second
      // edit, data_in[1], on row 8.
      EXPECT_NE(std::string(error.what()).find("data_in[1] (row 8)"), std::string::npos)
          << error.what();
    }
    // StartWrite throws before the port is opened, so the valid first edit is not sent either and
    // no report is made.
    EXPECT_FALSE(rig.sequencer.Running());
    EXPECT_TRUE(rig.port.writes.empty());
    EXPECT_EQ(rig.port.openCount, 0);
    EXPECT_TRUE(rig.view.reports.empty());
  }
}

TEST(EepromSequence, WriteLeavesTheFirstThreeItemsAloneAndSaysSo) {
  FakeRig rig;
  // Rows 1 and 3 are marked but not written, and each earns a note. The "zz" on row 3 raises no
  // EepromInputError, so values on these rows are not checked. Only row 5's value is sent, to
  // 0x7111.
  const std::vector<EepromEdit> edits = {{1, true, "0001"}, {3, true, "zz"}, {5, true, "0004"}};
  ASSERT_TRUE(rig.sequencer.StartWrite(edits, rig.scheduler.Now()));
  rig.Run();
  EXPECT_EQ(rig.Sent(), Concat({WithCrc("FF0671110004")}, FullRead()));
  ASSERT_EQ(rig.view.reports.size(), 1u);
  const auto& notes = rig.view.reports[0].Notes;
  ASSERT_EQ(notes.size(), 2u);
  // rfind with position 0 returning 0 means the note begins with the item's name.
  EXPECT_EQ(notes[0].rfind("config_flag:", 0), 0u) << notes[0];
  EXPECT_EQ(notes[1].rfind("Loss SP Treat:", 0), 0u) << notes[1];
  EXPECT_EQ(rig.drive.Registers().Value(0x7101), 0x0000);
}

TEST(EepromSequence, StartsWhileRunningAreIgnored) {
  FakeRig rig;
  ASSERT_TRUE(rig.sequencer.StartRead(rig.scheduler.Now()));
  const std::vector<EepromEdit> edits = {{8, true, "2002"}};
  // While a sequence runs, every Start returns false and sends nothing; only the first Read's
  // request has gone out.
  EXPECT_FALSE(rig.sequencer.StartRead(rig.scheduler.Now()));
  EXPECT_FALSE(rig.sequencer.StartWrite(edits, rig.scheduler.Now()));
  EXPECT_FALSE(rig.sequencer.StartDefault(rig.scheduler.Now()));
  EXPECT_EQ(rig.port.writes.size(), 1u);
  rig.Run();
  EXPECT_EQ(rig.Sent(), FullRead());
  // The ignored starts add no report of their own.
  EXPECT_EQ(rig.view.reports.size(), 1u);
}

TEST(EepromSequence, APortThatCannotOpenEndsTheSequenceAndSaysWhy) {
  FakeRig rig;
  rig.port.openError = "Cannot open port /dev/ttyUSB7: No such file or directory";
  // StartDefault still returns true when the port will not open. The sequence ends inside the
  // call, and the open error is passed on unchanged as PortProblem.
  ASSERT_TRUE(rig.sequencer.StartDefault(rig.scheduler.Now()));
  EXPECT_FALSE(rig.sequencer.Running());
  EXPECT_EQ(rig.sequencer.EepromRow(), kEepromIdleRow);
  ASSERT_EQ(rig.view.reports.size(), 1u);
  EXPECT_EQ(rig.view.reports[0].PortProblem, rig.port.openError);
  EXPECT_FALSE(rig.view.reports[0].Ok());
  EXPECT_EQ(rig.view.refreshes, 2);  // emptied, and nothing read
  // Items the sequence never reached carry this text instead of "not read yet".
  EXPECT_EQ(rig.sequencer.CurrentValue(1).Problem, "not read: the port failed first");
  EXPECT_TRUE(rig.port.writes.empty());

  // Once the port is there, the next start works.
  rig.port.openError.clear();
  // With the open error cleared, the failed start leaves nothing behind that blocks a new
  // sequence.
  ASSERT_TRUE(rig.sequencer.StartRead(rig.scheduler.Now()));
  rig.Run();
  EXPECT_TRUE(rig.view.reports.back().Ok());
}

// After a Read that a lost port stopped, the column shows what this Read got
// and `----` for the rest, never what an earlier Read found there.
TEST(EepromSequence, AReadStoppedByALostPortShowsNoValueOfAnEarlierRead) {
  FakeRig rig;
  ASSERT_TRUE(rig.sequencer.StartRead(rig.scheduler.Now()));
  rig.Run();
  ASSERT_TRUE(rig.view.reports.back().Ok());
  ASSERT_TRUE(rig.sequencer.CurrentValue(EepromItems().back().Row).Value.has_value());

  // Counting from the first Read's writes lets the loop stop after the second Read's fifth
  // request.
  const std::size_t before = rig.port.writes.size();
  ASSERT_TRUE(rig.sequencer.StartRead(rig.scheduler.Now()));
  while (rig.port.writes.size() < before + 5) {
    rig.AnswerNew();
    rig.scheduler.AdvanceBy(1ms);
    rig.sequencer.Tick(rig.scheduler.Now());
  }
  rig.answered = rig.port.writes.size();  // the fifth goes unanswered: the adapter is pulled
  rig.port.openError = "Cannot open port: No such file or directory";
  rig.port.Close();
  rig.Run();
  ASSERT_FALSE(rig.sequencer.Running());
  ASSERT_FALSE(rig.view.reports.back().PortProblem.empty());
  for (const EepromItem& item : EepromItems()) {
    const EepromReading& read = rig.sequencer.CurrentValue(item.Row);
    // The first four items were answered in this Read and show the drive's values. From the fifth
    // on, rows show no value, although the first Read had filled them all.
    if (&item - EepromItems().data() < 4) {
      EXPECT_EQ(read.Value, rig.drive.Registers().Value(item.Register)) << item.Name;
    } else {
      EXPECT_FALSE(read.Value.has_value()) << item.Name;
      EXPECT_EQ(read.Problem, "not read: the port failed first") << item.Name;
    }
  }
}

TEST(EepromSequence, APortLostPartWayEndsTheSequenceNamingTheItemUnderWay) {
  // The adapter is pulled while the fifth request waits for its reply; the
  // port cannot be opened again.
  FakeRig rig;
  rig.port.SetPortName("/dev/ttyUSB7");
  ASSERT_TRUE(rig.sequencer.StartRead(rig.scheduler.Now()));
  while (rig.port.writes.size() < 5) {
    rig.AnswerNew();
    rig.scheduler.AdvanceBy(1ms);
    rig.sequencer.Tick(rig.scheduler.Now());
  }
  rig.answered = rig.port.writes.size();
  rig.port.openError = "Cannot open port /dev/ttyUSB7: No such file or directory";
  rig.port.Close();
  rig.Run();

  ASSERT_FALSE(rig.sequencer.Running());
  // Exactly five requests: no repeat and no further item goes out once the port is gone.
  EXPECT_EQ(rig.port.writes.size(), 5u) << "nothing sent after the port went";
  ASSERT_EQ(rig.view.reports.size(), 1u);
  // The text names the port given to SetPortName and the fifth item, index 4, whose reply was
  // awaited.
  EXPECT_EQ(rig.view.reports[0].PortProblem, "Port /dev/ttyUSB7 closed while reading " +
                                                 std::string(EepromItems()[4].Name) +
                                                 " (the cable was pulled or the device went away)");
  EXPECT_EQ(rig.view.refreshes, 2) << "emptied at the start, then what was read";

  // The notice of a deliberate close, delivered once the next sequence has
  // opened the port again, is no news.
  rig.port.openError.clear();
  ASSERT_TRUE(rig.sequencer.StartRead(rig.scheduler.Now()));
  rig.Run();
  rig.port.Close();
  ASSERT_TRUE(rig.sequencer.StartRead(rig.scheduler.Now()));
  rig.Run();
  // One report for the lost port, then one for each later Read. Neither later report carries a
  // port problem.
  ASSERT_EQ(rig.view.reports.size(), 3u);
  EXPECT_TRUE(rig.view.reports[1].Ok());
  EXPECT_TRUE(rig.view.reports[2].Ok()) << rig.view.reports[2].PortProblem;
}

TEST(EepromSequence, NoiseBeforeAnAnswerIsSetAsideAndEveryItemGetsItsOwnValue) {
  // The tail of some other frame, then, a few milliseconds later, the real
  // answer to the first read: the first item gets it, the second its own.
  FakeRig rig;
  ASSERT_TRUE(rig.sequencer.StartRead(rig.scheduler.Now()));
  // Handle gives the bytes the simulated drive would send in answer to the first request; they are
  // injected by hand below.
  const auto firstReply = rig.drive.Handle(rig.port.writes.at(0)).Bytes;
  rig.answered = 1;
  // Four bytes that answer nothing arrive first, and the real reply follows 1 ms later.
  rig.port.Inject({0x20, 0x05, 0xEB, 0x30});
  rig.scheduler.AdvanceBy(1ms);
  rig.port.Inject(firstReply);
  rig.Run();

  ASSERT_EQ(rig.view.reports.size(), 1u);
  EXPECT_TRUE(rig.view.reports[0].Ok()) << ::testing::PrintToString(rig.view.reports[0].Problems);
  // Twenty-one writes for twenty-one items: the noise cost no repeat.
  EXPECT_EQ(rig.port.writes.size(), 21u) << "no repeat was needed";
  for (const EepromItem& item : EepromItems()) {
    EXPECT_EQ(rig.sequencer.CurrentValue(item.Row).Value,
              rig.drive.Registers().Value(item.Register))
        << item.Name;
  }
}

TEST(EepromSequence, TheSequenceWaitsForTheWholeReplyAndTheLineToFallQuiet) {
  // The reply comes in two halves, the second well after three 1 ms ticks.
  FakeRig rig;
  ASSERT_TRUE(rig.sequencer.StartRead(rig.scheduler.Now()));
  const auto reply = rig.drive.Handle(rig.port.writes[0]).Bytes;
  rig.answered = 1;
  // Only the first three bytes arrive. Twenty 1 ms ticks then pass without a second request, so a
  // partial reply is waited for rather than given up after a few ticks.
  rig.port.Inject({reply.begin(), reply.begin() + 3});
  for (int k = 0; k < 20; ++k) {
    rig.scheduler.AdvanceBy(1ms);
    rig.sequencer.Tick(rig.scheduler.Now());
  }
  EXPECT_EQ(rig.port.writes.size(), 1u);
  rig.port.Inject({reply.begin() + 3, reply.end()});
  // Advancing by zero ticks at the very instant the last byte arrived.
  rig.scheduler.AdvanceBy(0us);
  rig.sequencer.Tick(rig.scheduler.Now());
  // The reply is now whole, but the line has not been quiet for the frame silence (2006 us at
  // 19200 baud, per the engine test). The next request waits until that much time has passed.
  EXPECT_EQ(rig.port.writes.size(), 1u);  // not before the frame silence
  rig.scheduler.AdvanceBy(modbus_timing::FrameSilence(19200));
  rig.sequencer.Tick(rig.scheduler.Now());
  EXPECT_EQ(rig.port.writes.size(), 2u);
  rig.Run();
  EXPECT_TRUE(rig.view.reports.at(0).Ok());
  // Row 1 gets the drive's value 0x0000 from the reply that arrived in two pieces.
  EXPECT_EQ(rig.sequencer.CurrentValue(1).Value, 0x0000);
}

}  // namespace
}  // namespace corvane
