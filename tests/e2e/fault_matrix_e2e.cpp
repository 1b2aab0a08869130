// Every line fault at every step of a read-out and of the module EEPROM's
// sequences, through the real serial stack: corvane-drive-sim on a
// pseudo-terminal, driven once by the real corvane-cli and once by the windows
// in process. A bad line must never yield a wrong file or value, the user must
// learn which step failed, and the program must stay usable.
//
// Each cell is a test of its own (own drive process, own temporary folder), so
// ctest can run them side by side. Run the binary by hand to see the matrix.

#include <QComboBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "acquire/read_out_sequencer.h"
#include "app/application_windows.h"
#include "app/progress_window.h"
#include "dialog_watcher.h"
#include "eds/eds_file_bytes.h"
#include "eeprom/eeprom_items.h"
#include "eeprom/eeprom_sequencer.h"
#include "event_loop_wait.h"
#include "fake_serial_port.h"
#include "link/qt/qt_scheduler.h"
#include "manual_scheduler.h"
#include "sim/builtin_profiles.h"
#include "sim/drive_model.h"
#include "sim_process.h"
#include "window_read_out.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;

constexpr const char* kProfile = "qdr-r";
constexpr const char* kBaud = "38400";
// The EEPROM dialog's port keeps the serial layer's 19200 baud whatever the
// communication setup chose, so its drive listens there.
constexpr const char* kEepromDialogBaud = "19200";
constexpr CivilTime kDate{2026, 12, 12, 10, 30, 0};
constexpr const char* kDateText = "2026-12-12T10:30:00";
// Bounds for waits that only a hang would reach.
constexpr int kWaitMs = 30000;
// A late reply that misses every attempt's wait (about 110 ms each at 38400).
constexpr unsigned kLateMs = 1000;
static_assert(kLateMs >
              3 * ReadOutSequencer::kMaxAttempts * ReadOutSequencer::kReplyMargin.count());
// Written by the EEPROM write phase; the fault hits the second write.
const std::vector<std::pair<std::string, std::string>> kEepromEdits = {{"dlen_in", "0004"},
                                                                       {"data_in[0]", "2005"}};

enum class FrontEnd { CommandLine, Window };
enum class Fault { NoReply, BadCrc, Truncated, Exception, WrongStation, Late, Disconnect, Vanish };
enum class Phase {
  Identification,
  GroupSizes,
  FirstParameter,
  MiddleParameter,
  LastParameter,
  EepromRead,
  EepromWrite
};

constexpr std::array kFrontEnds{FrontEnd::CommandLine, FrontEnd::Window};
constexpr std::array kFaults{Fault::NoReply,    Fault::BadCrc,       Fault::Truncated,
                             Fault::Exception,  Fault::WrongStation, Fault::Late,
                             Fault::Disconnect, Fault::Vanish};
constexpr std::array kPhases{Phase::Identification,  Phase::GroupSizes,    Phase::FirstParameter,
                             Phase::MiddleParameter, Phase::LastParameter, Phase::EepromRead,
                             Phase::EepromWrite};

const char* Name(FrontEnd frontEnd) {
  return frontEnd == FrontEnd::CommandLine ? "CommandLine" : "Window";
}
const char* Name(Fault fault) {
  constexpr const char* kNames[] = {"NoReply",      "BadCrc", "Truncated",  "Exception",
                                    "WrongStation", "Late",   "Disconnect", "Vanish"};
  return kNames[static_cast<int>(fault)];
}
const char* Name(Phase phase) {
  constexpr const char* kNames[] = {"Identification",  "GroupSizes",    "FirstParameter",
                                    "MiddleParameter", "LastParameter", "EepromRead",
                                    "EepromWrite"};
  return kNames[static_cast<int>(phase)];
}

// Readable parameters in test names and failure reports.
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

// The read-out repeats a spoiled request; one bad CRC or one cut reply is cured
// that way. The EEPROM sequences try each item once and show what they could
// not read, so every fault there ends in a reported failure.
bool RetryCures(Fault fault, Phase phase) {
  return !IsEeprom(phase) && (fault == Fault::BadCrc || fault == Fault::Truncated);
}

// ---------------------------------------------------------------------------
// What a clean run looks like, found by running one: the request number of
// each phase and the words a message about it uses, the EDS, the EEPROM values.

struct PhasePlan {
  unsigned Request = 0;  // the drive's count, from 1 (the link test's request included)
  std::string Step;      // what a message about the phase names
};

