#pragma once
// Runs the stand-alone virtual drive (corvane-drive-sim) for a test: starts it,
// reads the pseudo-terminal path it prints first, and ends it by its process id.
// It runs with --exit-with-parent, so a test process that crashes or is killed
// takes it along. The drive follows the thread that started it: start it on a
// thread that outlives it (the test's main thread).

#include <fcntl.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>

namespace corvane::fakes {

class SimProcess {
 public:
  // Read: the test reads the drive's standard error (Log, WaitForLog).
  // NeverRead: standard error is a pipe nobody reads, which fills up.
  enum class StandardError { Read, NeverRead };

  // Starts the program and waits (bounded) for the device path. Path() is empty
  // if that failed, and Error() says why.
  explicit SimProcess(const QStringList& arguments,
                      StandardError standardError = StandardError::Read) {
    process_.setProgram(QStringLiteral(CORVANE_BIN_DIR "/corvane-drive-sim"));
    process_.setArguments(arguments + QStringList{QStringLiteral("--exit-with-parent")});
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    if (standardError == StandardError::NeverRead && pipe2(unreadPipe_, O_CLOEXEC) == 0) {
      const int writeEnd = unreadPipe_[1];
      process_.setChildProcessModifier([writeEnd] { dup2(writeEnd, STDERR_FILENO); });
    }
    process_.start();
    if (unreadPipe_[1] >= 0) close(unreadPipe_[1]);
    QElapsedTimer waited;
    waited.start();
    while (!process_.canReadLine() && process_.state() != QProcess::NotRunning &&
           waited.elapsed() < 10000) {
      process_.waitForReadyRead(100);
    }
    path_ = QString::fromLocal8Bit(process_.readLine()).trimmed();
    if (!path_.startsWith(QLatin1Char('/'))) {
      error_ =
          QStringLiteral("no device path (%1): %2")
              .arg(process_.errorString(), QString::fromLocal8Bit(process_.readAllStandardError()));
      path_.clear();
    }
  }

  ~SimProcess() {
    if (process_.state() != QProcess::NotRunning) {
      process_.terminate();
      if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(5000);
      }
    }
    if (unreadPipe_[0] >= 0) close(unreadPipe_[0]);
  }

  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  QString Path() const { return path_; }
  QString Error() const { return error_; }
  QProcess& Process() { return process_; }

  // What the drive wrote to standard error so far.
  QString Log() {
    log_ += QString::fromLocal8Bit(process_.readAllStandardError());
    return log_;
  }
  // Waits (bounded, running the event loop) until the log holds text.
  bool WaitForLog(const QString& text, int timeoutMs = 5000) {
    return QTest::qWaitFor([&] { return Log().contains(text); }, timeoutMs);
  }

 private:
  QProcess process_;
  QString path_;
  QString error_;
  QString log_;
  int unreadPipe_[2] = {-1, -1};
};

}  // namespace corvane::fakes
