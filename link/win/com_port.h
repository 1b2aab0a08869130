#pragma once
// SerialPort over a Windows COM port (Win32 only): 8 data bits, no parity,
// 2 stop bits, no flow control. Port text as ComDevicePath reads it ("5",
// "COM12", "\\.\COM3").
//
// A reader thread waits on an overlapped read that returns as soon as bytes
// come in; it hands each chunk to the owner's thread through the post function
// given at construction (the shell posts onto its event loop). A chunk still on
// its way when the port closes is dropped there, as is everything after the
// handle is gone. Writes are overlapped too and wait for the driver to take
// the whole block.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "link/serial_port.h"

namespace corvane {

class ComPort : public SerialPort {
 public:
  // Hands a task to the owner's thread; called from the reader thread. The task
  // must run later on that thread, never inside the call.
  using PostFunction = std::function<void(std::function<void()>)>;

  explicit ComPort(PostFunction post);
  // Closes without a port-closed notification.
  ~ComPort() override;
  ComPort(const ComPort&) = delete;
  ComPort& operator=(const ComPort&) = delete;

  void SetPortName(const std::string& name) override { name_ = name; }
  std::string PortName() const override { return name_; }
  // Applied at once while open; a rate the driver refuses fails the next write.
  void SetBaud(int baud) override;
  int Baud() const override { return baud_; }

  // Throws PortError naming the port and the reason in the user's words, e.g.
  // "Cannot open port 7 (COM7): no such port on this computer (...)". Clears the
  // driver's buffers. With RS-485 mode on, asks the driver to switch the
  // transmitter with RTS and refuses a driver that cannot.
  void Open() override;
  void Close() override;
  bool IsOpen() const override { return handle_ != nullptr; }

  // Throws PortError when closed, when the driver refuses the block or a rate
  // set since, or when the block does not go out in time.
  void PutBlock(const std::uint8_t* data, std::size_t count) override;
  using SerialPort::PutBlock;

  // Why the port closed by itself (the device failed or vanished); empty
  // otherwise. Cleared by the next Open.
  const std::string& FailureReason() const { return failure_; }

 private:
  struct Reader;

  std::string Label() const;
  void ApplyLine(int baud);
  void StopReader();
  void Lost(std::uint64_t closes, const std::string& reason);

  PostFunction post_;
  std::string name_ = "1";
  int baud_ = 19200;
  std::string baudError_;  // a rate the driver refused while open
  void* handle_ = nullptr;
  std::unique_ptr<Reader> reader_;
  // Counts closes; a task of an earlier count is stale. Owner's thread only.
  std::uint64_t closeCount_ = 0;
  std::string failure_;
  // Queued tasks hold a weak reference: they do nothing once the port is gone.
  std::shared_ptr<ComPort*> self_;
};

}  // namespace corvane
