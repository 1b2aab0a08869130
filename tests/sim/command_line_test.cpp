// corvane-drive-sim's command line.

#include <gtest/gtest.h>

#include "sim/sim_options.h"

namespace corvane::sim {
namespace {

// Both spellings are mixed here, --opt value and --opt=value; --fault may repeat and keeps the
// order given, so Faults[1] is the second fault.
TEST(SimOptions, ReadsEveryOptionInBothSpellings) {
  const SimOptions options =
      ParseSimOptions({"--profile", "qdr-k", "--baud=9600", "--turnaround-ms", "7", "--fault",
                       "bad-crc@2", "--fault=disconnect-after=4", "--verbose", "--exit-with-parent",
                       "--jitter-ms", "5", "--seed=42", "--echo", "--usb-latency-ms", "16"});
  EXPECT_EQ(options.Profile, "qdr-k");
  EXPECT_EQ(options.Drive.LineBaud, 9600);
  // Millisecond options are stored as chrono durations.
  EXPECT_EQ(options.Drive.Turnaround, std::chrono::milliseconds(7));
  ASSERT_EQ(options.Drive.Faults.size(), 2u);
  EXPECT_EQ(FaultText(options.Drive.Faults[1]), "disconnect-after=4");
  EXPECT_TRUE(options.Verbose);
  EXPECT_TRUE(options.ExitWithParent);
  EXPECT_EQ(options.Drive.Jitter, std::chrono::milliseconds(5));
  EXPECT_EQ(options.Drive.JitterSeed, 42u);
  EXPECT_TRUE(options.Drive.Echo);
  EXPECT_EQ(options.Drive.UsbLatency, std::chrono::milliseconds(16));
  // The rough-line flags stay off unless they are named.
  EXPECT_FALSE(options.Drive.NoiseBeforeReply || options.Drive.DamagedEcho ||
               options.Drive.StrayByte);

  const SimOptions noisy =
      ParseSimOptions({"--profile", "p", "--noise-before-reply", "--damaged-echo", "--stray-byte"});
  EXPECT_TRUE(noisy.Drive.NoiseBeforeReply);
  EXPECT_TRUE(noisy.Drive.DamagedEcho);
  // --damaged-echo also turns Echo on.
  EXPECT_TRUE(noisy.Drive.Echo) << "a damaged echo is an echo";
  EXPECT_TRUE(noisy.Drive.StrayByte);
  // A flag that is given a value is refused.
  EXPECT_THROW(ParseSimOptions({"--profile", "p", "--stray-byte=1"}), std::invalid_argument);

  const SimOptions defaults = ParseSimOptions({"--profile", "x.profile"});
  EXPECT_EQ(defaults.Drive.LineBaud, 19200);
  EXPECT_EQ(defaults.Drive.Turnaround, kDefaultTurnaround);
  EXPECT_FALSE(defaults.ExitWithParent) << "opt-in";
  EXPECT_EQ(defaults.Drive.Jitter, std::chrono::microseconds(0));
  EXPECT_EQ(defaults.Drive.JitterSeed, kDefaultJitterSeed);
  EXPECT_FALSE(defaults.Drive.Echo);
  EXPECT_EQ(defaults.Drive.UsbLatency, std::chrono::microseconds(0));
  // --list-profiles is accepted without a profile, unlike every other option set.
  EXPECT_TRUE(ParseSimOptions({"--list-profiles"}).ListProfiles);
  // A rate of 0 is accepted, while 20 is refused below.
  EXPECT_EQ(ParseSimOptions({"--profile=p", "--baud", "0"}).Drive.LineBaud, 0);
}

TEST(SimOptions, RejectsBadArgumentsSayingWhich) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{}, "--profile NAME|PATH is required"},
      {{"--profile"}, "--profile needs a value"},
      {{"--profile", "p", "--baud", "fast"}, "--baud needs a whole number"},
      {{"--profile", "p", "--baud", "20"}, "--baud needs 0"},
      {{"--profile", "p", "--turnaround-ms", "-1"}, "--turnaround-ms needs a whole number"},
      {{"--profile", "p", "--echo=yes"}, "--echo takes no value"},
      {{"--profile", "p", "--jitter-ms"}, "--jitter-ms needs a value"},
      {{"--profile", "p", "--seed", "-1"}, "--seed needs a whole number from 0 to 4294967295"},
      {{"--profile", "p", "--usb-latency-ms", "16ms"}, "--usb-latency-ms needs a whole number"},
      {{"--profile", "p", "--fault", "slow"}, "bad fault 'slow'"},
      {{"--profile", "p", "--verbose=yes"}, "--verbose takes no value"},
      {{"--profile", "p", "--exit-with-parent=1"}, "--exit-with-parent takes no value"},
      {{"--profile", "p", "extra"}, "unknown argument 'extra'"},
  };
  // Each case matches only part of the message, so the text may go on, as with the ranges named
  // after --baud needs.
  for (const auto& c : cases) {
    try {
      ParseSimOptions(c.args);
      ADD_FAILURE() << "accepted: " << c.says;
    } catch (const std::invalid_argument& error) {
      EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
    }
  }
}

// Each rough-line option at the edges of its range: the last value in is taken,
// the first one out is refused with the option and its range named.
TEST(SimOptions, TakesLineTimesUpToTheirLimitsAndNoFurther) {
  struct Case {
    const char* Option;
    const char* Value;
    // Null marks a value inside the range; otherwise this is the whole error text.
    const char* Says;  // nullptr: accepted
  } cases[] = {
      {"--turnaround-ms", "1000", nullptr},
      {"--turnaround-ms", "10000", nullptr},
      {"--turnaround-ms", "10001",
       "--turnaround-ms needs a whole number from 0 to 10000, not '10001'"},
      {"--jitter-ms", "0", nullptr},
      {"--jitter-ms", "1000", nullptr},
      {"--jitter-ms", "1001", "--jitter-ms needs a whole number from 0 to 1000, not '1001'"},
      {"--usb-latency-ms", "0", nullptr},
      {"--usb-latency-ms", "255", nullptr},
      {"--usb-latency-ms", "256", "--usb-latency-ms needs a whole number from 0 to 255, not '256'"},
      {"--seed", "0", nullptr},
      {"--seed", "4294967295", nullptr},
      {"--seed", "4294967296",
       "--seed needs a whole number from 0 to 4294967295, not '4294967296'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Option) + " " + c.Value);
    const std::vector<std::string> args{"--profile", "p", c.Option, c.Value};
    if (c.Says == nullptr) {
      EXPECT_NO_THROW(ParseSimOptions(args));
      continue;
    }
    try {
      ParseSimOptions(args);
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& error) {
      // Equality, not a substring: the option, its range and the rejected value are all pinned.
      EXPECT_EQ(std::string(error.what()), c.Says);
    }
  }
  // 1000 ms must equal one second, which checks the unit as well as the number.
  EXPECT_EQ(ParseSimOptions({"--profile", "p", "--turnaround-ms", "1000"}).Drive.Turnaround,
            std::chrono::seconds(1));
  // The largest 32-bit unsigned value is kept whole, while one past it is refused above.
  EXPECT_EQ(ParseSimOptions({"--profile", "p", "--seed", "4294967295"}).Drive.JitterSeed,
            4294967295u);
}

}  // namespace
}  // namespace corvane::sim
