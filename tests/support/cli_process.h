#pragma once
// Runs the real corvane-cli to its end. The wait is bounded, so a hung command
// fails its test instead of hanging it.

#include <QProcess>
#include <QStringList>

#include <string>

namespace corvane::fakes {

struct CliFinished {
  bool Exited = false;  // ended by itself, not by a crash or by the bounded wait
  int Status = -1;      // the exit status; -1 unless Exited
  std::string Out;
  std::string Err;
};

inline CliFinished RunCorvaneCli(const QStringList& arguments, int waitMs = 60000) {
  QProcess cli;
  cli.setProgram(QStringLiteral(CORVANE_BIN_DIR "/corvane-cli"));
  cli.setArguments(arguments);
  cli.start();
  CliFinished finished;
  if (!cli.waitForFinished(waitMs)) {
    cli.kill();
    cli.waitForFinished(5000);
    finished.Err = "corvane-cli did not finish";
    return finished;
  }
  finished.Exited = cli.exitStatus() == QProcess::NormalExit;
  finished.Status = finished.Exited ? cli.exitCode() : -1;
  finished.Out = cli.readAllStandardOutput().toStdString();
  finished.Err = cli.readAllStandardError().toStdString();
  return finished;
}

}  // namespace corvane::fakes
