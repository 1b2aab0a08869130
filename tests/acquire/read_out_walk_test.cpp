// The read-out's walk over a drive: requests on the wire, pacing, the lists it
// builds and what the user sees.

#include <gtest/gtest.h>

#include "link/modbus_timing.h"
#include "profile_text.h"
#include "read_out_rig.h"
#include "reply_bytes.h"

namespace corvane {
namespace {

using namespace acquiretest;

// Expected request bytes with the two CRC bytes appended by the virtual drive's CRC routine, so a
// table entry need only give station, function, address and register count.
std::vector<std::uint8_t> Frame(std::vector<std::uint8_t> body) {
  return WithCrc(std::move(body));
}

// The Params cell of one group-table row; the tests read rows from 1, and row k holds the k-th
// group's list or the k-th piece of a split group.
std::string GroupList(const EdsDocument& document, int row) {
  return document.GroupTable.Cell(GroupColumn::Params, row);
}

// Each number is followed by ", " except the last, which takes ";": Numbers(11, 13) gives "11, 12,
// 13;", Numbers(11, 11) gives "11;", and first > last gives an empty string because the loop never
// runs.
std::string Numbers(int first, int last) {
  std::string text;
  for (int n = first; n <= last; ++n) text += std::to_string(n) + (n == last ? ";" : ", ");
  return text;
}

// The same list with the last number followed by ", ": the list goes on in the next row.
std::string Continued(int first, int last) {
  // Numbers always ends in ';', so cutting that one character and adding ", " turns "1, 2;" into
  // "1, 2, ".
  const std::string text = Numbers(first, last);
  return text.substr(0, text.size() - 1) + ", ";
}

// Start alone must put exactly one request on the wire, the family's identification frame, and
// fill the file section before any reply has arrived.
TEST(ReadOutStart, SendsTheFamilysIdentificationFrameAndDatesTheFile) {
  struct Case {
    DriveFamily family;
    std::vector<std::uint8_t> frame;
  };
  // Each frame is a Modbus read-holding-registers request: station FF, function 03, start address,
  // register count, CRC. VelkoQdr and LumetPx send the same frame (3 registers from 0x2110),
  // Hlw620 reads 2 registers from that address, and QRT410 reads 4 from 0x2300.
  const Case cases[] = {
      {DriveFamily::VelkoQdr, {0xFF, 0x03, 0x21, 0x10, 0x00, 0x03, 0x1B, 0xEC}},
      {DriveFamily::OrsolanQrt410, {0xFF, 0x03, 0x23, 0x00, 0x00, 0x04, 0x5A, 0x53}},
      {DriveFamily::OrsolanHlw620, Frame({0xFF, 0x03, 0x21, 0x10, 0x00, 0x02})},
      {DriveFamily::LumetPx, {0xFF, 0x03, 0x21, 0x10, 0x00, 0x03, 0x1B, 0xEC}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.family));
    ReadOutRig rig;
    rig.Start(c.family);
    ASSERT_EQ(rig.link.sent.size(), 1u);
    EXPECT_EQ(rig.link.sent[0], c.frame);
    EXPECT_TRUE(rig.sequencer.Running());
    // State 1 is the walk before the identification reply is decoded; the pacing tests see it
    // become 2 once that reply is in.
    EXPECT_EQ(rig.sequencer.AcquisitionState(), 1);
    const EdsTable& file = rig.document.FileSection;
    EXPECT_EQ(file.Cell(KeywordColumn::Value, FileRow::CreateDate), "03-05-2007");
    EXPECT_EQ(file.Cell(KeywordColumn::Value, FileRow::CreateTime), "09:04:07");
    EXPECT_EQ(file.Cell(KeywordColumn::Value, FileRow::ModDate), "03-05-2007");
    EXPECT_EQ(file.Cell(KeywordColumn::Value, FileRow::ModTime), "09:04:07");
    EXPECT_EQ(file.Cell(KeywordColumn::Value, FileRow::Revision), "1.00");
  }
}

// A write failure on the port must reach the caller as PortError and leave the sequencer stopped.
TEST(ReadOutStart, PortErrorReachesTheCallerAndLeavesTheSequencerIdle) {
  ReadOutRig rig;
  rig.link.failWith = "Cannot write to /dev/ttyUSB0: Input/output error";
  EXPECT_THROW(rig.Start(DriveFamily::VelkoQdr), PortError);
  EXPECT_FALSE(rig.sequencer.Running());
  // A reply arriving after the failed Start, followed by 20 ticks, must not revive the walk: the
  // view is never called.
  rig.Receive(ReadReply({0x0200, 0x0001, 0}));
  rig.Tick(20);
  EXPECT_EQ(rig.view.Calls(), 0u);
}

TEST(ReadOutPacing, AWholeReplyIsDecodedAtOnceAndTheNextRequestWaitsOnlyForTheSilence) {
  ReadOutRig rig(Profile(ProfileText("family qdr\nseries H", {2, 1})));
  rig.Start(DriveFamily::VelkoQdr, 19200);
  rig.AnswerNew();  // the whole reply is in at once
  // The reply is decoded inside the receive that AnswerNew makes, not on a later tick, so the
  // state and vendor code are already set.
  EXPECT_EQ(rig.sequencer.AcquisitionState(), 2) << "no tick needed to use a whole reply";
  EXPECT_EQ(rig.document.DeviceSection.Cell(KeywordColumn::Value, DeviceRow::VendCode), "415");
  EXPECT_EQ(rig.link.sent.size(), 1u) << "the line is not quiet yet";
  ASSERT_TRUE(rig.sequencer.NextDue());
  // The next request is due exactly one frame silence after the reply's last byte, not after the
  // moment the request went out.
  EXPECT_EQ(*rig.sequencer.NextDue() - rig.now, modbus_timing::FrameSilence(19200));
  rig.Tick(3);
  ASSERT_EQ(rig.link.sent.size(), 2u);
  // The group-size request's high address byte follows the group count: 0x03 here with two groups,
  // 0x04 with the three groups of ThreeGroupsOfTenOneAndFive.
  EXPECT_EQ(rig.link.sent[1], Frame({0xFF, 0x03, 0x03, 0x00, 0x00, 0x01}));
}

// At each baud the reply comes 30 ticks late and in two pieces; it must be decoded as the last
// piece lands, and the next request must wait one frame silence from that moment.
TEST(ReadOutPacing, LateReplyIsUsedAtOnceAndTheNextRequestWaitsForTheFrameSilence) {
  for (int baud : {4800, 9600, 19200, 38400}) {
    SCOPED_TRACE(baud);
    ReadOutRig rig(Profile(ProfileText("family qdr\nseries H", {2, 1})));
    rig.Start(DriveFamily::VelkoQdr, baud);
    rig.Tick(30);
    const auto reply = rig.answer(rig.link.sent[0]);
    rig.answered = 1;
    // The first four bytes are station, function, byte count and one data byte: an incomplete
    // frame that must be held, not decoded.
    rig.Receive({reply.begin(), reply.begin() + 4});
    EXPECT_EQ(rig.sequencer.AcquisitionState(), 1) << "half a reply is not decoded";
    rig.Receive({reply.begin() + 4, reply.end()});
    EXPECT_EQ(rig.sequencer.AcquisitionState(), 2) << "decoded inside the receive call";
    const auto lastByte = rig.now;
    EXPECT_EQ(rig.link.sent.size(), 1u);
    while (rig.link.sent.size() == 1) rig.Tick();
    const auto silence = modbus_timing::FrameSilence(baud);
    EXPECT_GE(rig.now - lastByte, silence);
    // Together with the line above, this bounds the send to within 1 ms after the silence ends.
    EXPECT_LT(rig.now - lastByte, silence + 1ms) << "sent on the first tick after the silence";
  }
}

// Three groups of 10, 1 and 5 walked to the end: 16 parameters, numbered 1 to 16 across the groups
// in group order.
TEST(ReadOutWalk, ThreeGroupsOfTenOneAndFive) {
  ReadOutRig rig(Profile(ProfileText("family qdr\nseries H", {10, 1, 5})));
  rig.Start(DriveFamily::VelkoQdr);
  rig.Run();
  ASSERT_EQ(rig.view.finished, 1);
  EXPECT_TRUE(rig.view.failures.empty());
  EXPECT_EQ(rig.sequencer.AcquisitionState(), 4);
  EXPECT_EQ(rig.sequencer.ParamCount(), 16u);
  EXPECT_EQ(rig.sequencer.GroupCount(), 3);
  EXPECT_EQ(rig.sequencer.SizedGroupCount(), 3);
  EXPECT_EQ(rig.sequencer.GroupParamCounts()[0], 10u);
  EXPECT_EQ(rig.sequencer.GroupParamCounts()[1], 1u);
  EXPECT_EQ(rig.sequencer.GroupParamCounts()[2], 5u);
  // ParamRow and the table's row count are both 17, one more than the 16 parameters, because
  // parameter rows are counted from 1.
  EXPECT_EQ(rig.sequencer.ParamRow(), 17u);
  EXPECT_FALSE(rig.sequencer.NoParameters());
  EXPECT_EQ(rig.document.ParamClassSection.Cell(KeywordColumn::Value, ParamClassRow::MaxInst),
            "16");
  ASSERT_EQ(rig.document.ParamTable.RowCount(), 17);
  for (int row = 1; row <= 16; ++row) {
    EXPECT_EQ(rig.document.ParamTable.Cell(ParamColumn::Keyword, row),
              "Param" + std::to_string(row));
  }
  EXPECT_EQ(GroupList(rig.document, 1), Numbers(1, 10));
  EXPECT_EQ(GroupList(rig.document, 2), "11;");
  EXPECT_EQ(GroupList(rig.document, 3), Numbers(12, 16));

  // Identification, three sizes, then every parameter in group order.
  std::vector<std::vector<std::uint8_t>> expected{{0xFF, 0x03, 0x21, 0x10, 0x00, 0x03, 0x1B, 0xEC}};
  for (std::uint8_t g = 0; g < 3; ++g) expected.push_back(Frame({0xFF, 0x03, 0x04, g, 0x00, 0x01}));
  const int sizes[] = {10, 1, 5};
  for (std::uint8_t g = 0; g < 3; ++g) {
    for (std::uint8_t i = 0; i < sizes[g]; ++i) {
      // Attribute request for group g, index i: the address high byte is the group, the low byte
      // the index, and each reads 15 registers (0x0F).
      expected.push_back(Frame({0xFF, 0x03, g, i, 0x00, 0x0F}));
    }
  }
  EXPECT_EQ(rig.link.sent, expected);
  // Row 11 is the first parameter of the second group, since group 0 fills rows 1 to 10; its name
  // "P1-0" uses 0-based group and index, padded with blanks to 16 characters.
  EXPECT_EQ(rig.document.ParamTable.Cell(ParamColumn::Name, 11), "P1-0" + std::string(12, ' '));
  EXPECT_EQ(rig.document.ParamTable.Cell(ParamColumn::Name, 16), "P2-4" + std::string(12, ' '));
}

// A series R drive with a single group has its list split into rows of 25 numbers; a row that
// breaks off ends with ", " instead of ";".
TEST(ReadOutWalk, SeriesRSplitsItsSingleGroupEvery25Numbers) {
  struct Case {
    int parameters;
    int rows;
    std::vector<std::string> lists;
  };
  // In every case the group table has one row more than the lists checked. With exactly 25
  // parameters the first list ends with ';', yet an empty second list still follows, so 25 and 26
  // both give 3 rows while 24 gives 2.
  const Case cases[] = {
      {60, 4, {Continued(1, 25), Continued(26, 50), Numbers(51, 60)}},
      {25, 3, {Numbers(1, 25), ""}},
      {26, 3, {Continued(1, 25), "26;"}},
      {24, 2, {Numbers(1, 24)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameters);
    ReadOutRig rig(Profile(ProfileText("family qdr\nseries R", {c.parameters})));
    rig.Start(DriveFamily::VelkoQdr);
    rig.Run();
    ASSERT_EQ(rig.view.finished, 1);
    EXPECT_EQ(rig.document.GroupTable.RowCount(), c.rows);
    for (std::size_t k = 0; k < c.lists.size(); ++k) {
      EXPECT_EQ(GroupList(rig.document, static_cast<int>(k) + 1), c.lists[k]) << "row " << k + 1;
    }
    EXPECT_EQ(rig.sequencer.ParamCount(), static_cast<std::uint32_t>(c.parameters));
    EXPECT_EQ(rig.document.ParamClassSection.Cell(KeywordColumn::Value, ParamClassRow::MaxInst),
              std::to_string(c.parameters));
  }
}

// With two groups the 25-number split is not applied: all 30 numbers of the first group stay in
// one row.
TEST(ReadOutWalk, SeriesRWithSeveralGroupsSizesAndReadsEveryGroup) {
  ReadOutRig rig(Profile(ProfileText("family qdr\nseries R", {30, 4})));
  rig.Start(DriveFamily::VelkoQdr);
  rig.Run();
  ASSERT_EQ(rig.view.finished, 1);
  EXPECT_EQ(rig.sequencer.ParamCount(), 34u);
  EXPECT_EQ(GroupList(rig.document, 1), Numbers(1, 30));
  EXPECT_EQ(GroupList(rig.document, 2), Numbers(31, 34));
}

TEST(ReadOutWalk, AddressesCaptionsProgressAndTimeLeft) {
  ReadOutRig rig(Profile(ProfileText("family qdr\nseries H", {150, 150})));
  rig.Start(DriveFamily::VelkoQdr);
  // Identification, two sizes, then the first attribute request.
  rig.RunUntilSent(4);
  // The Address cell is the parameter number as two hex bytes, low byte first: 1 gives "01 00",
  // and 300 = 0x012C gives "2C 01".
  EXPECT_EQ(rig.document.ParamTable.Cell(ParamColumn::Address, 1), "01 00");
  EXPECT_EQ(rig.document.ParamTable.Cell(ParamColumn::Name, 1), "") << "its reply is not in yet";
  EXPECT_EQ(rig.view.driveCaptions,
            std::vector<std::string>{"Reading the parameters from the QDR-H drive ..."});
  EXPECT_TRUE(rig.view.parameterCaptions.empty());
  ASSERT_GE(rig.view.progress.size(), 2u);
  // Progress is (done, total): (0, 300) first, then (1, 300) by the time the first attribute
  // request is out.
  EXPECT_EQ(rig.view.progress[0], std::make_pair(0u, 300u));
  EXPECT_EQ(rig.view.progress[1], std::make_pair(1u, 300u));
  // The summary names the parameter 0-based (group 0, index 0) but counts it as 1 of 300.
  EXPECT_EQ(rig.sequencer.ProgressSummary(), "parameter 0-0, 1 of 300");

  rig.Run();
  ASSERT_EQ(rig.view.finished, 1);
  ASSERT_EQ(rig.document.ParamTable.RowCount(), 301);
  EXPECT_EQ(rig.document.ParamTable.Cell(ParamColumn::Keyword, 300), "Param300");
  EXPECT_EQ(rig.document.ParamTable.Cell(ParamColumn::Address, 300), "2C 01");
  EXPECT_EQ(rig.document.ParamClassSection.Cell(KeywordColumn::Value, ParamClassRow::MaxInst),
            "300");
  ASSERT_EQ(rig.view.parameterCaptions.size(), 300u);
  const std::string pad(12, ' ');
  // Captions show the index 1-based, so index 0 of group 0 reads "0 - 1", while the name stays
  // 0-based; "P1-149" is six characters, so ten blanks pad it to 16.
  EXPECT_EQ(rig.view.parameterCaptions[0], "Reading Pr  0 - 1:   P0-0" + pad);
  EXPECT_EQ(rig.view.parameterCaptions[150], "Reading Pr  1 - 1:   P1-0" + pad);
  EXPECT_EQ(rig.view.parameterCaptions[299],
            "Reading Pr  1 - 150:   P1-149" + std::string(10, ' '));
  EXPECT_EQ(rig.view.progress.back(), std::make_pair(300u, 300u));
  ASSERT_FALSE(rig.view.timeLeft.empty());
  EXPECT_EQ(rig.view.timeLeft.back(), 0ms);
  // From the fourth estimate on, each must be no larger than the one before; the first three are
  // left out of this check.
  for (std::size_t k = 3; k < rig.view.timeLeft.size(); ++k) {
    EXPECT_LE(rig.view.timeLeft[k], rig.view.timeLeft[k - 1]) << "estimate " << k;
  }
  EXPECT_EQ(rig.sequencer.ProgressSummary(), "all 300 parameters read");
}

TEST(ReadOutWalk, TimeLeftIsSaidOnceTheCountIsKnownFromTheRemainingExchangesAtTheMeasuredPace) {
  for (const int baud : {4800, 38400}) {
    SCOPED_TRACE(baud);
    ReadOutRig rig(Profile(ProfileText("family qdr\nseries H", {100})));
    rig.Start(DriveFamily::VelkoQdr, baud);
    rig.RunUntilSent(2);  // the group size: the count is not known yet
    EXPECT_TRUE(rig.view.timeLeft.empty()) << "nothing to say before the count is known";
    rig.RunUntilSent(3);  // first attribute request: 100 exchanges to go
    // The rig answers at once, so the drive's own time measures nothing.
    const auto exchange = modbus_timing::WireTime(8 + 35, baud) + modbus_timing::FrameSilence(baud);
    ASSERT_FALSE(rig.view.timeLeft.empty());
    EXPECT_EQ(rig.view.timeLeft.back(),
              std::chrono::ceil<std::chrono::milliseconds>(100 * exchange));
  }
  // A drive that takes 40 ms for every answer: the estimate follows it.
  ReadOutRig slow(Profile(ProfileText("family qdr\nseries H", {100})));
  slow.Start(DriveFamily::VelkoQdr, 19200);
  // At most 20 exchanges: each reply is held back 40 ticks, then ticks run until the next request
  // goes out or the walk ends.
  for (int k = 0; k < 20 && slow.sequencer.Running(); ++k) {
    const std::size_t sent = slow.link.sent.size();
    slow.Tick(40);
    slow.AnswerNew();
    while (slow.link.sent.size() == sent && slow.sequencer.Running()) slow.Tick();
  }
  ASSERT_FALSE(slow.view.timeLeft.empty());
  const auto left = slow.view.timeLeft.back();
  const auto remaining = 100 - (slow.sequencer.ProgressPosition() - 1);
  // With 40 ms answers, each remaining exchange must be estimated at 35 to 50 ms, which the wire
  // time alone would not reach.
  EXPECT_GE(left, remaining * 35ms) << "the measured pace, not the wire time alone";
  EXPECT_LE(left, remaining * 50ms);
}

// Drives without parameters still finish without failures, with the identity read and zero
// instances; PX leaves 2 group-table rows, the QDR series W case 1.
TEST(ReadOutWalk, DrivesWithoutParametersEndWithTheIdentityFilled) {
  struct Case {
    const char* name;
    std::string profile;
    DriveFamily family;
    int groupRows;
  };
  const Case cases[] = {
      {"px", "family px\n", DriveFamily::LumetPx, 2},
      {"qdr reporting no groups", "family qdr\nseries W\n", DriveFamily::VelkoQdr, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadOutRig rig(Profile(c.profile));
    rig.Start(c.family);
    rig.Run();
    EXPECT_EQ(rig.view.finished, 1);
    EXPECT_TRUE(rig.view.failures.empty());
    EXPECT_TRUE(rig.sequencer.NoParameters());
    // The identification, then the family check a walk without parameters
    // makes: QRT410's request, refused, and the 3-register one this drive reads.
    EXPECT_EQ(rig.link.sent.size(), 3u) << "the identification and the family check";
    EXPECT_TRUE(rig.sequencer.FamilyConfirmed());
    EXPECT_EQ(rig.document.DeviceSection.Cell(KeywordColumn::Value, DeviceRow::VendCode), "415");
    EXPECT_EQ(rig.document.ParamClassSection.Cell(KeywordColumn::Value, ParamClassRow::MaxInst),
              "0");
    EXPECT_EQ(rig.document.ParamTable.RowCount(), 1);
    EXPECT_EQ(rig.document.GroupTable.RowCount(), c.groupRows);
  }
}

// QRT410 with empty groups at the start, middle and end: all 5 groups are sized, but only the 3
// parameters are read.
TEST(ReadOutWalk, EmptyGroupsAnywhereArePassedOver) {
  ReadOutRig rig(Profile(ProfileText("family qrt410", {0, 2, 0, 1, 0})));
  rig.Start(DriveFamily::OrsolanQrt410);
  rig.Run();
  ASSERT_EQ(rig.view.finished, 1);
  EXPECT_EQ(rig.sequencer.ParamCount(), 3u);
  EXPECT_EQ(rig.link.sent.size(), 1u + 5u + 3u);
  // The last request reads the only parameter of group 3 (index 0), with 18 registers (0x12) for
  // this family.
  EXPECT_EQ(rig.link.sent.back(), Frame({0xFF, 0x03, 0x03, 0x00, 0x00, 0x12}));
  // An empty group keeps its row with an empty list, and numbering goes on across it: group 1 gets
  // 1 and 2, group 3 gets 3.
  EXPECT_EQ(GroupList(rig.document, 1), "");
  EXPECT_EQ(GroupList(rig.document, 2), "1, 2;");
  EXPECT_EQ(GroupList(rig.document, 4), "3;");
  // Names for this family are padded to 24 characters: "P3-0" and 20 blanks.
  EXPECT_EQ(rig.document.ParamTable.Cell(ParamColumn::Name, 3), "P3-0" + std::string(20, ' '));
}

// A second read-out on the same sequencer, against a different drive, must start with zeroed
// counters and a traffic log holding only the new identification request.
TEST(ReadOutWalk, ASecondReadOutStartsFromFreshCounters) {
  ReadOutRig rig(Profile(ProfileText("family qdr\nseries H", {3, 2})));
  rig.Start(DriveFamily::VelkoQdr);
  rig.Run();
  ASSERT_EQ(rig.view.finished, 1);
  rig.drive = std::make_shared<sim::DriveModel>(Profile(ProfileText("family qdr\nseries K", {2})));
  rig.document.ResetForReadOut();
  rig.document.ClearReadOutTables();
  rig.link.sent.clear();
  rig.answered = 0;
  rig.Tick(100);  // the user presses Start again
  rig.Start(DriveFamily::VelkoQdr);
  EXPECT_EQ(rig.sequencer.ParamCount(), 0u);
  EXPECT_EQ(rig.sequencer.ParamRow(), 0u);
  EXPECT_EQ(rig.sequencer.SizedGroupCount(), 0);
  EXPECT_TRUE(rig.sequencer.Traffic().Entries().size() == 1u);
  rig.Run();
  // The finished count carries on from the first run, so the view has now seen two.
  ASSERT_EQ(rig.view.finished, 2);
  EXPECT_EQ(rig.sequencer.ParamCount(), 2u);
  EXPECT_EQ(GroupList(rig.document, 1), "1, 2;");
  EXPECT_EQ(rig.document.DeviceSection.Cell(KeywordColumn::Value, DeviceRow::ProdCode), "0x15");
}

}  // namespace
}  // namespace corvane
