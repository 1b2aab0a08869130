// A read-out started with the wrong drive family: the drive's refusal (or an
// identification the family cannot use) makes the sequencer ask the other
// families' identification requests, and the failure names the family the
// drive answers as. Faults of the line, and failures once a parameter has been
// read, stop without asking.

#include <gtest/gtest.h>

#include "acquire/family_probe.h"
#include "acquire/read_out_sequencer.h"
#include "base/drive_family.h"
#include "link/traffic_log.h"
#include "reply_bytes.h"
#include "sim/builtin_profiles.h"
#include "sim/fault.h"
#include "virtual_read_out.h"

namespace corvane {
namespace {

using acquiretest::VirtualReadOut;

constexpr int kBaud = 19200;
constexpr DriveFamily kFamilies[] = {DriveFamily::VelkoQdr, DriveFamily::OrsolanQrt410,
                                     DriveFamily::OrsolanHlw620, DriveFamily::LumetPx};

// Says which family the hint was given for, so the test sees the hook's argument.
std::string AdviceFor(DriveFamily family) {
  return "advice for family " + std::to_string(static_cast<int>(family));
}

sim::DriveSettings WithFaults(std::vector<std::string> texts) {
  sim::DriveSettings settings;
  for (const auto& text : texts) settings.Faults.push_back(sim::ParseFault(text));
  return settings;
}

std::vector<std::string> Steps(const TrafficLog& log) {
  std::vector<std::string> lines;
  for (const auto& entry : log.Entries()) {
    lines.push_back((entry.Direction == TrafficDirection::Request ? "> " : "< ") + entry.Step +
                    " " + entry.Result);
  }
  return lines;
}

std::size_t Requests(const TrafficLog& log) {
  std::size_t count = 0;
  for (const auto& entry : log.Entries()) count += entry.Direction == TrafficDirection::Request;
  return count;
}

bool IsQdr(const std::string& profile) {
  return profile.starts_with("qdr-");
}

TEST(WrongFamily, AReplyPassesOnlyForAFamilyThatCanUseIt) {
  struct Case {
    DriveFamily family;
    std::vector<std::uint16_t> identification;
    bool passes;
  };
  const Case cases[] = {
      {DriveFamily::VelkoQdr, {0x0400, 0x000B, 0x0251}, true},   // series W, 11 groups
      {DriveFamily::VelkoQdr, {0x0900, 0x0002, 0x0100}, true},   // code 9: no series, still QDR
      {DriveFamily::VelkoQdr, {0x0A00, 0x0000, 0x0100}, false},  // no series digit
      // PX sends the same request: it passes only where the QDR reading fails.
      {DriveFamily::LumetPx, {0x0A00, 0x0000, 0x0100}, true},
      {DriveFamily::LumetPx, {0x0400, 0x000B, 0x0251}, false},
      {DriveFamily::OrsolanQrt410, {0x0410, 105, 9, 0}, true},
      {DriveFamily::OrsolanQrt410, {0x0410, 105, 0, 0}, false},  // 0 - 1 groups: 255
      {DriveFamily::OrsolanHlw620, {0x0207, 0x0008}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(FamilyName(c.family)) + " " + std::to_string(c.identification[0]));
    EXPECT_EQ(AnswersAs(c.family, c.identification), c.passes);
  }
}

TEST(WrongFamily, EveryPairingOfFamilyAndBuiltinProfileNamesTheDrivesFamily) {
  for (const std::string& name : sim::BuiltinProfileNames()) {
    for (const DriveFamily chosen : kFamilies) {
      VirtualReadOut r(name, kBaud);
      const DriveFamily actual = r.profile.Family;
      SCOPED_TRACE(name + " read as " + std::string(FamilyName(chosen)));
      r.Run(kBaud, chosen, AdviceFor);
      // Two pairings read without a fault: the drive answers the chosen
      // family's identification in a form that family reads. A PX decodes
      // nothing of the reply a QDR drive gives it; an HLW620 reads the PX's
      // group count of 0. Both end with no parameters.
      const bool readsWithoutFault = (chosen == DriveFamily::LumetPx && IsQdr(name)) ||
                                     (chosen == DriveFamily::OrsolanHlw620 && name == "px");
      if (chosen == actual || readsWithoutFault) {
        EXPECT_EQ(r.view.finished, 1);
        EXPECT_EQ(r.view.failures, std::vector<std::string>{});
        if (chosen != actual) {
          EXPECT_TRUE(r.sequencer.NoParameters());
          // Nothing read shows the family fits: the drive names its own, and
          // nothing may be composed from the walk without the user.
          EXPECT_FALSE(r.sequencer.FamilyConfirmed());
          EXPECT_EQ(r.sequencer.AnsweringFamily(), actual);
          const std::string message = r.sequencer.UnconfirmedFamilyMessage();
          EXPECT_TRUE(message.starts_with(
              "The read-out as a" + std::string(chosen == DriveFamily::LumetPx ? " " : "n ") +
              std::string(FamilyName(chosen)) + " found no parameters. This drive answers as "))
              << message;
          EXPECT_TRUE(message.ends_with(AdviceFor(actual))) << message;
        } else {
          // A PX has no parameters of its own and is confirmed by its answer.
          EXPECT_TRUE(r.sequencer.FamilyConfirmed()) << r.sequencer.UnconfirmedFamilyMessage();
          EXPECT_EQ(r.sequencer.UnconfirmedFamilyMessage(), "");
        }
        continue;
      }
      ASSERT_EQ(r.view.failures.size(), 1u);
      EXPECT_EQ(r.view.finished, 0);
      const std::string& message = r.view.failures[0];
      const std::string named = std::string(FamilyName(actual));
      const std::string hint = ". This drive answers as " +
                               std::string(named.starts_with("O") ? "an " : "a ") + named +
                               ", not as ";
      EXPECT_NE(message.find(hint), std::string::npos) << message;
      EXPECT_TRUE(message.ends_with(AdviceFor(actual))) << message;
      // The protocol error comes first, as it was.
      EXPECT_TRUE(message.starts_with("The drive answered with exception 02 (illegal data "
                                      "address) while ") ||
                  message.starts_with("Could not use the reply while identifying the drive"))
          << message;
      EXPECT_FALSE(r.sequencer.Running());
    }
  }
}

TEST(WrongFamily, TheMessagesTheUserSees) {
  struct Case {
    const char* profile;
    DriveFamily chosen;
    std::string message;
  };
  const std::string advice = ": choose it under Tools > VFD Type";
  const Case cases[] = {
      {"hlw620", DriveFamily::VelkoQdr,
       "The drive answered with exception 02 (illegal data address) while identifying the "
       "drive. This drive answers as an Orsolan HLW620, not as a Velko QDR Series" +
           advice},
      {"qrt410", DriveFamily::VelkoQdr,
       "The drive answered with exception 02 (illegal data address) while identifying the "
       "drive. This drive answers as an Orsolan QRT410, not as a Velko QDR Series" +
           advice},
      {"px", DriveFamily::VelkoQdr,
       "Could not use the reply while identifying the drive: The drive reported the series code "
       "A, which is not a decimal digit. This drive answers as a Lumet PX Series, not as a Velko "
       "QDR Series" +
           advice},
      {"qdr-h", DriveFamily::OrsolanHlw620,
       "The drive answered with exception 02 (illegal data address) while reading parameter 0-0 "
       "(group 0, index 0). This drive answers as a Velko QDR Series, not as an Orsolan HLW620" +
           advice},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profile);
    VirtualReadOut r(c.profile, kBaud);
    r.Run(kBaud, c.chosen,
          [](DriveFamily) { return std::string("choose it under Tools > VFD Type"); });
    EXPECT_EQ(r.view.failures, std::vector<std::string>{c.message});
  }
}

TEST(WrongFamily, EachProbeIsAnOrdinaryExchangeInTheTrafficLog) {
  VirtualReadOut r("hlw620", kBaud);
  r.Run(kBaud, DriveFamily::VelkoQdr);
  EXPECT_EQ(
      Steps(r.sequencer.Traffic()),
      (std::vector<std::string>{
          "> identify sent", "< identify exception 02", "> identify as Orsolan QRT410 sent",
          "< identify as Orsolan QRT410 exception 02",
          // Asked once for both families that send it.
          "> identify as Velko QDR Series sent", "< identify as Velko QDR Series exception 02",
          "> identify as Orsolan HLW620 sent", "< identify as Orsolan HLW620 ok"}));
  ASSERT_EQ(r.view.failures.size(), 1u);
  EXPECT_TRUE(
      r.view.failures[0].ends_with("This drive answers as an Orsolan HLW620, not as a "
                                   "Velko QDR Series"))
      << "no advice given, none said";
}

TEST(WrongFamily, NoOtherFamilyIsNamedWhenTheChosenOneAnswers) {
  // Faults the drive commits on purpose: the chosen family is asked again along
  // with the others and answers, so the failure lies elsewhere and the message
  // stays as it was.
  struct Case {
    const char* profile;
    std::vector<std::string> faults;
    std::string message;
    std::size_t requests;
  };
  const Case cases[] = {
      // A QDR drive also answers HLW620's request: naming it would be wrong.
      {"qdr-h",
       {"exception=2@1"},
       "The drive answered with exception 02 (illegal data address) while identifying the drive",
       1 + 2},
      {"qdr-w",
       {"exception=4@7"},
       "The drive answered with exception 04 (server device failure) while reading the size of "
       "group 5",
       7 + 2},
      {"qrt410",
       {"exception=4@1"},
       "The drive answered with exception 04 (server device failure) while identifying the drive",
       1 + 1},
      {"hlw620",
       {"exception=4@1"},
       "The drive answered with exception 04 (server device failure) while identifying the drive",
       1 + 3},
      {"px",
       {"exception=4@1"},
       "The drive answered with exception 04 (server device failure) while identifying the drive",
       1 + 2},
      // No family answers at all.
      {"qdr-h",
       {"exception=4"},
       "The drive answered with exception 04 (server device failure) while identifying the drive",
       1 + 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.profile) + " " + c.faults[0]);
    VirtualReadOut r(c.profile, kBaud, WithFaults(c.faults));
    r.Run(kBaud, r.profile.Family, AdviceFor);
    EXPECT_EQ(r.view.failures, std::vector<std::string>{c.message});
    EXPECT_EQ(Requests(r.sequencer.Traffic()), c.requests);
  }
}

