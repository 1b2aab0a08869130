#include "link/qt/serial_line.h"

#include <utility>

namespace corvane {
namespace {

// Name and mode take effect as the port opens.
void SetNameAndMode(SerialPort& port, const LineSettings& settings) {
  port.SetPortName(settings.PortName);
  port.SetRs485(settings.Rs485);
}

}  // namespace

SerialLine::SerialLine(std::unique_ptr<SerialPort> port, Scheduler& clock, QObject* parent)
    : QObject(parent),
      clock_(clock),
      port_(std::move(port)),
      pacer_([this] { return clock_.Now(); }, this) {
  SetNameAndMode(*port_, settings_);
  port_->SetBaud(settings_.Baud);
  pacer_.Due = [this](std::chrono::microseconds now) {
    if (!holder_) return;
    holder_->Tick(now);
    Settle();
  };
  pacer_.NextDue = [this] {
    return holder_ ? holder_->NextDue() : std::optional<std::chrono::microseconds>();
  };
  portData_ =
      port_->SubscribeData([this](std::span<const std::uint8_t> bytes) { Received(bytes); });
  portClose_ = port_->SubscribePortClose([this] { PortClosed(); });
}

SerialLine::~SerialLine() {
  holder_ = nullptr;
  pacer_.Stop();
  portData_.Cancel();
  portClose_.Cancel();
}

void SerialLine::Apply(const LineSettings& settings) {
  const bool reopen = settings.Rs485 != settings_.Rs485 || settings.PortName != settings_.PortName;
  settings_ = settings;
  port_->SetBaud(settings_.Baud);
  if (holder_) {
    // The job keeps the device and mode it opened; the rate changes at once.
    if (!port_->IsOpen()) SetNameAndMode(*port_, settings_);
    return;
  }
  SetNameAndMode(*port_, settings_);
  // Name and mode are set as a port opens: an open port left by an earlier job
  // is closed, and the next job opens it as set.
  if (reopen) port_->Close();
}

void SerialLine::Lend(LineJob& job) {
  if (holder_) {
    throw LineBusy("Cannot start " + job.JobName() + ": " + holder_->JobName() + " holds port " +
                   port_->PortName() + " until it is done");
  }
  SetNameAndMode(*port_, settings_);
  port_->Open();
  holder_ = &job;
  try {
    job.Begin(Now());
  } catch (...) {
    Release();
    throw;
  }
  Settle();
}

void SerialLine::Return(LineJob& job) {
  if (holder_ != &job) return;
  Release();
}

void SerialLine::Tick() {
  if (!holder_) return;
  holder_->Tick(Now());
  Settle();
}

void SerialLine::Rearm() {
  Settle();
}

void SerialLine::Settle() {
  if (holder_ && holder_->Done()) Release();
  if (holder_) pacer_.Rearm();
}

void SerialLine::Release() {
  holder_ = nullptr;
  pacer_.Stop();
  port_->SetBaud(settings_.Baud);
}

void SerialLine::SetBaud(int baud) {
  port_->SetBaud(baud);
}

void SerialLine::Send(const std::vector<std::uint8_t>& frame) {
  port_->PutBlock(frame);
}

void SerialLine::Open() {
  SetNameAndMode(*port_, settings_);
  port_->Open();
}

void SerialLine::Close() {
  port_->Close();
}

void SerialLine::Received(std::span<const std::uint8_t> bytes) {
  // Bytes nobody asked for (a late reply after a job ended) go nowhere.
  if (!holder_) return;
  holder_->Received(bytes, Now());
  Settle();
}

void SerialLine::PortClosed() {
  closed_.Notify();
  // A port open again had this notice posted by an earlier, deliberate close
  // (a dialog's, before the job that holds the line now opened it).
  if (!holder_ || port_->IsOpen()) return;
  LineJob* job = holder_;
  Release();
  job->PortLost("port " + port_->PortName() +
                " closed (the cable was pulled or the device went away)");
}

}  // namespace corvane
