#pragma once
// The serial port the windows and the command line own: what it opens is decided by its port
// text when it opens. "virtual" or "virtual:PROFILE" is the built-in virtual
// drive; anything else is a real port.

#include <memory>
#include <string>

#include "link/scheduler.h"
#include "link/serial_port.h"
#include "ports/virtual_drives.h"

namespace corvane {

class DevicePort : public SerialPort {
 public:
  DevicePort(Scheduler& scheduler, VirtualDrives& drives);
  ~DevicePort() override;

  void SetPortName(const std::string& name) override { name_ = name; }
  std::string PortName() const override { return name_; }
  void SetBaud(int baud) override;
  int Baud() const override { return baud_; }
  // A port open under another text is closed first.
  void Open() override;
  void Close() override;
  bool IsOpen() const override;
  LineReport Line() const override;
  void PutBlock(const std::uint8_t* data, std::size_t count) override;
  using SerialPort::PutBlock;

 private:
  std::unique_ptr<SerialPort> MakeBackend(const std::string& name);

  Scheduler& scheduler_;
  VirtualDrives& drives_;
  std::string name_ = "1";
  int baud_ = 19200;
  std::unique_ptr<SerialPort> backend_;
  std::string backendName_;
  // Declared after backend_, so they end before it does.
  Subscription backendData_;
  Subscription backendClose_;
};

}  // namespace corvane
