// Whole read-outs in the window against corvane-drive-sim on a pseudo-terminal:
// the real serial stack, real time. What the window composes must be what an
// in-process read of the same profile composes, and line faults a retry can
// cure must not change a byte.

#include <QComboBox>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "app/application_windows.h"
#include "app/message_panel.h"
#include "app/progress_window.h"
#include "cli/drive_reader.h"
#include "dialog_watcher.h"
#include "event_loop_wait.h"
#include "link/qt/qt_scheduler.h"
#include "scripted_questions.h"
#include "sim_process.h"

namespace corvane {
namespace {

constexpr CivilTime kDate{2026, 12, 12, 10, 30, 0};
constexpr int kWaitMs = 60000;

struct Case {
  const char* profile;
  DriveFamily family;
  const char* fault;  // empty: a clean line
  bool echo = false;  // the line hands back every request
};

// Reads profile in the window through a pty; returns the EDS text, or the
// messages the user was shown.
struct WindowRead {
  std::string edsText;
  std::vector<QString> errors;
  QString panel;  // the message panel's text
};

WindowRead ReadInWindow(const Case& c) {
  QStringList arguments{"--profile", c.profile, "--baud", "38400"};
  if (*c.fault) arguments << "--fault" << c.fault;
  if (c.echo) arguments << "--echo";
  fakes::SimProcess sim(arguments);
  EXPECT_FALSE(sim.Path().isEmpty()) << sim.Error().toStdString();
  QtScheduler scheduler;
  WindowRead result;
  fakes::ScriptedQuestions answers;
  answers.On.Today = [] { return kDate; };
  answers.On.ShowError = [&](const QString& text) { result.errors.push_back(text); };
  ApplicationWindows windows(scheduler);
  windows.UseQuestions(answers);
  windows.State().SetFamily(c.family);
  fakes::DialogWatcher watcher;  // the correction dialog closed with OK

  TComSetupForm& comSetup = windows.ComSetupForm();
  comSetup.ComPortComboBox()->setCurrentText(sim.Path());
  comSetup.BaudComboBox()->setCurrentText("38400");
  comSetup.TestVrPowerButtonClick();
  EXPECT_TRUE(QTest::qWaitFor([&] { return comSetup.LinkTested(); }, 5000));
  comSetup.hide();

  windows.MainForm().StartVrPowerButtonClick();
  EXPECT_TRUE(fakes::WaitOnEventLoop(
      [&] {
        ProgressWindow* progress = windows.ReadOut().Progress();
        return !result.errors.empty() || (progress && progress->IsSavePrompt());
      },
      kWaitMs));
  EXPECT_TRUE(windows.MainForm().isEnabled());
  result.edsText = windows.MainForm().Document().EdsText.Text();
  result.panel = windows.MainForm().Messages().MessageMemo->toPlainText();
  return result;
}

std::string ReadInProcess(const Case& c) {
  DriveReadSettings settings;
  settings.Port = std::string("virtual:") + c.profile;
  settings.Family = c.family;
  settings.Baud = 19200;  // the built-in virtual drive's own rate
  settings.Date = kDate;
  const DriveReadResult read = ReadDriveToEds(settings);
  EXPECT_TRUE(read.Ok()) << read.Failure;
  return read.EdsText;
}

class ReadOutOverPty : public ::testing::TestWithParam<Case> {};

TEST_P(ReadOutOverPty, WindowComposesWhatAnInProcessReadComposes) {
  const Case c = GetParam();
  const WindowRead window = ReadInWindow(c);
  ASSERT_TRUE(window.errors.empty()) << window.errors.front().toStdString();
  ASSERT_FALSE(window.edsText.empty());
  EXPECT_EQ(window.edsText, ReadInProcess(c));
}

INSTANTIATE_TEST_SUITE_P(Profiles, ReadOutOverPty,
                         ::testing::Values(Case{"qdr-r", DriveFamily::VelkoQdr, ""},
                                           Case{"qdr-w", DriveFamily::VelkoQdr, ""},
                                           Case{"qrt410", DriveFamily::OrsolanQrt410, ""},
                                           Case{"hlw620", DriveFamily::OrsolanHlw620, ""},
                                           Case{"px", DriveFamily::LumetPx, ""},
                                           // One spoiled reply each (request 1 is the link test's):
                                           // the request is repeated, nothing changes.
                                           Case{"qdr-r", DriveFamily::VelkoQdr, "bad-crc@4"},
                                           Case{"qdr-r", DriveFamily::VelkoQdr, "truncated=10@30"},
                                           Case{"qdr-r", DriveFamily::VelkoQdr, "no-reply@2"}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string name = std::string(info.param.profile) +
                                              (*info.param.fault ? "_fault" : "");
                           for (char& ch : name) {
                             if (ch == '-') ch = '_';
                           }
                           return name + "_" + std::to_string(info.index);
                         });

// The summary says what the line does: an echo is named; a clean line gets no
// such note.
TEST(ReadOutOverPtyFaults, AnEchoingLineIsNamedInTheMessagePanel) {
  const QString note = QStringLiteral("This line echoes what is sent");
  const WindowRead echoing = ReadInWindow({"qdr-r", DriveFamily::VelkoQdr, "", true});
  ASSERT_TRUE(echoing.errors.empty()) << echoing.errors.front().toStdString();
  EXPECT_EQ(echoing.edsText, ReadInProcess({"qdr-r", DriveFamily::VelkoQdr, ""}));
  EXPECT_TRUE(echoing.panel.contains(note)) << echoing.panel.toStdString();

  const WindowRead clean = ReadInWindow({"qdr-r", DriveFamily::VelkoQdr, ""});
  EXPECT_FALSE(clean.panel.contains(note)) << clean.panel.toStdString();
}

TEST(ReadOutOverPtyFaults, DriveThatStopsAnsweringEndsWithTheStepNamed) {
  const WindowRead window = ReadInWindow({"qdr-r", DriveFamily::VelkoQdr, "disconnect-after=20"});
  ASSERT_EQ(window.errors.size(), 1u);
  EXPECT_TRUE(window.errors[0].contains("parameter")) << window.errors[0].toStdString();
  EXPECT_TRUE(window.edsText.empty()) << "nothing half-read is composed";
}

TEST(ReadOutOverPtyFaults, ADriveOfAnotherFamilyIsNamedWithWhereToChooseIt) {
  const WindowRead window = ReadInWindow({"hlw620", DriveFamily::VelkoQdr, ""});
  ASSERT_EQ(window.errors.size(), 1u);
  EXPECT_EQ(window.errors[0].toStdString(),
            "The drive answered with exception 02 (illegal data address) while identifying the "
            "drive. This drive answers as an Orsolan HLW620, not as a Velko QDR Series: choose it "
            "under Tools > VFD Type");
  EXPECT_TRUE(window.edsText.empty());
}

}  // namespace
}  // namespace corvane
