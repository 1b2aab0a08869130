#pragma once
// What the program uses of a serial port. Real ports, the in-process virtual drive
// and test fakes implement it; the logic that talks to a drive only sees this.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/subscription.h"
#include "link/line_report.h"

namespace corvane {

// Opening or writing failed. The message names the port and the operating
// system's reason, ready to show to the user.
class PortError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Line format is fixed for every port of the program: 8 data bits, no parity,
// 2 stop bits. Notifications are delivered later on the owner's thread, never
// from inside a call to this interface.
class SerialPort {
 public:
  using DataHandler = std::function<void(std::span<const std::uint8_t> bytes)>;
  using PortCloseHandler = std::function<void()>;

  virtual ~SerialPort() = default;

  // A whole number n is the platform's n-th port; "virtual" or "virtual:PROFILE"
  // is the built-in virtual drive; anything else is a device name or path.
  // A change while open takes effect at the next Open.
  virtual void SetPortName(const std::string& name) = 0;
  virtual std::string PortName() const = 0;

  // Applies at once, also while open.
  virtual void SetBaud(int baud) = 0;
  virtual int Baud() const = 0;

  // Throws PortError. Opening an open port leaves it open.
  virtual void Open() = 0;
  // Closing a closed port does nothing. Closing an open one drops the data
  // notifications still on their way and posts the port-closed notification.
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;

  // Writes the block in one go. Throws PortError (also when the port is closed).
  virtual void PutBlock(const std::uint8_t* data, std::size_t count) = 0;
  void PutBlock(const std::vector<std::uint8_t>& bytes) { PutBlock(bytes.data(), bytes.size()); }

  // RS-485 mode: the driver switches the transmitter. A real port applies it
  // when it opens, and its Open throws PortError where the driver has no such
  // mode; a port without a real line ignores it. A change while open takes
  // effect at the next Open.
  void SetRs485(bool on) { rs485_ = on; }
  bool Rs485() const { return rs485_; }
  // What the port found out about its line at its last Open; empty for a port
  // without a real line.
  virtual LineReport Line() const { return {}; }

  // Received bytes, oldest first, in the chunks they arrived in. Every
  // subscriber sees every chunk; the subscription ends when it is dropped.
  [[nodiscard]] Subscription SubscribeData(DataHandler handler) {
    return dataHandlers_.Add(std::move(handler));
  }
  // The port closed, by Close or because the device failed or vanished.
  [[nodiscard]] Subscription SubscribePortClose(PortCloseHandler handler) {
    return closeHandlers_.Add(std::move(handler));
  }

 protected:
  void NotifyData(std::span<const std::uint8_t> bytes) { dataHandlers_.Notify(bytes); }
  void NotifyPortClose() { closeHandlers_.Notify(); }

 private:
  HandlerList<std::span<const std::uint8_t>> dataHandlers_;
  HandlerList<> closeHandlers_;
  bool rs485_ = false;
};

}  // namespace corvane
