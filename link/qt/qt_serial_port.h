#pragma once
// SerialPort over QSerialPort: 8 data bits, no parity, 2 stop bits, no flow control.
//
// Port text: a whole number n is the platform's n-th port, "COMn" on Windows and
// "/dev/ttyS<n-1>" elsewhere (so "1" is /dev/ttyS0); 0 means no port chosen and
// does not open. Any other text is a device name or path; a name without "/" is
// looked up under /dev/ on Unix ("ttyUSB0" is /dev/ttyUSB0).
//
// The program holds one port object per device (the serial line's) and opens
// it once: a second object on a device already open is refused by the system
// where it opens ports exclusively (Windows; on Unix, QSerialPort's lock).
// The object must live on the thread that opened it.
//
// Notifications are posted to the owner's event loop, never raised inside a call
// on the port. The port closes by Close or because its device failed or
// vanished; either way that ends what it had received: data notifications still
// queued are never delivered, not even after a new Open. The port-closed notification follows
// later, exactly once for each close of an open port, also when the port was opened again
// meanwhile.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QObject>
#include <QSerialPort>

#include "link/modbus_timing.h"
#include "link/serial_port.h"

namespace corvane {

class QtSerialPort : public SerialPort {
 public:
  QtSerialPort();
  // Closes the port without a port-closed notification.
  ~QtSerialPort() override;
  QtSerialPort(const QtSerialPort&) = delete;
  QtSerialPort& operator=(const QtSerialPort&) = delete;

  void SetPortName(const std::string& name) override { name_ = name; }
  std::string PortName() const override { return name_; }

  // While open, applied at once; a rate the device refuses fails the next
  // write.
  void SetBaud(int baud) override;
  int Baud() const override { return baud_; }

  // Throws PortError naming the port text, the device and the system's reason,
  // e.g. "Cannot open port 3 (/dev/ttyS2): No such file or directory". The
  // device's input is cleared as it opens. Asks the driver for low-latency
  // delivery and reads its latency timer; in RS-485 mode, a driver without it
  // fails the open.
  void Open() override;
  // Drops the data notifications still queued; the port-closed notification is
  // posted.
  void Close() override;
  bool IsOpen() const override { return open_; }
  // Kept after Close, until the next Open.
  LineReport Line() const override { return line_; }

  // Throws PortError when the port is closed or the device refuses the write
  // (also for a failure that came up since the previous write).
  void PutBlock(const std::uint8_t* data, std::size_t count) override;
  using SerialPort::PutBlock;

  // The device a port text stands for on this platform, e.g. "3" -> "/dev/ttyS2";
  // empty for "0" or an empty text.
  static std::string DeviceForPortName(const std::string& name);

  // Why the device closed under the port (it failed or vanished); empty
  // otherwise. Cleared by the next Open.
  const std::string& FailureReason() const { return failure_; }

 private:
  void OnReadyRead();
  void OnError(QSerialPort::SerialPortError error);
  // The device failed or vanished: the port closes, saying why.
  void Fail();
  void ApplyBaud(int baud);
  // Low latency and the latency timer, asked once the device is open.
  void SurveyLine();
  // The latest failure's reason, cleared from the device.
  std::string TakeError();

  void EndReceiving();
  std::string Label() const;
  void Post(std::function<void()> notification);

  std::string name_ = "1";
  int baud_ = modbus_timing::kDefaultBaud;
  QSerialPort device_;
  std::string location_;  // the device path of the last Open
  bool open_ = false;
  int appliedBaud_ = 0;
  // A failure reported by the device since the last write, thrown at the next one.
  std::string pendingError_;
  // Set when the device failed or vanished, until Fail closes the port. Kept
  // apart from pendingError_, which a write in the meantime takes.
  bool failing_ = false;
  std::string lostReason_;
  // Counts closes; a data notification of an earlier count is stale.
  std::uint64_t closeCount_ = 0;
  std::string failure_;
  LineReport line_;
  // Context of queued notifications: they are dropped with the port.
  std::unique_ptr<QObject> context_;
};

}  // namespace corvane