struct CleanRun {
  std::map<Phase, PhasePlan> Phases;
  std::string EdsText;                        // the EDS page after a clean read
  std::map<std::string, std::string> Eeprom;  // item name -> value of a fresh drive
};

// "identify" -> "identifying the drive", "group size 0" -> "size of group 0",
// "parameter 0-29" stays: the words the read-out's messages use for a step.
std::string MessageWords(const std::string& trafficStep) {
  if (trafficStep == "identify") return "identifying the drive";
  if (trafficStep.starts_with("group size ")) {
    return "size of group " + trafficStep.substr(std::string("group size ").size());
  }
  return trafficStep;
}

// A clean read-out in the windows on the manual clock, against the in-process
// drive of the same profile: the requests in order, as the traffic log labels them.
void PlanReadOut(CleanRun& run) {
  fakes::ManualScheduler scheduler;
  ApplicationWindows windows(scheduler);
  windows.ReadOut().Today = [] { return kDate; };
  windows.State().SetFamily(DriveFamily::VelkoQdr);
  fakes::DialogWatcher watcher;
  TComSetupForm& comSetup = windows.ComSetupForm();
  comSetup.ComPortComboBox()->setCurrentText(QString("virtual:") + kProfile);
  comSetup.TestVrPowerButtonClick();
  scheduler.RunUntilIdle();
  ASSERT_TRUE(comSetup.LinkTested());
  comSetup.hide();
  const unsigned before = windows.Drives().Drive(kProfile)->RequestCount();
  windows.MainForm().StartVrPowerButtonClick();
  fakes::RunWindowReadOut(windows, scheduler);
  ASSERT_TRUE(fakes::WaitOnEventLoop(
      [&] { return windows.ReadOut().Progress() && windows.ReadOut().Progress()->IsSavePrompt(); },
      kWaitMs));
  run.EdsText = windows.MainForm().Document().EdsText.Text();

  std::vector<std::string> steps;
  for (const TrafficEntry& entry : windows.ReadOut().Sequencer().Traffic().Entries()) {
    if (entry.Direction == TrafficDirection::Request && entry.Result == "sent") {
      steps.push_back(entry.Step);
    }
  }
  ASSERT_EQ(windows.Drives().Drive(kProfile)->RequestCount() - before, steps.size());
  const auto numberOf = [&](std::size_t index) {
    return PhasePlan{before + static_cast<unsigned>(index) + 1, MessageWords(steps[index])};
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
  fakes::ManualScheduler scheduler;
  fakes::FakeSerialPort port(scheduler);
  NoView view;
  EepromSequencer sequencer(port, view);
  const Subscription data = port.SubscribeData(
      [&](std::span<const std::uint8_t> bytes) { sequencer.OnReceived(bytes, scheduler.Now()); });
  std::vector<EepromEdit> edits;
  for (const auto& [name, value] : kEepromEdits) {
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
      port.Inject(drive.Handle(port.writes[answered]).bytes);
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
  sim::DriveModel readDrive(sim::LoadBuiltinProfile(kProfile));
  const auto reads = RunEeprom(readDrive, false, &run);
  ASSERT_FALSE(reads.empty());
  // A middle item: disconnect-after=N needs a request before the one it hits.
  const std::size_t middle = reads.size() / 2;
  run.Phases[Phase::EepromRead] = {static_cast<unsigned>(middle) + 1, ItemNameOf(reads[middle])};

  sim::DriveModel writeDrive(sim::LoadBuiltinProfile(kProfile));
  const auto frames = RunEeprom(writeDrive, true, nullptr);
  std::size_t lastWrite = frames.size();
  for (std::size_t k = 0; k < frames.size(); ++k) {
    if (frames[k].at(1) == 0x06) lastWrite = k;
  }
  ASSERT_LT(lastWrite, frames.size());
  ASSERT_GT(lastWrite, 0u);
  run.Phases[Phase::EepromWrite] = {static_cast<unsigned>(lastWrite) + 1,
                                    ItemNameOf(frames[lastWrite])};
}

const CleanRun& Clean() {
  static const CleanRun run = [] {
    CleanRun planned;
    PlanReadOut(planned);
    PlanEeprom(planned);
    return planned;
  }();
  return run;
}

// The drive's faults for a cell. The read-out tries a request up to
// kMaxAttempts times, so a fault that is to stop it hits every attempt; the two
// a retry cures hit the first only.
QStringList FaultArguments(Fault fault, Phase phase) {
  const unsigned first = Clean().Phases.at(phase).Request;
  const unsigned attempts =
      IsEeprom(phase) || RetryCures(fault, phase) ? 1 : ReadOutSequencer::kMaxAttempts;
  QStringList arguments;
  const auto each = [&](const QString& kind) {
    for (unsigned n = first; n < first + attempts; ++n) {
      arguments << "--fault" << QString("%1@%2").arg(kind).arg(n);
    }
  };
  switch (fault) {
    case Fault::NoReply:
      each("no-reply");
      break;
    case Fault::BadCrc:
      each("bad-crc");
      break;
    case Fault::Truncated:
      each("truncated");
      break;
    case Fault::Exception:
      each("exception");
      break;
    case Fault::WrongStation:
      each("wrong-station");
      break;
    case Fault::Late:
      each(QString("late=%1").arg(kLateMs));
      break;
    case Fault::Disconnect:
      arguments << "--fault" << QString("disconnect-after=%1").arg(first - 1);
      break;
    case Fault::Vanish:
      arguments << "--fault" << QString("vanish@%1").arg(first);
      break;
  }
  return arguments;
}

QStringList SimArguments(const char* baud, const QStringList& faults = {}) {
  return QStringList{"--profile", kProfile, "--baud", baud} + faults;
}

// Whether a failure message names the phase's step. A drive that drops the
// line right after the link test may be gone before the read-out's port opens:
// then the read-out did not start, which is the step that failed.
bool NamesStep(const std::string& message, Fault fault, Phase phase) {
  const std::string& step = Clean().Phases.at(phase).Step;
  if (message.find(step) != std::string::npos) return true;
  return phase == Phase::Identification && (fault == Fault::Disconnect) &&
         message.find("not started") != std::string::npos;
}

// ---------------------------------------------------------------------------
// The matrix as the run saw it, printed at the end.

struct Cell {
  FrontEnd frontEnd;
  Fault fault;
  Phase phase;
};

std::map<std::tuple<FrontEnd, Fault, Phase>, bool>& Outcomes() {
  static std::map<std::tuple<FrontEnd, Fault, Phase>, bool> outcomes;
  return outcomes;
}
std::optional<Cell>& Running() {
  static std::optional<Cell> cell;
  return cell;
}

class MatrixPrinter : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo& info) override {
    if (!Running()) return;
    const Cell cell = *Running();
    Outcomes()[{cell.frontEnd, cell.fault, cell.phase}] = info.result()->Passed();
    Running().reset();
  }
  void OnTestProgramEnd(const ::testing::UnitTest&) override {
    if (Outcomes().empty()) return;
    std::ostringstream out;
    for (FrontEnd frontEnd : kFrontEnds) {
      out << "\nFault matrix, " << Name(frontEnd) << " (ok / FAIL; . not run)\n";
      out << std::left << std::setw(14) << "";
      for (Phase phase : kPhases) out << std::setw(17) << Name(phase);
      out << '\n';
      for (Fault fault : kFaults) {
        out << std::setw(14) << Name(fault);
        for (Phase phase : kPhases) {
          const auto found = Outcomes().find({frontEnd, fault, phase});
          out << std::setw(17) << (found == Outcomes().end() ? "." : found->second ? "ok" : "FAIL");
        }
        out << '\n';
      }
    }
    std::cout << out.str() << std::flush;
  }
};

