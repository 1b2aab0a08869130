/*
 * An exception escaping any event's delivery is caught and shown in a critical message box over
 * the active window, instead of ending the program.
 */
#include "app/error_reporting_application.h"

#include <QMessageBox>

#include <exception>

namespace corvane {

bool ErrorReportingApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ShowError(std::current_exception());
  }
  // Only reached after an error, so the event counts as not handled.
  return false;
}

void ErrorReportingApplication::ShowError(std::exception_ptr error) {
  QString text = QStringLiteral("An unexpected error occurred.");
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    text = QString::fromLocal8Bit(e.what());
  } catch (...) {
  }
  QMessageBox::critical(activeWindow(), applicationName(), text);
}

}  // namespace corvane
