#include "link/exchange_engine.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "link/frames.h"
#include "link/modbus_timing.h"
#include "link/serial_port.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using std::chrono::microseconds;
using Bytes = std::vector<std::uint8_t>;
namespace mt = modbus_timing;

// FF 03 2110 0003: three registers, a 11-byte reply.
const Bytes kRequest = CompleteFrame("FF0321100003").Bytes;

Bytes ReadReply(std::uint8_t station = 0xFF) {
  std::string text = IntToRadixText(station, 16, 2) + "0306001200050001";
  return CompleteFrame(text).Bytes;
}

struct RecordingLine : RequestLine {
  void Send(const std::vector<std::uint8_t>& frame) override { sent.push_back(frame); }
  std::vector<Bytes> sent;
};

// The engine on a manual clock with a scripted line: each request, as it goes
// out, lets the script schedule what the line hands back and when.
struct EngineRig {
  explicit EngineRig(int baud, ExchangeSettings settings = {}) : baud(baud) {
    engine.Restart(baud, settings, now);
  }

  // bytes arrive `after` from now.
  void Deliver(microseconds after, Bytes bytes) { due.push_back({now + after, std::move(bytes)}); }
  // The reply's bytes arrive as a drive taking `turnaround` would send them.
  void Answer(const Bytes& reply, microseconds turnaround = 3ms) {
    Deliver(mt::WireTime(kRequest.size(), baud) + turnaround + mt::WireTime(reply.size(), baud),
            reply);
  }

  std::optional<ExchangeOutcome> Exchange(Transaction transaction, microseconds limit = 60s) {
    sendTimes.clear();
    std::optional<ExchangeOutcome> outcome = engine.Submit(std::move(transaction), now);
    Noticed();
    const microseconds end = now + limit;
    while (!outcome && now < end) {
      std::optional<microseconds> next = engine.NextDue();
      for (const auto& [at, bytes] : due) next = next ? std::min(*next, at) : at;
      if (!next) break;
      now = std::max(now, *next);
      std::vector<Bytes> arriving;
      std::erase_if(due, [&](const auto& entry) {
        if (entry.first > now) return false;
        arriving.push_back(entry.second);
        return true;
      });
      for (const Bytes& bytes : arriving) {
        if (!outcome) outcome = engine.OnReceived(bytes, now);
      }
      if (!outcome) outcome = engine.Tick(now);
      Noticed();
    }
    return outcome;
  }
  std::optional<ExchangeOutcome> Read() {
    return Exchange({kRequest, ExpectedReply::ReadRegisters(3), "test"});
  }

  void Noticed() {
    while (seen < line.sent.size()) {
      sendTimes.push_back(now);
      ++seen;
      if (onSend) onSend(static_cast<int>(sendTimes.size()));
    }
  }

  int baud;
  microseconds now{1'000'000};
  RecordingLine line;
  ExchangeEngine engine{line};
  std::vector<std::pair<microseconds, Bytes>> due;
  std::function<void(int attempt)> onSend;
  std::vector<microseconds> sendTimes;
  std::size_t seen = 0;
};

Bytes Part(const Bytes& bytes, std::size_t from, std::size_t to) {
  return {bytes.begin() + static_cast<std::ptrdiff_t>(from),
          bytes.begin() + static_cast<std::ptrdiff_t>(std::min(to, bytes.size()))};
}