const bool kPrinterInstalled = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new MatrixPrinter);
  return true;
}();

// ---------------------------------------------------------------------------
// The command line.

struct Finished {
  bool Exited = false;  // ended by itself, not by a crash or our kill
  int Status = -1;
  std::string Out;
  std::string Err;
};

Finished RunCorvaneCli(const QStringList& arguments) {
  QProcess cli;
  cli.setProgram(QStringLiteral(CORVANE_BIN_DIR "/corvane-cli"));
  cli.setArguments(arguments);
  cli.start();
  Finished finished;
  if (!cli.waitForFinished(kWaitMs)) {
    cli.kill();
    cli.waitForFinished(5000);
    return finished;
  }
  finished.Exited = cli.exitStatus() == QProcess::NormalExit;
  finished.Status = cli.exitCode();
  finished.Out = cli.readAllStandardOutput().toStdString();
  finished.Err = cli.readAllStandardError().toStdString();
  return finished;
}

std::string FileBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "(unreadable)";
  return file.readAll().toStdString();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

QStringList CliReadArguments(const QString& port, const QString& out) {
  return {"read", "--port", port, "--baud", kBaud, "--out", out, "--date", kDateText};
}

QStringList CliEepromArguments(Phase phase, const QString& port) {
  QStringList arguments{
      "eeprom", phase == Phase::EepromWrite ? "write" : "read", "--port", port, "--baud", kBaud};
  if (phase == Phase::EepromWrite) {
    for (const auto& [name, value] : kEepromEdits) {
      arguments << "--set" << QString::fromStdString(name + "=" + value);
    }
  }
  return arguments;
}

