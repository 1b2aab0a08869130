// Corvane: builds the EDS of an AC motor drive read over a serial line.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSettings>

#include <cstdio>
#include <string_view>

#include "app/application_windows.h"
#include "app/error_reporting_application.h"
#include "app/kept_settings.h"
#include "link/qt/qt_scheduler.h"

namespace {

void Describe(QCommandLineParser& options, const QCommandLineOption& port) {
  options.setApplicationDescription(
      "Builds the Electronic Data Sheet of an AC motor drive read over a serial line.");
  options.addHelpOption();
  options.addVersionOption();
  options.addOption(port);
}

void Name() {
  QCoreApplication::setApplicationName("Corvane");
  QCoreApplication::setOrganizationName("Corvane");
  QCoreApplication::setApplicationVersion(CORVANE_VERSION);
}

// --help and --version are answered without a window, so they work on a
// terminal with no display (over ssh, in a container). --help-all is not: the
// options it adds are those of the window's platform.
bool AsksOnlyForText(int argc, char** argv) {
  for (int k = 1; k < argc; ++k) {
    const std::string_view argument(argv[k]);
    if (argument == "--") return false;
    if (argument == "-h" || argument == "--help" || argument == "-?" || argument == "-v" ||
        argument == "--version") {
      return true;
    }
  }
  return false;
}

// Whether there is no display to open the window on. Without one, Qt ends the
// program with an abort; this says what to do instead. A platform chosen by
// hand (QT_QPA_PLATFORM, -platform) is left to Qt.
bool LacksADisplay(int argc, char** argv) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
  if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return false;
  for (int k = 1; k < argc; ++k) {
    const std::string_view argument(argv[k]);
    if (argument == "-platform" || argument == "--platform" || argument.starts_with("-platform=") ||
        argument.starts_with("--platform=")) {
      return false;
    }
  }
  return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
  (void)argc;
  (void)argv;
  return false;
#endif
}

const QCommandLineOption kPort(
    "port",
    "Port to offer first in Communication Setup: a number, a device path or "
    "\"virtual\" for the built-in virtual drive.",
    "text");

}  // namespace

int main(int argc, char** argv) {
  if (AsksOnlyForText(argc, argv)) {
    const QCoreApplication text(argc, argv);
    Name();
    QCommandLineParser options;
    Describe(options, kPort);
    options.process(text);  // prints the help or the version and exits
    return 0;
  }
  if (LacksADisplay(argc, argv)) {
    std::fputs(
        "corvane: there is no display to show the window on (DISPLAY and WAYLAND_DISPLAY "
        "are not set).\nStart it in a desktop session, or use corvane-cli, which reads "
        "drives and writes EDS files on a terminal.\n",
        stderr);
    return 1;
  }
  corvane::ErrorReportingApplication app(argc, argv);
  Name();
  QCommandLineParser options;
  Describe(options, kPort);
  options.process(app);
  corvane::QtScheduler scheduler;
  scheduler.SetOnTaskError(&corvane::ErrorReportingApplication::ShowError);
  corvane::ApplicationWindows windows(scheduler);
  // The port, the rate, RS-485 mode, the reply time-out and the retries are
  // kept between runs; a port given on the command line wins for this run.
  QSettings settings;
  corvane::RestoreKeptSettings(windows, settings);
  if (options.isSet(kPort)) windows.ChoosePort(options.value(kPort));
  const corvane::Subscription keep = corvane::KeepSettings(windows, settings);
  windows.Show();
  return app.exec();
}
