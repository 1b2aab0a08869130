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
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <iomanip>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/application_windows.h"
#include "app/progress_window.h"
#include "cli_process.h"
#include "dialog_watcher.h"
#include "eds/eds_file_bytes.h"
#include "eeprom/eeprom_items.h"
#include "event_loop_wait.h"
#include "fault_matrix_plan.h"
#include "link/qt/qt_scheduler.h"
#include "scripted_questions.h"
#include "sim_process.h"

namespace corvane {
namespace {

using namespace fakes;

// Bounds for waits that only a hang would reach.
constexpr int kWaitMs = 30000;

// ---------------------------------------------------------------------------
// The matrix as the run saw it, printed at the end.

struct Cell {
  FrontEnd frontEnd;
  Fault fault;
  Phase phase;
};

// A function-local static, so the map exists before the listener appended at static initialisation
// first touches it. It is keyed by front end, fault and phase, and holds true when that cell's
// test passed.
std::map<std::tuple<FrontEnd, Fault, Phase>, bool>& Outcomes() {
  static std::map<std::tuple<FrontEnd, Fault, Phase>, bool> outcomes;
  return outcomes;
}
// The parameterised matrix test sets this at its start, and OnTestEnd clears it. LineConditions
// never sets it, so those tests leave no entry in the printed matrix.
std::optional<Cell>& Running() {
  static std::optional<Cell> cell;
  return cell;
}

// A gtest listener that files each matrix cell's pass or fail as its test ends, then prints one
// table per front end once all tests are done.
class MatrixPrinter : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo& info) override {
    // A test that never set Running() is not a matrix cell, so there is nothing to file.
    if (!Running()) return;
    const Cell cell = *Running();
    // Passed() is false after any failure, fatal or not, so a single failed EXPECT already marks
    // the cell FAIL.
    Outcomes()[{cell.frontEnd, cell.fault, cell.phase}] = info.result()->Passed();
    // Clearing the cell means a later test that is not a matrix cell cannot be filed under this
    // one's coordinates.
    Running().reset();
  }
  void OnTestProgramEnd(const ::testing::UnitTest&) override {
    // When a filter ran no matrix cell at all, nothing is printed.
    if (Outcomes().empty()) return;
    std::ostringstream out;
    for (FrontEnd frontEnd : kFrontEnds) {
      out << "\nFault matrix, " << Name(frontEnd) << " (ok / FAIL; . not run)\n";
      // std::left stays set on the stream, so every later setw pads on the right: fault names take
      // 14 columns and each phase takes 17.
      out << std::left << std::setw(14) << "";
      for (Phase phase : kPhases) out << std::setw(17) << Name(phase);
      out << '\n';
      for (Fault fault : kFaults) {
        out << std::setw(14) << Name(fault);
        for (Phase phase : kPhases) {
          const auto found = Outcomes().find({frontEnd, fault, phase});
          // A cell missing from Outcomes prints "." because it did not run in this process. When
          // ctest runs each cell as its own process, each table holds one result and dots
          // elsewhere.
          out << std::setw(17) << (found == Outcomes().end() ? "." : found->second ? "ok" : "FAIL");
        }
        out << '\n';
      }
    }
    std::cout << out.str() << std::flush;
  }
};

// The lambda runs during static initialisation, before any test starts, and hands the listener to
// gtest, which owns and deletes it. The bool exists only to force that call.
const bool kPrinterInstalled = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new MatrixPrinter);
  return true;
}();

// ---------------------------------------------------------------------------
// The command line.

CliFinished RunCli(const QStringList& arguments, int waitMs = kWaitMs) {
  // Forwards to the shared runner, keeping kWaitMs as the default bound so only LineConditions
  // passes a longer one.
  return RunCorvaneCli(arguments, waitMs);
}

// A file that cannot be opened gives a marker string instead of an empty one, so a failure message
// shows plainly that the file was missing.
std::string FileBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "(unreadable)";
  return file.readAll().toStdString();
}

// Splits on '\n' only. A trailing newline adds no empty last line, and a "\r" before the newline
// stays on the line. Empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// Both front ends use the same fixed date, baud and time-out, so both compare against the one EDS
// text from the clean run.
QStringList CliReadArguments(const QString& port, const QString& out) {
  return {"read",   "--port",        port,        "--baud",          kMatrixBaud, "--out", out,
          "--date", kMatrixDateText, "--timeout", kMatrixTimeoutText};
}

