// The window program as a user starts it from a terminal: what it answers
// where there is no display to show the window on.

#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <string>

#include "cli_process.h"

namespace corvane {
namespace {

// Runs corvane with no display: none of the variables a window could be
// opened with, as on a terminal over ssh.
fakes::CliFinished RunWithoutADisplay(const QStringList& arguments) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    environment.remove(QString::fromLatin1(name));
  }
  return fakes::RunProgram(QStringLiteral("corvane"), arguments, environment, 30000);
}

TEST(WindowProgram, HelpAndVersionNeedNoDisplay) {
  const fakes::CliFinished help = RunWithoutADisplay({QStringLiteral("--help")});
  ASSERT_TRUE(help.Exited) << help.Err;
  EXPECT_EQ(help.Status, 0) << help.Err;
  EXPECT_NE(help.Out.find("--port"), std::string::npos) << help.Out;
  EXPECT_NE(help.Out.find("--version"), std::string::npos) << help.Out;

  const fakes::CliFinished version = RunWithoutADisplay({QStringLiteral("--version")});
  ASSERT_TRUE(version.Exited) << version.Err;
  EXPECT_EQ(version.Status, 0) << version.Err;
  EXPECT_EQ(version.Out, "Corvane " CORVANE_VERSION "\n");
}

TEST(WindowProgram, WithoutADisplaySaysSoAndEndsInsteadOfAborting) {
  const fakes::CliFinished ended =
      RunWithoutADisplay({QStringLiteral("--port"), QStringLiteral("virtual")});
  ASSERT_TRUE(ended.Exited) << "crashed or hung: " << ended.Err;
  EXPECT_EQ(ended.Status, 1);
  EXPECT_NE(ended.Err.find("no display"), std::string::npos) << ended.Err;
  EXPECT_NE(ended.Err.find("corvane-cli"), std::string::npos) << ended.Err;
}

}  // namespace
}  // namespace corvane
