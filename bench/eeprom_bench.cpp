// corvane-bench-eeprom: how long reading the module's 21 EEPROM items from
// corvane-drive-sim on a pseudo-terminal takes at each baud rate, against the
// least time the line allows (goal: at most 1.2 times that). Best of several
// runs, so a busy machine shows less noise.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>

#include "cli/eeprom_command.h"
#include "eeprom/eeprom_items.h"
#include "link/modbus_timing.h"
#include "sim/drive_model.h"

namespace {

using namespace corvane;
using std::chrono::microseconds;

constexpr int kRuns = 5;

// The drive on a pty at baud; returns the pty's path, empty on failure.
QString StartSim(QProcess& sim, int baud) {
  sim.start(QStringLiteral(CORVANE_BIN_DIR "/corvane-drive-sim"),
            {"--profile", "qdr-w", "--baud", QString::number(baud), "--exit-with-parent"});
  QElapsedTimer waited;
  waited.start();
  while (!sim.canReadLine() && sim.state() != QProcess::NotRunning && waited.elapsed() < 10000) {
    sim.waitForReadyRead(100);
  }
  const QString path = QString::fromLocal8Bit(sim.readLine()).trimmed();
  return path.startsWith('/') ? path : QString();
}

// Each item: request and reply on the wire, the drive's turnaround, and the
// 3.5-character silence before the next request.
microseconds LineLimit(int baud) {
  const microseconds perItem = modbus_timing::WireTime(8 + 7, baud) + sim::kDefaultTurnaround +
                               modbus_timing::FrameSilence(baud);
  return perItem * static_cast<int>(EepromItems().size());
}

microseconds WireOnly(int baud) {
  return modbus_timing::WireTime(8 + 7, baud) * static_cast<int>(EepromItems().size());
}

double Ms(microseconds time) {
  return static_cast<double>(time.count()) / 1000.0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::printf("%-6s %10s %12s %12s %8s %8s\n", "baud", "wire ms", "line ms", "read ms", "x line",
              "x wire");
  bool met = true;
  for (int baud : modbus_timing::kSupportedBauds) {
    QProcess sim;
    const QString path = StartSim(sim, baud);
    if (path.isEmpty()) {
      std::fprintf(stderr, "corvane-drive-sim did not start: %s\n",
                   sim.readAllStandardError().constData());
      return 1;
    }
    double best = 1e12;
    for (int run = 0; run < kRuns; ++run) {
      std::ostringstream out;
      std::ostringstream err;
      QElapsedTimer timer;
      timer.start();
      const int status = RunEepromCommand(
          {"read", "--port", path.toStdString(), "--baud", std::to_string(baud)}, out, err);
      const double elapsed = static_cast<double>(timer.nsecsElapsed()) / 1e6;
      if (status != 0) {
        std::fprintf(stderr, "read at %d baud failed:\n%s", baud, err.str().c_str());
        return 1;
      }
      best = std::min(best, elapsed);
    }
    const double line = Ms(LineLimit(baud));
    const double wire = Ms(WireOnly(baud));
    std::printf("%-6d %10.1f %12.1f %12.1f %8.2f %8.2f\n", baud, wire, line, best, best / line,
                best / wire);
    met = met && best <= 1.2 * line;
    sim.terminate();
    sim.waitForFinished(5000);
  }
  std::printf("goal (read <= 1.2 x line time at every rate): %s\n", met ? "met" : "NOT met");
  return 0;
}
