#include "cli/drive_reader.h"

#include <QEventLoop>
#include <QTimer>

#include "acquire/app_state.h"
#include "acquire/read_out_start.h"
#include "cli/check_link.h"
#include "eds/eds_document.h"
#include "eds/keyword_sections.h"
#include "link/qt/qt_scheduler.h"
#include "link/reply_buffer.h"
#include "ports/device_port.h"
#include "ports/system_clock.h"
#include "ports/virtual_drives.h"

namespace corvane {
namespace {

// The window's Timer1 and ApdComPort1 handlers, without the window: ticks and
// received bytes go to the sequencer, its reports to the caller's view.
class HeadlessReadOut : private ReadOutLink, private ReadOutView {
 public:
  HeadlessReadOut(EdsDocument& document, SerialPort& port, QtScheduler& scheduler,
                  ReadOutView* progress)
      : port_(port),
        scheduler_(scheduler),
        progress_(progress),
        sequencer_(document, reply_, *this, *this) {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(modbus_timing::kTick);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
  }

  // Returns the failure, empty when the walk reached its end.
  std::string Run(const ReadOutSettings& settings, const CivilTime& date) {
    data_ = port_.SubscribeData([this](std::span<const std::uint8_t> bytes) {
      sequencer_.OnReceived(bytes, scheduler_.Now());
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
    timer_.start();
    if (!over_) loop_.exec();
    timer_.stop();
    return failure_;
  }

  bool Started() const { return started_; }
  const ReadOutSequencer& Sequencer() const { return sequencer_; }

 private:
  void Tick() {
    if (!sequencer_.Running()) {
      timer_.stop();
      return;
    }
    sequencer_.Tick(scheduler_.Now());
  }
  void End() {
    over_ = true;
    timer_.stop();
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
  ReplyBuffer reply_;
  ReadOutSequencer sequencer_;
  QTimer timer_;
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
  DevicePort testPort(scheduler, drives);
  DevicePort port(scheduler, drives);
  for (DevicePort* each : {&testPort, &port}) {
    each->SetPortName(state.PortName());
    each->SetBaud(state.Baud());
  }

  // The setup dialog's Test, then Go: the test's port is let go before Start
  // opens the read-out's.
  state.LinkTestStarted();
  const LinkCheckOutcome link = CheckLink(testPort);
  testPort.Close();
  if (!link.passed) {
    state.LinkTestFailed();
    result.Failure = "Link test failed on port " + settings.Port + ": " + link.message;
    return result;
  }
  state.LinkTestPassed();

  EdsDocument document;
  if (!PrepareStart(document, state)) {
    result.Failure = "Read-out not started: the link test did not pass";
    return result;
  }
  HeadlessReadOut readOut(document, port, scheduler, progress);
  const std::string failure = readOut.Run({state.Family(), port.Baud(), state.ReplyWaitTicks()},
                                          settings.Date ? *settings.Date : SystemCivilTime());
  port.Close();
  result.Started = readOut.Started();
  result.Traffic = readOut.Sequencer().Traffic();
  if (!failure.empty()) {
    result.Failure = failure;
    return result;
  }

  // The completion, in the window's order; the correction dialog's place is
  // the caller's, which gets the rows.
  result.NoParameters = readOut.Sequencer().NoParameters();
  result.OutOfRange = RunRangePass(
      document.ParamTable, document.DeviceSection.Cell(KeywordColumn::Value, DeviceRow::ProdName),
      state.Family());
  try {
    const EdsComposition composition = CreateEDS(document, state.Family());
    AppendComposition(document, composition);
    result.Notes = composition.Notes;
  } catch (const EdsCompositionError& error) {
    result.Failure = std::string("Composing the EDS failed: ") + error.what();
    return result;
  }
  result.EdsText = document.EdsText.Text();
  return result;
}

}  // namespace corvane
