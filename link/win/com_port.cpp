/*
 * Opens a Windows COM device for overlapped I/O at 8 data bits, no parity and 2 stop bits, and
 * runs a Reader thread that keeps one read pending and posts each chunk through post_. Every
 * posted task holds a weak pointer to self_ and the closeCount_ of its open, so a task left over
 * from an earlier open, or one that runs after destruction, does nothing. A read error reaches
 * Lost, which closes the port and keeps the reason for later write errors. A baud the driver
 * refuses while open is kept in baudError_ and thrown at the next PutBlock.
 */
#include "link/win/com_port.h"

#include <windows.h>

#include <thread>
#include <utility>
#include <vector>

#include "link/com_names.h"

namespace corvane {
namespace {

std::string SystemText(DWORD code) {
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  // The text is empty when the system has no message for code; the buffer the call allocated is
  // freed either way.
  std::string result = length > 0 && text != nullptr ? std::string(text, length) : std::string();
  if (text != nullptr) LocalFree(text);
  return result;
}

std::string Reason(DWORD code) {
  return ComOpenFailureReason(code, SystemText(code));
}

// A read waits for its first byte as long as it takes and ends when the line
// has been quiet this long after a byte: well under the 3.5 characters that
// end a frame at any rate, so the engine still sees every gap it times.
constexpr DWORD kReadGapMs = 1;

}  // namespace

// The thread that keeps one overlapped read pending and hands what it gets to
// the owner's thread. Lives from Open to Close.
struct ComPort::Reader {
  HANDLE Port = nullptr;
  // Manual-reset events: once Stop is set it stays signalled, so every later check in Run sees it.
  HANDLE Stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE ReadDone = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::thread Thread;

  ~Reader() {
    CloseHandle(Stop);
    CloseHandle(ReadDone);
  }

  // Returns 0 when told to stop, otherwise the error that ended reading.
  template <typename Deliver>
  DWORD Run(Deliver&& deliver) {
    std::vector<std::uint8_t> buffer(4096);
    for (;;) {
      OVERLAPPED overlapped{};
      overlapped.hEvent = ReadDone;
      // ReadDone is manual-reset, so it is cleared before each read; a signal left from the
      // previous read would otherwise end the next wait at once.
      ResetEvent(ReadDone);
      DWORD got = 0;
      if (!ReadFile(Port, buffer.data(), static_cast<DWORD>(buffer.size()), &got, &overlapped)) {
        const DWORD error = GetLastError();
        if (error != ERROR_IO_PENDING) return error;
        HANDLE waits[] = {ReadDone, Stop};
        // Any result other than ReadDone, including Stop, ends the thread. The read is cancelled
        // and waited for, so buffer and overlapped, which live in this frame, are out of use when
        // Run returns.
        if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
          CancelIoEx(Port, &overlapped);
          GetOverlappedResult(Port, &overlapped, &got, TRUE);
          return 0;
        }
        if (!GetOverlappedResult(Port, &overlapped, &got, FALSE)) {
          const DWORD readError = GetLastError();
          // A read that failed while Close is stopping the thread counts as a stop, not as a lost
          // device.
          if (WaitForSingleObject(Stop, 0) == WAIT_OBJECT_0) return 0;
          return readError;
        }
      }
      // A read that returns no bytes delivers nothing, and the loop starts the next read.
      if (got > 0) deliver(buffer.data(), static_cast<std::size_t>(got));
      if (WaitForSingleObject(Stop, 0) == WAIT_OBJECT_0) return 0;
    }
  }
};

ComPort::ComPort(PostFunction post)
    : post_(std::move(post)), self_(std::make_shared<ComPort*>(this)) {}

ComPort::~ComPort() {
  // self_ is reset first so tasks still queued on the owner's thread find no port. The reader is
  // then stopped and joined before the handle it reads from is closed.
  self_.reset();
  StopReader();
  if (handle_ != nullptr) CloseHandle(std::exchange(handle_, nullptr));
}

