#pragma once
// What the user has chosen for this run and what the line has shown: drive
// family, port, baud rate and the link test's lamps. The dialogs show and edit
// it through values, the lamps display it, Start and the read-out read it.
// The shell may keep the exchange settings and RS-485 mode between runs;
// nothing else is kept.

#include <cstdint>
#include <functional>
#include <string>

#include "base/drive_family.h"
#include "base/subscription.h"
#include "link/exchange_engine.h"
#include "link/modbus_timing.h"

namespace corvane {

class AppState {
 public:
  DriveFamily Family() const { return family_; }
  void SetFamily(DriveFamily family);

  // The port text the read-out, the link test and the EEPROM dialog use.
  const std::string& PortName() const { return portName_; }
  void SetPortName(const std::string& name);

  // The read-out's wait per reply follows the baud rate; a rate outside the
  // table leaves the wait as it was.
  int Baud() const { return baud_; }
  void SetBaud(int baud);
  std::uint8_t ReplyWaitTicks() const { return replyWaitTicks_; }

  // The reply time-out and retries of every exchange: link test, read-out, EEPROM.
  const ExchangeSettings& Exchange() const { return exchange_; }
  // Throws std::invalid_argument, naming the value, for a time-out outside
  // 1 ms .. kMaxReplyTimeout or retries outside 0 .. kMaxRetries.
  void SetExchange(const ExchangeSettings& settings);

  // RS-485 mode for the ports the program opens: the driver switches the
  // transmitter.
  bool Rs485() const { return rs485_; }
  void SetRs485(bool on);

  // The link test's lamps: Success is the record of a passed test, the one
  // thing Start asks for. A late answer lights Success beside Fail.
  bool LinkTested() const { return success_; }
  bool LinkFailed() const { return fail_; }
  void LinkTestStarted();  // both lamps out
  void LinkTestPassed();   // Success on
  void LinkTestFailed();   // Fail on
  void PutOutLinkLamps();  // a new test is needed
  void PutOutFailLamp();   // Start without a passed test
  // The port could not be opened or was lost: what the last test proved no
  // longer holds.
  void LinkLost();

  // Called after every change, with the new state in place.
  [[nodiscard]] Subscription Subscribe(std::function<void()> changed) {
    return changed_.Add(std::move(changed));
  }

 private:
  void Changed() { changed_.Notify(); }

  DriveFamily family_ = DriveFamily::VelkoQdr;
  std::string portName_ = "1";
  int baud_ = modbus_timing::kDefaultBaud;
  std::uint8_t replyWaitTicks_ = modbus_timing::kInitialReplyWaitTicks;
  ExchangeSettings exchange_;
  bool rs485_ = false;
  bool success_ = false;
  bool fail_ = false;
  HandlerList<> changed_;
};

}  // namespace corvane