// A write adds one --set name=value pair per EepromEdits entry, in that order. A read adds none.
QStringList CliEepromArguments(Phase phase, const QString& port) {
  QStringList arguments{"eeprom",    phase == Phase::EepromWrite ? "write" : "read",
                        "--port",    port,
                        "--baud",    kMatrixBaud,
                        "--timeout", kMatrixTimeoutText};
  if (phase == Phase::EepromWrite) {
    for (const auto& [name, value] : EepromEdits()) {
      arguments << "--set" << QString::fromStdString(name + "=" + value);
    }
  }
  return arguments;
}

// The value an item may show after the phase: what a fresh drive holds, or for
// an item the write phase wrote, what was written (a spoiled answer to a write
// says nothing about whether the drive took it).
bool PlausibleValue(Phase phase, const std::string& item, const std::string& value) {
  // at() throws std::out_of_range for an item the clean run did not report. The fresh value is
  // accepted in every phase.
  if (value == Clean().Eeprom.at(item)) return true;
  // After a read, only the fresh value is plausible, since nothing was written.
  if (phase != Phase::EepromWrite) return false;
  // After a write, an edited item may show either its old or its written value, because a spoiled
  // reply cannot tell which one the drive kept.
  for (const auto& [name, written] : EepromEdits()) {
    if (name == item && value == written) return true;
  }
  return false;
}

// What an item holds after a clean run of the phase.
std::string ExactValue(Phase phase, const std::string& item) {
  // For a write, an item named in EepromEdits must end holding the value written. Every other
  // item, and every item after a read, keeps the clean run's value.
  if (phase == Phase::EepromWrite) {
    for (const auto& [name, written] : EepromEdits()) {
      if (name == item) return written;
    }
  }
  return Clean().Eeprom.at(item);
}

// Seeds the target with an old file, reads from the faulted drive, checks for either the exact EDS
// or the untouched old file plus one failure line, then reads from a fault-free drive to show the
// CLI is still usable.
void CheckCliReadOut(Fault fault, Phase phase) {
  const std::string expected = EdsFileBytes(Clean().EdsText);
  fakes::SimProcess sim(SimArguments(kMatrixBaud, FaultArguments(fault, phase)));
  ASSERT_FALSE(sim.Path().isEmpty()) << sim.Error().toStdString();
  QTemporaryDir dir;
  const QString out = dir.filePath("drive.eds");
  // The old content differs from any read-out, so "the old file stays" passes only if the failed
  // run wrote nothing to the target.
  const std::string old = "[File]\r\n$ the EDS from last week\r\n";
  {
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(old.data(), static_cast<qint64>(old.size()));
  }

  const CliFinished read = RunCli(CliReadArguments(sim.Path(), out));
  ASSERT_TRUE(read.Exited) << "corvane-cli crashed or hung";
  // RetryCures decides whether the retries get past this fault at this phase. If so, the run must
  // end exactly as a clean one.
  if (RetryCures(fault, phase)) {
    ASSERT_EQ(read.Status, 0) << read.Err;
    EXPECT_EQ(FileBytes(out), expected) << "a cured fault changes no byte";
  } else {
    EXPECT_EQ(read.Status, 1) << read.Err;
    EXPECT_EQ(FileBytes(out), old) << "the old file stays as it was";
    std::vector<std::string> failures;
    for (const std::string& line : Lines(read.Err)) {
      // Other stderr lines are ignored. Exactly one line with the failure prefix must appear, and
      // it must name the failed step.
      if (line.starts_with("corvane-cli read: ")) failures.push_back(line);
    }
    ASSERT_EQ(failures.size(), 1u) << read.Err;
    EXPECT_TRUE(NamesStep(failures[0], fault, phase)) << failures[0];
    if (fault == Fault::Exception) {
      // For the exception fault, the message must also carry the drive's exception code.
      EXPECT_NE(failures[0].find("exception 04"), std::string::npos);
    }
  }
  // Hidden is included so that a dot-named temporary file also counts. The folder must hold only
  // the target file, whether the read failed or succeeded.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"drive.eds"})
      << "no temporary file left behind";

  // A new fault-free drive process at the same output path. After a failed read, this also
  // replaces the old file with the exact EDS bytes.
  fakes::SimProcess good(SimArguments(kMatrixBaud));
  ASSERT_FALSE(good.Path().isEmpty()) << good.Error().toStdString();
  const CliFinished again = RunCli(CliReadArguments(good.Path(), out));
  ASSERT_TRUE(again.Exited);
  EXPECT_EQ(again.Status, 0) << again.Err;
  EXPECT_EQ(FileBytes(out), expected);
}

