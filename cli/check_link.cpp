#include "cli/check_link.h"

#include "cli/paced_job.h"

namespace corvane {

LinkCheckOutcome CheckLink(SerialPort& port, const ExchangeSettings& settings) {
  LinkCheck check(port);
  check.SetExchangeSettings(settings);
  try {
    return RunPacedJob(port, check, [&](std::chrono::microseconds now) { check.Start(now); });
  } catch (const PortError& error) {
    return {false, false, error.what()};
  }
}

}  // namespace corvane
