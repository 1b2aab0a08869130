#include "cli/drive_reader.h"

#include <QEventLoop>

#include "acquire/app_state.h"
#include "acquire/read_out_start.h"
#include "cli/check_link.h"
#include "cli/cli_options.h"
#include "cli/detect_drive.h"
#include "cli/echoed_port.h"
#include "eds/eds_completion.h"
#include "eds/eds_document.h"
#include "eds/keyword_sections.h"
#include "link/qt/exchange_pacer.h"
#include "link/qt/qt_scheduler.h"
#include "ports/device_port.h"
#include "ports/system_clock.h"
#include "ports/virtual_drives.h"

namespace corvane {
namespace {

// The read-out without the window: received bytes and the pacer's calls go to
// the sequencer, its reports to the caller's view.
class HeadlessReadOut : private ReadOutLink, private ReadOutView {
 public:
  HeadlessReadOut(EdsDocument& document, SerialPort& port, QtScheduler& scheduler,
                  ReadOutView* progress)
      : port_(port),
        scheduler_(scheduler),
        progress_(progress),
        sequencer_(document, *this, *this),
        pacer_([this] { return scheduler_.Now(); }) {
    pacer_.Due = [this](std::chrono::microseconds now) { sequencer_.Tick(now); };
    pacer_.NextDue = [this] { return sequencer_.NextDue(); };
  }

  // Returns the failure, empty when the walk reached its end.
  std::string Run(const ReadOutSettings& settings, const CivilTime& date) {
    data_ = port_.SubscribeData([this](std::span<const std::uint8_t> bytes) {
      sequencer_.OnReceived(bytes, scheduler_.Now());
      if (!over_) pacer_.Rearm();
    });
    closed_ = port_.SubscribePortClose([this] {
      if (!sequencer_.Running()) return;
      sequencer_.PortLost("port " + port_.PortName() +
                          " closed (the cable was pulled or the device went away)");
    });
    try {
      port_.Open();
      sequencer_.Start(settings, date, scheduler_.Now());
    } catch (const PortError& error) {
      return std::string("Read-out not started: ") + error.what();
    }
    started_ = true;
    if (!over_) {
      pacer_.Rearm();
      loop_.exec();
    }
    pacer_.Stop();
    return failure_;
  }

  bool Started() const { return started_; }
  const ReadOutSequencer& Sequencer() const { return sequencer_; }

 private:
  void End() {
    over_ = true;
    pacer_.Stop();
    loop_.quit();
  }

  void Send(const std::vector<std::uint8_t>& frame) override { port_.PutBlock(frame); }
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
    End();
  }
  void Failed(const std::string& message) override {
    failure_ = "Read-out stopped: " + message;
    if (progress_) progress_->Failed(message);
    End();
  }

  SerialPort& port_;
  QtScheduler& scheduler_;
  ReadOutView* progress_;
  ReadOutSequencer sequencer_;
  ExchangePacer pacer_;
  QEventLoop loop_;
  Subscription data_;
  Subscription closed_;
  bool started_ = false;
  bool over_ = false;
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
  VirtualDrives drives([&state] { return DefaultVirtualProfile(state.Family()); });
  // As in the window, the link test has a port of its own: closing it posts a
  // port-closed notice that the read-out's port must not hear.
  EchoedPort testPort(scheduler, drives, settings.Echo);
  EchoedPort port(scheduler, drives, settings.Echo);
  for (DevicePort* each : {&testPort, &port}) {
    each->SetPortName(state.PortName());
    each->SetBaud(state.Baud());
    each->SetRs485(settings.Rs485);
  }

  if (settings.DetectBaud || settings.DetectFamily) {
    DetectionSettings detection;
    if (!settings.DetectBaud) detection.Bauds = {settings.Baud};
    result.Detection = DetectDrive(testPort, detection);
    testPort.Close();
    const DetectionOutcome& found = *result.Detection;
    if (!found.Found || (settings.DetectFamily && !found.Family)) {
      result.Failure = found.Message;
      return result;
    }
    state.SetBaud(found.Baud);
    if (settings.DetectFamily) state.SetFamily(*found.Family);
    for (DevicePort* each : {&testPort, &port}) each->SetBaud(found.Baud);
  }

  // The setup dialog's Test, then Go: the test's port is let go before Start
  // opens the read-out's.
  state.LinkTestStarted();
  const LinkCheckOutcome link = CheckLink(testPort, settings.Exchange);
  testPort.Close();
  result.Line = testPort.Line();
  if (!link.Passed) {
    state.LinkTestFailed();
    result.Failure = "Link test failed on port " + settings.Port + ": " + link.Message;
    return result;
  }
  state.LinkTestPassed();

  EdsDocument document;
  if (!PrepareStart(document, state)) {
    result.Failure = "Read-out not started: the link test did not pass";
    return result;
  }
  HeadlessReadOut readOut(document, port, scheduler, progress);
  const auto chooseFamily = [](DriveFamily family) {
    return "use --family " + std::string(FamilyOptionName(family));
  };
  const std::string failure =
      readOut.Run({state.Family(), port.Baud(), settings.Exchange, chooseFamily},
                  settings.Date ? *settings.Date : SystemCivilTime());
  port.Close();
  result.Started = readOut.Started();
  result.Traffic = readOut.Sequencer().Traffic();
  result.LineEchoes = readOut.Sequencer().LineEchoes();
  result.SlowReplies = readOut.Sequencer().SlowReplyNote("--timeout");
  if (result.Started) result.Line = port.Line();
  if (!failure.empty()) {
    result.Failure = failure;
    return result;
  }

  // The completion, as the window runs it; the correction dialog's place is
  // the caller's, which gets the rows.
  result.NoParameters = readOut.Sequencer().NoParameters();
  result.FamilyUnconfirmed = readOut.Sequencer().UnconfirmedFamilyMessage();
  std::vector<IdentityValue> identity = MissingIdentity(document);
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
  if (!completion.Composed()) {
    result.Failure = "Composing the EDS failed: " + completion.Failure;
    return result;
  }
  result.EdsText = document.EdsText.Text();
  for (int row = 1; row < DeviceRow::Count; ++row) {
    result.DeviceIdentity.emplace_back(document.DeviceSection.Cell(KeywordColumn::Keyword, row),
                                       document.DeviceSection.Cell(KeywordColumn::Value, row));
  }
  result.Parameters = result.NoParameters ? 0 : document.ParamTable.RowCount() - 1;
  return result;
}

}  // namespace corvane
