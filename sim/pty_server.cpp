#include "sim/pty_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <utility>

#include "sim/fault.h"
#include "sim/terminal_rate.h"

namespace corvane::sim {
namespace {

using namespace std::chrono_literals;

std::string SystemError(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

std::string Hex(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  char digits[4];
  for (std::uint8_t byte : bytes) {
    std::snprintf(digits, sizeof digits, "%02X ", byte);
    text += digits;
  }
  if (!text.empty()) text.pop_back();
  return text;
}

std::string ExchangeText(const std::vector<std::uint8_t>& request, const DriveReply& reply) {
  std::string text = "request";
  if (reply.RequestNumber) text += " #" + std::to_string(reply.RequestNumber);
  text += ": " + Hex(request) + " -> ";
  if (reply.RequestNumber == 0) {
    text += "ignored (bad CRC or another station)";
  } else if (reply.Bytes.empty()) {
    text += "no reply";
  } else {
    text += Hex(reply.Bytes);
  }
  if (reply.Vanish) {
    text += ", then vanish";
  } else if (reply.Disconnect) {
    text += ", then disconnect";
  }
  return text;
}

}  // namespace

PtyServer::PtyServer(std::shared_ptr<DriveModel> drive, bool verbose, LogQueue& log)
    : drive_(std::move(drive)), verbose_(verbose), log_(log), line_(scheduler_, drive_) {
  line_.SetOnReceive([this](const std::vector<std::uint8_t>& bytes) { WriteReply(bytes); });
  line_.SetOnDisconnect([this] { disconnected_ = true; });
  // A pulled adapter: the program ends where it stands, and the terminal goes
  // with it, whatever a client still has to read or send. The log line is
  // written only if standard error takes it at once.
  line_.SetOnVanish([this] {
    log_.Add("corvane-drive-sim: vanishing on request " + std::to_string(drive_->RequestCount()) +
             " (injected fault)");
    log_.WriteReady();
    _exit(0);
  });
  if (verbose_) {
    line_.SetObserver([this](const std::vector<std::uint8_t>& request, const DriveReply& reply) {
      log_.Add(ExchangeText(request, reply));
    });
  }
}

PtyServer::~PtyServer() {
  CloseTerminal();
}

std::string PtyServer::Open() {
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0) throw std::runtime_error(SystemError("Cannot create a pseudo-terminal"));
  if (grantpt(master_) != 0 || unlockpt(master_) != 0) {
    throw std::runtime_error(SystemError("Cannot unlock the pseudo-terminal"));
  }
  const char* name = ptsname(master_);
  if (name == nullptr) throw std::runtime_error(SystemError("Cannot name the pseudo-terminal"));
  path_ = name;
  slave_ = open(path_.c_str(), O_RDWR | O_NOCTTY);
  if (slave_ < 0) throw std::runtime_error(SystemError("Cannot open " + path_));
  // Raw before anyone writes: the cooked line discipline would eat or change bytes
  // such as 03, 0D, 11 and 13.
  termios settings{};
  if (tcgetattr(slave_, &settings) != 0)
    throw std::runtime_error(SystemError("tcgetattr " + path_));
  cfmakeraw(&settings);
  settings.c_cflag |= CSTOPB | CLOCAL | CREAD;
  cfsetspeed(&settings, B19200);
  if (tcsetattr(slave_, TCSANOW, &settings) != 0) {
    throw std::runtime_error(SystemError("tcsetattr " + path_));
  }
  tcflush(slave_, TCIOFLUSH);
  // The server's own client end hides from the master whether anyone else has
  // the terminal open; the file system's open and close events tell.
  watch_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch_ < 0 ||
      inotify_add_watch(watch_, path_.c_str(), IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) < 0) {
    throw std::runtime_error(SystemError("Cannot follow the opens of " + path_));
  }
  const int flags = fcntl(master_, F_GETFL);
  fcntl(master_, F_SETFL, flags | O_NONBLOCK);
  return path_;
}

// Bytes written to the master wait in the client end's queue, and a serial port
// does not flush at open: without this, a client that left before reading a
// reply would hand it to the next one. The queue is emptied when the last
// client leaves and when the first one comes; the server looks at the events
// before every write, so no reply of the new client is in the queue then.
void PtyServer::FollowClients() {
  alignas(inotify_event) char buffer[4096];
  bool discard = false;
  for (;;) {
    const ssize_t count = read(watch_, buffer, sizeof buffer);
    if (count <= 0) break;
    for (ssize_t at = 0; at < count;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (event->mask & IN_OPEN) {
        if (clients_++ == 0) {
          discard = true;
          if (verbose_) log_.Add("a program opened the terminal");
        }
      } else if (event->mask & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE)) {
        if (clients_ > 0 && --clients_ == 0) {
          discard = true;
          if (verbose_) log_.Add("the last program closed the terminal");
        }
      }
    }
  }
  if (discard) tcflush(slave_, TCIFLUSH);
}