TEST(ExchangeEngine, WhatTheLineHandsBackAndWhatComesOfIt) {
  const Bytes reply = ReadReply();
  Bytes badCrc = reply;
  badCrc.back() ^= 0x55;
  const Bytes exception = CompleteFrame("FF8302").Bytes;
  const Bytes foreign = ReadReply(0x01);
  struct Case {
    const char* name;
    std::function<void(EngineRig&, int attempt)> line;
    ExchangeStatus status;
    int attempts;
    std::string reason;
  };
  const Case cases[] = {
      {"complete", [&](EngineRig& r, int) { r.Answer(reply); }, ExchangeStatus::Reply, 1, ""},
      {"split into three pieces",
       [&](EngineRig& r, int) {
         const auto at = mt::WireTime(8, r.baud) + 3ms;
         r.Deliver(at, Part(reply, 0, 2));
         r.Deliver(at + 1ms, Part(reply, 2, 7));
         r.Deliver(at + 2ms, Part(reply, 7, 11));
       },
       ExchangeStatus::Reply, 1, ""},
      {"slow drive, within the time-out", [&](EngineRig& r, int) { r.Answer(reply, 800ms); },
       ExchangeStatus::Reply, 1, ""},
      {"echoed by the adapter, then the reply",
       [&](EngineRig& r, int) {
         r.Deliver(mt::WireTime(8, r.baud), kRequest);
         r.Answer(reply);
       },
       ExchangeStatus::Reply, 1, ""},
      {"echo and reply in one chunk",
       [&](EngineRig& r, int) {
         Bytes both = kRequest;
         both.insert(both.end(), reply.begin(), reply.end());
         r.Answer(both);
       },
       ExchangeStatus::Reply, 1, ""},
      {"noise before the reply",
       [&](EngineRig& r, int) {
         Bytes noisy = {0x00, 0x7E};
         noisy.insert(noisy.end(), reply.begin(), reply.end());
         r.Answer(noisy);
       },
       ExchangeStatus::Reply, 1, ""},
      {"truncated once, then whole",
       [&](EngineRig& r, int attempt) { r.Answer(attempt == 1 ? Part(reply, 0, 6) : reply); },
       ExchangeStatus::Reply, 2, ""},
      {"bad CRC once, then good",
       [&](EngineRig& r, int attempt) { r.Answer(attempt == 1 ? badCrc : reply); },
       ExchangeStatus::Reply, 2, ""},
      {"exception", [&](EngineRig& r, int) { r.Answer(exception); }, ExchangeStatus::Exception, 1,
       ""},
      {"nothing", [](EngineRig&, int) {}, ExchangeStatus::Failed, 3, "no reply"},
      {"only the echo", [&](EngineRig& r, int) { r.Deliver(mt::WireTime(8, r.baud), kRequest); },
       ExchangeStatus::Failed, 3, "no reply"},
      {"always truncated", [&](EngineRig& r, int) { r.Answer(Part(reply, 0, 6)); },
       ExchangeStatus::Failed, 3, "incomplete reply (6 bytes)"},
      {"always bad CRC", [&](EngineRig& r, int) { r.Answer(badCrc); }, ExchangeStatus::Failed, 3,
       "bad CRC"},
      {"always another station", [&](EngineRig& r, int) { r.Answer(foreign); },
       ExchangeStatus::Failed, 3, "wrong station"},
  };
  for (const int baud : mt::kSupportedBauds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(baud));
      EngineRig rig(baud);
      rig.onSend = [&](int attempt) { c.line(rig, attempt); };
      const auto outcome = rig.Read();
      ASSERT_TRUE(outcome);
      EXPECT_EQ(outcome->Status, c.status);
      EXPECT_EQ(outcome->Attempts, c.attempts);
      EXPECT_EQ(outcome->Reason, c.reason);
      // What a report says of the line: every case with an echo in it shows one.
      EXPECT_EQ(rig.engine.EchoSeen(), std::string(c.name).find("echo") != std::string::npos);
      if (c.status == ExchangeStatus::Reply) {
        EXPECT_EQ(outcome->Reply.Registers, (std::vector<std::uint16_t>{0x0012, 0x0005, 0x0001}));
        EXPECT_EQ(outcome->Frame, reply);
      }
      if (c.status == ExchangeStatus::Exception) {
        EXPECT_EQ(outcome->Reply.ExceptionCode, 0x02);
      }
      EXPECT_EQ(rig.line.sent.size(), static_cast<std::size_t>(c.attempts));
    }
  }
}

// A wrong station's reply is judged at its first bytes, but the repeat waits
// until the rest has passed and the line has been quiet for the frame silence:
// it never collides with the tail, and the tail is no answer to it.
TEST(ExchangeEngine, ARepeatWaitsForTheTailOfASpoiledReplyAndTheSilence) {
  for (const int baud : mt::kSupportedBauds) {
    SCOPED_TRACE(baud);
    EngineRig rig(baud);
    const Bytes foreign = ReadReply(0x01);
    // The first bytes as they come off the wire, the rest in one piece, as an
    // adapter that holds bytes back hands them over.
    const microseconds headAt = mt::WireTime(8 + 4, baud) + 3ms;
    const microseconds tailAt = headAt + mt::WireTime(7, baud);
    rig.onSend = [&](int attempt) {
      if (attempt == 1) {
        rig.Deliver(headAt, Part(foreign, 0, 4));
        rig.Deliver(tailAt, Part(foreign, 4, 11));
      } else {
        rig.Answer(ReadReply());
      }
    };
    const microseconds start = rig.now;
    const auto outcome = rig.Read();
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->Ok());
    EXPECT_EQ(outcome->Attempts, 2);
    ASSERT_EQ(rig.sendTimes.size(), 2u);
    EXPECT_EQ(rig.sendTimes[1] - start, tailAt + mt::FrameSilence(baud));
  }
}

// A reply that comes after its time-out answers nothing that follows: the next
// request waits for it, it is logged as late, and the next answer is its own.
TEST(ExchangeEngine, ALateReplyIsNeverTakenForTheNextRequestsAnswer) {
  EngineRig rig(19200, {250ms, 0});
  const Bytes first = ReadReply();
  const Bytes second = CompleteFrame("FF0306000800050001").Bytes;
  rig.onSend = [&](int) { rig.Answer(first, 400ms); };  // after the 250 ms time-out
  const auto lost = rig.Read();
  ASSERT_TRUE(lost);
  EXPECT_EQ(lost->Status, ExchangeStatus::Failed);
  EXPECT_EQ(lost->Reason, "no reply");

  rig.onSend = [&](int) { rig.Answer(second); };
  const auto next = rig.Read();
  ASSERT_TRUE(next);
  ASSERT_TRUE(next->Ok());
  EXPECT_EQ(next->Reply.Registers[0], 0x0008) << "the late reply was taken for this one";
  const auto& entries = rig.engine.Traffic().Entries();
  EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const TrafficEntry& e) {
    return e.Result.find("late") != std::string::npos;
  }));
}

