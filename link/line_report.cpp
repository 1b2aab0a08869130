/*
 * Reads a USB serial adapter's latency timer from a sysfs tree and turns a LineReport into text:
 * LineNotes gives warnings with their fix, and LineFacts gives one line for each field.
 * ReadLatencyTimer returns both the value and the file it came from. LineNotes quotes that file in
 * the command it suggests.
 */
#include "link/line_report.h"

#include <charconv>
#include <fstream>
#include <system_error>

namespace corvane {
namespace {

std::optional<int> ReadMilliseconds(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string text;
  // Only the first line counts. A missing or unreadable file gives empty, the same as a timer the
  // system does not show.
  if (!in || !std::getline(in, text)) return std::nullopt;
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.pop_back();
  int ms = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, ms);
  // The whole trimmed text must be a non-negative number. "16" gives 16, while "", "-3" and "16
  // ms" give empty, since from_chars must stop at the end and the value must not be negative.
  if (text.empty() || error != std::errc() || stop != end || ms < 0) return std::nullopt;
  return ms;
}

}  // namespace

LatencyTimer ReadLatencyTimer(const std::filesystem::path& sysfsRoot, const std::string& ttyName) {
  // A name with a slash would reach other folders of the tree, so it yields an empty result, as
  // for an unknown port.
  if (ttyName.empty() || ttyName.find('/') != std::string::npos) return {};
  const std::filesystem::path candidates[] = {
      sysfsRoot / "bus" / "usb-serial" / "devices" / ttyName / "latency_timer",
      sysfsRoot / "class" / "tty" / ttyName / "device" / "latency_timer",
  };
  // The first file that reads as a number wins. The class/tty path is tried only when the
  // usb-serial one is missing or unreadable.
  for (const std::filesystem::path& file : candidates) {
    if (const std::optional<int> ms = ReadMilliseconds(file)) return {ms, file.string()};
  }
  return {};
}

std::vector<std::string> LineNotes(const LineReport& report, bool echoes) {
  std::vector<std::string> notes;
  // Only a timer above 1 ms warns. A timer of 16 gives a note ending in "echo 1 | sudo tee" and
  // the file it was read from; a timer of 1, or an unknown one, gives no note.
  if (report.LatencyTimerMs && *report.LatencyTimerMs > kGoodLatencyTimerMs) {
    notes.push_back("The USB adapter holds received bytes back for up to " +
                    std::to_string(*report.LatencyTimerMs) +
                    " ms (its latency timer), which slows every exchange; to set it to 1 ms: "
                    "echo 1 | sudo tee " +
                    report.LatencyTimerPath);
  }
  if (echoes) notes.push_back("This line echoes what is sent (the echoes were set aside).");
  return notes;
}

std::vector<std::string> LineFacts(const LineReport& report) {
  std::vector<std::string> facts;
  facts.push_back(std::string("low-latency delivery: ") + (!report.LowLatency ? "not asked for"
                                                           : *report.LowLatency
                                                               ? "granted"
                                                               : "refused by the driver"));
  facts.push_back("latency timer: " + (report.LatencyTimerMs
                                           ? std::to_string(*report.LatencyTimerMs) + " ms (" +
                                                 report.LatencyTimerPath + ")"
                                           : std::string("unknown")));
  facts.push_back(std::string("RS-485 mode: ") + (report.Rs485 ? "on" : "off"));
  return facts;
}

}  // namespace corvane
