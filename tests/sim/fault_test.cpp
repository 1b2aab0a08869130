// Injected faults: their text form, and how each one looks on the wire.

#include <chrono>
#include <iterator>
#include <optional>

#include <gtest/gtest.h>

#include "sim/fault.h"
#include "sim/line_timing.h"
#include "sim_test_util.h"

namespace corvane::sim {
namespace {

using simtest::PortRig;
using simtest::Read;
using namespace std::chrono_literals;

// value is the number after '=', only is the request number after '@', asking is the
// function:register pair, and time is the occurrence after '#'. Each text must also come back
// unchanged from FaultText.
TEST(FaultText, ParsesEveryKindWithValueAndTheRequestsItHits) {
  struct Case {
    const char* text;
    FaultKind kind;
    unsigned value, only;
    std::optional<RequestAsk> asking;
    unsigned time;
  } cases[] = {
      {"no-reply", FaultKind::NoReply, 0, 0, {}, 0},
      {"bad-crc@3", FaultKind::BadCrc, 0, 3, {}, 0},
      {"truncated", FaultKind::Truncated, 0, 0, {}, 0},
      {"truncated=4@2", FaultKind::Truncated, 4, 2, {}, 0},
      {"exception=2", FaultKind::Exception, 2, 0, {}, 0},
      {"busy@03:2110#1", FaultKind::Busy, 0, 0, RequestAsk{0x03, 0x2110}, 1},
      {"wrong-station=7@1", FaultKind::WrongStation, 7, 1, {}, 0},
      {"late=250", FaultKind::Late, 250, 0, {}, 0},
      {"disconnect-after=5", FaultKind::DisconnectAfter, 5, 0, {}, 0},
      {"noise", FaultKind::Noise, 0, 0, {}, 0},
      {"vanish@4", FaultKind::Vanish, 0, 4, {}, 0},
      {"bad-crc@03:2110", FaultKind::BadCrc, 0, 0, RequestAsk{0x03, 0x2110}, 0},
      {"late=900@06:7112#2", FaultKind::Late, 900, 0, RequestAsk{0x06, 0x7112}, 2},
      {"disconnect@03:001D", FaultKind::Disconnect, 0, 0, RequestAsk{0x03, 0x001D}, 0},
      {"vanish@03:2110#1", FaultKind::Vanish, 0, 0, RequestAsk{0x03, 0x2110}, 1},
  };
  for (const auto& c : cases) {
    const Fault fault = ParseFault(c.text);
    EXPECT_EQ(fault.Kind, c.kind) << c.text;
    EXPECT_EQ(fault.Value, c.value) << c.text;
    EXPECT_EQ(fault.OnlyRequest, c.only) << c.text;
    EXPECT_EQ(fault.OnlyAsking, c.asking) << c.text;
    EXPECT_EQ(fault.OnlyTime, c.time) << c.text;
    EXPECT_EQ(FaultText(fault), c.text);
  }
  // Short and lowercase hexadecimal are taken, and written back in full.
  EXPECT_EQ(FaultText(ParseFault("no-reply@3:1d#2")), "no-reply@03:001D#2");
}

TEST(FaultText, RejectsMalformedFaultsNamingThem) {
  // From these cases: "late" needs a value; no-reply and noise take none; request numbers and
  // occurrences count from 1; exception values must fit a byte; vanish needs an '@';
  // disconnect-after takes no '@'; the function is at most two hex digits and the register at most
  // four.
  for (const char* text : {"",
                           "slow",
                           "late",
                           "late=",
                           "late=x",
                           "no-reply=1",
                           "bad-crc@0",
                           "bad-crc@",
                           "exception=256",
                           "disconnect-after=0",
                           "disconnect-after=3@2",
                           "truncated=-1",
                           "noise=1",
                           "noise@2",
                           "vanish",
                           "vanish=1@2",
                           "vanish@0",
                           "disconnect",
                           "disconnect=1@2",
                           "bad-crc@03:",
                           "bad-crc@:2110",
                           "bad-crc@103:2110",
                           "bad-crc@03:12110",
                           "bad-crc@03:21G0",
                           "bad-crc@03:2110#",
                           "bad-crc@03:2110#0",
                           "bad-crc@03:2110#x",
                           "noise@03:2110",
                           "disconnect-after=3@03:2110"}) {
    try {
      ParseFault(text);
      ADD_FAILURE() << "accepted '" << text << "'";
    } catch (const std::invalid_argument& error) {
      // The message must quote the text in single quotes. The empty text must therefore show as
      // ''.
      EXPECT_NE(std::string(error.what()).find(std::string("'") + text + "'"), std::string::npos)
          << error.what();
    }
  }
}

// Builds a fresh rig each time, so the reply carries no fault. It is 11 bytes: station, function,
// byte count, six data bytes and two CRC bytes.
std::vector<std::uint8_t> NormalReply() {
  PortRig rig;
  return rig.Exchange(Read(0x2110, 3));
}

// Takes the body by value, so callers can pass a temporary brace list and get back a frame with
// its CRC appended.
std::vector<std::uint8_t> WithCrc(std::vector<std::uint8_t> body) {
  AppendCrc(body);
  return body;
}

TEST(FaultsOnTheWire, EachFaultChangesTheReplyAsNamed) {
  const auto normal = NormalReply();
  ASSERT_EQ(normal.size(), 11u);
  // Swaps the station byte and recomputes the CRC. The expected frame therefore differs from the
  // normal reply only in the station, with a valid checksum.
  const auto withStation = [&](std::uint8_t station) {
    std::vector<std::uint8_t> body(normal.begin(), normal.end() - 2);
    body[0] = station;
    return WithCrc(body);
  };
  // bad-crc is expected to invert the last byte and leave the rest unchanged.
  auto badCrc = normal;
  badCrc.back() ^= 0xFF;
  struct Case {
    const char* fault;
    std::vector<std::uint8_t> expected;
  } cases[] = {
      {"no-reply", {}},
      {"bad-crc", badCrc},
      {"truncated", {normal.begin(), normal.begin() + 5}},
      {"truncated=3", {normal.begin(), normal.begin() + 3}},
      {"truncated=10", {normal.begin(), normal.end() - 1}},
      {"truncated=11", {normal.begin(), normal.end() - 1}},  // the whole reply: one byte short
      {"truncated=200", {normal.begin(), normal.end() - 1}},
      {"noise", normal},  // only a port at another rate hears it
      {"exception", WithCrc({0xFF, 0x83, 0x04})},
      {"exception=2", WithCrc({0xFF, 0x83, 0x02})},
      {"busy", WithCrc({0xFF, 0x83, 0x06})},
      {"wrong-station", withStation(0x01)},
      {"wrong-station=7", withStation(0x07)},
  };
  for (const auto& c : cases) {
    PortRig rig("qdr-w", {.Faults = {ParseFault(c.fault)}});
    EXPECT_EQ(rig.Exchange(Read(0x2110, 3)), c.expected) << c.fault;
    // bad-crc without an '@' hits every request, so a second exchange on the same rig is corrupted
    // too.
    if (std::string(c.fault) == "bad-crc") {
      EXPECT_FALSE(CrcMatches(rig.Exchange(Read(0x2110, 3))));
    }
  }
}

// A busy drive carries nothing out: a write it answers busy is not made, and
// the same write asked again is.
TEST(FaultsOnTheWire, ABusyDriveMakesNoWriteItAnswersBusy) {
  // #1 picks only the first write to 0x7110. The second, identical write is carried out and
  // echoed, and 0x7110 then reads 0x0004.
  PortRig rig("qdr-w", {.Faults = {ParseFault("busy@06:7110#1")}});
  const auto before = rig.Exchange(Read(0x7110, 1));
  const auto write = simtest::Request(0x06, 0x7110, 0x0004);
  EXPECT_EQ(rig.Exchange(write), WithCrc({0xFF, 0x86, 0x06}));
  EXPECT_EQ(rig.Exchange(Read(0x7110, 1)), before) << "the busy write was made";
  EXPECT_EQ(rig.Exchange(write), write);
  EXPECT_EQ(rig.Exchange(Read(0x7110, 1)), WithCrc({0xFF, 0x03, 0x02, 0x00, 0x04}));
}

TEST(FaultsOnTheWire, AtNHitsOnlyThatRequest) {
  // The second request gets no reply but still counts, so RequestCount is 3 after three exchanges.
  PortRig rig("qdr-w", {.Faults = {ParseFault("no-reply@2")}});
  EXPECT_FALSE(rig.Exchange(Read(0x2110, 3)).empty());
  EXPECT_TRUE(rig.Exchange(Read(0x2110, 3)).empty());
  EXPECT_FALSE(rig.Exchange(Read(0x2110, 3)).empty());
  EXPECT_EQ(rig.drive->RequestCount(), 3u);
}

// A fault picked by what a request asks follows that request, however many
// others (repeats included) the drive heard before it.
TEST(FaultsOnTheWire, ByWhatItAsksHitsThatRequestWhateverItsNumber) {
  // The '#' count runs over matching requests only. no-reply@03:2110#2 hits the second request for
  // 2110, which is the third request overall. 03:2101#2 hits the fifth.
  struct Case {
    const char* fault;
    std::vector<bool> answered;  // for: 2110, 2101, 2110, 2110, 2101 (function 03)
  } cases[] = {
      {"no-reply@03:2110", {false, true, false, false, true}},
      {"no-reply@03:2110#2", {true, true, false, true, true}},
      {"no-reply@03:2101#2", {true, true, true, true, false}},
      {"no-reply@06:2110", {true, true, true, true, true}},  // another function
      {"no-reply@03:2111", {true, true, true, true, true}},  // another register
  };
  const std::uint16_t asked[] = {0x2110, 0x2101, 0x2110, 0x2110, 0x2101};
  for (const auto& c : cases) {
    PortRig rig("qdr-w", {.Faults = {ParseFault(c.fault)}});
    for (std::size_t k = 0; k < std::size(asked); ++k) {
      EXPECT_EQ(!rig.Exchange(Read(asked[k], 2)).empty(), c.answered[k])
          << c.fault << ", request " << k + 1;
    }
  }
}

TEST(FaultsOnTheWire, DisconnectDropsTheLineOnTheRequestItNamesWithoutAReply) {
  // The first request passes untouched. The named one gets no reply, closes the port once, and
  // leaves the drive marked disconnected.
  PortRig rig("qdr-w", {.Faults = {ParseFault("disconnect@03:2101")}});
  EXPECT_EQ(rig.Exchange(Read(0x2110, 3)), NormalReply());
  EXPECT_EQ(rig.closeCount, 0);
  EXPECT_TRUE(rig.Exchange(Read(0x2101, 2)).empty());
  EXPECT_EQ(rig.closeCount, 1);
  EXPECT_FALSE(rig.port.IsOpen());
  EXPECT_TRUE(rig.drive->Disconnected());
}

// The request is 8 bytes at 19200. After its wire time, the turnaround and the 40 ms extra,
// nothing has arrived yet. Only after the 11-byte reply's own wire time is the whole reply there.
TEST(FaultsOnTheWire, LateReplyComesAfterTheExtraDelay) {
  PortRig rig("qdr-w", {.Faults = {ParseFault("late=40")}});
  rig.port.PutBlock(Read(0x2110, 3));
  rig.scheduler.AdvanceBy(WireTime(8, 19200) + kDefaultTurnaround + 40ms);
  EXPECT_TRUE(rig.TakeReceived().empty());
  rig.scheduler.AdvanceBy(WireTime(11, 19200));
  EXPECT_EQ(rig.TakeReceived(), NormalReply());
}

TEST(FaultsOnTheWire, DisconnectClosesThePortAfterTheNthReply) {
  // With disconnect-after=2 the second reply still arrives in full before the close. After it,
  // writing to the port throws a PortError naming the count, and a second VirtualSerialPort on the
  // same drive cannot open.
  PortRig rig("qdr-w", {.Faults = {ParseFault("disconnect-after=2")}});
  EXPECT_EQ(rig.Exchange(Read(0x2110, 3)), NormalReply());
  EXPECT_EQ(rig.closeCount, 0);
  EXPECT_EQ(rig.Exchange(Read(0x2110, 3)), NormalReply()) << "the second reply still arrives";
  EXPECT_EQ(rig.closeCount, 1);
  EXPECT_FALSE(rig.port.IsOpen());
  try {
    rig.port.PutBlock(Read(0x2110, 3));
    ADD_FAILURE() << "wrote to a disconnected drive";
  } catch (const PortError& error) {
    EXPECT_NE(std::string(error.what()).find("disconnected after 2 requests"), std::string::npos)
        << error.what();
  }
  VirtualSerialPort other(rig.scheduler, rig.drive);
  EXPECT_THROW(other.Open(), PortError) << "the drive is gone for every port";
}

TEST(FaultsOnTheWire, VanishTakesTheDriveAwayOnTheNthRequestWithoutAReply) {
  // Calls ApplyFaults directly. Only on the second request does it empty the reply vector and
  // report both Vanish and Disconnect.
  const std::vector<Fault> faults{ParseFault("vanish@2")};
  std::vector<std::uint8_t> reply = NormalReply();
  const FaultOutcome first = ApplyFaults(faults, {1, 0x03, 0x2110, 1}, reply);
  EXPECT_EQ(reply, NormalReply());
  EXPECT_FALSE(first.Vanish || first.Disconnect);
  const FaultOutcome second = ApplyFaults(faults, {2, 0x03, 0x2110, 2}, reply);
  EXPECT_TRUE(reply.empty()) << "gone before it could answer";
  EXPECT_TRUE(second.Vanish);
  EXPECT_TRUE(second.Disconnect);

  // In process there is no program to end: the port closes as on a disconnect,
  // but the request that made the drive vanish is not answered.
  PortRig rig("qdr-w", {.Faults = faults});
  EXPECT_EQ(rig.Exchange(Read(0x2110, 3)), NormalReply());
  EXPECT_TRUE(rig.Exchange(Read(0x2110, 3)).empty());
  EXPECT_EQ(rig.closeCount, 1);
  EXPECT_TRUE(rig.drive->Disconnected());
}

}  // namespace
}  // namespace corvane::sim
