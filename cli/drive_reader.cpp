/*
 * Carries out a whole read-out without a window. ReadDriveToEds builds an AppState and one
 * SerialLine over an EchoedPort, runs detection when asked, then the link test, then
 * HeadlessReadOut, and last the completion that composes the EDS text. The line is closed after
 * each step before the next one opens it again. Each failure returns early with a Failure that
 * names its step. HeadlessReadOut adapts the ReadOutSequencer to RunOnLine as a LineJob: it sends
 * the sequencer's frames on the line, forwards its reports to the optional progress listener, and
 * keeps the failure text.
 */
#include "cli/drive_reader.h"

#include <memory>

#include "acquire/app_state.h"
#include "acquire/read_out_start.h"
#include "cli/check_link.h"
#include "cli/cli_options.h"
#include "cli/detect_drive.h"
#include "cli/echoed_port.h"
#include "eds/eds_completion.h"
#include "eds/eds_document.h"
#include "eds/keyword_sections.h"
#include "link/line_job.h"
#include "link/qt/qt_scheduler.h"
#include "link/qt/run_on_line.h"
#include "link/qt/serial_line.h"
#include "ports/system_clock.h"
#include "ports/virtual_drives.h"

namespace corvane {
namespace {

// The read-out without the window, as a job on the command's line: what
// arrives and the line's calls go to the sequencer, its reports to the
// caller's view.
class HeadlessReadOut : private ReadOutLink, private ReadOutView, private LineJob {
 public:
  // The sequencer gets this object as both its link and its view. It is declared after the
  // references it reaches, so they are initialised first.
  HeadlessReadOut(EdsDocument& document, SerialLine& line, ReadOutView* progress)
      : document_(document), line_(line), progress_(progress), sequencer_(*this, *this) {}

  // Returns the failure, empty when the walk reached its end.
  std::string Run(const ReadOutSettings& settings, const CivilTime& date) {
    // Settings and date are kept as pointers for Begin, which RunOnLine calls, so both must
    // outlive this call.
    settings_ = &settings;
    date_ = &date;
    try {
      RunOnLine(line_, *this);
    } catch (const PortError& error) {
      // A PortError from the line becomes the returned failure instead of propagating.
      return std::string("Read-out not started: ") + error.what();
    }
    return failure_;
  }

  bool Started() const { return started_; }
  const ReadOutSequencer& Sequencer() const { return sequencer_; }

 private:
  // LineJob
  std::string JobName() const override { return "the read-out"; }
  void Begin(std::chrono::microseconds now) override {
    sequencer_.Start(document_, *settings_, *date_, now);
    started_ = true;
  }
  void Received(std::span<const std::uint8_t> bytes, std::chrono::microseconds now) override {
    // Bytes that arrive after the sequencer has stopped are ignored; a lost port is treated the
    // same way.
    if (sequencer_.Running()) sequencer_.OnReceived(bytes, now);
  }
  void Tick(std::chrono::microseconds now) override { sequencer_.Tick(now); }
  std::optional<std::chrono::microseconds> NextDue() const override { return sequencer_.NextDue(); }
  void PortLost(const std::string& reason) override {
    if (sequencer_.Running()) sequencer_.PortLost(reason);
  }
  // The job is done once the sequencer stops, whether it finished or failed.
  bool Done() const override { return !sequencer_.Running(); }

  // ReadOutLink
  void Send(const std::vector<std::uint8_t>& frame) override { line_.Send(frame); }
  // ReadOutView
  void DriveCaption(const std::string& text) override {
    if (progress_) progress_->DriveCaption(text);
  }
  void ParameterCaption(const std::string& text) override {
    if (progress_) progress_->ParameterCaption(text);
  }
  void Progress(std::uint32_t position, std::uint32_t maximum) override {
    if (progress_) progress_->Progress(position, maximum);
  }
  void TimeLeft(std::chrono::milliseconds estimate) override {
    if (progress_) progress_->TimeLeft(estimate);
  }
  void WalkFinished() override {
    if (progress_) progress_->WalkFinished();
  }
  void Failed(const std::string& message) override {
    // The prefix names the step for DriveReadResult.Failure; the listener still gets the bare
    // message.
    failure_ = "Read-out stopped: " + message;
    if (progress_) progress_->Failed(message);
  }

