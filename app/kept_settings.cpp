/*
 * Loads the kept line and exchange values from QSettings into Communication Setup and the program
 * state, and then writes them back as the state changes. KeepSettings takes the port and baud it
 * finds when called as its baseline, so only later changes to those two are written. The reply
 * time-out, retries and RS-485 flag are written at every state notification.
 */
#include "app/kept_settings.h"

#include <QComboBox>

#include <chrono>
#include <memory>
#include <stdexcept>

#include "app/application_windows.h"

namespace corvane {
namespace {

constexpr const char* kPort = "line/port";
constexpr const char* kBaud = "line/baud";
constexpr const char* kRs485 = "line/rs485";
constexpr const char* kReplyTimeout = "exchange/replyTimeoutMs";
constexpr const char* kRetries = "exchange/retries";

}  // namespace

void RestoreKeptSettings(ApplicationWindows& windows, QSettings& settings) {
  AppState& state = windows.State();
  TComSetupForm& comSetup = windows.ComSetupForm();
  // A blank or whitespace-only kept port leaves the port choice as it is.
  const QString port = settings.value(kPort).toString().trimmed();
  if (!port.isEmpty()) windows.ChoosePort(port);
  bool ok = false;
  // A missing or non-numeric value fails the conversion, and zero or a negative rate is skipped
  // too, so the combo box keeps its current rate.
  const int baud = settings.value(kBaud).toInt(&ok);
  if (ok && baud > 0) comSetup.BaudComboBox()->setCurrentText(QString::number(baud));
  state.SetRs485(settings.value(kRs485, false).toBool());
  // Both exchange values go in one call and default to modbus_timing's values when absent; a pair
  // that SetExchange rejects with std::invalid_argument is ignored here.
  try {
    state.SetExchange(
        {std::chrono::milliseconds(
             settings.value(kReplyTimeout, static_cast<int>(modbus_timing::kReplyTimeout.count()))
                 .toInt()),
         settings.value(kRetries, modbus_timing::kRetries).toInt()});
  } catch (const std::invalid_argument&) {
    // A value edited by hand out of range: the defaults stand.
  }
}

Subscription KeepSettings(ApplicationWindows& windows, QSettings& settings) {
  AppState& state = windows.State();
  // Only what changes from here on is written: a port the command line gave
  // stays this run's.
  auto last = std::make_shared<std::pair<std::string, int>>(state.PortName(), state.Baud());
  return state.Subscribe([&state, &settings, last] {
    if (state.PortName() != last->first) {
      last->first = state.PortName();
      settings.setValue(kPort, QString::fromStdString(state.PortName()));
    }
    if (state.Baud() != last->second) {
      last->second = state.Baud();
      settings.setValue(kBaud, state.Baud());
    }
    // These three are written on every notification, whether they changed or not.
    const ExchangeSettings& exchange = state.Exchange();
    settings.setValue(kReplyTimeout, static_cast<int>(exchange.ReplyTimeout.count()));
    settings.setValue(kRetries, exchange.Retries);
    settings.setValue(kRs485, state.Rs485());
  });
}

}  // namespace corvane
