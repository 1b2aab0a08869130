#include "fault_matrix_plan.h"

#include <QComboBox>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "app/application_windows.h"
#include "app/progress_window.h"
#include "dialog_watcher.h"
#include "eeprom/eeprom_items.h"
#include "eeprom/eeprom_sequencer.h"
#include "event_loop_wait.h"
#include "fake_serial_port.h"
#include "manual_scheduler.h"
#include "scripted_questions.h"
#include "sim/builtin_profiles.h"
#include "sim/drive_model.h"
#include "window_read_out.h"

namespace corvane::fakes {
namespace {

using namespace std::chrono_literals;

constexpr int kPlanWaitMs = 30000;

// "identify" -> "identifying the drive", "group size 0" -> "size of group 0",
// "parameter 0-29" stays: the words the read-out's messages use for a step.
std::string MessageWords(const std::string& trafficStep) {
  if (trafficStep == "identify") return "identifying the drive";
  if (trafficStep.starts_with("group size ")) {
    return "size of group " + trafficStep.substr(std::string("group size ").size());
  }
  return trafficStep;
}

// "03:2110": what a request frame asks, as the drive's --fault takes it.
QString AsksOf(const std::vector<std::uint8_t>& frame) {
  return QString("%1:%2")
      .arg(frame.at(1), 2, 16, QChar('0'))
      .arg(frame.at(2) << 8 | frame.at(3), 4, 16, QChar('0'))
      .toUpper();
}

// A clean read-out in the windows on the manual clock, against the in-process
// drive of the same profile: the requests in order, as the traffic log labels them.
void PlanReadOut(CleanRun& run) {
  ManualScheduler scheduler;
  fakes::ScriptedQuestions answers;
  answers.On.Today = [] { return kMatrixDate; };
  ApplicationWindows windows(scheduler);
  windows.UseQuestions(answers);
  windows.State().SetFamily(DriveFamily::VelkoQdr);
  DialogWatcher watcher;
  TComSetupForm& comSetup = windows.ComSetupForm();
  comSetup.ComPortComboBox()->setCurrentText(QString("virtual:") + kMatrixProfile);
  comSetup.TestVrPowerButtonClick();
  scheduler.RunUntilIdle();
  ASSERT_TRUE(comSetup.LinkTested());
  comSetup.hide();
  const unsigned before = windows.Drives().Drive(kMatrixProfile)->RequestCount();
  windows.MainForm().StartVrPowerButtonClick();
  RunWindowReadOut(windows, scheduler);
  ASSERT_TRUE(WaitOnEventLoop(
      [&] { return windows.ReadOut().Progress() && windows.ReadOut().Progress()->IsSavePrompt(); },
      kPlanWaitMs));
  run.EdsText = windows.MainForm().Document().EdsText.Text();

  std::vector<std::string> steps;
  std::vector<QString> asks;
  for (const TrafficEntry& entry : windows.ReadOut().Sequencer().Traffic().Entries()) {
    if (entry.Direction == TrafficDirection::Request && entry.Result == "sent") {
      steps.push_back(entry.Step);
      asks.push_back(AsksOf(entry.Bytes));
    }
  }
  ASSERT_EQ(windows.Drives().Drive(kMatrixProfile)->RequestCount() - before, steps.size());
  // Each phase's request asks for something no other request of the read-out
  // does (the link test's included), so the fault hits that phase alone.
  for (std::size_t k = 0; k < asks.size(); ++k) {
    ASSERT_EQ(std::count(asks.begin(), asks.end(), asks[k]), 1) << asks[k].toStdString();
    ASSERT_NE(asks[k], QString("03:%1").arg(0x2101, 4, 16, QChar('0')).toUpper());
  }
  const auto numberOf = [&](std::size_t index) {
    return PhasePlan{asks[index], MessageWords(steps[index])};
  };
  std::vector<std::size_t> parameters;
  for (std::size_t k = 0; k < steps.size(); ++k) {
    if (steps[k] == "identify") run.Phases[Phase::Identification] = numberOf(k);
    if (steps[k].starts_with("group size") && !run.Phases.contains(Phase::GroupSizes)) {
      run.Phases[Phase::GroupSizes] = numberOf(k);
    }
    if (steps[k].starts_with("parameter ")) parameters.push_back(k);
  }
  ASSERT_GE(parameters.size(), 3u);
  run.Phases[Phase::FirstParameter] = numberOf(parameters.front());
  run.Phases[Phase::MiddleParameter] = numberOf(parameters[parameters.size() / 2]);
  run.Phases[Phase::LastParameter] = numberOf(parameters.back());
}

std::string ItemNameOf(const std::vector<std::uint8_t>& frame) {
  const auto address = static_cast<std::uint16_t>(frame.at(2) << 8 | frame.at(3));
  for (const EepromItem& item : EepromItems()) {
    if (item.Register == address) return std::string(item.Name);
  }
  return "?";
}

struct NoView : EepromView {
  void CurrentValuesRefreshed() override {}
  void SequenceEnded(const EepromReport&) override {}
};

// A clean EEPROM sequence against the drive model: the frames it sends in order.
std::vector<std::vector<std::uint8_t>> RunEeprom(sim::DriveModel& drive, bool write,
                                                 CleanRun* values) {
  ManualScheduler scheduler;
  FakeSerialPort port(scheduler);
  NoView view;
  EepromSequencer sequencer(port, view);
  const Subscription data = port.SubscribeData(
      [&](std::span<const std::uint8_t> bytes) { sequencer.OnReceived(bytes, scheduler.Now()); });
  std::vector<EepromEdit> edits;
  for (const auto& [name, value] : EepromEdits()) {
    edits.push_back({FindEepromItem(name)->Row, true, value});
  }
  if (write) {
    sequencer.StartWrite(edits, scheduler.Now());
  } else {
    sequencer.StartRead(scheduler.Now());
  }
  std::size_t answered = 0;
  for (int k = 0; k < 60000 && sequencer.Running(); ++k) {
    for (; answered < port.writes.size(); ++answered) {
      port.Inject(drive.Handle(port.writes[answered]).Bytes);
    }
    scheduler.AdvanceBy(1ms);
    sequencer.Tick(scheduler.Now());
  }
  EXPECT_FALSE(sequencer.Running());
  if (values) {
    for (const EepromItem& item : EepromItems()) {
      const EepromReading& read = sequencer.CurrentValue(item.Row);
      EXPECT_TRUE(read.Value.has_value()) << item.Name;
      values->Eeprom[std::string(item.Name)] = read.Value ? EepromValueText(*read.Value) : "";
    }
  }
  return port.writes;
}

void PlanEeprom(CleanRun& run) {
  sim::DriveModel readDrive(sim::LoadBuiltinProfile(kMatrixProfile));
  const auto reads = RunEeprom(readDrive, false, &run);
  ASSERT_FALSE(reads.empty());
  // A middle item: disconnect-after=N needs a request before the one it hits.
  const std::size_t middle = reads.size() / 2;
  run.Phases[Phase::EepromRead] = {AsksOf(reads[middle]), ItemNameOf(reads[middle])};

  sim::DriveModel writeDrive(sim::LoadBuiltinProfile(kMatrixProfile));
  const auto frames = RunEeprom(writeDrive, true, nullptr);
  std::size_t lastWrite = frames.size();
  for (std::size_t k = 0; k < frames.size(); ++k) {
    if (frames[k].at(1) == 0x06) lastWrite = k;
  }
  ASSERT_LT(lastWrite, frames.size());
  ASSERT_GT(lastWrite, 0u);
  run.Phases[Phase::EepromWrite] = {AsksOf(frames[lastWrite]), ItemNameOf(frames[lastWrite])};
}

}  // namespace

const std::vector<std::pair<std::string, std::string>>& EepromEdits() {
  static const std::vector<std::pair<std::string, std::string>> edits = {{"dlen_in", "0004"},
                                                                         {"data_in[0]", "2005"}};
  return edits;
}

const char* Name(FrontEnd frontEnd) {
  return frontEnd == FrontEnd::CommandLine ? "CommandLine" : "Window";
}
const char* Name(Fault fault) {
  constexpr const char* kNames[] = {"NoReply",      "BadCrc", "Truncated",  "Exception", "Busy",
                                    "WrongStation", "Late",   "Disconnect", "Vanish"};
  return kNames[static_cast<int>(fault)];
}
const char* Name(Phase phase) {
  constexpr const char* kNames[] = {"Identification",  "GroupSizes",    "FirstParameter",
                                    "MiddleParameter", "LastParameter", "EepromRead",
                                    "EepromWrite"};
  return kNames[static_cast<int>(phase)];
}

void PrintTo(FrontEnd frontEnd, std::ostream* out) {
  *out << Name(frontEnd);
}
void PrintTo(Fault fault, std::ostream* out) {
  *out << Name(fault);
}
void PrintTo(Phase phase, std::ostream* out) {
  *out << Name(phase);
}

bool IsEeprom(Phase phase) {
  return phase == Phase::EepromRead || phase == Phase::EepromWrite;
}

bool RetryCures(Fault fault, Phase) {
  return fault == Fault::BadCrc || fault == Fault::Truncated || fault == Fault::Busy;
}

// ---------------------------------------------------------------------------
// What a clean run looks like, found by running one: the request number of
// each phase and the words a message about it uses, the EDS, the EEPROM values.

const CleanRun& Clean() {
  static const CleanRun run = [] {
    CleanRun planned;
    PlanReadOut(planned);
    PlanEeprom(planned);
    return planned;
  }();
  return run;
}

// The drive's faults for a cell, on the phase's request by what it asks. The
// exchange tries a request up to 1 + kRetries times, so a fault that is to stop
// it hits every such request; the two a retry cures hit the first only.
QStringList FaultArguments(Fault fault, Phase phase) {
  const QString asks = Clean().Phases.at(phase).Asks;
  const QString which = RetryCures(fault, phase) ? asks + "#1" : asks;
  const auto on = [&](const QString& kind) {
    return QStringList{"--fault", QString("%1@%2").arg(kind, which)};
  };
  switch (fault) {
    case Fault::NoReply:
      return on("no-reply");
    case Fault::BadCrc:
      return on("bad-crc");
    case Fault::Truncated:
      return on("truncated");
    case Fault::Exception:
      return on("exception");
    case Fault::Busy:
      return on("busy");
    case Fault::WrongStation:
      return on("wrong-station");
    case Fault::Late:
      return on(QString("late=%1").arg(kLateMs));
    case Fault::Disconnect:
      return on("disconnect");
    case Fault::Vanish:
      return on("vanish");
  }
  return {};
}

QStringList SimArguments(const char* baud, const QStringList& faults) {
  return QStringList{"--profile", kMatrixProfile, "--baud", baud} + faults;
}

// Whether a failure message names the phase's step.
bool NamesStep(const std::string& message, Fault, Phase phase) {
  return message.find(Clean().Phases.at(phase).Step) != std::string::npos;
}

}  // namespace corvane::fakes