  EdsDocument& document_;
  SerialLine& line_;
  ReadOutView* progress_;
  ReadOutSequencer sequencer_;
  const ReadOutSettings* settings_ = nullptr;
  const CivilTime* date_ = nullptr;
  bool started_ = false;
  std::string failure_;
};

}  // namespace

DriveReadResult ReadDriveToEds(const DriveReadSettings& settings, ReadOutView* progress) {
  DriveReadResult result;
  AppState state;
  state.SetFamily(settings.Family);
  state.SetPortName(settings.Port);
  state.SetBaud(settings.Baud);

  QtScheduler scheduler;
  // The lambda reads the state's family each time it runs, not at construction, so it sees a
  // family that detection sets later.
  VirtualDrives drives([&state] { return DefaultVirtualProfile(state.Family()); });
  // As in the window, detection, the link test and the read-out take turns on
  // one line.
  SerialLine line(std::make_unique<EchoedPort>(scheduler, drives, settings.Echo), scheduler);
  LineSettings lineSettings;
  lineSettings.PortName = state.PortName();
  lineSettings.Baud = state.Baud();
  lineSettings.Rs485 = settings.Rs485;
  lineSettings.Exchange = settings.Exchange;
  line.Apply(lineSettings);

  if (settings.DetectBaud || settings.DetectFamily) {
    DetectionSettings detection;
    // With only family detection, the given rate is the single one tried.
    if (!settings.DetectBaud) detection.Bauds = {settings.Baud};
    result.Detection = DetectDrive(line, detection);
    // The line is closed so the link test can open it again at the rate found.
    line.Close();
    const DetectionOutcome& found = *result.Detection;
    // The run fails when nothing answered, or when family detection was asked for and no family
    // came back; the detector's message becomes the failure.
    if (!found.Found || (settings.DetectFamily && !found.Family)) {
      result.Failure = found.Message;
      return result;
    }
    state.SetBaud(found.Baud);
    if (settings.DetectFamily) state.SetFamily(*found.Family);
    lineSettings.Baud = found.Baud;
    line.Apply(lineSettings);
  }

  // The setup dialog's Test, then Go: the port is closed after the test and
  // opened again as the read-out starts.
  state.LinkTestStarted();
  const LinkCheckOutcome link = CheckLink(line, settings.Exchange);
  line.Close();
  // The report is taken after the test, so a failed test still returns what the line showed; it is
  // replaced after the read-out only if that started.
  result.Line = line.Report();
  if (!link.Passed) {
    state.LinkTestFailed();
    result.Failure = "Link test failed on port " + settings.Port + ": " + link.Message;
    return result;
  }
  state.LinkTestPassed();

  EdsDocument document;
  // PrepareStart is given a state that has just recorded a passed test; a refusal here is reported
  // as a failed test.
  if (!PrepareStart(document, state)) {
    result.Failure = "Read-out not started: the link test did not pass";
    return result;
  }
  HeadlessReadOut readOut(document, line, progress);
  // Turns a family into the command-line advice the sequencer can give, e.g. "use --family "
  // followed by that family's option name.
  const auto chooseFamily = [](DriveFamily family) {
    return "use --family " + std::string(FamilyOptionName(family));
  };
  const std::string failure =
      readOut.Run({state.Family(), line.Baud(), settings.Exchange, chooseFamily},
                  settings.Date ? *settings.Date : SystemCivilTime());
  line.Close();
  result.Started = readOut.Started();
  result.Traffic = readOut.Sequencer().Traffic();
  result.LineEchoes = readOut.Sequencer().LineEchoes();
  result.SlowReplies = readOut.Sequencer().SlowReplyNote("--timeout");
  if (result.Started) result.Line = line.Report();
  if (!failure.empty()) {
    result.Failure = failure;
    return result;
  }

  // The completion, as the window runs it; the correction dialog's place is
  // the caller's, which gets the rows.
  result.NoParameters = readOut.Sequencer().NoParameters();
  result.FamilyUnconfirmed = readOut.Sequencer().UnconfirmedFamilyMessage();
  std::vector<IdentityValue> identity = MissingIdentity(document);
  // A given value fills every missing cell that has its keyword. A keyword that matches no missing
  // cell is listed in IdentityIgnored, because the drive reported that cell.
  for (const IdentityValue& given : settings.Identity) {
    bool missing = false;
    for (IdentityValue& cell : identity) {
      if (cell.Keyword == given.Keyword) {
        cell.Value = given.Value;
        missing = true;
      }
    }
    if (!missing) result.IdentityIgnored.push_back(given.Keyword);
  }
  FillIdentity(document, identity);
  const EdsCompletion completion = CompleteEds(document, state.Family());
  result.OutOfRange = completion.OutOfRange;
  result.Notes = completion.Notes;
  // The range rows and notes are kept even when composing fails, so the caller can still show
  // them.
  if (!completion.Composed()) {
    result.Failure = "Composing the EDS failed: " + completion.Failure;
    return result;
  }
  result.EdsText = document.EdsText.Text();
  // Row 0 is not copied; each row from 1 up to DeviceRow::Count - 1 becomes one keyword/value
  // pair.
  for (int row = 1; row < DeviceRow::Count; ++row) {
    result.DeviceIdentity.emplace_back(document.DeviceSection.Cell(KeywordColumn::Keyword, row),
                                       document.DeviceSection.Cell(KeywordColumn::Value, row));
  }
  // One less than the table's row count, so 41 rows give 40; it is 0 when the drive reported no
  // parameters.
  result.Parameters = result.NoParameters ? 0 : document.ParamTable.RowCount() - 1;
  return result;
}

}  // namespace corvane