void CheckCliEeprom(Fault fault, Phase phase) {
  // The clean run's plan names the item this phase's step handles. The first stderr line of a
  // failed run must contain that name.
  const std::string& item = Clean().Phases.at(phase).Step;
  fakes::SimProcess sim(SimArguments(kMatrixBaud, FaultArguments(fault, phase)));
  ASSERT_FALSE(sim.Path().isEmpty()) << sim.Error().toStdString();

  const CliFinished run = RunCli(CliEepromArguments(phase, sim.Path()));
  ASSERT_TRUE(run.Exited) << "corvane-cli crashed or hung";
  if (RetryCures(fault, phase)) {
    EXPECT_EQ(run.Status, 0) << run.Out << run.Err;
    const std::vector<std::string> lines = Lines(run.Out);
    // The CLI prints one line per item in EepromItems order, so lines[k] belongs to
    // EepromItems()[k].
    ASSERT_EQ(lines.size(), EepromItems().size()) << run.Out;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      const std::string name(EepromItems()[k].Name);
      // Each line ends in two spaces and the value, so ends_with compares the whole value, not a
      // suffix of a longer one.
      EXPECT_TRUE(lines[k].ends_with("  " + ExactValue(phase, name)))
          << lines[k] << ": a cured fault changes no value";
    }
    return;
  }
  EXPECT_EQ(run.Status, 1) << run.Out << run.Err;
  const std::vector<std::string> problems = Lines(run.Err);
  ASSERT_FALSE(problems.empty());
  EXPECT_NE(problems[0].find(item), std::string::npos) << run.Err;
  const std::vector<std::string> lines = Lines(run.Out);
  // A failed run may print no table at all. If it prints one, the table must be complete.
  if (!lines.empty()) {
    ASSERT_EQ(lines.size(), EepromItems().size()) << run.Out;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      const std::string name(EepromItems()[k].Name);
      // The value is taken as the line's last four characters, the width of the "----"
      // placeholder.
      const std::string value = lines[k].substr(lines[k].size() - 4);
      // "----" marks an item that was not read. Any value that is shown must be one the drive
      // could really hold.
      EXPECT_TRUE(value == "----" || PlausibleValue(phase, name, value)) << lines[k];
      // In a read, the item whose step failed cannot show a value.
      if (name == item && phase == Phase::EepromRead) {
        EXPECT_EQ(value, "----");
      }
    }
  }

  fakes::SimProcess good(SimArguments(kMatrixBaud));
  ASSERT_FALSE(good.Path().isEmpty()) << good.Error().toStdString();
  // The check ends with a read even after a write phase. A new drive process starts fresh, so
  // every item must match the clean run.
  const CliFinished again = RunCli(CliEepromArguments(Phase::EepromRead, good.Path()));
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
  // Routes the windows' questions to scripted answers, fixes the date, and collects error and
  // EEPROM messages instead of showing them. It also sets the drive family and the same time-out
  // as the CLI's --timeout.
  WindowRig() {
    windows.UseQuestions(answers);
    answers.On.Today = [] { return kMatrixDate; };
    // ReadOut takes a non-empty list as the sign that the read-out failed.
    answers.On.ShowError = [this](const QString& text) { errors.push_back(text.toStdString()); };
    windows.EEPROMForm().ShowMessage = [this](const QString& text) {
      eepromMessages.push_back(text.toStdString());
    };
    windows.State().SetFamily(DriveFamily::VelkoQdr);
    // The matrix time-out with the standard retry count, so a window cell faces the same exchange
    // timing as a CLI cell.
    windows.State().SetExchange({kMatrixTimeout, modbus_timing::kRetries});
  }

  // Test on the port, then Start; returns once the read-out has ended.
  void ReadOut(const QString& port, int waitMs = kWaitMs) {
    // Errors from an earlier read-out on the same rig would otherwise end the wait below at once.
    errors.clear();
    TComSetupForm& comSetup = windows.ComSetupForm();
    comSetup.ComPortComboBox()->setCurrentText(port);
    comSetup.BaudComboBox()->setCurrentText(kMatrixBaud);
    // Start needs a tested link, so the wait for LinkTested comes first.
    comSetup.TestVrPowerButtonClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return comSetup.LinkTested(); }, kWaitMs))
        << "link test on " << port.toStdString();
    comSetup.hide();
    windows.MainForm().StartVrPowerButtonClick();
    // WaitOnEventLoop keeps handling events while it waits. The read-out ends either with an error
    // or with the progress window turned into the save prompt. Progress() may be null before Start
    // builds the window.
    ASSERT_TRUE(fakes::WaitOnEventLoop(
        [&] {
          ProgressWindow* progress = windows.ReadOut().Progress();
          return !errors.empty() || (progress && progress->IsSavePrompt());
        },
        waitMs))
        << "the read-out neither ended nor failed";
    // Whichever way the wait ended, the sequencer must have stopped. A failure that left it
    // running fails here.
    ASSERT_FALSE(windows.ReadOut().Sequencer().Running());
  }

  // Opens the dialog on the port, runs Read or Write, and leaves by Exit, as
  // the user must before the communication setup can name another port.
  void Eeprom(Phase phase, const QString& port, int waitMs = kWaitMs) {
    // Clearing keeps messages from an earlier run on this rig out of the counts.
    eepromMessages.clear();
    TEEPROMForm& form = windows.EEPROMForm();
    windows.ChoosePort(port);
    form.show();
    QTableWidget& grid = *form.EEPROMAdvStringGrid;
    // Row counts from 1 and table rows from 0. Column 3 holds the values to write, so clearing it
    // first means a write sends only this call's edits, never leftovers.
    for (const EepromItem& item : EepromItems()) grid.item(item.Row - 1, 3)->setText(QString());
    if (phase == Phase::EepromWrite) {
      for (const auto& [name, value] : EepromEdits()) {
        grid.item(FindEepromItem(name)->Row - 1, 3)->setText(QString::fromStdString(value));
      }
      form.WriteTransparentButtonClick();
    } else {
      form.ReadTransparentButtonClick();
    }
    // The wait ends when the sequence stops, whether it succeeded or failed.
    ASSERT_TRUE(fakes::WaitOnEventLoop([&] { return !form.Sequencer().Running(); }, waitMs))
        << "the EEPROM sequence did not end";
    // Exit. The EXPECT then checks it closed the port, since the next Eeprom call chooses a
    // different one.
    form.TransparentButton1Click();
    EXPECT_FALSE(windows.Line().IsOpen()) << "Exit closes the line's port";
  }

  // The EDS page's text, which is empty after a failed read-out.
  std::string EdsText() { return windows.MainForm().Document().EdsText.Text(); }
  std::string CurrentValue(const EepromItem& item) {
    // Column 2 shows the value the dialog last read or wrote. Column 3 is the one Eeprom clears.
    return windows.EEPROMForm().EEPROMAdvStringGrid->item(item.Row - 1, 2)->text().toStdString();
  }
  std::string Memo() { return windows.EEPROMForm().Memo1->toPlainText().toStdString(); }

  QtScheduler scheduler;
  fakes::ScriptedQuestions answers;  // outlives the windows that ask
  ApplicationWindows windows{scheduler};
  fakes::DialogWatcher watcher;  // the correction dialog
  std::vector<std::string> errors;
  std::vector<std::string> eepromMessages;
};

