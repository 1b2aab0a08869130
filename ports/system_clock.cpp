/*
 * Reads the local date and time once through Qt, so all six fields come from one instant.
 */
#include "ports/system_clock.h"

#include <QDateTime>

namespace corvane {

CivilTime SystemCivilTime() {
  const QDateTime now = QDateTime::currentDateTime();
  return {now.date().year(), now.date().month(),  now.date().day(),
          now.time().hour(), now.time().minute(), now.time().second()};
}

}  // namespace corvane
