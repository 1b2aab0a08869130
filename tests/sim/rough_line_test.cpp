// A line as rough as a field line: a two-wire adapter's echo, a USB adapter's
// latency timer and a turnaround that jitters, on the in-process port.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ostream>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "sim/fault.h"
#include "sim/line_timing.h"
#include "sim_test_util.h"

namespace corvane::sim {
namespace {

using simtest::PortRig;
using simtest::Read;
using simtest::Request;
using namespace std::chrono_literals;

const std::vector<std::uint8_t> kIdentify = Read(0x2110, 3);     // 8 bytes; the reply has 11
const std::vector<std::uint8_t> kEepromSizes = Read(0x7110, 2);  // the reply has 9

std::vector<std::uint8_t> Joined(std::vector<std::uint8_t> first,
                                 const std::vector<std::uint8_t>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// What the drive sends back on a clean line.
std::vector<std::uint8_t> CleanReplies(const std::vector<std::uint8_t>& requests) {
  return PortRig().Exchange(requests);
}

// A data notification: when it reached the port and how many bytes it held.
struct Arrival {
  std::chrono::microseconds At;
  std::size_t Count;
  friend bool operator==(const Arrival&, const Arrival&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Arrival& a) {
    return out << a.Count << " bytes at " << a.At.count() << " us";
  }
};

struct TimedRig : PortRig {
  explicit TimedRig(DriveSettings settings) : PortRig("qdr-w", std::move(settings)) {
    watches.push_back(port.SubscribeData([this](std::span<const std::uint8_t> bytes) {
      arrivals.push_back({scheduler.Now(), bytes.size()});
    }));
  }
  std::vector<Arrival> arrivals;
};

TEST(RoughLineEcho, EveryRequestComesBackAsItGoesOutBeforeAnyReply) {
  auto badCrc = kIdentify;
  badCrc.back() ^= 0xFF;
  const struct {
    const char* What;
    std::vector<std::uint8_t> Sent;
    std::vector<Fault> Faults;
    int PortBaud;
    bool Answered;
  } cases[] = {
      {"answered", kIdentify, {}, 19200, true},
      {"bad CRC", badCrc, {}, 19200, false},
      {"another station", Request(0x03, 0x2110, 3, 0x01), {}, 19200, false},
      {"no-reply fault", kIdentify, {ParseFault("no-reply")}, 19200, false},
      {"the drive hears garbage at another rate", kIdentify, {}, 9600, false},
  };
  const auto reply = CleanReplies(kIdentify);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    PortRig rig("qdr-w", {.Faults = c.Faults, .Echo = true});
    rig.port.SetBaud(c.PortBaud);
    rig.port.PutBlock(c.Sent);
    const auto wire = WireTime(c.Sent.size(), c.PortBaud);
    rig.scheduler.AdvanceBy(wire - 1us);
    EXPECT_LT(rig.received.size(), c.Sent.size()) << "the last byte needs its wire time";
    rig.scheduler.AdvanceBy(1us);
    EXPECT_EQ(rig.TakeReceived(), c.Sent) << "byte for byte, and nothing else yet";
    rig.scheduler.RunUntilIdle();
    EXPECT_EQ(rig.TakeReceived(), c.Answered ? reply : std::vector<std::uint8_t>{});
  }
}

// At 19200 baud the identification request is through at 4.6 ms and its reply
// comes in at 11.0 and 13.9 ms (two UART chunks); sent together with the EEPROM
// request, the two replies are in by 26.6 ms.
TEST(RoughLineUsbLatency, BytesWaitForTheEndOfTheirStepAndGoTogether) {
  const struct {
    const char* What;
    DriveSettings Settings;
    std::vector<std::uint8_t> Sent;
    std::vector<Arrival> Expected;
  } cases[] = {
      {"the reply, held to the step's end", {.UsbLatency = 16ms}, kIdentify, {{16ms, 11}}},
      {"steps shorter than the reply", {.UsbLatency = 4ms}, kIdentify, {{12ms, 6}, {16ms, 5}}},
      {"echo and reply in one step", {.Echo = true, .UsbLatency = 16ms}, kIdentify, {{16ms, 19}}},
      {"echo, and the reply steps later",
       {.Echo = true, .UsbLatency = 5ms},
       kIdentify,
       {{5ms, 8}, {15ms, 11}}},
      {"two replies in one step",
       {.UsbLatency = 50ms},
       Joined(kIdentify, kEepromSizes),
       {{50ms, 20}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TimedRig rig(c.Settings);
    rig.port.PutBlock(c.Sent);
    rig.scheduler.RunUntilIdle();
    EXPECT_EQ(rig.arrivals, c.Expected);

    DriveSettings clean = c.Settings;
    clean.UsbLatency = 0us;
    PortRig cleanRig("qdr-w", clean);
    EXPECT_EQ(rig.TakeReceived(), cleanRig.Exchange(c.Sent)) << "the same bytes in the same order";
  }
}

// The drive drops the line after its last reply (or on a request, which goes
// unanswered); the port closes only once it has what the adapter held.
TEST(RoughLineUsbLatency, WhatTheAdapterHoldsReachesThePortBeforeTheLineDrops) {
  const struct {
    const char* What;
    DriveSettings Settings;
    std::vector<std::uint8_t> Expected;
  } cases[] = {
      {"the last reply",
       {.Faults = {ParseFault("disconnect-after=1")}, .UsbLatency = 16ms},
       CleanReplies(kIdentify)},
      {"the echo of the request it drops the line on",
       {.Faults = {ParseFault("disconnect@1")}, .Echo = true, .UsbLatency = 16ms},
       kIdentify},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    PortRig rig("qdr-w", c.Settings);
    rig.port.PutBlock(kIdentify);
    rig.scheduler.AdvanceBy(16ms - 1us);
    EXPECT_TRUE(rig.received.empty());
    EXPECT_EQ(rig.closeCount, 0);
    rig.scheduler.AdvanceBy(1us);
    EXPECT_EQ(rig.TakeReceived(), c.Expected);
    EXPECT_EQ(rig.closeCount, 1);
    EXPECT_TRUE(rig.drive->Disconnected());
  }
}

// The time from each request's last byte to its reply's first, as the port
// sees it, for count identification requests in turn.
std::vector<std::chrono::microseconds> Turnarounds(const DriveSettings& settings, int count) {
  TimedRig rig(settings);
  // The request's wire time and that of the reply's first chunk (6 of 11 bytes).
  const auto wire = WireTime(kIdentify.size(), kDefaultLineBaud) + WireTime(6, kDefaultLineBaud);
  std::vector<std::chrono::microseconds> seen;
  for (int k = 0; k < count; ++k) {
    rig.arrivals.clear();
    const auto sent = rig.scheduler.Now();
    rig.port.PutBlock(kIdentify);
    rig.scheduler.RunUntilIdle();
    if (rig.arrivals.empty()) {
      ADD_FAILURE() << "no reply to request " << k + 1;
      break;
    }
    seen.push_back(rig.arrivals.front().At - sent - wire);
  }
  return seen;
}

TEST(RoughLineJitter, TurnaroundsStayInRangeAndRepeatForOneSeed) {
  const struct {
    const char* What;
    std::chrono::microseconds Turnaround, Jitter;
    std::uint32_t Seed;
  } cases[] = {
      {"no jitter", 3ms, 0ms, 1},
      {"up to 5 ms more", 3ms, 5ms, 1},
      {"another seed", 3ms, 5ms, 99},
      {"the longest the command line takes", 1000ms, 1000ms, 7},
  };
  constexpr int kCount = 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const DriveSettings settings{
        .Turnaround = c.Turnaround, .Jitter = c.Jitter, .JitterSeed = c.Seed};
    const auto seen = Turnarounds(settings, kCount);
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(kCount));
    for (const auto turnaround : seen) {
      EXPECT_GE(turnaround, c.Turnaround);
      EXPECT_LE(turnaround, c.Turnaround + c.Jitter);
    }
    EXPECT_EQ(Turnarounds(settings, kCount), seen) << "the same seed, the same turnarounds";
    const auto [shortest, longest] = std::minmax_element(seen.begin(), seen.end());
    EXPECT_GE(*longest - *shortest, c.Jitter / 2) << "spread over the range";
    const std::set<std::chrono::microseconds> distinct(seen.begin(), seen.end());
    EXPECT_GE(distinct.size(), c.Jitter > 0ms ? std::size_t{kCount - 2} : 1u);
  }
  EXPECT_NE(Turnarounds({.Jitter = 5ms, .JitterSeed = 1}, kCount),
            Turnarounds({.Jitter = 5ms, .JitterSeed = 2}, kCount));
}

// A noisy line: noise before a reply, a damaged echo, a stray byte at the
// turn-around. The reply itself comes through whole, the noise around it is
// the seed's, and one seed gives the same noise run after run.
TEST(RoughLineNoise, EachKindSpoilsOnlyWhatItNamesTheSameWayForOneSeed) {
  const auto reply = CleanReplies(kIdentify);
  const auto heard = [&](DriveSettings settings, int requests) {
    PortRig rig("qdr-w", std::move(settings));
    std::vector<std::vector<std::uint8_t>> all;
    for (int k = 0; k < requests; ++k) all.push_back(rig.Exchange(kIdentify));
    return all;
  };
  const auto found = [](const std::vector<std::uint8_t>& in,
                        const std::vector<std::uint8_t>& what) {
    return std::search(in.begin(), in.end(), what.begin(), what.end()) - in.begin();
  };
  constexpr int kRequests = 16;

  const auto noisy = heard({.JitterSeed = 9, .NoiseBeforeReply = true}, kRequests);
  EXPECT_EQ(noisy, heard({.JitterSeed = 9, .NoiseBeforeReply = true}, kRequests));
  EXPECT_NE(noisy, heard({.JitterSeed = 10, .NoiseBeforeReply = true}, kRequests));
  for (const auto& got : noisy) {
    const auto at = found(got, reply);
    EXPECT_GE(at, 1);
    EXPECT_LE(at, 3);
    EXPECT_EQ(static_cast<std::size_t>(at) + reply.size(), got.size()) << "noise only before";
  }

  const auto echoes = heard({.JitterSeed = 4, .Echo = true, .DamagedEcho = true}, kRequests);
  int damaged = 0;
  for (const auto& got : echoes) {
    ASSERT_EQ(got.size(), kIdentify.size() + reply.size());
    EXPECT_TRUE(std::equal(kIdentify.begin(), kIdentify.end() - 1, got.begin()));
    damaged += got[kIdentify.size() - 1] != kIdentify.back();
    EXPECT_TRUE(std::equal(reply.begin(), reply.end(), got.begin() + 8)) << "the reply whole";
  }
  EXPECT_GT(damaged, 0);
  EXPECT_LT(damaged, kRequests) << "some echoes come back whole";

  const auto strays = heard({.JitterSeed = 2, .StrayByte = true}, kRequests);
  std::set<std::pair<bool, std::uint8_t>> kinds;  // (before the reply, the byte)
  for (const auto& got : strays) {
    ASSERT_EQ(got.size(), reply.size() + 1);
    const bool before = found(got, reply) == 1;
    const std::uint8_t stray = before ? got.front() : got.back();
    EXPECT_TRUE(stray == 0x00 || stray == 0xFF);
    kinds.insert({before, stray});
  }
  EXPECT_EQ(kinds.size(), 4u) << "before and after, 00 and FF";
}

}  // namespace
}  // namespace corvane::sim