std::string ComPort::Label() const {
  const std::string device = ComDisplayName(ComDevicePath(name_));
  if (name_.empty()) return "port";
  if (device.empty() || device == name_) return "port " + name_;
  return "port " + name_ + " (" + device + ")";
}

void ComPort::ApplyLine(int baud) {
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (!GetCommState(handle_, &dcb)) {
    throw PortError("Cannot set up " + Label() + ": " + Reason(GetLastError()));
  }
  dcb.BaudRate = static_cast<DWORD>(baud);
  dcb.ByteSize = 8;
  dcb.Parity = NOPARITY;
  dcb.StopBits = TWOSTOPBITS;
  dcb.fBinary = TRUE;
  dcb.fParity = FALSE;
  dcb.fOutxCtsFlow = FALSE;
  dcb.fOutxDsrFlow = FALSE;
  // Some adapters and line drivers take their power from DTR.
  dcb.fDtrControl = DTR_CONTROL_ENABLE;
  dcb.fDsrSensitivity = FALSE;
  dcb.fOutX = FALSE;
  dcb.fInX = FALSE;
  dcb.fErrorChar = FALSE;
  dcb.fNull = FALSE;
  // RTS toggle: the driver raises RTS while it sends, which is how a plain
  // RS-485 converter learns to switch its transmitter.
  dcb.fRtsControl = Rs485() ? RTS_CONTROL_TOGGLE : RTS_CONTROL_ENABLE;
  dcb.fAbortOnError = FALSE;
  if (!SetCommState(handle_, &dcb)) {
    const DWORD error = GetLastError();
    // With RS-485 asked, a refused state is reported as the missing mode instead of with the
    // system's reason.
    if (Rs485()) throw PortError("Cannot open " + Label() + " in RS-485 mode: " + kNoComRs485Mode);
    throw PortError("Cannot set " + Label() + " to " + std::to_string(baud) +
                    " baud, 8 data bits, no parity, 2 stop bits: " + Reason(error));
  }
  if (Rs485()) {
    DCB check{};
    check.DCBlength = sizeof check;
    // The state is read back because a driver may accept the DCB without keeping RTS toggle; a
    // port left in ordinary mode is refused.
    if (!GetCommState(handle_, &check) || check.fRtsControl != RTS_CONTROL_TOGGLE) {
      throw PortError("Cannot open " + Label() + " in RS-485 mode: " + kNoComRs485Mode);
    }
  }
  // Reads return as soon as a byte is in; writes may take their wire time
  // (11 bits a character) and a second more before they count as stuck.
  COMMTIMEOUTS timeouts{};
  timeouts.ReadIntervalTimeout = kReadGapMs;
  timeouts.ReadTotalTimeoutMultiplier = 0;
  timeouts.ReadTotalTimeoutConstant = 0;
  // Whole milliseconds per byte, rounded up. At 9600 baud, 11000 / 9600 + 1 gives 2 ms for a
  // character that takes about 1.15 ms; at 115200 it gives 1 ms.
  timeouts.WriteTotalTimeoutMultiplier = static_cast<DWORD>(11000 / baud + 1);
  timeouts.WriteTotalTimeoutConstant = 1000;
  if (!SetCommTimeouts(handle_, &timeouts)) {
    throw PortError("Cannot set up " + Label() + ": " + Reason(GetLastError()));
  }
}

void ComPort::SetBaud(int baud) {
  baud_ = baud;
  // While closed, only the value is kept and Open applies it. While open, a refusal is stored in
  // baudError_ instead of thrown, and PutBlock throws it.
  if (handle_ == nullptr) return;
  try {
    ApplyLine(baud);
    baudError_.clear();
  } catch (const PortError& error) {
    baudError_ = error.what();
  }
}

