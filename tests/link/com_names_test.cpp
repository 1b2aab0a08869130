/*
 * Tests the name helpers for Windows COM ports. They cover turning typed text into a device path
 * and back into a display name, ordering port lists, wording an open failure from a system error
 * code and its message, and reading USB vendor and product ids out of a hardware id. Each test
 * runs a table of inputs through one free function.
 */
#include "link/com_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace corvane {
namespace {

TEST(ComNamesTest, PortTextsOpenTheDevicePathThatReachesEveryComPort) {
  const struct {
    const char* Text;
    const char* Path;
  } cases[] = {
      {"1", "\\\\.\\COM1"},
      {"5", "\\\\.\\COM5"},
      {"12", "\\\\.\\COM12"},  // COM10 and above open only in this form
      {"007", "\\\\.\\COM7"},
      {"COM3", "\\\\.\\COM3"},
      {"com256", "\\\\.\\COM256"},
      {"\\\\.\\COM20", "\\\\.\\COM20"},
      {"CNCA0", "\\\\.\\CNCA0"},
      {"COMX", "\\\\.\\COMX"},
      {"0", ""},
      {"COM0", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ComDevicePath(c.Text), c.Path) << c.Text;
  }
  EXPECT_EQ(ComDisplayName("\\\\.\\COM12"), "COM12");
  EXPECT_EQ(ComDisplayName("COM3"), "COM3");
}

TEST(ComNamesTest, PortListsGoByPortNumber) {
  std::vector<std::string> names = {"COM10", "CNCA0", "COM2", "COM1", "COM02x", "COM9"};
  // COM plus a plain number sorts by that number, so COM10 follows COM9. Names that are not COM
  // and a plain number, such as CNCA0 and COM02x, come after them.
  std::sort(names.begin(), names.end(), ComNameLess);
  EXPECT_EQ(names, (std::vector<std::string>{"COM1", "COM2", "COM9", "COM10", "CNCA0", "COM02x"}));
}

TEST(ComNamesTest, OpenFailuresAreSaidInTheUsersWords) {
  const struct {
    std::uint32_t Code;
    const char* Says;
  } cases[] = {
      {2, "no such port"},                      // file not found
      {3, "no such port"},                      // path not found
      {123, "no such port"},                    // a name the system cannot take
      {5, "in use by another program"},         // access denied
      {32, "in use by another program"},        // sharing violation
      {31, "unplugged"},                        // device does not function
      {1167, "unplugged"},                      // device not connected
      {1450, "Insufficient system resources"},  // the system's own words
  };
  for (const auto& c : cases) {
    // Every code gets the same system message. Only a code with no wording of its own uses it,
    // with the trailing period and line break dropped.
    EXPECT_NE(ComOpenFailureReason(c.Code, "Insufficient system resources.\r\n").find(c.Says),
              std::string::npos)
        << c.Code << ": " << ComOpenFailureReason(c.Code, "Insufficient system resources.\r\n");
  }
  EXPECT_EQ(ComOpenFailureReason(1450, "Insufficient system resources.\r\n"),
            "Insufficient system resources");
  // An unknown code with an empty message falls back to naming the number.
  EXPECT_EQ(ComOpenFailureReason(9999, ""), "system error 9999");
}

TEST(ComNamesTest, UsbIdsComeFromTheHardwareIdOfEveryDriverStyle) {
  const struct {
    const char* HardwareId;
    std::optional<std::pair<std::uint16_t, std::uint16_t>> Ids;
  } cases[] = {
      {"USB\\VID_0403&PID_6001&REV_0600", std::pair{0x0403, 0x6001}},
      {"FTDIBUS\\VID_0403+PID_6015+DK0ABCDEA\\0000", std::pair{0x0403, 0x6015}},
      {"usb\\vid_067b&pid_2303", std::pair{0x067B, 0x2303}},
      {"ACPI\\PNP0501", std::nullopt},         // a motherboard port: no USB ids
      {"USB\\VID_04&PID_6001", std::nullopt},  // cut short
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto ids = UsbIdsOfHardwareId(c.HardwareId);
    // Ids are found with either & or + between fields and in either letter case. A vendor field
    // shorter than four digits gives no ids.
    ASSERT_EQ(ids.has_value(), c.Ids.has_value()) << c.HardwareId;
    if (ids) {
      EXPECT_EQ(ids->Vendor, c.Ids->first) << c.HardwareId;
      EXPECT_EQ(ids->Product, c.Ids->second) << c.HardwareId;
    }
  }
}

}  // namespace
}  // namespace corvane
