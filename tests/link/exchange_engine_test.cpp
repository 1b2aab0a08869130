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
    // What a caller branches on; the reason is its text.
    ExchangeFailure failure = ExchangeFailure::None;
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
      {"nothing", [](EngineRig&, int) {}, ExchangeStatus::Failed, 3, "no reply",
       ExchangeFailure::NoReply},
      {"only the echo", [&](EngineRig& r, int) { r.Deliver(mt::WireTime(8, r.baud), kRequest); },
       ExchangeStatus::Failed, 3, "no reply", ExchangeFailure::NoReply},
      {"always truncated", [&](EngineRig& r, int) { r.Answer(Part(reply, 0, 6)); },
       ExchangeStatus::Failed, 3, "incomplete reply (6 bytes)", ExchangeFailure::IncompleteReply},
      {"always bad CRC", [&](EngineRig& r, int) { r.Answer(badCrc); }, ExchangeStatus::Failed, 3,
       "bad CRC", ExchangeFailure::BadCrc},
      {"always another station", [&](EngineRig& r, int) { r.Answer(foreign); },
       ExchangeStatus::Failed, 3, "wrong station", ExchangeFailure::WrongStation},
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
      EXPECT_EQ(outcome->Failure, c.failure);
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

// What a noisy line puts before the reply is set aside, and the reply is found
// behind it, however late within the time-out it follows and however the
// bytes are handed over: one send, one line for what was set aside.
TEST(ExchangeEngine, TheReplyIsFoundBehindNoiseADamagedEchoOrAStrayByte) {
  const Bytes reply = ReadReply();
  Bytes damagedEcho = kRequest;
  damagedEcho.back() ^= 0x53;
  const auto glued = [](Bytes first, const Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
  };
  struct Case {
    const char* name;
    std::function<void(EngineRig&)> line;
  };
  const Case cases[] = {
      {"a damaged echo, the reply 30 ms later",
       [&](EngineRig& r) {
         r.Deliver(mt::WireTime(8, r.baud), damagedEcho);
         r.Answer(reply, 30ms);
       }},
      {"a damaged echo and the reply in one USB piece",
       [&](EngineRig& r) { r.Answer(glued(damagedEcho, reply), 16ms); }},
      {"a stray FF as the transmitter switches on",
       [&](EngineRig& r) { r.Answer(glued({0xFF}, reply)); }},
      {"a stray 00 as the transmitter switches on, alone",
       [&](EngineRig& r) {
         r.Deliver(mt::WireTime(8, r.baud) + 2ms, {0x00});
         r.Answer(reply, 200ms);
       }},
      {"noise in 16 ms pieces, the reply cut across them",
       [&](EngineRig& r) {
         const Bytes all = glued({0x3C, 0xFF, 0x03}, reply);
         r.Deliver(16ms, Part(all, 0, 5));
         r.Deliver(32ms, Part(all, 5, 9));
         r.Deliver(48ms, Part(all, 9, all.size()));
       }},
  };
  for (const int baud : mt::kSupportedBauds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(baud));
      EngineRig rig(baud, {300ms, 2});
      rig.onSend = [&](int) { c.line(rig); };
      const auto outcome = rig.Read();
      ASSERT_TRUE(outcome);
      ASSERT_EQ(outcome->Status, ExchangeStatus::Reply) << outcome->Reason;
      EXPECT_EQ(outcome->Frame, reply);
      EXPECT_EQ(rig.line.sent.size(), 1u) << "nothing was sent into the reply";
      const auto& entries = rig.engine.Traffic().Entries();
      EXPECT_EQ(
          std::count_if(entries.begin(), entries.end(),
                        [](const TrafficEntry& e) { return e.Result == "noise before the reply"; }),
          1);
    }
  }
}

// A line that brings only noise fails as a noisy line, not as another station,
// and each repeat waits for the time-out and the quiet after it.
TEST(ExchangeEngine, ALineOfNoiseFailsAsNoiseAndRepeatsOnlyAfterTheTimeOut) {
  for (const int baud : mt::kSupportedBauds) {
    SCOPED_TRACE(baud);
    EngineRig rig(baud, {300ms, 2});
    rig.onSend = [&](int) {
      rig.Deliver(mt::WireTime(8, rig.baud) + 1ms, {0x01, 0x00, 0xFF, 0x7E, 0x03});
      rig.Deliver(mt::WireTime(8, rig.baud) + 20ms, {0x00, 0xFF, 0x03, 0x06});
    };
    const auto outcome = rig.Read();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->Status, ExchangeStatus::Failed);
    EXPECT_EQ(outcome->Attempts, 3);
    EXPECT_TRUE(outcome->Reason.starts_with("noise on the line")) << outcome->Reason;
    ASSERT_EQ(rig.sendTimes.size(), 3u);
    for (std::size_t k = 1; k < rig.sendTimes.size(); ++k) {
      EXPECT_GE(rig.sendTimes[k] - rig.sendTimes[k - 1],
                mt::WireTime(8 + 11, baud) + 300ms + mt::QuietAfterTimeout(300ms, baud));
    }
  }
}

