#pragma once
// A serial port as the exchange engine's line: the port is opened at the first
// request if it is not open yet, and every request goes out in one block.

#include <string>

#include "link/job_line.h"
#include "link/serial_port.h"

namespace corvane {

class PortLine : public JobLine {
 public:
  explicit PortLine(SerialPort& port) : port_(port) {}
  void Send(const std::vector<std::uint8_t>& frame) override {
    if (!port_.IsOpen()) port_.Open();
    port_.PutBlock(frame);
  }
  std::string PortName() const override { return port_.PortName(); }
  int Baud() const override { return port_.Baud(); }
  void SetBaud(int baud) override { port_.SetBaud(baud); }
  void Open() override { port_.Open(); }
  bool IsOpen() const override { return port_.IsOpen(); }

 private:
  SerialPort& port_;
};

}  // namespace corvane
