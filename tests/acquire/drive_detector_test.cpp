// Finding the drive by itself, against the in-process virtual drive at every
// rate, with the wire timing of the rate the port runs at.

#include "acquire/drive_detector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "acquire/drive_profiles.h"
#include "manual_scheduler.h"
#include "sim/builtin_profiles.h"
#include "sim/drive_model.h"
#include "sim/fault.h"
#include "sim/virtual_serial_port.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;

// A detection on the manual clock: bytes go to the detector as they arrive,
// its timer is a task posted for NextDue.
struct Detection {
  explicit Detection(sim::DriveSettings settings, const std::string& profile = "qdr-h")
      : port(scheduler,
             std::make_shared<sim::DriveModel>(sim::LoadBuiltinProfile(profile), settings)) {
    data = port.SubscribeData([this](std::span<const std::uint8_t> bytes) {
      Take(detector.OnReceived(bytes, scheduler.Now()));
    });
  }
  DetectionOutcome Run(const DetectionSettings& settings = {}) {
    detector.Start(settings, scheduler.Now());
    PostTick();
    scheduler.RunUntilIdle(std::chrono::hours(1));
    EXPECT_TRUE(outcome.has_value());
    return outcome.value_or(DetectionOutcome{});
  }
  void Take(std::optional<DetectionOutcome> result) {
    if (result && !outcome) outcome = std::move(result);
  }
  void PostTick() {
    scheduler.Post(1ms, [this] {
      if (!detector.Running()) return;
      Take(detector.Tick(scheduler.Now()));
      PostTick();
    });
  }

  fakes::ManualScheduler scheduler;
  sim::VirtualSerialPort port;
  DriveDetector detector{port};
  std::optional<DetectionOutcome> outcome;
  Subscription data;
};

// Every built-in drive at every rate: the rate, the family and the product.
TEST(DriveDetector, FindsEveryBuiltInDriveAtEveryRate) {
  for (const std::string& name : sim::BuiltinProfileNames()) {
    const sim::DriveProfile profile = sim::LoadBuiltinProfile(name);
    for (const int baud : {4800, 9600, 19200, 38400}) {
      SCOPED_TRACE(name + " at " + std::to_string(baud));
      sim::DriveSettings settings;
      settings.LineBaud = baud;
      Detection detection(settings, name);
      const DetectionOutcome found = detection.Run();
      ASSERT_TRUE(found.Found) << found.Message;
      EXPECT_EQ(found.Baud, baud);
      ASSERT_TRUE(found.Family.has_value()) << found.Message;
      EXPECT_EQ(*found.Family, profile.Family);
      EXPECT_FALSE(found.Product.empty());
      EXPECT_EQ(found.Firmware.empty(), profile.Family != DriveFamily::OrsolanQrt410);
      EXPECT_EQ(found.Tried.back(), std::to_string(baud) + " baud: answered");
      // The rates before it, most likely first, heard nothing they could use.
      const std::vector<int> order = DetectionSettings{}.Bauds;
      const auto position = std::find(order.begin(), order.end(), baud) - order.begin();
      EXPECT_EQ(found.Tried.size(), static_cast<std::size_t>(position) + 1);
      EXPECT_TRUE(found.Message.starts_with("Found " + found.Product)) << found.Message;
    }
  }
}

TEST(DriveDetector, NamesTheProductAndFirmwareItFound) {
  sim::DriveSettings settings;
  settings.LineBaud = 9600;
  Detection qdr(settings, "qdr-h");
  EXPECT_EQ(qdr.Run().Product, "Velko QDR-H");
  Detection qrt(settings, "qrt410");
  const DetectionOutcome found = qrt.Run();
  EXPECT_TRUE(found.Product.starts_with("QRT410 Drives(")) << found.Product;
  EXPECT_NE(found.Product.find(found.Firmware + ")"), std::string::npos) << found.Product;
  EXPECT_EQ(found.Message, "Found " + found.Product + " (Orsolan QRT410) on " +
                               qrt.port.PortName() + " at 9600 baud.");
}

// A port with no drive on it ends within seconds, with every rate it tried.
TEST(DriveDetector, SilentPortEndsInSecondsAndSaysWhatItTried) {
  sim::DriveSettings settings;
  settings.Faults = {sim::ParseFault("no-reply")};
  Detection detection(settings);
  const auto start = detection.scheduler.Now();
  const DetectionOutcome result = detection.Run();
  EXPECT_FALSE(result.Found);
  EXPECT_LT(detection.scheduler.Now() - start, 5s);
  EXPECT_EQ(result.Tried, (std::vector<std::string>{
                              "19200 baud: no reply",
                              "9600 baud: no reply",
                              "38400 baud: no reply",
                              "4800 baud: no reply",
                          }));
  EXPECT_TRUE(result.Message.starts_with("No drive answered at station FF on ")) << result.Message;
  EXPECT_FALSE(detection.detector.TrafficLines().empty());
}

}  // namespace
}  // namespace corvane