// The value an item may show after the phase: what a fresh drive holds, or for
// an item the write phase wrote, what was written (a spoiled answer to a write
// says nothing about whether the drive took it).
bool PlausibleValue(Phase phase, const std::string& item, const std::string& value) {
  if (value == Clean().Eeprom.at(item)) return true;
  if (phase != Phase::EepromWrite) return false;
  for (const auto& [name, written] : kEepromEdits) {
    if (name == item && value == written) return true;
  }
  return false;
}

void CheckCliReadOut(Fault fault, Phase phase) {
  const std::string expected = EdsFileBytes(Clean().EdsText);
  fakes::SimProcess sim(SimArguments(kBaud, FaultArguments(fault, phase)));
  ASSERT_FALSE(sim.Path().isEmpty()) << sim.Error().toStdString();
  QTemporaryDir dir;
  const QString out = dir.filePath("drive.eds");
  const std::string old = "[File]\r\n$ the EDS from last week\r\n";
  {
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(old.data(), static_cast<qint64>(old.size()));
  }

  const Finished read = RunCorvaneCli(CliReadArguments(sim.Path(), out));
  ASSERT_TRUE(read.Exited) << "corvane-cli crashed or hung";
  if (RetryCures(fault, phase)) {
    ASSERT_EQ(read.Status, 0) << read.Err;
    EXPECT_EQ(FileBytes(out), expected) << "a cured fault changes no byte";
  } else {
    EXPECT_EQ(read.Status, 1) << read.Err;
    EXPECT_EQ(FileBytes(out), old) << "the old file stays as it was";
    std::vector<std::string> failures;
    for (const std::string& line : Lines(read.Err)) {
      if (line.starts_with("corvane-cli read: ")) failures.push_back(line);
    }
    ASSERT_EQ(failures.size(), 1u) << read.Err;
    EXPECT_TRUE(NamesStep(failures[0], fault, phase)) << failures[0];
    if (fault == Fault::Exception) {
      EXPECT_NE(failures[0].find("exception 04"), std::string::npos);
    }
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"drive.eds"})
      << "no temporary file left behind";

  fakes::SimProcess good(SimArguments(kBaud));
  ASSERT_FALSE(good.Path().isEmpty()) << good.Error().toStdString();
  const Finished again = RunCorvaneCli(CliReadArguments(good.Path(), out));
  ASSERT_TRUE(again.Exited);
  EXPECT_EQ(again.Status, 0) << again.Err;
  EXPECT_EQ(FileBytes(out), expected);
}

void CheckCliEeprom(Fault fault, Phase phase) {
  const std::string& item = Clean().Phases.at(phase).Step;
  fakes::SimProcess sim(SimArguments(kBaud, FaultArguments(fault, phase)));
  ASSERT_FALSE(sim.Path().isEmpty()) << sim.Error().toStdString();

  const Finished run = RunCorvaneCli(CliEepromArguments(phase, sim.Path()));
  ASSERT_TRUE(run.Exited) << "corvane-cli crashed or hung";
  EXPECT_EQ(run.Status, 1) << run.Out << run.Err;
  const std::vector<std::string> problems = Lines(run.Err);
  ASSERT_FALSE(problems.empty());
  EXPECT_NE(problems[0].find(item), std::string::npos) << run.Err;
  const std::vector<std::string> lines = Lines(run.Out);
  if (!lines.empty()) {
    ASSERT_EQ(lines.size(), EepromItems().size()) << run.Out;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      const std::string name(EepromItems()[k].Name);
      const std::string value = lines[k].substr(lines[k].size() - 4);
      EXPECT_TRUE(value == "----" || PlausibleValue(phase, name, value)) << lines[k];
      if (name == item && phase == Phase::EepromRead) {
        EXPECT_EQ(value, "----");
      }
    }
  }

  fakes::SimProcess good(SimArguments(kBaud));
  ASSERT_FALSE(good.Path().isEmpty()) << good.Error().toStdString();
  const Finished again = RunCorvaneCli(CliEepromArguments(Phase::EepromRead, good.Path()));
  ASSERT_TRUE(again.Exited);
  EXPECT_EQ(again.Status, 0) << again.Err;
  const std::vector<std::string> values = Lines(again.Out);
  ASSERT_EQ(values.size(), EepromItems().size()) << again.Out;
  for (std::size_t k = 0; k < values.size(); ++k) {
    EXPECT_TRUE(values[k].ends_with(Clean().Eeprom.at(std::string(EepromItems()[k].Name))))
        << values[k];
  }
}

