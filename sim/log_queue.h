#pragma once
// Log lines of the drive program, written to a file descriptor only as fast as
// it takes them. Nobody may have to read standard error for the drive to keep
// answering: a pipe nobody reads fills after about 64 KB, and a blocking write
// there would stall the line. Lines that do not fit the bounded queue are
// dropped and counted, and the count is logged once there is room again.

#include <cstddef>
#include <deque>
#include <string>

namespace corvane::sim {

class LogQueue {
 public:
  static constexpr std::size_t kDefaultCapacity = 64 * 1024;

  explicit LogQueue(int fd, std::size_t capacity = kDefaultCapacity);

  // One line, without its line end.
  void Add(std::string line);

  // Writes what the descriptor takes now without blocking.
  void WriteReady();
  // Before the program ends: waits at most timeoutMs for the descriptor to
  // take the rest, then gives up on it.
  void Drain(int timeoutMs);

  bool Pending() const { return !text_.empty(); }
  int Fd() const { return fd_; }
  std::size_t DroppedLines() const { return dropped_; }

 private:
  bool WriteSome(int timeoutMs);

  int fd_;
  std::size_t capacity_;
  std::string text_;         // queued bytes, oldest first
  std::size_t dropped_ = 0;  // lines dropped since the last note about it
};

}  // namespace corvane::sim
