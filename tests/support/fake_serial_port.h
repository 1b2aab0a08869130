#pragma once
// A serial port for tests: records what is written and delivers what the test
// injects, through the scheduler (never inside the injecting call).

#include <memory>
#include <string>
#include <vector>

#include "link/serial_port.h"
#include "manual_scheduler.h"

namespace corvane::fakes {

class FakeSerialPort : public SerialPort {
 public:
  explicit FakeSerialPort(ManualScheduler& scheduler) : scheduler_(scheduler) {}

  void SetPortName(const std::string& name) override { name_ = name; }
  std::string PortName() const override { return name_; }
  void SetBaud(int baud) override { baud_ = baud; }
  int Baud() const override { return baud_; }

  void Open() override {
    if (!openError.empty()) throw PortError(openError);
    // As a real port: the mode is set as it opens, and an open port stays as it is.
    if (!open_ && Rs485() && !rs485Refusal.empty()) throw PortError(rs485Refusal);
    if (!open_) ++openCount;
    open_ = true;
  }
  // Like a real port: nothing more is delivered, and the
  // closed notification follows through the scheduler.
  void Close() override {
    if (!open_) return;
    open_ = false;
    std::weak_ptr<bool> alive = alive_;
    scheduler_.Post(std::chrono::microseconds(0), [this, alive] {
      if (!alive.expired()) NotifyPortClose();
    });
  }
  bool IsOpen() const override { return open_; }

  void PutBlock(const std::uint8_t* data, std::size_t count) override {
    if (!open_) throw PortError("Port " + name_ + " is not open");
    writes.emplace_back(data, data + count);
  }

  // Bytes arrive from the line after delay; the notification comes when the
  // scheduler runs.
  void Inject(std::vector<std::uint8_t> bytes,
              std::chrono::microseconds delay = std::chrono::microseconds(0)) {
    std::weak_ptr<bool> alive = alive_;
    scheduler_.Post(delay, [this, alive, bytes] {
      if (alive.expired() || !open_) return;  // a closed port hears nothing
      NotifyData(bytes);
    });
  }

  std::vector<std::vector<std::uint8_t>> writes;
  std::string openError;  // non-empty: Open throws this
  // Non-empty: the driver has no RS-485 mode, and opening in it throws this.
  std::string rs485Refusal;
  int openCount = 0;

 private:
  ManualScheduler& scheduler_;
  std::string name_ = "1";
  int baud_ = 19200;
  bool open_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace corvane::fakes