// Closing the master hangs up the terminal and discards what the client has not
// read yet; on a real line the last reply was on the wire before the cable went.
// Written bytes reach the client's queue a moment later, so the queue must stay
// empty for a while before the client counts as served.
void PtyServer::AwaitClientRead() {
  using Clock = std::chrono::steady_clock;
  constexpr auto kQuiet = 50ms;
  const auto giveUp = Clock::now() + 2s;
  auto emptySince = Clock::now();
  int waiting = 0;
  while (Clock::now() < giveUp && ioctl(slave_, FIONREAD, &waiting) == 0) {
    const auto now = Clock::now();
    if (waiting > 0) emptySince = now;
    if (now - emptySince >= kQuiet) return;
    const timespec pause{0, 1000000};
    nanosleep(&pause, nullptr);
  }
}

void PtyServer::CloseTerminal() {
  for (int* fd : {&watch_, &master_, &slave_}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}
// Bytes a client wrote stay readable after it closed: the drive hears them, as
// it would hear a request whose sender left before the reply.
void PtyServer::ReadRequests() {
  std::uint8_t buffer[4096];
  for (;;) {
    const ssize_t count = read(master_, buffer, sizeof buffer);
    if (count <= 0) return;
    // The rate the client set; a pty ignores it, so the drive compares it with
    // its own as a real line would. A rate it cannot tell counts as another.
    line_.SetPortBaud(TerminalBaud(master_));
    if (verbose_) {
      const int lineBaud = drive_->Settings().LineBaud;
      const int portBaud = line_.PortBaud();
      std::string text =
          "heard " + std::to_string(count) + " bytes at " +
          (portBaud > 0 ? std::to_string(portBaud) + " baud" : std::string("an unknown rate")) +
          ": " + Hex({buffer, buffer + count});
      if (lineBaud != 0 && lineBaud != portBaud) {
        text += " (the drive listens at " + std::to_string(lineBaud) + " baud: it hears garbage";
        text += AnswersWithNoise(drive_->Settings().Faults) ? " and answers with noise)"
                                                            : " and keeps quiet)";
      }
      log_.Add(text);
    }
    line_.Transmit(buffer, static_cast<std::size_t>(count));
  }
}

void PtyServer::WriteReply(const std::vector<std::uint8_t>& bytes) {
  FollowClients();
  if (clients_ == 0) {
    if (verbose_) {
      log_.Add("lost " + std::to_string(bytes.size()) +
               " reply bytes: no program has the terminal open");
    }
    return;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t count = write(master_, bytes.data() + done, bytes.size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      // The client does not read: a real line would lose these bytes as well.
      if (verbose_) log_.Add("dropped " + std::to_string(bytes.size() - done) + " reply bytes");
      return;
    }
    done += static_cast<std::size_t>(count);
  }
}

PtyServer::End PtyServer::Serve(int stopFd) {
  for (;;) {
    const auto wait = scheduler_.RunDue();
    if (disconnected_) {
      log_.Add("corvane-drive-sim: " + DisconnectText(drive_->RequestCount()) +
               "; closing the terminal");
      AwaitClientRead();
      CloseTerminal();
      return End::Disconnected;
    }
    FollowClients();
    log_.WriteReady();
    pollfd fds[4] = {{master_, POLLIN, 0},
                     {stopFd, POLLIN, 0},
                     {watch_, POLLIN, 0},
                     {log_.Pending() ? log_.Fd() : -1, POLLOUT, 0}};
    timespec timeout{};
    timespec* timeoutPointer = nullptr;
    if (wait) {
      const auto us = std::chrono::ceil<std::chrono::microseconds>(*wait).count();
      timeout.tv_sec = static_cast<time_t>(us / 1000000);
      timeout.tv_nsec = static_cast<long>((us % 1000000) * 1000);
      timeoutPointer = &timeout;
    }
    const int ready = ppoll(fds, 4, timeoutPointer, nullptr);
    if (ready < 0 && errno != EINTR) throw std::runtime_error(SystemError("poll"));
    if (fds[1].revents != 0) return End::Stopped;
    if (ready > 0 && (fds[0].revents & POLLIN)) ReadRequests();
  }
}

}  // namespace corvane::sim
