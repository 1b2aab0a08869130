/*
 * Starts the drive simulator as a child process with the profile, rate, turnaround and
 * --exit-with-parent arguments plus any extra ones, then waits up to ten seconds for its first
 * output line. That line must be an absolute terminal path, or the constructor throws. The
 * destructor ends a process still running: first by request, then by force.
 */
#include "bench/drive_sim_process.h"

#include <stdexcept>

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

namespace corvane {

DriveSimProcess::DriveSimProcess(const std::string& program, const std::string& profile, int baud,
                                 std::chrono::milliseconds turnaround, const QStringList& extra) {
  process_.setProgram(QString::fromStdString(program));
  // --exit-with-parent: a benchmark that is interrupted takes its drive along.
  const QStringList arguments{QStringLiteral("--profile"),
                              QString::fromStdString(profile),
                              QStringLiteral("--baud"),
                              QString::number(baud),
                              QStringLiteral("--turnaround-ms"),
                              QString::number(turnaround.count()),
                              QStringLiteral("--exit-with-parent")};
  process_.setArguments(arguments + extra);
  process_.setProcessChannelMode(QProcess::SeparateChannels);
  process_.start();
  QElapsedTimer waited;
  waited.start();
  // Stops on a whole line, on the process ending, or after 10 s; each wait returns within 100 ms
  // so the deadline is checked.
  while (!process_.canReadLine() && process_.state() != QProcess::NotRunning &&
         waited.elapsed() < 10000) {
    process_.waitForReadyRead(100);
  }
  path_ = QString::fromLocal8Bit(process_.readLine()).trimmed().toStdString();
  // No line, or one not starting with '/', is a failed start; the drive's standard error is the
  // reason, else QProcess's error string.
  if (!path_.starts_with('/')) {
    const QString reason = QString::fromLocal8Bit(process_.readAllStandardError()).trimmed();
    throw std::runtime_error("The virtual drive " + program + " did not start for profile " +
                             profile + ": " +
                             (reason.isEmpty() ? process_.errorString() : reason).toStdString());
  }
}

DriveSimProcess::~DriveSimProcess() {
  if (process_.state() == QProcess::NotRunning) return;
  process_.terminate();
  // Kill only if terminate goes unheeded for 5 s; the second wait collects the killed process.
  if (!process_.waitForFinished(5000)) {
    process_.kill();
    process_.waitForFinished(5000);
  }
}

}  // namespace corvane