// Runs a read-out against the faulted drive and then a second one against a fault-free drive, both
// on the same rig, so the second shows the windows recover without a restart.
void CheckWindowReadOut(Fault fault, Phase phase) {
  WindowRig rig;
  {
    // The inner block ends the faulted drive's process before the fault-free one starts.
    fakes::SimProcess sim(SimArguments(kMatrixBaud, FaultArguments(fault, phase)));
    ASSERT_FALSE(sim.Path().isEmpty()) << sim.Error().toStdString();
    rig.ReadOut(sim.Path());
    // An ASSERT inside ReadOut returns only from ReadOut, so this check is what stops the cell.
    if (::testing::Test::HasFatalFailure()) return;
  }
  // After a failure, the main window must be enabled again, not left disabled.
  EXPECT_TRUE(rig.windows.MainForm().isEnabled());
  if (RetryCures(fault, phase)) {
    // The streamed message is evaluated only when the assertion fails, and the list is non-empty
    // then, so front() is valid.
    ASSERT_TRUE(rig.errors.empty()) << rig.errors.front();
    EXPECT_EQ(rig.EdsText(), Clean().EdsText) << "a cured fault changes no byte";
  } else {
    // A failure must be reported once, not once per retry.
    ASSERT_EQ(rig.errors.size(), 1u);
    EXPECT_TRUE(NamesStep(rig.errors[0], fault, phase)) << rig.errors[0];
    if (fault == Fault::Exception) {
      EXPECT_NE(rig.errors[0].find("exception 04"), std::string::npos);
    }
    // Start empties the EDS page; nothing half-read is composed onto it.
    EXPECT_EQ(rig.EdsText(), "");
  }

  fakes::SimProcess good(SimArguments(kMatrixBaud));
  ASSERT_FALSE(good.Path().isEmpty()) << good.Error().toStdString();
  rig.ReadOut(good.Path());
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(rig.errors.empty()) << rig.errors.front();
  EXPECT_EQ(rig.EdsText(), Clean().EdsText);
}

