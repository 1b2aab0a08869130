/*
 * Connects a SerialPort to a DriveLine: writes go onto the line, and the line's received bytes and
 * disconnects come back as port notifications, but only while the port is open. Closing resets the
 * line and posts the closed notification through the scheduler, guarded by a weak reference so a
 * port destroyed first sends nothing.
 */
#include "sim/virtual_serial_port.h"

#include <chrono>
#include <memory>
#include <utility>

#include "sim/fault.h"

namespace corvane::sim {

VirtualSerialPort::VirtualSerialPort(Scheduler& scheduler, std::shared_ptr<DriveModel> drive)
    : scheduler_(scheduler), line_(scheduler, std::move(drive)) {
  line_.SetOnReceive([this](const std::vector<std::uint8_t>& bytes) {
    if (open_) NotifyData(bytes);
  });
  // Called from a line task, never inside a call on the port.
  line_.SetOnDisconnect([this] {
    if (!open_) return;
    open_ = false;
    NotifyPortClose();
  });
}

void VirtualSerialPort::Open() {
  if (open_) return;
  if (Drive()->Disconnected())
    throw PortError("Cannot open " + name_ + ": " + DisconnectText(Drive()->RequestCount()));
  open_ = true;
}

void VirtualSerialPort::Close() {
  if (!open_) return;
  open_ = false;
  line_.Reset();
  std::weak_ptr<bool> alive = alive_;
  scheduler_.Post(std::chrono::microseconds(0), [this, alive] {
    if (!alive.expired()) NotifyPortClose();
  });
}

void VirtualSerialPort::PutBlock(const std::uint8_t* data, std::size_t count) {
  // Checked before the open state, so a write after the drive dropped the line reports the
  // disconnect.
  if (Drive()->Disconnected()) {
    throw PortError("Cannot write to " + name_ + ": " + DisconnectText(Drive()->RequestCount()));
  }
  if (!open_) throw PortError("Cannot write to " + name_ + ": the port is not open");
  line_.Transmit(data, count);
}

}  // namespace corvane::sim
