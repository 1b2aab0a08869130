// Corvane: builds the EDS of an AC motor drive read over a serial line.
#include <QCommandLineParser>
#include <QSettings>

#include <chrono>
#include <stdexcept>

#include "app/application_windows.h"
#include "app/error_reporting_application.h"
#include "link/qt/qt_scheduler.h"

int main(int argc, char** argv) {
  corvane::ErrorReportingApplication app(argc, argv);
  QApplication::setApplicationName("Corvane");
  QApplication::setOrganizationName("Corvane");

  QCommandLineParser options;
  options.setApplicationDescription(
      "Builds the Electronic Data Sheet of an AC motor drive read over a serial line.");
  options.addHelpOption();
  const QCommandLineOption port(
      "port",
      "Port to offer first in Communication Setup: a number, a device path or "
      "\"virtual\" for the built-in virtual drive.",
      "text");
  options.addOption(port);
  options.process(app);

  corvane::QtScheduler scheduler;
  scheduler.SetOnTaskError(&corvane::ErrorReportingApplication::ShowError);
  corvane::ApplicationWindows windows(scheduler);
  // The reply time-out, the retries and RS-485 mode are kept between runs.
  QSettings settings;
  windows.State().SetRs485(settings.value("line/rs485", false).toBool());
  try {
    windows.State().SetExchange(
        {std::chrono::milliseconds(
             settings
                 .value("exchange/replyTimeoutMs",
                        static_cast<int>(corvane::modbus_timing::kReplyTimeout.count()))
                 .toInt()),
         settings.value("exchange/retries", corvane::modbus_timing::kRetries).toInt()});
  } catch (const std::invalid_argument&) {
    // A value edited by hand out of range: the defaults stand.
  }
  const corvane::Subscription keep = windows.State().Subscribe([&] {
    const corvane::ExchangeSettings& exchange = windows.State().Exchange();
    settings.setValue("exchange/replyTimeoutMs", static_cast<int>(exchange.ReplyTimeout.count()));
    settings.setValue("exchange/retries", exchange.Retries);
    settings.setValue("line/rs485", windows.State().Rs485());
  });
  if (options.isSet(port)) windows.ChoosePort(options.value(port));
  windows.Show();
  return app.exec();
}
