#include "sim/log_queue.h"

#include <limits.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace corvane::sim {

namespace {

std::string DroppedNote(std::size_t lines) {
  return "corvane-drive-sim: " + std::to_string(lines) +
         " log lines dropped (standard error was not read)\n";
}

}  // namespace

LogQueue::LogQueue(int fd, std::size_t capacity) : fd_(fd), capacity_(capacity) {}

void LogQueue::Add(std::string line) {
  line += '\n';
  if (dropped_ > 0) {
    const std::string note = DroppedNote(dropped_);
    if (text_.size() + note.size() + line.size() > capacity_) {
      ++dropped_;
      return;
    }
    text_ += note;
    dropped_ = 0;
  }
  if (text_.size() + line.size() > capacity_) {
    ++dropped_;
    return;
  }
  text_ += line;
  WriteReady();
}

// Pipes take a write of at most PIPE_BUF bytes whole once poll reports room, so
// the write cannot block whether or not the descriptor is in blocking mode
// (which is shared with whoever else holds it and is left alone here).
bool LogQueue::WriteSome(int timeoutMs) {
  pollfd fds{fd_, POLLOUT, 0};
  if (poll(&fds, 1, timeoutMs) <= 0) return false;
  if (fds.revents & (POLLERR | POLLHUP | POLLNVAL)) {
    text_.clear();  // nobody can read it any more
    return false;
  }
  const std::size_t size = std::min<std::size_t>(text_.size(), PIPE_BUF);
  const ssize_t written = write(fd_, text_.data(), size);
  if (written < 0) {
    if (errno == EINTR || errno == EAGAIN) return true;
    text_.clear();
    return false;
  }
  text_.erase(0, static_cast<std::size_t>(written));
  return true;
}

void LogQueue::WriteReady() {
  while (!text_.empty() && WriteSome(0)) {
  }
}

void LogQueue::Drain(int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  if (dropped_ > 0) {
    text_ += DroppedNote(dropped_);
    dropped_ = 0;
  }
  const auto giveUp = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!text_.empty()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - Clock::now()).count();
    if (left <= 0 || !WriteSome(static_cast<int>(left))) return;
  }
}

}  // namespace corvane::sim