// Same shape as the read-out check, but the drive runs at kEepromDialogBaud, the rate the EEPROM
// dialog uses.
void CheckWindowEeprom(Fault fault, Phase phase) {
  const std::string& item = Clean().Phases.at(phase).Step;
  WindowRig rig;
  {
    fakes::SimProcess sim(SimArguments(kEepromDialogBaud, FaultArguments(fault, phase)));
    ASSERT_FALSE(sim.Path().isEmpty()) << sim.Error().toStdString();
    rig.Eeprom(phase, sim.Path());
    if (::testing::Test::HasFatalFailure()) return;
  }
  if (RetryCures(fault, phase)) {
    // front() is evaluated only when the list is non-empty, as in the read-out check.
    EXPECT_TRUE(rig.eepromMessages.empty()) << rig.eepromMessages.front();
    EXPECT_NE(rig.Memo().find("Done:"), std::string::npos) << rig.Memo();
    for (const EepromItem& each : EepromItems()) {
      EXPECT_EQ(rig.CurrentValue(each), ExactValue(phase, std::string(each.Name)))
          << each.Name << ": a cured fault changes no value";
    }
    return;
  }
  // A failure may show one message or none. The memo is what must name the step.
  EXPECT_LE(rig.eepromMessages.size(), 1u);
  EXPECT_NE(rig.Memo().find(item), std::string::npos) << rig.Memo();
  EXPECT_EQ(rig.Memo().find("Done:"), std::string::npos) << rig.Memo();
  for (const EepromItem& each : EepromItems()) {
    const std::string value = rig.CurrentValue(each);
    // An empty cell or "----" means no value was shown. Any other value must be plausible for the
    // phase.
    EXPECT_TRUE(value.empty() || value == "----" ||
                PlausibleValue(phase, std::string(each.Name), value))
        << each.Name << ": " << value;
  }

  fakes::SimProcess good(SimArguments(kEepromDialogBaud));
  ASSERT_FALSE(good.Path().isEmpty()) << good.Error().toStdString();
  // A read against a fault-free drive must now complete and show every item's fresh value.
  rig.Eeprom(Phase::EepromRead, good.Path());
  if (::testing::Test::HasFatalFailure()) return;
  EXPECT_NE(rig.Memo().find("Done: all items read."), std::string::npos) << rig.Memo();
  for (const EepromItem& each : EepromItems()) {
    EXPECT_EQ(rig.CurrentValue(each), Clean().Eeprom.at(std::string(each.Name))) << each.Name;
  }
}

// ---------------------------------------------------------------------------

class FaultMatrix : public ::testing::TestWithParam<std::tuple<FrontEnd, Fault, Phase>> {};

