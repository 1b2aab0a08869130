#include "link/qt/qt_serial_port.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include <QFileInfo>
#include <QMetaObject>
#include <QString>

#include "link/qt/line_modes.h"
#include "link/qt/port_access.h"

namespace corvane {
namespace {

constexpr const char* kSysfsRoot = "/sys";

bool IsWholeNumber(const std::string& text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

QtSerialPort::QtSerialPort() : context_(std::make_unique<QObject>()) {
  QObject::connect(&device_, &QSerialPort::readyRead, context_.get(), [this] { OnReadyRead(); });
  QObject::connect(&device_, &QSerialPort::errorOccurred, context_.get(),
                   [this](QSerialPort::SerialPortError error) { OnError(error); });
}

QtSerialPort::~QtSerialPort() {
  context_.reset();  // nothing queued reaches a port that is gone
  if (device_.isOpen()) device_.close();
}

std::string QtSerialPort::DeviceForPortName(const std::string& name) {
  if (name.empty()) return {};
  if (IsWholeNumber(name)) {
    unsigned long number = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
    if (error != std::errc() || end != name.data() + name.size() || number == 0) return {};
#ifdef Q_OS_WIN
    return "COM" + std::to_string(number);
#else
    return "/dev/ttyS" + std::to_string(number - 1);
#endif
  }
#ifdef Q_OS_WIN
  return name;
#else
  return name.front() == '/' ? name : "/dev/" + name;
#endif
}

std::string QtSerialPort::Label() const {
  if (name_.empty()) return "port";
  const std::string device = DeviceForPortName(name_);
  if (device.empty() || device == name_) return "port " + name_;
  return "port " + name_ + " (" + device + ")";
}

void QtSerialPort::SetBaud(int baud) {
  baud_ = baud;
  if (open_ && baud != appliedBaud_) {
    if (device_.setBaudRate(baud)) {
      appliedBaud_ = baud;
    } else {
      TakeError();  // appliedBaud_ still differs: the next write tries again and reports it
    }
  }
}

void QtSerialPort::Open() {
  if (open_) return;
  const std::string location = DeviceForPortName(name_);
  if (location.empty()) {
    const bool noneChosen = name_.find_first_not_of('0') == std::string::npos;
    throw PortError("Cannot open " + Label() + ": " +
                    (noneChosen ? "no port chosen" : "no such port number"));
  }
  location_ = location;
  device_.setPortName(QString::fromStdString(location));
  device_.setBaudRate(baud_);
  device_.setDataBits(QSerialPort::Data8);
  device_.setParity(QSerialPort::NoParity);
  device_.setStopBits(QSerialPort::TwoStop);
  device_.setFlowControl(QSerialPort::NoFlowControl);
  pendingError_.clear();
  failing_ = false;
  lostReason_.clear();
  if (!device_.open(QIODevice::ReadWrite)) {
    std::string message = "Cannot open " + Label() + ": " + TakeError();
    // The system's own words ("Permission denied") do not say what to do.
    // Asked of the path as given: the system's port list knows no
    // pseudo-terminal and no /dev/serial/by-id link.
    const PortAccess access = ProbePortAccess(location);
    if (!access.Advice.empty()) message += ". " + access.Advice;
    throw PortError(message);
  }
  // Bytes left in the device from before belong to nobody's conversation.
  if (!device_.clear()) {
    const std::string reason = TakeError();
    device_.close();
    throw PortError("Cannot clear " + Label() + " after opening: " + reason);
  }
  appliedBaud_ = baud_;
  SurveyLine();
  if (Rs485()) {
    if (const std::string reason = EnableRs485(device_.handle()); !reason.empty()) {
      // Running without it would garble the line: the open fails instead.
      device_.close();
      throw PortError("Cannot open " + Label() + ": " + reason);
    }
    line_.Rs485 = true;
  }
  open_ = true;
  failure_.clear();
}

void QtSerialPort::SurveyLine() {
  line_ = {};
  // A driver that refuses delivers received bytes in its own time: slower, not wrong.
  line_.LowLatency = RequestLowLatency(device_.handle());
  const QString device = QFileInfo(QString::fromStdString(location_)).canonicalFilePath();
  if (!device.isEmpty()) {
    const LatencyTimer timer =
        ReadLatencyTimer(kSysfsRoot, QFileInfo(device).fileName().toStdString());
    line_.LatencyTimerMs = timer.Ms;
    line_.LatencyTimerPath = timer.Path;
  }
}

void QtSerialPort::Close() {
  if (!open_) return;
  open_ = false;
  failing_ = false;
  device_.close();
  device_.clearError();
  EndReceiving();
  Post([this] { NotifyPortClose(); });
}

void QtSerialPort::PutBlock(const std::uint8_t* data, std::size_t count) {
  if (!open_) {
    throw PortError("Cannot write to " + Label() + ": " +
                    (failure_.empty() ? std::string("the port is not open")
                                      : "the port was closed after a failure (" + failure_ + ")"));
  }
  // Once the device is lost, every write until Fail says why, without touching it.
  if (failing_) throw PortError("Cannot write to " + Label() + ": " + lostReason_);
  if (!pendingError_.empty()) throw PortError("Cannot write to " + Label() + ": " + TakeError());
  ApplyBaud(baud_);
  const auto size = static_cast<qint64>(count);
  if (device_.write(reinterpret_cast<const char*>(data), size) != size) {
    throw PortError("Cannot write to " + Label() + ": " + TakeError());
  }
  // Hand the bytes to the system now rather than on the next event-loop pass;
  // a failure while doing so shows here.
  device_.flush();
  if (!pendingError_.empty()) throw PortError("Cannot write to " + Label() + ": " + TakeError());
}

void QtSerialPort::ApplyBaud(int baud) {
  if (baud == appliedBaud_) return;
  if (!device_.setBaudRate(baud)) {
    throw PortError("Cannot set " + std::to_string(baud) + " baud on " + Label() + ": " +
                    TakeError());
  }
  appliedBaud_ = baud;
}

void QtSerialPort::OnReadyRead() {
  const QByteArray bytes = device_.readAll();
  if (bytes.isEmpty() || !open_) return;
  const auto* first = reinterpret_cast<const std::uint8_t*>(bytes.constData());
  Post(
      [this, chunk = std::vector<std::uint8_t>(first, first + bytes.size()), closes = closeCount_] {
        if (closes == closeCount_) NotifyData(chunk);
      });
}

void QtSerialPort::OnError(QSerialPort::SerialPortError error) {
  if (error == QSerialPort::NoError || !open_) return;
  const std::string reason = device_.errorString().toStdString();
  if (error == QSerialPort::ReadError) {
    pendingError_ = "reading failed (" + reason + ")";
  } else {
    pendingError_ = reason.empty() ? "unknown error" : reason;
  }
  // The device failed or vanished: close the port, outside QSerialPort's own
  // signal. A device that cannot be read is as good as gone: a hung-up
  // terminal reports a read error on every pass of the event loop.
  const bool lost = error == QSerialPort::ResourceError || error == QSerialPort::ReadError;
  if (lost && !failing_) {
    failing_ = true;
    lostReason_ = pendingError_;
    Post([this] { Fail(); });
  }
}

void QtSerialPort::Fail() {
  if (!failing_ || !open_) return;
  failing_ = false;
  failure_ = std::exchange(lostReason_, {});
  pendingError_.clear();
  open_ = false;
  device_.close();
  device_.clearError();
  EndReceiving();
  Post([this] { NotifyPortClose(); });
}

std::string QtSerialPort::TakeError() {
  std::string reason = pendingError_.empty() ? device_.errorString().toStdString() : pendingError_;
  pendingError_.clear();
  device_.clearError();
  pendingError_.clear();  // clearError reports NoError, which leaves it empty
  return reason.empty() ? "unknown error" : reason;
}

void QtSerialPort::EndReceiving() {
  ++closeCount_;
}

void QtSerialPort::Post(std::function<void()> notification) {
  QMetaObject::invokeMethod(context_.get(), std::move(notification), Qt::QueuedConnection);
}

}  // namespace corvane