TEST(WrongFamily, LineFaultsStopWithoutAskingTheFamilies) {
  struct Case {
    const char* profile;
    DriveFamily chosen;
    std::vector<std::string> faults;
    std::string message;
    std::size_t requests;
  };
  const Case cases[] = {
      // The identification itself gets no valid reply: nothing hints at the family.
      {"hlw620",
       DriveFamily::VelkoQdr,
       {"no-reply@1", "no-reply@2", "no-reply@3"},
       "No valid reply while identifying the drive: no reply after 3 attempts",
       3},
      {"hlw620",
       DriveFamily::VelkoQdr,
       {"bad-crc@1", "bad-crc@2", "bad-crc@3"},
       "No valid reply while identifying the drive: bad CRC after 3 attempts",
       3},
      // The line fails on the maker's request, with the user's retries; HLW620's,
      // which this drive would answer too, is not asked: an answer from half the
      // families could name the wrong one.
      {"qdr-h",
       DriveFamily::OrsolanQrt410,
       {"no-reply@3", "no-reply@4", "no-reply@5"},
       "The drive answered with exception 02 (illegal data address) while identifying the drive",
       5},
      // The port closes under the first probe: both reasons are said.
      {"hlw620",
       DriveFamily::VelkoQdr,
       {"disconnect@2"},
       "The drive answered with exception 02 (illegal data address) while identifying the drive. "
       "The port closed while asking which family the drive answers as: the virtual drive hung up",
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    VirtualReadOut r(c.profile, kBaud, WithFaults(c.faults));
    r.Run(kBaud, c.chosen, AdviceFor);
    EXPECT_EQ(r.view.failures, std::vector<std::string>{c.message});
    EXPECT_EQ(Requests(r.sequencer.Traffic()), c.requests);
  }
}

TEST(WrongFamily, AFailureAfterTheFirstParameterIsNotAQuestionOfFamily) {
  // Parameter 0-1 is refused: 0-0 was read, so the family fits.
  VirtualReadOut r("qdr-h", kBaud, WithFaults({"exception=2@03:0001"}));
  r.Run(kBaud);
  EXPECT_EQ(r.view.failures,
            std::vector<std::string>{"The drive answered with exception 02 (illegal data address) "
                                     "while reading parameter 0-1 (group 0, index 1)"});
  EXPECT_EQ(Requests(r.sequencer.Traffic()), 1u + 11u + 2u);
}

}  // namespace
}  // namespace corvane
