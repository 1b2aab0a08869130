// A read-out on a line that misbehaves: replies are checked before they reach
// the document, repeated twice at most, and a read-out that cannot go on says
// where and why, then stays silent.

#include <gtest/gtest.h>

#include "link/traffic_log.h"
#include "profile_text.h"
#include "read_out_rig.h"
#include "reply_bytes.h"
#include "sim/fault.h"

namespace corvane {
namespace {

using namespace acquiretest;

// One group of two parameters: requests 1 identify, 2 group size, 3 parameter
// 0-0, 4 parameter 0-1 (retries count as requests too).
sim::DriveSettings Faults(std::vector<std::string> texts) {
  // Each text goes through sim::ParseFault in the order given. "@n" picks request n, counted as in
  // the note above. A fault without "@" applies to every request, which is how "no-reply" fails
  // the identify step.
  sim::DriveSettings settings;
  settings.LineBaud = 0;
  for (const auto& text : texts) settings.Faults.push_back(sim::ParseFault(text));
  return settings;
}
// A QDR W-series profile with a single group G0 holding parameters P0-0 and P0-1.
const std::string kTwoParameters = ProfileText("family qdr\nseries W", {2});

// The clean run is the reference. Each fault spoils a single request, so the faulty run sends
// exactly one extra request and must end with identical parameter rows. The faults cover the
// identify (1), group size (2) and first parameter (3) steps.
TEST(ReadOutRetry, OneBadReplyIsAskedAgainAndTheResultIsExact) {
  ReadOutRig clean(Profile(kTwoParameters));
  clean.Start(DriveFamily::VelkoQdr);
  clean.Run();
  ASSERT_EQ(clean.view.finished, 1);

  for (const char* fault : {"bad-crc@3", "wrong-station@3", "truncated@3", "no-reply@3",
                            "bad-crc@2", "no-reply@1", "truncated=4@1"}) {
    SCOPED_TRACE(fault);
    ReadOutRig rig(Profile(kTwoParameters), Faults({fault}));
    rig.Start(DriveFamily::VelkoQdr);
    rig.Run();
    ASSERT_EQ(rig.view.finished, 1);
    EXPECT_TRUE(rig.view.failures.empty());
    EXPECT_EQ(rig.link.sent.size(), clean.link.sent.size() + 1);
    for (int row = 1; row <= 2; ++row) {
      EXPECT_EQ(ReadParameterEntry(rig.document.ParamTable, row),
                ReadParameterEntry(clean.document.ParamTable, row));
    }
    // The group row lists the parameter rows read for it, here rows 1 and 2.
    EXPECT_EQ(rig.document.GroupTable.Cell(GroupColumn::Params, 1), "1, 2;");
  }
}

// Retries count as requests. So bad-crc@3, @4 and @5 hit the first, second and third attempts at
// parameter 0-0, and 4, 5, 6 do the same for parameter 0-1. With mixed faults the message names
// the last one seen. An exception reply ends the read-out at once, without a retry.
TEST(ReadOutRetry, RepeatedFaultsStopWithTheStepAndTheReason) {
  struct Case {
    std::vector<std::string> faults;
    std::string message;
  };
  const Case cases[] = {
      {{"bad-crc@3", "bad-crc@4", "bad-crc@5"},
       "No valid reply while reading parameter 0-0 (group 0, index 0): bad CRC after 3 attempts"},
      {{"no-reply@4", "no-reply@5", "no-reply@6"},
       "No valid reply while reading parameter 0-1 (group 0, index 1): no reply after 3 attempts"},
      {{"wrong-station@2", "bad-crc@3", "wrong-station@4"},
       "No valid reply while reading the size of group 0: wrong station after 3 attempts"},
      {{"no-reply"}, "No valid reply while identifying the drive: no reply after 3 attempts"},
      {{"truncated=9@1", "truncated=9@2", "truncated=9@3"},
       "No valid reply while identifying the drive: incomplete reply (9 bytes) after 3 attempts"},
      {{"exception=2@3"},
       "The drive answered with exception 02 (illegal data address) while reading parameter 0-0 "
       "(group 0, index 0)"},
  };
  // Each case must end without WalkFinished, with exactly one failure message, and with the
  // sequencer stopped.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ReadOutRig rig(Profile(kTwoParameters), Faults(c.faults));
    rig.Start(DriveFamily::VelkoQdr);
    rig.Run();
    EXPECT_EQ(rig.view.finished, 0);
    EXPECT_EQ(rig.view.failures, std::vector<std::string>{c.message});
    EXPECT_FALSE(rig.sequencer.Running());
  }
}

// After three bad replies the name and default cells of row 1 stay empty, and no parameter caption
// was ever shown.
TEST(ReadOutRetry, ABadReplyNeverReachesTheDocument) {
  // The drive's reply to parameter 0-0 arrives with a bad CRC three times.
  ReadOutRig rig(Profile(kTwoParameters), Faults({"bad-crc@3", "bad-crc@4", "bad-crc@5"}));
  rig.Start(DriveFamily::VelkoQdr);
  rig.Run();
  ASSERT_EQ(rig.view.failures.size(), 1u);
  EXPECT_EQ(rig.document.ParamTable.Cell(ParamColumn::Name, 1), "");
  EXPECT_EQ(rig.document.ParamTable.Cell(ParamColumn::Default, 1), "");
  EXPECT_TRUE(rig.view.parameterCaptions.empty());
}

// This rig has no drive model, so the test feeds every reply by hand.
TEST(ReadOutRetry, RetryWaitsUntilTheLineIsQuietAndDropsStaleBytes) {
  ReadOutRig rig;
  rig.Start(DriveFamily::OrsolanHlw620, 9600);
  // A reply from another station, in two pieces: judged at the first byte, but
  // the request is repeated only once the rest has passed and the line is quiet.
  const auto foreign = ReadReply({0x0230, 0x0008}, 0x01);
  rig.Receive({foreign.begin(), foreign.begin() + 3});
  rig.Tick(3);
  rig.Receive({foreign.begin() + 3, foreign.end()});
  // The wait is measured from the last foreign byte. The repeat must not go out before
  // FrameSilence(9600) has passed since then.
  const auto lastByte = rig.now;
  while (rig.link.sent.size() == 1) rig.Tick();
  EXPECT_GE(rig.now - lastByte, modbus_timing::FrameSilence(9600));
  // The repeat carries the same bytes as the first identify request.
  EXPECT_EQ(rig.link.sent[1], rig.link.sent[0]);
  // With a valid identify reply the sequencer moves on to sizing (state 2) and records two groups.
  rig.Receive(ReadReply({0x0230, 0x0002}));
  rig.Tick(5);
  EXPECT_EQ(rig.sequencer.AcquisitionState(), 2);
  EXPECT_EQ(rig.sequencer.GroupCount(), 2);
}

// No reply ever comes, so the repeat goes out only after the identify request's 8 bytes and the
// 11-byte reply for its three registers have had their wire time at 4800 baud. The user's time-out
// and the quiet after it follow. The 1 ms window matches the tick size.
TEST(ReadOutRetry, TheRepeatGoesOutWhenTheUsersTimeOutHasPassedAfterTheWireTime) {
  for (const auto timeout : {250ms, 1000ms}) {
    SCOPED_TRACE(timeout.count());
    ReadOutRig rig;
    rig.Start(DriveFamily::VelkoQdr, 4800, {timeout, 2});
    const auto started = rig.now;
    while (rig.link.sent.size() == 1) rig.Tick();
    const auto waited = rig.now - started;
    // The time-out after the wire time, and the quiet after it.
    const auto due = modbus_timing::WireTime(8 + 11, 4800) + timeout +
                     modbus_timing::QuietAfterTimeout(timeout, 4800);
    EXPECT_GE(waited, due);
    EXPECT_LT(waited, due + 1ms);
  }
}

// The test answers request 3 itself and sets answered so that AnswerNew does not answer it a
// second time. The stray 'X' after the CRC must be ignored.
TEST(ReadOutRetry, BytesTrailingACompleteReplyAreNotDecoded) {
  ReadOutRig rig(Profile(kTwoParameters));
  rig.Start(DriveFamily::VelkoQdr);
  rig.RunUntilSent(3);
  auto attributes = rig.answer(rig.link.sent[2]);
  rig.answered = 3;
  attributes.push_back('X');  // noise after the frame's CRC
  rig.Receive(attributes);
  rig.Run();
  ASSERT_EQ(rig.view.finished, 1);
  // The name cell is padded to 16 characters and the units cell to 4.
  EXPECT_EQ(rig.document.ParamTable.Cell(ParamColumn::Name, 1), "P0-0" + std::string(12, ' '));
  EXPECT_EQ(rig.document.ParamTable.Cell(ParamColumn::Units, 1), "Hz  ");
}

// Each case sends a hand-made identify reply that decodes badly. For QDR, the high byte 0x0A of
// the first register is read as series code A, which is not a decimal digit. For QRT410, a third
// word of 0 minus one wraps to 255 groups, above the limit of 20.
TEST(ReadOutEnds, DecodeProblemsStopWithAClearMessage) {
  struct Case {
    DriveFamily family;
    std::vector<std::uint16_t> identification;
    std::string message;
  };
  const Case cases[] = {
      {DriveFamily::VelkoQdr,
       {0x0A00, 0x0003, 0},
       "Could not use the reply while identifying the drive: The drive reported the series code "
       "A, which is not a decimal digit"},
      // QRT410 sends the count plus one; a 0 there would mean 255 groups.
      {DriveFamily::OrsolanQrt410,
       {0x0410, 105, 0x0000, 0},
       "The drive reports 255 parameter groups; at most 20 can be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ReadOutRig rig;
    rig.Start(c.family);
    rig.Receive(ReadReply(c.identification));
    // The families' identification requests asked next are all refused.
    rig.answered = 1;
    rig.answer = [](const std::vector<std::uint8_t>& request) {
      return WithCrc({0xFF, static_cast<std::uint8_t>(request[1] | 0x80), 0x02});
    };
    rig.Run();
    EXPECT_EQ(rig.view.failures, std::vector<std::string>{c.message});
    // One identify request and three more identification requests, with no group-size request
    // among them.
    EXPECT_EQ(rig.link.sent.size(), 1u + 3u) << "no group size asked";
    EXPECT_FALSE(rig.sequencer.Running());
    EXPECT_EQ(rig.document.GroupTable.RowCount(), 2) << "nothing sized past the limit";
  }
}

// Losing the port during parameter 0-0 ends the read-out with that step in the message. After
// that, replies, ticks and Run reach neither the view nor the link.
TEST(ReadOutEnds, PortLostStopsWithThePortsReason) {
  ReadOutRig rig(Profile(kTwoParameters));
  rig.Start(DriveFamily::VelkoQdr);
  rig.RunUntilSent(3);
  rig.sequencer.PortLost("/dev/ttyUSB0: the device was removed");
  EXPECT_EQ(rig.view.failures,
            std::vector<std::string>{"The port closed while reading parameter 0-0 (group 0, index "
                                     "0): /dev/ttyUSB0: the device was removed"});
  const auto calls = rig.view.Calls();
  rig.Run();
  rig.Receive(ReadReply({1, 2, 3}));
  rig.Tick(100);
  EXPECT_EQ(rig.view.Calls(), calls);
  EXPECT_EQ(rig.link.sent.size(), 3u);
}

// The link starts throwing after the second request, so sending the third one fails. Its PortError
// text becomes part of the message.
TEST(ReadOutEnds, WriteFailureMidWayStopsTheReadOut) {
  ReadOutRig rig(Profile(kTwoParameters));
  rig.Start(DriveFamily::VelkoQdr);
  rig.RunUntilSent(2);
  rig.link.failWith = "Cannot write to COM3: device not ready";
  rig.Run();
  EXPECT_EQ(rig.view.failures,
            std::vector<std::string>{"Could not send the request while reading parameter 0-0 "
                                     "(group 0, index 0): Cannot write to COM3: device not ready"});
  EXPECT_FALSE(rig.sequencer.Running());
}

// State 1 is identifying, 2 is sizing and 3 is reading. In the last case the reply to parameter
// 0-0 arrives after 10 ms and is used at once, while the request for 0-1 still waits for the line
// to go quiet. After Cancel, a late reply, 1000 ticks and a lost port must change nothing.
TEST(ReadOutCancel, StopsInEveryStateAndTheViewHearsNothingMore) {
  struct Case {
    const char* name;
    std::size_t sent;  // requests out before Cancel
    bool answerLast;   // the reply to the last one is in, the next request not yet out
    std::uint8_t state;
    std::string summary;
  };
  const Case cases[] = {
      {"identifying", 1, false, 1, "identifying the drive"},
      {"sizing", 2, false, 2, "size of group 0 of 1 groups"},
      {"reading", 3, false, 3, "parameter 0-0, 1 of 2"},
      {"between two requests", 3, true, 3, "parameter 0-1, 2 of 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadOutRig rig(Profile(kTwoParameters));
    rig.Start(DriveFamily::VelkoQdr);
    rig.RunUntilSent(c.sent);
    if (c.answerLast) {
      rig.Tick(10);
      rig.AnswerNew();  // after the minimum wait: used at once, the next request waits
      ASSERT_EQ(rig.sequencer.ParamRow(), 2u);
      ASSERT_EQ(rig.link.sent.size(), c.sent) << "the next request waits for the silence";
    }
    EXPECT_EQ(rig.sequencer.AcquisitionState(), c.state);
    EXPECT_EQ(rig.sequencer.ProgressSummary(), c.summary);
    rig.sequencer.Cancel();
    EXPECT_FALSE(rig.sequencer.Running());
    const auto calls = rig.view.Calls();
    rig.AnswerNew();  // a reply still on its way
    rig.Tick(1000);
    rig.sequencer.PortLost("closed");
    EXPECT_EQ(rig.view.Calls(), calls);
    EXPECT_EQ(rig.link.sent.size(), c.sent);
    EXPECT_EQ(rig.sequencer.AcquisitionState(), c.state);
  }
}

// The retry after the bad CRC is request 4. That makes exception=2@5 hit the first request for
// parameter 0-1, which ends the read-out there.
TEST(ReadOutTraffic, EveryRequestAndReplyWithItsStepAndVerdict) {
  ReadOutRig rig(Profile(kTwoParameters), Faults({"bad-crc@3", "exception=2@5"}));
  rig.Start(DriveFamily::VelkoQdr);
  rig.Run();
  ASSERT_EQ(rig.view.failures.size(), 1u);
  std::vector<std::string> lines;
  for (const auto& entry : rig.sequencer.Traffic().Entries()) {
    lines.push_back((entry.Direction == TrafficDirection::Request ? "> " : "< ") + entry.Step +
                    " " + entry.Result);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "> identify sent", "< identify ok", "> group size 0 sent",
                       "< group size 0 ok", "> parameter 0-0 sent", "< parameter 0-0 bad CRC",
                       "> parameter 0-0 sent again (attempt 2)", "< parameter 0-0 ok",
                       "> parameter 0-1 sent", "< parameter 0-1 exception 02"}));
  // Log times run from Start, not from the rig's clock, which starts at one second.
  const auto& first = rig.sequencer.Traffic().Entries().front();
  EXPECT_EQ(first.Time, 0us);
  EXPECT_EQ(first.Bytes, rig.link.sent[0]);

  // Each line is the time in milliseconds with three decimals, right-aligned, then the direction,
  // the bytes in hex, the step and the verdict.
  std::ostringstream text;
  rig.sequencer.Traffic().Write(text);
  EXPECT_TRUE(
      text.str().starts_with("         0.000 ms  >  FF 03 21 10 00 03 1B EC  identify  sent\n"))
      << text.str();
}

// A log of capacity 3 given five entries keeps the last three, steps 2 to 4, and counts 2 as
// dropped. Entry 2's 3000 µs prints as 3.000 ms.
TEST(TrafficLog, KeepsTheNewestEntriesAndSaysHowManyWentMissing) {
  TrafficLog log(3);
  EXPECT_TRUE(log.Empty());
  for (int k = 0; k < 5; ++k) {
    log.Add({std::chrono::microseconds(1500 * k),
             TrafficDirection::Reply,
             {},
             "step " + std::to_string(k),
             "timeout"});
  }
  EXPECT_EQ(log.Dropped(), 2u);
  EXPECT_FALSE(log.Empty());
  std::ostringstream text;
  log.Write(text);
  EXPECT_EQ(text.str(),
            "(2 earlier entries dropped)\n"
            "         3.000 ms  <  (no bytes)  step 2  timeout\n"
            "         4.500 ms  <  (no bytes)  step 3  timeout\n"
            "         6.000 ms  <  (no bytes)  step 4  timeout\n");
}

}  // namespace
}  // namespace corvane
