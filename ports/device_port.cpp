/*
 * DevicePort forwards each call to a backend that it builds when it opens, chosen from the port
 * text. Text that sim::ParseVirtualPortText accepts gives a virtual port over a drive from
 * VirtualDrives; any other text gives ComPort on Windows or QtSerialPort elsewhere. Name and baud
 * are kept here, so they can be set before any backend exists. The backend's data and close events
 * are relayed to this port's own subscribers.
 */
#include "ports/device_port.h"

#ifdef _WIN32
#include "link/qt/event_loop_poster.h"
#include "link/win/com_port.h"
#else
#include "link/qt/qt_serial_port.h"
#endif
#include "sim/port_text.h"
#include "sim/virtual_serial_port.h"

namespace corvane {

DevicePort::DevicePort(Scheduler& scheduler, VirtualDrives& drives)
    : scheduler_(scheduler), drives_(drives) {}

DevicePort::~DevicePort() = default;

void DevicePort::SetBaud(int baud) {
  baud_ = baud;
  // Without a backend the rate is only stored, and Open applies it.
  if (backend_) backend_->SetBaud(baud);
}

std::unique_ptr<SerialPort> DevicePort::MakeBackend(const std::string& name) {
  std::unique_ptr<SerialPort> port;
  if (const auto profile = sim::ParseVirtualPortText(name)) {
    port = std::make_unique<sim::VirtualSerialPort>(scheduler_, drives_.Drive(*profile));
  } else {
#ifdef _WIN32
    port = std::make_unique<ComPort>(EventLoopPoster());
#else
    port = std::make_unique<QtSerialPort>();
#endif
  }
  port->SetPortName(name);
  return port;
}

void DevicePort::Open() {
  if (backend_ && backendName_ != name_) {
    // The port text changed since the last open: let go of the old device first.
    backendData_.Cancel();
    backendClose_.Cancel();
    backend_->Close();
    backend_.reset();
  }
  if (!backend_) {
    backend_ = MakeBackend(name_);
    backendName_ = name_;
    backendData_ =
        backend_->SubscribeData([this](std::span<const std::uint8_t> bytes) { NotifyData(bytes); });
    backendClose_ = backend_->SubscribePortClose([this] { NotifyPortClose(); });
  }
  // Rate and RS-485 mode are pushed at every open, since a reused backend may have been opened
  // with other values.
  backend_->SetBaud(baud_);
  backend_->SetRs485(Rs485());
  backend_->Open();
}

void DevicePort::Close() {
  if (backend_) backend_->Close();
}

bool DevicePort::IsOpen() const {
  return backend_ && backend_->IsOpen();
}

LineReport DevicePort::Line() const {
  return backend_ ? backend_->Line() : LineReport{};
}

void DevicePort::PutBlock(const std::uint8_t* data, std::size_t count) {
  // This test comes first because backend_ may still be null.
  if (!IsOpen()) throw PortError("Port " + name_ + " is not open");
  backend_->PutBlock(data, count);
}

}  // namespace corvane
