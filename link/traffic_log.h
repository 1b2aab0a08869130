#pragma once
// Every request and reply of a read-out, for support: when, which way, the bytes,
// the step they belong to and how the reply was judged. Bounded: the oldest
// entries go once the log is full, and the text says how many were dropped.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace corvane {

enum class TrafficDirection { Request, Reply };

struct TrafficEntry {
  std::chrono::microseconds Time{0};  // since the read-out started
  TrafficDirection Direction = TrafficDirection::Request;
  std::vector<std::uint8_t> Bytes;
  std::string Step;    // "identify", "group size 3", "parameter 3-12"
  std::string Result;  // "sent", "ok", "bad CRC", "timeout", "exception 02", "ignored", ...
};

class TrafficLog {
 public:
  // Enough for every exchange of a very large drive (two entries per parameter).
  static constexpr std::size_t kDefaultCapacity = 50'000;

  explicit TrafficLog(std::size_t capacity = kDefaultCapacity) : capacity_(capacity) {}

  void Clear();
  void Add(TrafficEntry entry);

  const std::deque<TrafficEntry>& Entries() const { return entries_; }
  std::size_t Dropped() const { return dropped_; }
  bool Empty() const { return entries_.empty() && dropped_ == 0; }

  // One line per entry: "    12.345 ms  >  FF 03 21 10 00 03 1B EC  identify  sent".
  void Write(std::ostream& out) const;

 private:
  std::size_t capacity_;
  std::size_t dropped_ = 0;
  std::deque<TrafficEntry> entries_;
};

// "FF 03 00" for the bytes FF 03 00.
std::string HexBytes(std::span<const std::uint8_t> bytes);

}  // namespace corvane