// A drive a little slower than the time-out: its reply, beginning just after
// it, is heard whole and answers the read; no request goes out while a reply
// is on the wire (a collision on a two-wire bus), and the next read is never
// answered by a late reply to this one.
TEST(ExchangeEngine, AReplyBeginningJustAfterTheTimeOutIsHeardWholeAndNeverSentInto) {
  const Bytes first = ReadReply();
  const Bytes second = CompleteFrame("FF0306000800050001").Bytes;
  struct Case {
    microseconds beyond;
    int attempts;
  };
  // A reply within the quiet after the time-out answers the first attempt; one
  // later answers the repeat, whose own reply is then waited out.
  const Case cases[] = {{5ms, 1}, {10ms, 1}, {50ms, 2}};
  for (const int baud : {19200, 38400}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.beyond.count()) + " us after the time-out at " +
                   std::to_string(baud));
      EngineRig rig(baud, {300ms, 2});
      std::vector<std::pair<microseconds, microseconds>> onWire;  // replies, start to end
      const Bytes* answer = &first;
      rig.onSend = [&](int) {
        const microseconds end =
            rig.now + mt::WireTime(8, baud) + 300ms + c.beyond + mt::WireTime(11, baud);
        onWire.push_back({end - mt::WireTime(11, baud), end});
        rig.Deliver(end - rig.now, *answer);
      };
      const auto outcome = rig.Read();
      ASSERT_TRUE(outcome && outcome->Ok()) << (outcome ? outcome->Reason : "");
      EXPECT_EQ(outcome->Attempts, c.attempts);
      answer = &second;
      std::vector<microseconds> sends = rig.sendTimes;
      const auto next = rig.Read();
      ASSERT_TRUE(next && next->Ok());
      EXPECT_EQ(next->Reply.Registers[0], 0x0008) << "a late reply was taken for this one";
      sends.insert(sends.end(), rig.sendTimes.begin(), rig.sendTimes.end());
      for (const microseconds sent : sends) {
        for (const auto& [start, end] : onWire) {
          EXPECT_FALSE(sent < end && start < sent + mt::WireTime(8, baud))
              << "a request sent at " << sent.count() << " us collides with a reply";
        }
      }
    }
  }
}

// A write's reply repeats the request: when one comes just after the time-out
// and answers the repeat, the repeat's own reply, a second copy, is its late
// reply and not an adapter's echo: the next write is answered too.
TEST(ExchangeEngine, AWritesLateReplyIsNotTakenForAnEcho) {
  const auto write = [](std::uint16_t value) {
    const Bytes frame = CompleteFrame("FF067110" + IntToRadixText(value, 16, 4)).Bytes;
    return Transaction{frame, ExpectedReply::WriteRegister(0x7110, value), "dlen_in"};
  };
  EngineRig rig(38400, {300ms, 2});
  for (const std::uint16_t value : {4, 5, 6}) {
    SCOPED_TRACE(value);
    const Transaction transaction = write(value);
    rig.onSend = [&](int) { rig.Answer(transaction.Request, 350ms); };
    const auto outcome = rig.Exchange(transaction);
    ASSERT_TRUE(outcome && outcome->Ok()) << (outcome ? outcome->Reason : "");
    EXPECT_EQ(outcome->Attempts, 2);
  }
  EXPECT_FALSE(rig.engine.EchoSeen());
}

// Replies that keep coming just after the time-out and are spoiled (cut by a
// repeat on a real bus): the failure says so, with the time the drive took
// and the time-out, not "incomplete reply".
TEST(ExchangeEngine, RepliesThatKeepComingAfterTheTimeOutAreNamedInTheFailure) {
  EngineRig rig(19200, {300ms, 2});
  rig.onSend = [&](int) {
    rig.Deliver(mt::WireTime(8, 19200) + mt::WireTime(11, 19200) + 300ms + 30ms,
                Part(ReadReply(), 0, 6));
  };
  const auto outcome = rig.Read();
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->Status, ExchangeStatus::Failed);
  EXPECT_TRUE(outcome->Reason.starts_with("replies come after the time-out (the drive took 3"))
      << outcome->Reason;
  EXPECT_NE(outcome->Reason.find("--timeout is 300 ms"), std::string::npos) << outcome->Reason;
}

