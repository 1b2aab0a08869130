#pragma once
// Runs the real corvane-cli, or another of the built programs, to its end. The
// wait is bounded, so a hung command fails its test instead of hanging it.

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <string>

namespace corvane::fakes {

struct CliFinished {
  bool Exited = false;  // ended by itself, not by a crash or by the bounded wait
  int Status = -1;      // the exit status; -1 unless Exited
  std::string Out;
  std::string Err;
};

// Runs one of the built programs (its name in the build's bin folder) to its
// end, in the given environment (the test's own unless given).
inline CliFinished RunProgram(
    const QString& name, const QStringList& arguments,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
    int waitMs = 60000) {
  QProcess program;
  program.setProgram(QStringLiteral(CORVANE_BIN_DIR "/") + name);
  program.setArguments(arguments);
  program.setProcessEnvironment(environment);
  program.start();
  CliFinished finished;
  if (!program.waitForFinished(waitMs)) {
    program.kill();
    program.waitForFinished(5000);
    finished.Err = name.toStdString() + " did not finish";
    return finished;
  }
  finished.Exited = program.exitStatus() == QProcess::NormalExit;
  finished.Status = finished.Exited ? program.exitCode() : -1;
  finished.Out = program.readAllStandardOutput().toStdString();
  finished.Err = program.readAllStandardError().toStdString();
  return finished;
}

inline CliFinished RunCorvaneCli(const QStringList& arguments, int waitMs = 60000) {
  return RunProgram(QStringLiteral("corvane-cli"), arguments,
                    QProcessEnvironment::systemEnvironment(), waitMs);
}

}  // namespace corvane::fakes
