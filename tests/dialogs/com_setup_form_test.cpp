// The communication setup dialog on the program's serial line over a fake port:
// the baud table, the lamp states of a link test, the line on close and Go.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include "app/dialogs/com_setup_form.h"
#include "app/dialogs/exchange_settings_form.h"
#include "app/line_follows_state.h"
#include "fake_serial_port.h"
#include "holding_job.h"
#include "link/frames.h"
#include "link/line_job.h"
#include "widgets/lamp_button.h"
#include "widgets/lamp_led.h"

namespace corvane {
namespace {

using fakes::FakeSerialPort;
using fakes::ManualScheduler;

std::vector<std::uint8_t> WithCrc(const char* commandFrame) {
  return CompleteFrame(commandFrame).Bytes;
}

struct Lamps {
  bool success, fail, go;
  bool operator==(const Lamps&) const = default;
};

class ComSetupFormTest : public ::testing::Test {
 protected:
  ComSetupFormTest() {
    QObject::connect(&form, &TComSetupForm::StartRequested, [this] { ++startCalls; });
  }
  // The reply time-out, and the quiet after it, pass for every attempt the
  // test makes, on the line's clock, the line's pacer ticking.
  void TimeOut() {
    const auto attempt = state.Exchange().ReplyTimeout + std::chrono::milliseconds(100);
    for (int step = 0; step < (state.Exchange().Retries + 1) * attempt.count() / 5; ++step) {
      scheduler.AdvanceBy(std::chrono::milliseconds(5));
      line.Tick();
    }
  }

  Lamps State() const {
    return {form.SuccessAbLED()->IsChecked(), form.FailAbLED()->IsChecked(),
            form.GoBitBtn()->isEnabled()};
  }
  void Answer(std::vector<std::uint8_t> bytes) {
    port.Inject(std::move(bytes));
    scheduler.RunUntilIdle();
  }
  // Answers each attempt of the running test with bytes, letting the clock
  // run by step after each, until the test is decided.
  void AnswerEveryAttempt(const std::vector<std::uint8_t>& bytes,
                          std::chrono::milliseconds step = std::chrono::milliseconds(50)) {
    std::size_t answered = port.writes.size() - 1;  // the request just sent
    for (int round = 0; round < 200 && !state.LinkTested() && !state.LinkFailed(); ++round) {
      while (answered < port.writes.size()) {
        ++answered;
        Answer(bytes);
      }
      scheduler.AdvanceBy(step);
      line.Tick();
    }
  }
  void ChooseBaud(const QString& text) {
    form.BaudComboBox()->setCurrentText(text);
    form.BaudComboBoxChange();
  }