// ---------------------------------------------------------------------------
// The window.

class WindowRig {
 public:
  WindowRig() {
    windows.ReadOut().Today = [] { return kDate; };
    windows.ReadOut().ShowError = [this](const QString& text) {
      errors.push_back(text.toStdString());
    };
    windows.EEPROMForm().ShowMessage = [this](const QString& text) {
      eepromMessages.push_back(text.toStdString());
    };
    windows.State().SetFamily(DriveFamily::VelkoQdr);
  }

  // Test on the port, then Start; returns once the read-out has ended.
  void ReadOut(const QString& port) {
    errors.clear();
    TComSetupForm& comSetup = windows.ComSetupForm();
    comSetup.ComPortComboBox()->setCurrentText(port);
    comSetup.BaudComboBox()->setCurrentText(kBaud);
    comSetup.TestVrPowerButtonClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return comSetup.LinkTested(); }, kWaitMs))
        << "link test on " << port.toStdString();
    comSetup.hide();
    windows.MainForm().StartVrPowerButtonClick();
    ASSERT_TRUE(fakes::WaitOnEventLoop(
        [&] {
          ProgressWindow* progress = windows.ReadOut().Progress();
          return !errors.empty() || (progress && progress->IsSavePrompt());
        },
        kWaitMs))
        << "the read-out neither ended nor failed";
    ASSERT_FALSE(windows.ReadOut().Sequencer().Running());
  }

  // Opens the dialog on the port, runs Read or Write, and leaves by Exit, as
  // the user must before the communication setup can name another port.
  void Eeprom(Phase phase, const QString& port) {
    eepromMessages.clear();
    TEEPROMForm& form = windows.EEPROMForm();
    windows.EepromPort().SetPortName(port.toStdString());
    form.show();
    QTableWidget& grid = *form.EEPROMAdvStringGrid;
    for (const EepromItem& item : EepromItems()) grid.item(item.Row - 1, 3)->setText(QString());
    if (phase == Phase::EepromWrite) {
      for (const auto& [name, value] : kEepromEdits) {
        grid.item(FindEepromItem(name)->Row - 1, 3)->setText(QString::fromStdString(value));
      }
      form.WriteTransparentButtonClick();
    } else {
      form.ReadTransparentButtonClick();
    }
    ASSERT_TRUE(fakes::WaitOnEventLoop([&] { return !form.Sequencer().Running(); }, kWaitMs))
        << "the EEPROM sequence did not end";
    form.TransparentButton1Click();
    EXPECT_FALSE(windows.EepromPort().IsOpen()) << "Exit closes the dialog's port";
  }

  std::string EdsText() { return windows.MainForm().Document().EdsText.Text(); }
  std::string CurrentValue(const EepromItem& item) {
    return windows.EEPROMForm().EEPROMAdvStringGrid->item(item.Row - 1, 2)->text().toStdString();
  }
  std::string Memo() { return windows.EEPROMForm().Memo1->toPlainText().toStdString(); }

  QtScheduler scheduler;
  ApplicationWindows windows{scheduler};
  fakes::DialogWatcher watcher;  // the correction dialog
  std::vector<std::string> errors;
  std::vector<std::string> eepromMessages;
};

