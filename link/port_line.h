#pragma once
// A serial port as the exchange engine's line: the port is opened at the first
// request if it is not open yet, and every request goes out in one block.

#include "link/exchange_engine.h"
#include "link/serial_port.h"

namespace corvane {

class PortLine : public RequestLine {
 public:
  explicit PortLine(SerialPort& port) : port_(port) {}
  void Send(const std::vector<std::uint8_t>& frame) override {
    if (!port_.IsOpen()) port_.Open();
    port_.PutBlock(frame);
  }

 private:
  SerialPort& port_;
};

}  // namespace corvane
