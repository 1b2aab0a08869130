#pragma once
// The line as a job on it sees it: what it sends, the port's name for its
// messages, and the rate, which a job that looks for a drive or a module may
// change while it runs. The program's serial line is one; a bare port, opened
// at the first request, is another (PortLine).

#include <string>

#include "link/exchange_engine.h"

namespace corvane {

class JobLine : public RequestLine {
 public:
  virtual std::string PortName() const = 0;
  virtual int Baud() const = 0;
  // The job talks at baud from now on.
  virtual void SetBaud(int baud) = 0;
  // Opens the port unless it is open. Throws PortError.
  virtual void Open() = 0;
  virtual bool IsOpen() const = 0;
};

}  // namespace corvane
