// The serial line lent to one job at a time, on a fake port and a manual clock.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fake_serial_port.h"
#include "link/qt/serial_line.h"
#include "manual_scheduler.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// Sends one frame as it begins and is done once it has heard `wanted` bytes.
class RecordingJob : public LineJob {
 public:
  RecordingJob(RequestLine& line, std::string name, std::size_t wanted = 4)
      : line_(line), name_(std::move(name)), wanted_(wanted) {}

  std::string JobName() const override { return name_; }
  void Begin(std::chrono::microseconds) override { line_.Send({0xFF, 0x03}); }
  void Received(std::span<const std::uint8_t> bytes, std::chrono::microseconds) override {
    heard.insert(heard.end(), bytes.begin(), bytes.end());
  }
  void Tick(std::chrono::microseconds now) override { ticks.push_back(now); }
  std::optional<std::chrono::microseconds> NextDue() const override { return due; }
  void PortLost(const std::string& reason) override { lost = reason; }
  bool Done() const override { return heard.size() >= wanted_ || !lost.empty(); }

  Bytes heard;
  std::vector<std::chrono::microseconds> ticks;
  std::optional<std::chrono::microseconds> due;
  std::string lost;

 private:
  RequestLine& line_;
  std::string name_;
  std::size_t wanted_;
};

class SerialLineTest : public ::testing::Test {
 protected:
  SerialLineTest() {
    auto owned = std::make_unique<fakes::FakeSerialPort>(scheduler);
    port = owned.get();
    line = std::make_unique<SerialLine>(std::move(owned), scheduler);
    LineSettings settings;
    settings.PortName = "3";
    line->Apply(settings);
  }

  fakes::ManualScheduler scheduler;
  fakes::FakeSerialPort* port = nullptr;
  std::unique_ptr<SerialLine> line;
};

TEST_F(SerialLineTest, ASecondJobIsRefusedWhileOneHoldsTheLine) {
  RecordingJob test(*line, "the link test");
  RecordingJob readOut(*line, "the read-out");
  line->Lend(test);
  EXPECT_TRUE(port->IsOpen());
  EXPECT_EQ(line->Holder(), &test);

  try {
    line->Lend(readOut);
    FAIL() << "a second job was lent the line";
  } catch (const LineBusy& busy) {
    EXPECT_STREQ(busy.what(),
                 "Cannot start the read-out: the link test holds port 3 until it is done");
  }
  EXPECT_EQ(line->Holder(), &test) << "the refusal leaves the holder alone";
  EXPECT_EQ(port->writes.size(), 1u) << "the refused job sent nothing";

  // Done, the first job gives the line up, and the second one gets it.
  port->Inject({1, 2, 3, 4});
  scheduler.RunUntilIdle();
  EXPECT_FALSE(line->Busy());
  line->Lend(readOut);
  EXPECT_EQ(line->Holder(), &readOut);
  EXPECT_EQ(port->writes.size(), 2u);
}

TEST_F(SerialLineTest, AReturnedOrFailedStartLeavesTheLineFree) {
  RecordingJob cancelled(*line, "the detection");
  line->Lend(cancelled);
  line->Return(cancelled);
  EXPECT_FALSE(line->Busy());

  port->openError = "Cannot open port 3: No such file or directory";
  port->Close();
  RecordingJob next(*line, "the read-out");
  EXPECT_THROW(line->Lend(next), PortError);
  EXPECT_FALSE(line->Busy());
}

TEST_F(SerialLineTest, BytesReachOnlyTheJobHoldingTheLine) {
  RecordingJob first(*line, "the link test", 2);
  RecordingJob second(*line, "the read-out", 8);
  line->Lend(first);
  port->Inject({0x11, 0x12});
  scheduler.RunUntilIdle();
  EXPECT_FALSE(line->Busy());

  // A late reply after the first job is done belongs to nobody.
  port->Inject({0x13});
  scheduler.RunUntilIdle();
  line->Lend(second);
  port->Inject({0x21, 0x22});
  scheduler.RunUntilIdle();

  EXPECT_EQ(first.heard, (Bytes{0x11, 0x12}));
  EXPECT_EQ(second.heard, (Bytes{0x21, 0x22}));
}