void CheckWindowReadOut(Fault fault, Phase phase) {
  WindowRig rig;
  {
    fakes::SimProcess sim(SimArguments(kBaud, FaultArguments(fault, phase)));
    ASSERT_FALSE(sim.Path().isEmpty()) << sim.Error().toStdString();
    rig.ReadOut(sim.Path());
    if (::testing::Test::HasFatalFailure()) return;
  }
  EXPECT_TRUE(rig.windows.MainForm().isEnabled());
  if (RetryCures(fault, phase)) {
    ASSERT_TRUE(rig.errors.empty()) << rig.errors.front();
    EXPECT_EQ(rig.EdsText(), Clean().EdsText) << "a cured fault changes no byte";
  } else {
    ASSERT_EQ(rig.errors.size(), 1u);
    EXPECT_TRUE(NamesStep(rig.errors[0], fault, phase)) << rig.errors[0];
    if (fault == Fault::Exception) {
      EXPECT_NE(rig.errors[0].find("exception 04"), std::string::npos);
    }
    // Start empties the EDS page; nothing half-read is composed onto it.
    EXPECT_EQ(rig.EdsText(), "");
  }

  fakes::SimProcess good(SimArguments(kBaud));
  ASSERT_FALSE(good.Path().isEmpty()) << good.Error().toStdString();
  rig.ReadOut(good.Path());
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(rig.errors.empty()) << rig.errors.front();
  EXPECT_EQ(rig.EdsText(), Clean().EdsText);
}

void CheckWindowEeprom(Fault fault, Phase phase) {
  const std::string& item = Clean().Phases.at(phase).Step;
  WindowRig rig;
  {
    fakes::SimProcess sim(SimArguments(kEepromDialogBaud, FaultArguments(fault, phase)));
    ASSERT_FALSE(sim.Path().isEmpty()) << sim.Error().toStdString();
    rig.Eeprom(phase, sim.Path());
    if (::testing::Test::HasFatalFailure()) return;
  }
  EXPECT_LE(rig.eepromMessages.size(), 1u);
  EXPECT_NE(rig.Memo().find(item), std::string::npos) << rig.Memo();
  EXPECT_EQ(rig.Memo().find("Done:"), std::string::npos) << rig.Memo();
  for (const EepromItem& each : EepromItems()) {
    const std::string value = rig.CurrentValue(each);
    EXPECT_TRUE(value.empty() || value == "----" ||
                PlausibleValue(phase, std::string(each.Name), value))
        << each.Name << ": " << value;
  }

  fakes::SimProcess good(SimArguments(kEepromDialogBaud));
  ASSERT_FALSE(good.Path().isEmpty()) << good.Error().toStdString();
  rig.Eeprom(Phase::EepromRead, good.Path());
  if (::testing::Test::HasFatalFailure()) return;
  EXPECT_NE(rig.Memo().find("Done: all items read."), std::string::npos) << rig.Memo();
  for (const EepromItem& each : EepromItems()) {
    EXPECT_EQ(rig.CurrentValue(each), Clean().Eeprom.at(std::string(each.Name))) << each.Name;
  }
}

// ---------------------------------------------------------------------------

class FaultMatrix : public ::testing::TestWithParam<std::tuple<FrontEnd, Fault, Phase>> {};

TEST_P(FaultMatrix, EndsInTheExactResultOrOneFailureNamingTheStepAndStaysUsable) {
  const auto [frontEnd, fault, phase] = GetParam();
  Running() = Cell{frontEnd, fault, phase};
  Clean();
  ASSERT_FALSE(::testing::Test::HasFatalFailure()) << "the clean run that plans the matrix failed";
  SCOPED_TRACE(FaultArguments(fault, phase).join(' ').toStdString());
  if (frontEnd == FrontEnd::CommandLine) {
    if (IsEeprom(phase)) {
      CheckCliEeprom(fault, phase);
    } else {
      CheckCliReadOut(fault, phase);
    }
  } else if (IsEeprom(phase)) {
    CheckWindowEeprom(fault, phase);
  } else {
    CheckWindowReadOut(fault, phase);
  }
}

std::string CellName(const ::testing::TestParamInfo<FaultMatrix::ParamType>& info) {
  const auto [frontEnd, fault, phase] = info.param;
  return std::string(Name(frontEnd)) + "_" + Name(fault) + "_" + Name(phase);
}

INSTANTIATE_TEST_SUITE_P(Cells, FaultMatrix,
                         ::testing::Combine(::testing::ValuesIn(kFrontEnds),
                                            ::testing::ValuesIn(kFaults),
                                            ::testing::ValuesIn(kPhases)),
                         CellName);

}  // namespace
}  // namespace corvane