// Busy (06) and acknowledge (05) mean "ask again later": the request is
// repeated after a pause, within the retries, and the traffic log says why;
// every other exception is the drive's final answer.
TEST(ExchangeEngine, ABusyDriveIsAskedAgainAfterAPause) {
  const Bytes reply = ReadReply();
  const Bytes busy = CompleteFrame("FF8306").Bytes;
  const Bytes acknowledge = CompleteFrame("FF8305").Bytes;
  const Bytes failure = CompleteFrame("FF8304").Bytes;
  struct Case {
    const char* name;
    std::function<Bytes(int attempt)> answer;
    ExchangeStatus status;
    int attempts;
    std::string reason;
    ExchangeFailure failure = ExchangeFailure::None;
  };
  const Case cases[] = {
      {"busy once", [&](int a) { return a == 1 ? busy : reply; }, ExchangeStatus::Reply, 2, ""},
      {"busy twice", [&](int a) { return a < 3 ? busy : reply; }, ExchangeStatus::Reply, 3, ""},
      {"acknowledge once", [&](int a) { return a == 1 ? acknowledge : reply; },
       ExchangeStatus::Reply, 2, ""},
      {"busy on every attempt", [&](int) { return busy; }, ExchangeStatus::Failed, 3,
       "the drive stayed busy (exception 06 (server device busy))", ExchangeFailure::DriveBusy},
      {"device failure", [&](int a) { return a == 1 ? failure : reply; }, ExchangeStatus::Exception,
       1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineRig rig(38400, {300ms, 2});
    std::vector<microseconds> answeredAt;
    rig.onSend = [&](int attempt) {
      const Bytes bytes = c.answer(attempt);
      rig.Answer(bytes);
      answeredAt.push_back(rig.now + mt::WireTime(8, 38400) + 3ms +
                           mt::WireTime(bytes.size(), 38400));
    };
    const auto outcome = rig.Read();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->Status, c.status);
    EXPECT_EQ(outcome->Attempts, c.attempts);
    EXPECT_EQ(outcome->Reason, c.reason);
    EXPECT_EQ(outcome->Failure, c.failure);
    for (std::size_t k = 1; k < rig.sendTimes.size(); ++k) {
      EXPECT_EQ(rig.sendTimes[k], answeredAt[k - 1] + mt::BusyPause(300ms)) << "the pause";
    }
    const auto& entries = rig.engine.Traffic().Entries();
    const auto said = std::count_if(entries.begin(), entries.end(), [](const TrafficEntry& e) {
      return e.Result.find("asked again") != std::string::npos;
    });
    EXPECT_EQ(said, c.status == ExchangeStatus::Exception ? 0 : c.attempts - 1);
  }
}

// A byte that starts no frame (a stray 00 or FF as a transmitter switches
// off) costs the next request the frame silence, not the time-out.
TEST(ExchangeEngine, AStrayByteAfterAReplyCostsOnlyTheFrameSilence) {
  for (const int baud : mt::kSupportedBauds) {
    for (const std::uint8_t stray : {0x00, 0xFF}) {
      for (const bool samePiece : {true, false}) {
        SCOPED_TRACE(std::to_string(baud) + (samePiece ? " glued " : " alone ") +
                     std::to_string(stray));
        EngineRig rig(baud);
        microseconds lastByte{0};
        rig.onSend = [&](int) {
          const microseconds end = mt::WireTime(8, baud) + 3ms + mt::WireTime(11, baud);
          if (samePiece) {
            Bytes both = ReadReply();
            both.push_back(stray);
            rig.Deliver(end + mt::CharacterTime(baud), both);
          } else {
            rig.Deliver(end, ReadReply());
            rig.Deliver(end + mt::CharacterTime(baud), {stray});
          }
          lastByte = rig.now + end + mt::CharacterTime(baud);
        };
        ASSERT_TRUE(rig.Read()->Ok());
        rig.onSend = [&](int) { rig.Answer(ReadReply()); };
        ASSERT_TRUE(rig.Read()->Ok());
        ASSERT_EQ(rig.sendTimes.size(), 1u);
        EXPECT_EQ(rig.sendTimes[0], lastByte + mt::FrameSilence(baud));
      }
    }
  }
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
