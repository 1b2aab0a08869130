#pragma once
// One open serial line: the one port object of a device, the clock that the
// jobs on it measure by, and the pacer that calls them when they are next due.
// The window, its dialogs and the command line lend the line to one job at a
// time; none of them holds a port or a timer of its own. The settings of the
// line (port, rate, RS-485, time-out and retries) live here and nowhere else.

#include <QObject>

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/subscription.h"
#include "link/exchange_engine.h"
#include "link/job_line.h"
#include "link/line_job.h"
#include "link/qt/exchange_pacer.h"
#include "link/scheduler.h"
#include "link/serial_port.h"

namespace corvane {

// Starting a job while another one holds the line. The message names both.
class LineBusy : public PortError {
 public:
  using PortError::PortError;
};

struct LineSettings {
  std::string PortName = "1";
  int Baud = 19200;
  bool Rs485 = false;
  ExchangeSettings Exchange;
};

class SerialLine : public QObject, public JobLine {
  Q_OBJECT

 public:
  // clock: the time the port delivers by (the event loop's, or a test's
  // manual clock). The port starts closed.
  SerialLine(std::unique_ptr<SerialPort> port, Scheduler& clock, QObject* parent = nullptr);
  ~SerialLine() override;
  SerialLine(const SerialLine&) = delete;
  SerialLine& operator=(const SerialLine&) = delete;

  // Applied at once: the rate to the open port (and to the port between
  // jobs); a port name or RS-485 mode
  // that differs closes an open port no job holds, so that the next job opens
  // it as set. While a job holds the line, a new port name or mode waits for
  // the next opening (the rate does not).
  void Apply(const LineSettings& settings);
  const LineSettings& Settings() const { return settings_; }

  // Lends the line to job: opens the port, then job.Begin. Throws LineBusy
  // while another job holds the line, and PortError when the port cannot be
  // opened or Begin throws; either way the line stays as it was.
  void Lend(LineJob& job);
  // The job gives the line back before it is done (a cancel); does nothing
  // when job does not hold it.
  void Return(LineJob& job);
  const LineJob* Holder() const { return holder_; }
  bool Busy() const { return holder_ != nullptr; }

  // The pacer's turn: the holder's Tick when it is due, then the pacer armed
  // again. Tests on a manual clock call it in place of the timer.
  void Tick();
  // Arms the pacer for the holder's NextDue (after the holder was moved on
  // from outside a call of the line).
  void Rearm();
  bool PacerActive() const { return pacer_.Active(); }
  std::chrono::microseconds Now() const { return clock_.Now(); }

  // RequestLine: what the holder sends. Throws PortError when the port is
  // closed or refuses the write.
  void Send(const std::vector<std::uint8_t>& frame) override;
  // The holder talks at baud until it gives the line back (detection and the
  // EEPROM sequence try rates); the line is back at the set rate then.
  void SetBaud(int baud) override;

  // The port itself, for what a job does not do: opening to test it, closing
  // it, its name and what it found out about its line.
  void Open() override;
  void Close();
  bool IsOpen() const override { return port_->IsOpen(); }
  std::string PortName() const override { return port_->PortName(); }
  int Baud() const override { return port_->Baud(); }
  LineReport Report() const { return port_->Line(); }
  // The port closed, by Close or because the device failed or vanished.
  [[nodiscard]] Subscription SubscribePortClose(SerialPort::PortCloseHandler handler) {
    return closed_.Add(std::move(handler));
  }

 private:
  void Received(std::span<const std::uint8_t> bytes);
  void PortClosed();
  // After every call into the holder: the line taken back once it is done,
  // otherwise the pacer armed for its next turn.
  void Settle();
  // The line taken back from its holder, at the set rate again.
  void Release();

  Scheduler& clock_;
  std::unique_ptr<SerialPort> port_;
  LineSettings settings_;
  LineJob* holder_ = nullptr;
  ExchangePacer pacer_;
  HandlerList<> closed_;
  // Declared last: they end before the port and the pacer do.
  Subscription portData_;
  Subscription portClose_;
};

}  // namespace corvane
