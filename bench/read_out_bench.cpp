/*
 * Times one read-out of a simulated drive through the real serial stack and compares it with the
 * wire-time limit. RunReadOutBench starts the drive program on a pseudo-terminal and opens a
 * QtSerialPort on it. The port's data goes to the sequencer, and an ExchangePacer ticks the
 * sequencer at the times it asks for. BenchLink sends the sequencer's frames, counts the bytes
 * both ways, and quits the local event loop when the walk ends or fails; a ten-minute watchdog can
 * also quit it. The returned row holds the counted traffic, both times, and each log entry that
 * was neither sent nor ok.
 */
#include "bench/read_out_bench.h"

#include <optional>
#include <sstream>
#include <stdexcept>

#include <QEventLoop>
#include <QTimer>

#include "acquire/read_out_sequencer.h"
#include "bench/drive_sim_process.h"
#include "eds/eds_document.h"
#include "link/modbus_timing.h"
#include "link/qt/exchange_pacer.h"
#include "link/qt/qt_scheduler.h"
#include "link/qt/qt_serial_port.h"
#include "sim/builtin_profiles.h"

namespace corvane {
namespace {

using std::chrono::microseconds;

// Carries the frames to the port and counts what crosses the line; ends the
// local event loop when the walk is over.
class BenchLink : public ReadOutLink, public ReadOutView {
 public:
  BenchLink(SerialPort& port, QEventLoop& loop) : port_(port), loop_(loop) {}

  // Every frame counts as one exchange, so a repeated request adds its bytes and an exchange
  // again, and WireTimeLimit then allows for it.
  void Send(const std::vector<std::uint8_t>& frame) override {
    port_.PutBlock(frame);
    ++Traffic.Exchanges;
    Traffic.RequestBytes += frame.size();
  }
  // Called from the port's data subscription with every chunk that arrives, whether or not the
  // sequencer takes it.
  void CountReply(std::size_t count) { Traffic.ReplyBytes += count; }

  void DriveCaption(const std::string&) override {}
  void ParameterCaption(const std::string&) override {}
  void Progress(std::uint32_t, std::uint32_t) override {}
  void TimeLeft(std::chrono::milliseconds) override {}
  // Only Failed sets Failure, so after the loop an empty Failure means either that the walk
  // finished or that the watchdog fired.
  void WalkFinished() override { loop_.quit(); }
  void Failed(const std::string& message) override {
    Failure = message;
    loop_.quit();
  }

  WireTraffic Traffic;
  std::optional<std::string> Failure;

 private:
  SerialPort& port_;
  QEventLoop& loop_;
};

// Each entry whose result is neither "sent" nor "ok" is written through a one-entry TrafficLog so
// that it gets the log's own line format; trailing newlines are then cut off.
std::vector<std::string> Incidents(const TrafficLog& log) {
  std::vector<std::string> lines;
  for (const TrafficEntry& entry : log.Entries()) {
    if (entry.Result == "sent" || entry.Result == "ok") continue;
    TrafficLog one;
    one.Add(entry);
    std::ostringstream text;
    one.Write(text);
    std::string line = text.str();
    while (!line.empty() && line.back() == '\n') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

ReadOutBenchRow RunReadOutBench(const ReadOutBenchSetup& setup, const std::string& profileName,
                                int baud) {
  const std::string what = profileName + " at " + std::to_string(baud) + " baud";
  const sim::DriveProfile profile = sim::LoadBuiltinProfile(profileName);
  if (!modbus_timing::IsSupportedBaud(baud)) {
    throw std::runtime_error(what + ": the program does not use that rate");
  }

  // Extra drive arguments: the latency only when it is positive, and the stray-byte flag only when
  // asked for.
  QStringList line;
  if (setup.UsbLatency.count() > 0) {
    line << QStringLiteral("--usb-latency-ms") << QString::number(setup.UsbLatency.count());
  }
  if (setup.StrayByte) line << QStringLiteral("--stray-byte");
  DriveSimProcess drive(setup.DriveProgram, profileName, baud, setup.Turnaround, line);
  QtScheduler clock;
  QtSerialPort port;
  QEventLoop loop;
  BenchLink link(port, loop);
  EdsDocument document;
  ReadOutSequencer sequencer(link, link);
  // The pacer reads the same QtScheduler clock that stamps received bytes and ticks, so Due and
  // NextDue compare times from one source.
  ExchangePacer pacer([&clock] { return clock.Now(); });
  pacer.Due = [&](microseconds now) { sequencer.Tick(now); };
  pacer.NextDue = [&] { return sequencer.NextDue(); };

  port.SetPortName(drive.Path());
  port.SetBaud(baud);
  try {
    port.Open();
  } catch (const PortError& error) {
    throw std::runtime_error(what + ": " + error.what());
  }
  // Order inside the callback: count the bytes, hand them to the sequencer with their arrival
  // time, then rearm the pacer, because the sequencer's next due time may have moved.
  const Subscription data = port.SubscribeData([&](std::span<const std::uint8_t> bytes) {
    link.CountReply(bytes.size());
    sequencer.OnReceived(bytes, clock.Now());
    pacer.Rearm();
  });
  // A closing port tells the sequencer the port's failure reason, or "closed" when the port gives
  // none.
  const Subscription closed = port.SubscribePortClose(
      [&] { sequencer.PortLost(port.FailureReason().empty() ? "closed" : port.FailureReason()); });

  // A drive that stops answering must not hold the benchmark for ever: the
  // sequencer gives up on a silent drive by itself, this is the last resort.
  QTimer watchdog;
  watchdog.setSingleShot(true);
  bool stalled = false;
  QObject::connect(&watchdog, &QTimer::timeout, [&] {
    stalled = true;
    loop.quit();
  });
  watchdog.start(std::chrono::minutes(10));

  document.ResetForReadOut();
  document.ClearReadOutTables();
  // The start time is taken just before Start, so Wall covers the whole walk including the first
  // request.
  const microseconds startedAt = clock.Now();
  try {
    sequencer.Start(document, {profile.Family, baud, {}, {}}, {2026, 1, 1, 0, 0, 0}, startedAt);
  } catch (const PortError& error) {
    throw std::runtime_error(what + ": " + error.what());
  }
  // Arms the pacer for the first time the sequencer asks for after Start; after that, ticks and
  // received data rearm it.
  pacer.Rearm();
  loop.exec();
  const microseconds endedAt = clock.Now();
  // Pacer, sequencer and port are stopped before the row is built, so no tick or send runs after
  // the loop has returned.
  pacer.Stop();
  sequencer.Cancel();
  port.Close();

  ReadOutBenchRow row;
  // When both apply, the link's own failure message replaces the stall message.
  if (stalled) row.Failure = "the read-out did not end within 10 minutes";
  if (link.Failure) row.Failure = *link.Failure;
  row.Profile = profileName;
  row.Baud = baud;
  row.Traffic = link.Traffic;
  row.Wall = endedAt - startedAt;
  // The limit uses the counted traffic, repeats included, so repeated requests do not by
  // themselves push the ratio up.
  row.Limit = WireTimeLimit(link.Traffic, baud, setup.Turnaround);
  row.Incidents = Incidents(sequencer.Traffic());
  return row;
}

}  // namespace corvane