// Checks one cell: the front end, fault and phase come from the parameter. The work is dispatched
// to the CLI or window check for a read-out or an EEPROM sequence.
TEST_P(FaultMatrix, EndsInTheExactResultOrOneFailureNamingTheStepAndStaysUsable) {
  const auto [frontEnd, fault, phase] = GetParam();
  // Set before anything can fail, so the listener files the cell even when the clean run fails.
  Running() = Cell{frontEnd, fault, phase};
  // Called for its checks: a failure in the clean run becomes this cell's fatal failure before any
  // faulted drive starts.
  Clean();
  ASSERT_FALSE(::testing::Test::HasFatalFailure()) << "the clean run that plans the matrix failed";
  // Every failure below carries the drive's fault arguments.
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

// Gtest names must use only letters, digits and underscores, so the three names are joined with
// "_".
std::string CellName(const ::testing::TestParamInfo<FaultMatrix::ParamType>& info) {
  const auto [frontEnd, fault, phase] = info.param;
  return std::string(Name(frontEnd)) + "_" + Name(fault) + "_" + Name(phase);
}

// Every front end times every fault times every phase, each cell a test of its own.
INSTANTIATE_TEST_SUITE_P(Cells, FaultMatrix,
                         ::testing::Combine(::testing::ValuesIn(kFrontEnds),
                                            ::testing::ValuesIn(kFaults),
                                            ::testing::ValuesIn(kPhases)),
                         CellName);

// ---------------------------------------------------------------------------
// Lines as rough as field lines, with nothing wrong with the drive: an adapter
// that echoes every request, a USB adapter's latency timer, a slow drive whose
// answers come at uneven times, noise before the replies, echoes that come back
// damaged, a stray byte as the drive's transmitter switches, and a drive whose
// replies begin just after the time-out (5, 10 and 50 ms). Each job ends in the
// exact result.

enum class Line {
  // Each value maps to one set of drive options in LineArguments. None of them is a fault, so
  // every job must still end exactly.
  Echo,
  UsbLatency,
  SlowAndUneven,
  NoiseBeforeReply,
  DamagedEcho,
  StrayByte,
  JustAfterTimeOut5,
  JustAfterTimeOut10,
  JustAfterTimeOut50
};
enum class Job { ReadOut, EepromRead, EepromWrite };

// Used for test names. The "?" after the switch is reached only for a value outside the enum.
const char* Name(Line line) {
  switch (line) {
    case Line::Echo:
      return "Echo";
    case Line::UsbLatency:
      return "UsbLatency";
    case Line::SlowAndUneven:
      return "SlowAndUneven";
    case Line::NoiseBeforeReply:
      return "NoiseBeforeReply";
    case Line::DamagedEcho:
      return "DamagedEcho";
    case Line::StrayByte:
      return "StrayByte";
    case Line::JustAfterTimeOut5:
      return "JustAfterTimeOut5";
    case Line::JustAfterTimeOut10:
      return "JustAfterTimeOut10";
    case Line::JustAfterTimeOut50:
      return "JustAfterTimeOut50";
  }
  return "?";
}

const char* Name(Job job) {
  switch (job) {
    case Job::ReadOut:
      return "ReadOut";
    case Job::EepromRead:
      return "EepromRead";
    case Job::EepromWrite:
      return "EepromWrite";
  }
  return "?";
}

// The drive options for each line. Each random condition gets its own fixed --seed.
QStringList LineArguments(Line line) {
  switch (line) {
    case Line::Echo:
      return {"--echo"};
    case Line::UsbLatency:
      return {"--usb-latency-ms", "16"};
    case Line::SlowAndUneven:
      return {"--turnaround-ms", "80", "--jitter-ms", "120", "--seed", "7"};
    case Line::NoiseBeforeReply:
      return {"--noise-before-reply", "--seed", "11"};
    case Line::DamagedEcho:
      return {"--damaged-echo", "--usb-latency-ms", "16", "--seed", "5"};
    case Line::StrayByte:
      return {"--stray-byte", "--seed", "3"};
    case Line::JustAfterTimeOut5:
    case Line::JustAfterTimeOut10:
    case Line::JustAfterTimeOut50: {
      // The turnaround exceeds the time-out by 5, 10 or 50 ms. With a 200 ms time-out, for
      // example, JustAfterTimeOut10 asks for 210 ms.
      const int beyond = line == Line::JustAfterTimeOut5    ? 5
                         : line == Line::JustAfterTimeOut10 ? 10
                                                            : 50;
      return {"--turnaround-ms", QString::number(kMatrixTimeout.count() + beyond)};
    }
  }
  return {};
}

// A drive slower than the time-out makes every exchange wait the time-out (the
// 50 ms one a repeat's reply as well): the bound for a hang grows with it.
int LineWaitMs(Line line) {
  switch (line) {
    case Line::JustAfterTimeOut5:
    case Line::JustAfterTimeOut10:
      return 4 * kWaitMs;
    case Line::JustAfterTimeOut50:
      return 8 * kWaitMs;
    default:
      return kWaitMs;
  }
}

class LineConditions : public ::testing::TestWithParam<std::tuple<FrontEnd, Line, Job>> {};

// No fault here, only rough lines. Each front end and job must end exactly as the clean run did.
TEST_P(LineConditions, EndInTheExactResult) {
  const auto [frontEnd, line, job] = GetParam();
  Clean();
  ASSERT_FALSE(::testing::Test::HasFatalFailure()) << "the clean run that plans the matrix failed";
  // A read-out job maps to EepromRead, but the read-out branches never use the phase.
  const Phase phase = job == Job::EepromWrite ? Phase::EepromWrite : Phase::EepromRead;
  // Only the window's EEPROM dialog runs at its own rate. The CLI and the window read-out use
  // kMatrixBaud.
  const char* baud =
      job != Job::ReadOut && frontEnd == FrontEnd::Window ? kEepromDialogBaud : kMatrixBaud;
  fakes::SimProcess sim(SimArguments(baud, LineArguments(line)));
  ASSERT_FALSE(sim.Path().isEmpty()) << sim.Error().toStdString();

  if (frontEnd == FrontEnd::CommandLine && job == Job::ReadOut) {
    QTemporaryDir dir;
    const QString out = dir.filePath("drive.eds");
    const CliFinished read = RunCli(CliReadArguments(sim.Path(), out), LineWaitMs(line));
    ASSERT_TRUE(read.Exited) << "corvane-cli crashed or hung";
    ASSERT_EQ(read.Status, 0) << read.Err;
    EXPECT_EQ(FileBytes(out), EdsFileBytes(Clean().EdsText));
  } else if (frontEnd == FrontEnd::CommandLine) {
    const CliFinished run = RunCli(CliEepromArguments(phase, sim.Path()), LineWaitMs(line));
    ASSERT_TRUE(run.Exited) << "corvane-cli crashed or hung";
    EXPECT_EQ(run.Status, 0) << run.Out << run.Err;
    const std::vector<std::string> lines = Lines(run.Out);
    ASSERT_EQ(lines.size(), EepromItems().size()) << run.Out;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      EXPECT_TRUE(lines[k].ends_with("  " + ExactValue(phase, std::string(EepromItems()[k].Name))))
          << lines[k];
    }
  } else if (job == Job::ReadOut) {
    WindowRig rig;
    rig.ReadOut(sim.Path(), LineWaitMs(line));
    if (::testing::Test::HasFatalFailure()) return;
    // On a failure, the sequencer's traffic is written to stderr before the assertion ends the
    // test, so the bytes on the line can be seen.
    if (!rig.errors.empty()) rig.windows.ReadOut().Sequencer().Traffic().Write(std::cerr);
    ASSERT_TRUE(rig.errors.empty()) << rig.errors.front();
    EXPECT_EQ(rig.EdsText(), Clean().EdsText);
  } else {
    WindowRig rig;
    rig.Eeprom(phase, sim.Path(), LineWaitMs(line));
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_TRUE(rig.eepromMessages.empty()) << rig.eepromMessages.front();
    EXPECT_NE(rig.Memo().find("Done:"), std::string::npos) << rig.Memo();
    for (const EepromItem& each : EepromItems()) {
      EXPECT_EQ(rig.CurrentValue(each), ExactValue(phase, std::string(each.Name))) << each.Name;
    }
  }
}

// For example, a window read-out on the echo line is named Name(FrontEnd::Window) +
// "_Echo_ReadOut".
std::string LineCellName(const ::testing::TestParamInfo<LineConditions::ParamType>& info) {
  const auto [frontEnd, line, job] = info.param;
  return std::string(Name(frontEnd)) + "_" + Name(line) + "_" + Name(job);
}

// Nine lines for each front end and each of the three jobs. The cells are never entered in
// Outcomes, so they are missing from the printed matrix.
INSTANTIATE_TEST_SUITE_P(
    Cells, LineConditions,
    ::testing::Combine(::testing::ValuesIn(kFrontEnds),
                       ::testing::Values(Line::Echo, Line::UsbLatency, Line::SlowAndUneven,
                                         Line::NoiseBeforeReply, Line::DamagedEcho, Line::StrayByte,
                                         Line::JustAfterTimeOut5, Line::JustAfterTimeOut10,
                                         Line::JustAfterTimeOut50),
                       ::testing::Values(Job::ReadOut, Job::EepromRead, Job::EepromWrite)),
    LineCellName);

}  // namespace
}  // namespace corvane