void ComPort::Open() {
  if (handle_ != nullptr) return;
  const std::string path = ComDevicePath(name_);
  if (path.empty()) throw PortError("Cannot open " + Label() + ": no port chosen");
  HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OVERLAPPED, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    throw PortError("Cannot open " + Label() + ": " + Reason(GetLastError()));
  }
  // handle_ is set before the line is configured because ApplyLine works on handle_; on any
  // failure it is closed again, so the port stays closed.
  handle_ = handle;
  try {
    SetupComm(handle, 4096, 4096);
    ApplyLine(baud_);
  } catch (...) {
    CloseHandle(std::exchange(handle_, nullptr));
    throw;
  }
  // Drops bytes left in the driver from before this open, so the first data notification holds
  // only new traffic.
  PurgeComm(handle, PURGE_RXABORT | PURGE_RXCLEAR | PURGE_TXABORT | PURGE_TXCLEAR);
  baudError_.clear();
  failure_.clear();

  reader_ = std::make_unique<Reader>();
  reader_->Port = handle;
  // closes identifies this open. Close and Lost raise closeCount_, so data this reader posts
  // afterwards is dropped, even if it runs after the port has reopened.
  const std::uint64_t closes = closeCount_;
  std::weak_ptr<ComPort*> self = self_;
  Reader* reader = reader_.get();
  reader_->Thread = std::thread([this, reader, closes, self] {
    const DWORD error = reader->Run([&](const std::uint8_t* data, std::size_t count) {
      post_([self, closes, bytes = std::vector<std::uint8_t>(data, data + count)] {
        const auto port = self.lock();
        if (port && (*port)->closeCount_ == closes) (*port)->NotifyData(bytes);
      });
    });
    if (error != 0) {
      // Only an error that ended reading reports a loss; a stop returns 0 and posts nothing.
      post_([self, closes, reason = Reason(error)] {
        if (const auto port = self.lock()) (*port)->Lost(closes, reason);
      });
    }
  });
}

void ComPort::StopReader() {
  if (!reader_) return;
  SetEvent(reader_->Stop);
  if (reader_->Thread.joinable()) reader_->Thread.join();
  reader_.reset();
}

void ComPort::Lost(std::uint64_t closes, const std::string& reason) {
  // A loss reported by the reader of an earlier open, or after Close, is ignored.
  if (closes != closeCount_ || handle_ == nullptr) return;
  StopReader();
  CloseHandle(std::exchange(handle_, nullptr));
  ++closeCount_;
  // Kept so writes after the loss say why the port closed; Open clears it.
  failure_ = reason;
  NotifyPortClose();
}

void ComPort::Close() {
  if (handle_ == nullptr) return;
  StopReader();
  CloseHandle(std::exchange(handle_, nullptr));
  ++closeCount_;
  std::weak_ptr<ComPort*> self = self_;
  // The close notification is posted rather than sent from inside Close, as SerialPort requires.
  post_([self] {
    if (const auto port = self.lock()) (*port)->NotifyPortClose();
  });
}

void ComPort::PutBlock(const std::uint8_t* data, std::size_t count) {
  if (handle_ == nullptr) {
    throw PortError("Cannot write to " + Label() + ": " +
                    (failure_.empty() ? std::string("the port is not open")
                                      : "the port was closed after a failure (" + failure_ + ")"));
  }
  // A baud the driver refused makes every write fail until a later SetBaud succeeds or the port
  // reopens.
  if (!baudError_.empty()) throw PortError(baudError_);
  HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  OVERLAPPED overlapped{};
  overlapped.hEvent = done;
  DWORD written = 0;
  DWORD error = 0;
  if (!WriteFile(handle_, data, static_cast<DWORD>(count), &written, &overlapped)) {
    error = GetLastError();
    if (error == ERROR_IO_PENDING) {
      // Waits until the write ends, bounded by the write timeouts set in ApplyLine; a write that
      // moved fewer bytes than asked is reported below.
      error = GetOverlappedResult(handle_, &overlapped, &written, TRUE) ? 0 : GetLastError();
    }
  }
  CloseHandle(done);
  if (error != 0) throw PortError("Cannot write to " + Label() + ": " + Reason(error));
  if (written != count) {
    throw PortError("Cannot write to " + Label() + ": the port took " + std::to_string(written) +
                    " of " + std::to_string(count) +
                    " bytes in time (flow control held, or the device stopped)");
  }
}

}  // namespace corvane