  ManualScheduler scheduler;
  // The program's serial line, following the settings as the windows have it.
  std::unique_ptr<FakeSerialPort> portOwned = std::make_unique<FakeSerialPort>(scheduler);
  FakeSerialPort& port = *portOwned;
  SerialLine line{std::move(portOwned), scheduler};
  AppState state;
  Subscription lineSettings = FollowState(state, line);
  TComSetupForm form{line, state};
  int startCalls = 0;
};

TEST_F(ComSetupFormTest, BaudRateSetsTheLineAndTheReplyWait) {
  EXPECT_EQ(state.ReplyWaitTicks(), 10) << "untouched combo box keeps the initial wait";
  const struct {
    const char* text;
    int baud;
    int ticks;
  } cases[] = {{"4800", 4800, 20},
               {"9600", 9600, 15},
               {"38400", 38400, 5},
               {"19200", 19200, 8},
               {"57600", 57600, 8} /* unknown: wait unchanged */};
  for (const auto& c : cases) {
    ChooseBaud(c.text);
    EXPECT_EQ(port.Baud(), c.baud) << c.text;
    EXPECT_EQ(state.ReplyWaitTicks(), c.ticks) << c.text;
  }
  ChooseBaud("fast");
  EXPECT_EQ(port.Baud(), 57600) << "text that is no number changes nothing";
  EXPECT_EQ(state.ReplyWaitTicks(), 8);
  EXPECT_TRUE(form.StatusLabel()->text().contains("not a baud rate"));
}

TEST_F(ComSetupFormTest, TypedRateIsInForceWhenTestIsClicked) {
  form.show();
  QLineEdit& edit = *form.BaudComboBox()->lineEdit();
  edit.selectAll();
  QTest::keyClicks(&edit, "4800");  // no Enter: the mouse goes straight to Test
  QTest::mouseClick(form.TestVrPowerButton(), Qt::LeftButton);
  EXPECT_EQ(port.Baud(), 4800);
  EXPECT_EQ(state.ReplyWaitTicks(), 20);
  EXPECT_EQ(port.writes.size(), 1u);
  EXPECT_FALSE(form.StatusLabel()->text().contains("not a baud rate"))
      << "half-typed text is not an error";
}

// Test takes no focus, so typing ends only when Test reads the box.
TEST_F(ComSetupFormTest, TextThatIsNoRateIsRefusedAtTestAndNothingIsSent) {
  form.show();
  QLineEdit& edit = *form.BaudComboBox()->lineEdit();
  edit.selectAll();
  QTest::keyClicks(&edit, "fast");
  QTest::mouseClick(form.TestVrPowerButton(), Qt::LeftButton);
  EXPECT_TRUE(port.writes.empty());
  EXPECT_FALSE(line.PacerActive());
  EXPECT_TRUE(form.StatusLabel()->text().contains("\"fast\" is not a baud rate"))
      << form.StatusLabel()->text().toStdString();
}

// A refused Start reopens the dialog with the Fail lamp out; the line that
// explained the old failure goes with it.
TEST_F(ComSetupFormTest, PuttingOutTheFailLampClearsItsMessage) {
  form.TestVrPowerButtonClick();
  TimeOut();
  ASSERT_TRUE(state.LinkFailed());
  ASSERT_FALSE(form.StatusLabel()->text().isEmpty());
  form.PutOutFailLamp();
  EXPECT_EQ(State(), (Lamps{false, false, false}));
  EXPECT_TRUE(form.StatusLabel()->text().isEmpty());
}

TEST_F(ComSetupFormTest, LinkTestLampStates) {
  EXPECT_EQ(State(), (Lamps{false, false, false})) << "fresh";

  form.TestVrPowerButtonClick();
  ASSERT_EQ(port.writes.size(), 1u);
  EXPECT_EQ(port.writes[0],
            (std::vector<std::uint8_t>{0xFF, 0x03, 0x21, 0x01, 0x00, 0x02, 0x8A, 0x29}));
  EXPECT_EQ(State(), (Lamps{false, false, false})) << "running";
  EXPECT_TRUE(line.PacerActive());

  TimeOut();  // every attempt without an answer
  EXPECT_EQ(port.writes.size(), 3u) << "the request and its two repeats";
  EXPECT_EQ(State(), (Lamps{false, true, false})) << "failed";
  EXPECT_TRUE(form.StatusLabel()->text().startsWith("No reply within 1 s"));

  Answer(WithCrc("FF030400000000"));
  EXPECT_EQ(State(), (Lamps{true, true, true})) << "late reply after failure";

  scheduler.AdvanceBy(std::chrono::milliseconds(500));  // the user reads the verdict
  form.TestVrPowerButtonClick();
  EXPECT_EQ(State(), (Lamps{false, false, true})) << "new test: lamps out, Go as before";
  Answer(WithCrc("FF030400330001"));
  EXPECT_EQ(State(), (Lamps{true, false, true})) << "passed";
  EXPECT_FALSE(line.PacerActive());
}

TEST_F(ComSetupFormTest, OnlyAWellFormedAnswerFromStationFfPasses) {
  const struct {
    const char* what;
    std::vector<std::uint8_t> reply;
    bool passes;
    const char* message;
  } cases[] = {
      {"data reply in two pieces", WithCrc("FF030400000000"), true, "answered"},
      {"exception reply", WithCrc("FF8302"), true, "exception 02"},
      {"bad CRC", {0xFF, 0x03, 0x04, 0, 0, 0, 0, 0x12, 0x34}, false, "garbled"},
      {"noise of a wrong baud rate", {0x80, 0xF8, 0x00, 0x78, 0xE0}, false, "check the baud rate"},
      {"another station", WithCrc("01030400000000"), false, "station 01"},
      {"echo of the request, then the reply", WithCrc("FF0321010002"), true, "answered"},
  };
  for (const auto& c : cases) {
    scheduler.AdvanceBy(std::chrono::milliseconds(500));  // the user reads the verdict
    const std::size_t before = port.writes.size();
    form.TestVrPowerButtonClick();
    if (c.reply == WithCrc("FF0321010002")) {  // a converter that echoes what it sends
      Answer(c.reply);
      EXPECT_FALSE(form.SuccessAbLED()->IsChecked()) << c.what;
      Answer(WithCrc("FF030400000000"));
    } else if (c.passes && c.reply.size() > 4) {  // arrives in two notifications
      Answer({c.reply.begin(), c.reply.begin() + 3});
      EXPECT_FALSE(form.SuccessAbLED()->IsChecked()) << c.what;
      Answer({c.reply.begin() + 3, c.reply.end()});
    } else if (!c.passes) {  // every attempt meets the same
      AnswerEveryAttempt(c.reply);
      EXPECT_EQ(port.writes.size() - before, 3u) << c.what << ": the request and two repeats";
    } else {
      Answer(c.reply);
    }
    EXPECT_EQ(form.SuccessAbLED()->IsChecked(), c.passes) << c.what;
    EXPECT_EQ(form.FailAbLED()->IsChecked(), !c.passes) << c.what;
    EXPECT_TRUE(form.StatusLabel()->text().contains(c.message))
        << c.what << ": " << form.StatusLabel()->text().toStdString();
    TimeOut();  // a time-out after the verdict changes nothing
    EXPECT_EQ(form.SuccessAbLED()->IsChecked(), c.passes) << c.what;
  }
}

TEST_F(ComSetupFormTest, IncompleteReplyOrOnlyAnEchoFailsAtTheTimeOut) {
  const struct {
    std::vector<std::uint8_t> bytes;
    const char* message;
  } cases[] = {{{0xFF, 0x03, 0x04, 0x00}, "Incomplete reply"},
               {WithCrc("FF0321010002"), "only the echo of the request"}};
  for (const auto& c : cases) {
    form.TestVrPowerButtonClick();
    Answer(c.bytes);
    EXPECT_EQ(State(), (Lamps{false, false, false})) << c.message;
    AnswerEveryAttempt(c.bytes, state.Exchange().ReplyTimeout + std::chrono::milliseconds(10));
    EXPECT_EQ(State(), (Lamps{false, true, false})) << c.message;
    EXPECT_TRUE(form.StatusLabel()->text().contains(c.message))
        << form.StatusLabel()->text().toStdString();
  }
}

// "Advanced..." sets the reply time-out and retries of every exchange; the
// link test then waits that long, that often, and says so.
TEST_F(ComSetupFormTest, AdvancedSetsTheTimeOutAndRetriesTheTestUses) {
  form.ExecAdvanced = [](TExchangeSettingsForm& dialog) {
    EXPECT_EQ(dialog.TimeoutSpinBox()->value(), 1000) << "the dialog shows what is in use";
    EXPECT_EQ(dialog.RetriesSpinBox()->value(), 2);
    dialog.TimeoutSpinBox()->setValue(250);
    dialog.RetriesSpinBox()->setValue(0);
    return true;
  };
  form.AdvancedButton()->click();
  EXPECT_EQ(state.Exchange().ReplyTimeout, std::chrono::milliseconds(250));
  EXPECT_EQ(state.Exchange().Retries, 0);

  form.TestVrPowerButtonClick();
  scheduler.AdvanceBy(std::chrono::milliseconds(240));
  line.Tick();
  EXPECT_EQ(State(), (Lamps{false, false, false})) << "still waiting";
  scheduler.AdvanceBy(std::chrono::milliseconds(20));  // the time-out after the wire time
  line.Tick();
  scheduler.AdvanceBy(std::chrono::milliseconds(20));  // and the quiet after it
  line.Tick();
  EXPECT_EQ(State(), (Lamps{false, true, false}));
  EXPECT_EQ(port.writes.size(), 1u) << "no repeat";
  EXPECT_TRUE(form.StatusLabel()->text().startsWith("No reply within 250 ms"))
      << form.StatusLabel()->text().toStdString();

  form.ExecAdvanced = [](TExchangeSettingsForm& dialog) {
    dialog.TimeoutSpinBox()->setValue(5000);
    return false;  // Cancel
  };
  form.AdvancedButton()->click();
  EXPECT_EQ(state.Exchange().ReplyTimeout, std::chrono::milliseconds(250)) << "Cancel keeps it";
}

// A passed test proves nothing once the port is gone: Start must not go ahead.
TEST_F(ComSetupFormTest, PortThatCannotOpenEndsThePassedTestAndSaysWhy) {
  form.TestVrPowerButtonClick();
  Answer(WithCrc("FF030400000000"));
  port.openError = "Cannot open port 7 (/dev/ttyS6): No such file or directory";
  port.Close();
  form.TestVrPowerButtonClick();
  EXPECT_EQ(State(), (Lamps{false, false, true}));
  EXPECT_FALSE(state.LinkTested());
  EXPECT_EQ(port.writes.size(), 1u) << "nothing sent";
  EXPECT_TRUE(form.StatusLabel()->text().contains("/dev/ttyS6"));
  EXPECT_FALSE(line.PacerActive());
}

// The system's ports are offered by name; what each is shows as its tooltip.
TEST_F(ComSetupFormTest, SystemPortsKeepTheirNameAndShowTheirDescription) {
  form.SetSystemPorts({"/dev/ttyUSB0", "/dev/ttyS0"}, {"FT232R USB UART (FTDI, 0403:6001)", ""});
  QComboBox* box = form.ComPortComboBox();
  const int usb = box->findText("/dev/ttyUSB0");
  ASSERT_EQ(usb, 9);
  EXPECT_EQ(box->itemData(usb, Qt::ToolTipRole).toString(), "FT232R USB UART (FTDI, 0403:6001)");
  EXPECT_FALSE(box->itemData(box->findText("/dev/ttyS0"), Qt::ToolTipRole).isValid());
  EXPECT_EQ(box->itemText(box->count() - 1), "virtual");
  box->setCurrentIndex(usb);
  EXPECT_EQ(box->currentText(), "/dev/ttyUSB0");
}

// The EEPROM dialog talks on the line at the port and the rate chosen here (not
// at a fixed 19200: a module at another rate would not answer it). A failed
// test listening for a late answer gives the line back as the dialog closes.
TEST_F(ComSetupFormTest, ClosingLeavesTheLineFreeAtTheChosenPortAndRate) {
  form.show();
  form.ComPortComboBox()->setCurrentText("3");
  ChooseBaud("9600");
  form.TestVrPowerButtonClick();
  TimeOut();
  ASSERT_TRUE(state.LinkFailed());
  EXPECT_TRUE(line.Busy()) << "the failed test listens for a late answer";
  form.close();  // the close box
  EXPECT_FALSE(form.isVisible());
  EXPECT_FALSE(line.Busy());
  EXPECT_FALSE(port.IsOpen());
  EXPECT_EQ(line.Settings().PortName, "3");
  EXPECT_EQ(port.PortName(), "3");
  EXPECT_EQ(port.Baud(), 9600);
}

TEST_F(ComSetupFormTest, Rs485BoxAndStateFollowEachOtherAndReachTheLine) {
  QCheckBox* box = form.Rs485CheckBox();
  ASSERT_FALSE(box->isChecked());
  box->click();
  EXPECT_TRUE(state.Rs485());
  EXPECT_TRUE(port.Rs485());
  state.SetRs485(false);  // as the kept settings set it at start-up
  EXPECT_FALSE(box->isChecked());
  EXPECT_FALSE(port.Rs485());
  state.SetRs485(true);
  EXPECT_TRUE(box->isChecked());
}

// RS-485 is set as a port opens. Ticked after a Test left the port open, it
// applies at once: the port reopens (a driver without the mode says so there),
// a read-out's port left open closes, the passed test goes out, and Test
// reports the refusal instead of passing in the old mode.
TEST_F(ComSetupFormTest, Rs485TickedAfterATestReopensThePortAndTestReportsARefusal) {
  port.rs485Refusal = "Cannot open port 3: the driver has no RS-485 mode";
  form.TestVrPowerButtonClick();
  Answer(WithCrc("FF030400000000"));
  ASSERT_TRUE(state.LinkTested());
  ASSERT_TRUE(port.IsOpen());
  port.Open();  // as a read-out leaves it

  form.Rs485CheckBox()->click();
  EXPECT_FALSE(state.LinkTested()) << "the test was made in the other mode";
  EXPECT_EQ(State(), (Lamps{false, false, false}));
  EXPECT_FALSE(port.IsOpen()) << "the read-out opens it in the new mode";
  EXPECT_TRUE(form.StatusLabel()->text().contains("no RS-485 mode"))
      << form.StatusLabel()->text().toStdString();

  form.TestVrPowerButtonClick();
  EXPECT_FALSE(state.LinkTested());
  EXPECT_EQ(port.writes.size(), 1u) << "nothing sent in a mode the port refused";
  EXPECT_TRUE(form.StatusLabel()->text().contains("no RS-485 mode"))
      << form.StatusLabel()->text().toStdString();

  // Where the driver has the mode, the port reopens in it and Test runs.
  port.rs485Refusal.clear();
  form.Rs485CheckBox()->click();
  form.TestVrPowerButtonClick();
  form.Rs485CheckBox()->click();
  EXPECT_TRUE(port.IsOpen()) << "reopened in the new mode";
  EXPECT_EQ(port.openCount, 3);
  EXPECT_TRUE(form.StatusLabel()->text().contains("reopened"))
      << form.StatusLabel()->text().toStdString();
  scheduler.AdvanceBy(std::chrono::milliseconds(50));  // the line falls quiet
  const std::size_t sent = port.writes.size();
  form.TestVrPowerButtonClick();
  ASSERT_EQ(port.writes.size(), sent + 1);
  Answer(WithCrc("FF030400000000"));
  EXPECT_TRUE(state.LinkTested()) << form.StatusLabel()->text().toStdString();
}

TEST_F(ComSetupFormTest, GoHandsOverOnlyAfterAPassedTest) {
  form.show();
  form.TestVrPowerButtonClick();
  Answer(WithCrc("FF030400000000"));
  form.TestVrPowerButtonClick();  // a later test fails
  TimeOut();
  ASSERT_TRUE(form.GoBitBtn()->isEnabled());
  form.GoBitBtnClick();
  EXPECT_EQ(startCalls, 0);
  EXPECT_TRUE(form.isVisible()) << "the dialog stays for a new test";
  EXPECT_TRUE(form.StatusLabel()->text().contains("press Test"));

  form.TestVrPowerButtonClick();
  Answer(WithCrc("FF030400000000"));
  form.GoBitBtnClick();
  EXPECT_EQ(startCalls, 0) << "Start runs after the dialog's event loop has returned";
  QCoreApplication::processEvents();
  EXPECT_EQ(startCalls, 1);
  EXPECT_FALSE(form.isVisible());
  EXPECT_FALSE(port.IsOpen());
  EXPECT_FALSE(form.GoBitBtn()->isEnabled());
  EXPECT_TRUE(form.LinkTested()) << "closing leaves the lamps";
}

// Test and Detect while the read-out holds the line: refused with the reason,
// nothing sent, the read-out left alone; once it is done, Test runs.
TEST_F(ComSetupFormTest, TestAndDetectWhileAnotherJobHoldsTheLineSayWhoHoldsIt) {
  form.show();
  form.TestVrPowerButtonClick();
  Answer(WithCrc("FF030400000000"));
  ASSERT_TRUE(state.LinkTested());
  fakes::HoldingJob readOut;
  line.Lend(readOut);
  const std::size_t sent = port.writes.size();

  form.TestVrPowerButtonClick();
  EXPECT_EQ(State(), (Lamps{false, false, true})) << "the passed test proves nothing now";
  EXPECT_EQ(form.StatusLabel()->text(),
            "Cannot start the link test: the read-out holds port 1 until it is done");
  form.DetectClick();
  EXPECT_EQ(form.StatusLabel()->text(),
            "Cannot start drive detection: the read-out holds port 1 until it is done");
  EXPECT_TRUE(form.DetectButton()->isEnabled());
  EXPECT_TRUE(form.TestVrPowerButton()->isEnabled());
  EXPECT_EQ(port.writes.size(), sent);
  EXPECT_EQ(line.Holder(), &readOut);
  form.close();
  ASSERT_FALSE(form.isVisible());
  EXPECT_EQ(line.Holder(), &readOut) << "closing leaves another's job alone";
  EXPECT_TRUE(port.IsOpen());

  line.Return(readOut);
  scheduler.AdvanceBy(std::chrono::milliseconds(500));  // the line falls quiet
  form.TestVrPowerButtonClick();
  Answer(WithCrc("FF030400000000"));
  EXPECT_TRUE(state.LinkTested());
}

TEST_F(ComSetupFormTest, TestButtonIsLitWhileHeld) {
  QTest::mousePress(form.TestVrPowerButton(), Qt::LeftButton);
  EXPECT_TRUE(form.TestVrPowerButton()->IsActive());
  QTest::mouseRelease(form.TestVrPowerButton(), Qt::LeftButton);
  EXPECT_FALSE(form.TestVrPowerButton()->IsActive());
}

// The Success and Fail lamps only show the outcome: Tab passes them by.
TEST_F(ComSetupFormTest, TheLampsAreNoTabStops) {
  for (const LampLed* lamp : {form.SuccessAbLED(), form.FailAbLED()}) {
    EXPECT_FALSE(lamp->focusPolicy() & Qt::TabFocus) << lamp->Caption().toStdString();
  }
}

}  // namespace
}  // namespace corvane
