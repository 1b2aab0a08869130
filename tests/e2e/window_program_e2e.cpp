// The window program as a user starts it from a terminal: what it answers
// where there is no display to show the window on.

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <string>

namespace corvane {
namespace {

struct Ended {
  bool Exited = false;  // by itself, not by a crash or the bounded wait
  int Status = -1;
  std::string Out;
  std::string Err;
};

// Runs corvane with no display: none of the variables a window could be
// opened with, as on a terminal over ssh.
Ended RunWithoutADisplay(const QStringList& arguments) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    environment.remove(QString::fromLatin1(name));
  }
  QProcess program;
  program.setProcessEnvironment(environment);
  program.start(QStringLiteral(CORVANE_BIN_DIR "/corvane"), arguments);
  Ended ended;
  if (!program.waitForFinished(30000)) {
    program.kill();
    program.waitForFinished(5000);
    return ended;
  }
  ended.Exited = program.exitStatus() == QProcess::NormalExit;
  ended.Status = ended.Exited ? program.exitCode() : -1;
  ended.Out = program.readAllStandardOutput().toStdString();
  ended.Err = program.readAllStandardError().toStdString();
  return ended;
}

TEST(WindowProgram, HelpAndVersionNeedNoDisplay) {
  const Ended help = RunWithoutADisplay({QStringLiteral("--help")});
  ASSERT_TRUE(help.Exited) << help.Err;
  EXPECT_EQ(help.Status, 0) << help.Err;
  EXPECT_NE(help.Out.find("--port"), std::string::npos) << help.Out;
  EXPECT_NE(help.Out.find("--version"), std::string::npos) << help.Out;

  const Ended version = RunWithoutADisplay({QStringLiteral("--version")});
  ASSERT_TRUE(version.Exited) << version.Err;
  EXPECT_EQ(version.Status, 0) << version.Err;
  EXPECT_EQ(version.Out, "Corvane " CORVANE_VERSION "\n");
}

TEST(WindowProgram, WithoutADisplaySaysSoAndEndsInsteadOfAborting) {
  const Ended ended = RunWithoutADisplay({QStringLiteral("--port"), QStringLiteral("virtual")});
  ASSERT_TRUE(ended.Exited) << "crashed or hung: " << ended.Err;
  EXPECT_EQ(ended.Status, 1);
  EXPECT_NE(ended.Err.find("no display"), std::string::npos) << ended.Err;
  EXPECT_NE(ended.Err.find("corvane-cli"), std::string::npos) << ended.Err;
}

}  // namespace
}  // namespace corvane
