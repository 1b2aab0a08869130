/*
 * Keeps a bounded, oldest-first log of request and reply entries and writes it as text. Add evicts
 * the oldest entry once the log is full and counts each eviction in dropped_; Write reports that
 * count first, and Clear resets it.
 */
#include "link/traffic_log.h"

#include <cstdio>

namespace corvane {

std::string HexBytes(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  // Two digits per byte, plus a space before every byte after the first; empty input gives an
  // empty string.
  text.reserve(bytes.size() * 3);
  for (std::uint8_t byte : bytes) {
    if (!text.empty()) text += ' ';
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  return text;
}

void TrafficLog::Clear() {
  entries_.clear();
  dropped_ = 0;
}

void TrafficLog::Add(TrafficEntry entry) {
  // With capacity 0 nothing is stored and every entry counts as dropped.
  if (capacity_ == 0) {
    ++dropped_;
    return;
  }
  if (entries_.size() == capacity_) {
    entries_.pop_front();
    ++dropped_;
  }
  entries_.push_back(std::move(entry));
}

void TrafficLog::Write(std::ostream& out) const {
  if (dropped_ > 0) out << "(" << dropped_ << " earlier entries dropped)\n";
  for (const TrafficEntry& entry : entries_) {
    const long long us = entry.Time.count();
    char time[32];
    // Microseconds are split into milliseconds and a three-digit fraction: 1234567 µs prints as
    // 1234.567, right-aligned to ten digits before the point.
    std::snprintf(time, sizeof time, "%10lld.%03lld ms", us / 1000, us % 1000);
    out << time << "  " << (entry.Direction == TrafficDirection::Request ? '>' : '<') << "  "
        << (entry.Bytes.empty() ? std::string("(no bytes)") : HexBytes(entry.Bytes)) << "  "
        << entry.Step << "  " << entry.Result << '\n';
  }
}

}  // namespace corvane
