// The Windows serial port under Wine. The conversation with a virtual drive
// runs when CORVANE_TEST_COM_PORT names a COM port that leads to one
// (tests/link/wine_com_link sets that up); it is skipped otherwise.

#include "link/win/com_port.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "link/com_names.h"
#include "link/frames.h"
#include "link/win/com_port_list.h"

namespace corvane {
namespace {

// The owner's thread for the test: tasks queue up from any thread and run when
// the test pumps them.
class TaskQueue {
 public:
  ComPort::PostFunction Poster() {
    return [this](std::function<void()> task) {
      {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
      }
      ready_.notify_one();
    };
  }

  // Runs tasks until done() holds; false when it still does not after a
  // generous bound (a hang guard, not a timing check).
  bool RunUntil(const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      std::unique_lock lock(mutex_);
      if (!ready_.wait_until(lock, giveUp, [this] { return !tasks_.empty(); })) return false;
      auto task = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      task();
    }
    return true;
  }

  void RunPending() {
    for (;;) {
      std::unique_lock lock(mutex_);
      if (tasks_.empty()) return;
      auto task = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      task();
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
};

std::string OpenFailure(const std::string& name, bool rs485 = false) {
  TaskQueue queue;
  ComPort port(queue.Poster());
  port.SetPortName(name);
  port.SetRs485(rs485);
  try {
    port.Open();
  } catch (const PortError& error) {
    return error.what();
  }
  return "opened";
}

TEST(ComPortTest, OpenFailuresNameThePortAndSayWhy) {
  EXPECT_EQ(OpenFailure("0"), "Cannot open port 0: no port chosen");
  const std::string missing = OpenFailure("243");
  EXPECT_EQ(missing.rfind("Cannot open port 243 (COM243): no such port", 0), 0u) << missing;
  const std::string named = OpenFailure("COM244");
  EXPECT_EQ(named.rfind("Cannot open port COM244: no such port", 0), 0u) << named;

  TaskQueue queue;
  ComPort port(queue.Poster());
  port.SetPortName("243");
  try {
    port.PutBlock({0x01});
    ADD_FAILURE() << "a closed port took a write";
  } catch (const PortError& error) {
    EXPECT_EQ(std::string(error.what()), "Cannot write to port 243 (COM243): the port is not open");
  }
  EXPECT_FALSE(port.IsOpen());
}

// Wine lists the COM ports of its prefix; whatever the system has, each port
// comes once, by number, and opens by the name listed.
TEST(ComPortTest, ThePortListComesFromTheSystemInPortOrder) {
  const auto ports = SystemComPorts();
  for (std::size_t i = 0; i < ports.size(); ++i) {
    EXPECT_FALSE(ports[i].Name.empty());
    EXPECT_EQ(ComDevicePath(ports[i].Name), "\\\\.\\" + ports[i].Name);
    if (i > 0) {
      EXPECT_TRUE(ComNameLess(ports[i - 1].Name, ports[i].Name)) << ports[i].Name;
    }
  }
  for (const auto& port : ports)
    std::printf("%s: %s\n", port.Name.c_str(), port.FriendlyName.c_str());
}

const char* TestComPort() {
  return std::getenv("CORVANE_TEST_COM_PORT");
}

TEST(ComPortTest, LinkTestReachesTheVirtualDriveThroughWinesComPort) {
  if (TestComPort() == nullptr) GTEST_SKIP() << "CORVANE_TEST_COM_PORT is not set";
  TaskQueue queue;
  ComPort port(queue.Poster());
  port.SetPortName(TestComPort());
  port.SetBaud(19200);
  std::vector<std::uint8_t> received;
  int closes = 0;
  const auto data = port.SubscribeData([&](std::span<const std::uint8_t> bytes) {
    received.insert(received.end(), bytes.begin(), bytes.end());
  });
  const auto closed = port.SubscribePortClose([&] { ++closes; });

  port.Open();
  ASSERT_TRUE(port.IsOpen());
  SendCommandFrame(port, "FF0321010002");
  ASSERT_TRUE(queue.RunUntil([&] { return received.size() >= 9 || closes > 0; }))
      << received.size() << " bytes";
  ASSERT_EQ(closes, 0) << port.FailureReason();
  // Station FF, function 03, 4 bytes of registers, then the CRC.
  ASSERT_EQ(received.size(), 9u);
  EXPECT_EQ(received[0], 0xFF);
  EXPECT_EQ(received[1], 0x03);
  EXPECT_EQ(received[2], 0x04);
  EXPECT_EQ((received[7] << 8) | received[8], Crc16(received.data(), 7));

  // Closing reports once, later; the port opens again and talks again.
  port.Close();
  EXPECT_FALSE(port.IsOpen());
  EXPECT_EQ(closes, 0);  // posted, not raised inside Close
  queue.RunPending();
  EXPECT_EQ(closes, 1);

  received.clear();
  port.Open();
  SendCommandFrame(port, "FF0321010002");
  ASSERT_TRUE(queue.RunUntil([&] { return received.size() >= 9; }));
  EXPECT_EQ(received[0], 0xFF);
  port.Close();
  queue.RunPending();
  EXPECT_EQ(closes, 2);
}

}  // namespace
}  // namespace corvane
