// A USB adapter's latency timer as the system shows it, and what the user is
// told about a line: the timer's fix with the file to write, the echo.

#include "link/line_report.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace corvane {
namespace {

namespace fs = std::filesystem;

// A sysfs tree of its own under the system's temporary folder.
class SysfsTree : public ::testing::Test {
 protected:
  SysfsTree() {
    root = fs::temp_directory_path() /
           ("corvane-sysfs-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root);
  }
  ~SysfsTree() override { fs::remove_all(root); }

  // relative with '/' between its parts; the path as the system spells it
  // (on Windows with backslashes, as the reader builds it).
  fs::path Put(const fs::path& relative, const std::string& text) {
    const fs::path file = (root / relative).make_preferred();
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
    return file;
  }

  fs::path root;
};

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + '\n';
  return text;
}

TEST_F(SysfsTree, LatencyTimerAboveOneMillisecondIsReportedWithItsFix) {
  const fs::path file = Put("bus/usb-serial/devices/ttyUSB0/latency_timer", "16\n");
  const LatencyTimer timer = ReadLatencyTimer(root, "ttyUSB0");
  ASSERT_EQ(timer.Ms, 16);
  EXPECT_EQ(timer.Path, file.string());

  LineReport report;
  report.LatencyTimerMs = timer.Ms;
  report.LatencyTimerPath = timer.Path;
  const std::string notes = Joined(LineNotes(report, false));
  EXPECT_NE(notes.find("16 ms"), std::string::npos) << notes;
  EXPECT_NE(notes.find("echo 1 | sudo tee " + file.string() + "\n"), std::string::npos) << notes;
}

TEST_F(SysfsTree, TimerIsFoundThroughTheTtyClassToo) {
  const fs::path file = Put("class/tty/ttyUSB3/device/latency_timer", "2");
  const LatencyTimer timer = ReadLatencyTimer(root, "ttyUSB3");
  EXPECT_EQ(timer.Ms, 2);
  EXPECT_EQ(timer.Path, file.string());
}

TEST_F(SysfsTree, TimerOfOneMillisecondOrUnknownSaysNothing) {
  Put("bus/usb-serial/devices/ttyUSB0/latency_timer", "1\n");
  Put("bus/usb-serial/devices/ttyUSB1/latency_timer", "garbage\n");
  struct Case {
    const char* tty;
    std::optional<int> ms;
  };
  for (const Case& c :
       {Case{"ttyUSB0", 1}, Case{"ttyUSB1", std::nullopt}, Case{"ttyS0", std::nullopt},
        Case{"", std::nullopt}, Case{"../ttyUSB0", std::nullopt}}) {
    SCOPED_TRACE(c.tty);
    const LatencyTimer timer = ReadLatencyTimer(root, c.tty);
    EXPECT_EQ(timer.Ms, c.ms);
    LineReport report;
    report.LowLatency = false;
    report.LatencyTimerMs = timer.Ms;
    report.LatencyTimerPath = timer.Path;
    EXPECT_EQ(Joined(LineNotes(report, false)), "");
    const std::string facts = Joined(LineFacts(report));
    EXPECT_NE(facts.find(c.ms ? "latency timer: 1 ms" : "latency timer: unknown"),
              std::string::npos)
        << facts;
  }
}

TEST(LineNotes, AnEchoingLineIsNamed) {
  EXPECT_EQ(Joined(LineNotes({}, true)),
            "This line echoes what is sent (the echoes were set aside).\n");
  EXPECT_EQ(Joined(LineNotes({}, false)), "");
}

}  // namespace
}  // namespace corvane