// Each unanswered attempt may still be answered; a slow drive's replies to all
// of them are waited out before the next request.
TEST(ExchangeEngine, EveryUnansweredAttemptsLateReplyIsWaitedOut) {
  EngineRig rig(38400, {100ms, 2});
  rig.onSend = [&](int) { rig.Answer(ReadReply(), 350ms); };
  const auto lost = rig.Read();
  ASSERT_TRUE(lost);
  EXPECT_EQ(lost->Status, ExchangeStatus::Failed);
  rig.onSend = [&](int) { rig.Answer(CompleteFrame("FF0306000800050001").Bytes); };
  const auto next = rig.Read();
  ASSERT_TRUE(next && next->Ok());
  EXPECT_EQ(next->Reply.Registers[0], 0x0008);
  EXPECT_TRUE(rig.due.empty()) << "every late reply came before the next answer";
}

// A write's reply repeats the request, so an echoing adapter's copy is told
// apart by the line's history (a read showed the echo), by coming sooner than
// an answer could, or by a second copy in the same chunk.
TEST(ExchangeEngine, AWritesEchoIsNotTakenForItsReplyOnALineKnownToEcho) {
  const Bytes write = CompleteFrame("FF0671100004").Bytes;
  const Transaction transaction{write, ExpectedReply::WriteRegister(0x7110, 0x0004), "dlen_in"};
  EngineRig rig(19200);
  rig.onSend = [&](int) {
    rig.Deliver(mt::WireTime(8, 19200), kRequest);  // the echo of the read
    rig.Answer(ReadReply());
  };
  ASSERT_TRUE(rig.Read()->Ok());
  rig.onSend = [&](int) {
    rig.Deliver(mt::WireTime(8, 19200), write);  // the echo, as the request leaves
    rig.Answer(write, 30ms);                     // the module's answer
  };
  const auto outcome = rig.Exchange(transaction);
  ASSERT_TRUE(outcome && outcome->Ok());
  EXPECT_EQ(outcome->Attempts, 1);
  EXPECT_TRUE(rig.due.empty()) << "the answer itself ended the exchange, not the echo";

  // On a line not known to echo, a copy that comes sooner than any answer could.
  EngineRig unknown(19200);
  unknown.onSend = [&](int) {
    unknown.Deliver(mt::WireTime(8, 19200), write);
    unknown.Answer(write, 30ms);
  };
  const auto early = unknown.Exchange(transaction);
  ASSERT_TRUE(early && early->Ok());
  EXPECT_TRUE(unknown.due.empty()) << "the answer ended the exchange, not the echo";

  EngineRig fresh(19200);
  fresh.onSend = [&](int) {
    Bytes both = write;
    both.insert(both.end(), write.begin(), write.end());
    fresh.Answer(both);
  };
  const auto twice = fresh.Exchange(transaction);
  ASSERT_TRUE(twice && twice->Ok());
  EXPECT_EQ(fresh.engine.Traffic().Entries().size(), 3u) << "sent, echo, reply";
}

TEST(ExchangeEngine, APortThatFailsEndsTheExchangeWithItsMessage) {
  struct FailingLine : RequestLine {
    void Send(const std::vector<std::uint8_t>&) override {
      throw PortError("Cannot write to /dev/ttyUSB0: Input/output error");
    }
  } line;
  ExchangeEngine engine(line);
  engine.Restart(19200, {}, 0us);
  const auto outcome = engine.Submit({kRequest, ExpectedReply::ReadRegisters(3), "test"}, 0us);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->Status, ExchangeStatus::PortFailed);
  EXPECT_EQ(outcome->Reason, "Cannot write to /dev/ttyUSB0: Input/output error");
  EXPECT_FALSE(engine.Busy());
}

TEST(ExchangeEngine, TheSilencesFollowTheModbusSerialLineRulesAtEveryRate) {
  struct Case {
    int baud;
    microseconds silence;
    microseconds gap;
  };
  const Case cases[] = {
      {4800, 8021us, 3438us},
      {9600, 4011us, 1719us},
      {19200, 2006us, 860us},
      {38400, 1750us, 750us},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.baud);
    EXPECT_EQ(mt::FrameSilence(c.baud), c.silence);
    EXPECT_EQ(mt::CharacterGap(c.baud), c.gap);
  }
}

}  // namespace
}  // namespace corvane