TEST_F(SerialLineTest, APortClosingUnderAJobEndsItWithThePortsReason) {
  RecordingJob job(*line, "the read-out");
  RecordingJob bystander(*line, "the EEPROM sequence");
  int closes = 0;
  Subscription closed = line->SubscribePortClose([&] { ++closes; });
  line->Lend(job);
  port->Close();  // as a pulled cable closes it
  scheduler.RunUntilIdle();

  EXPECT_EQ(job.lost, "port 3 closed (the cable was pulled or the device went away)");
  EXPECT_TRUE(bystander.lost.empty());
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(line->Busy());
  EXPECT_FALSE(line->PacerActive());
}

TEST_F(SerialLineTest, SettingsApplyToTheOpenPortAtOnce) {
  RecordingJob job(*line, "the read-out");
  job.due = 5ms;
  line->Lend(job);
  EXPECT_TRUE(line->PacerActive()) << "armed for the job's NextDue";

  LineSettings settings = line->Settings();
  settings.Baud = 9600;
  settings.PortName = "4";
  line->Apply(settings);
  EXPECT_EQ(port->Baud(), 9600) << "the rate changes under the running job";
  EXPECT_EQ(port->PortName(), "3") << "the job keeps the device it opened";

  line->Return(job);
  settings.Rs485 = true;
  line->Apply(settings);
  EXPECT_EQ(port->PortName(), "4");
  EXPECT_TRUE(port->Rs485());
  EXPECT_FALSE(port->IsOpen()) << "closed, so that the next job opens it in RS-485 mode";
  EXPECT_EQ(line->Settings().Baud, 9600);
  EXPECT_TRUE(line->Settings().Rs485);
}

TEST_F(SerialLineTest, TheHoldersTickComesFromTheLine) {
  RecordingJob job(*line, "the read-out");
  job.due = 5ms;
  line->Lend(job);
  scheduler.AdvanceBy(7ms);
  line->Tick();
  ASSERT_EQ(job.ticks.size(), 1u);
  EXPECT_EQ(job.ticks[0], 7ms);
  job.due.reset();
  line->Rearm();
  EXPECT_FALSE(line->PacerActive()) << "nothing due: no timer runs";
}

// A dialog closes the port as it closes; the next job opens it again before
// that close's notice arrives. The notice is old news, not a lost port.
TEST_F(SerialLineTest, TheNoticeOfAnEarlierCloseDoesNotEndTheJobThatReopenedThePort) {
  line->Open();
  line->Close();  // its notice is on its way
  RecordingJob job(*line, "the EEPROM sequence");
  line->Lend(job);
  scheduler.RunUntilIdle();
  EXPECT_TRUE(job.lost.empty()) << job.lost;
  EXPECT_EQ(line->Holder(), &job);
}

// Detection and the EEPROM sequence try rates; whichever way they end (done,
// given back, the port lost), the next job finds the line at the set rate.
TEST_F(SerialLineTest, AJobsOwnRateLastsUntilItGivesTheLineBack) {
  const struct {
    const char* how;
    void (*end)(SerialLine&, fakes::FakeSerialPort&, fakes::ManualScheduler&, LineJob&);
  } endings[] = {
      {"done",
       [](SerialLine&, fakes::FakeSerialPort& port, fakes::ManualScheduler& clock, LineJob&) {
         port.Inject({1, 2, 3, 4});
         clock.RunUntilIdle();
       }},
      {"given back", [](SerialLine& line, fakes::FakeSerialPort&, fakes::ManualScheduler&,
                        LineJob& job) { line.Return(job); }},
      {"port lost",
       [](SerialLine&, fakes::FakeSerialPort& port, fakes::ManualScheduler& clock, LineJob&) {
         port.Close();
         clock.RunUntilIdle();
       }},
  };
  for (const auto& ending : endings) {
    RecordingJob job(*line, "drive detection");
    line->Lend(job);
    line->SetBaud(4800);
    EXPECT_EQ(port->Baud(), 4800) << ending.how;
    ending.end(*line, *port, scheduler, job);
    EXPECT_FALSE(line->Busy()) << ending.how;
    EXPECT_EQ(port->Baud(), 19200) << ending.how;
  }
}

}  // namespace
}  // namespace corvane
