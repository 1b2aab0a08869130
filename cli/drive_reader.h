#pragma once
// A whole read-out without a window, in the order the window runs it: the link
// test, Start's reset, the sequencer paced by the port's data and a timer armed
// for when it is next due, then the completion's part that needs no one at the screen (range pass,
// EDS composition). What the window's Save would write is EdsFileBytes(EdsText).

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "acquire/drive_detector.h"
#include "acquire/read_out_sequencer.h"
#include "base/drive_family.h"
#include "eds/eds_writer.h"
#include "eds/identity_values.h"
#include "eds/range_check.h"
#include "link/line_report.h"
#include "link/modbus_timing.h"
#include "link/traffic_log.h"

namespace corvane {

struct DriveReadSettings {
  std::string Port;  // a port text as the port box takes it ("virtual:qdr-h", "/dev/ttyUSB0")
  int Baud = modbus_timing::kDefaultBaud;
  DriveFamily Family = DriveFamily::VelkoQdr;
  std::optional<CivilTime> Date;  // written into [File]; empty: the system clock at Start
  ExchangeSettings Exchange;      // reply time-out and retries, for the link test too
  // Identity cells the drive leaves empty, as the window's identity question
  // fills them (a cell the drive reports keeps the drive's value).
  std::vector<IdentityValue> Identity;
  // Where each request and reply is echoed as it happens; null for none.
  std::ostream* Echo = nullptr;
  // Found on the line before the link test instead of taken from Baud/Family.
  bool DetectBaud = false;
  bool DetectFamily = false;
  bool Rs485 = false;  // the port in RS-485 mode, for the link test too
};

struct DriveReadResult {
  // Empty on success; otherwise one line that names the step that failed.
  std::string Failure;
  // The EDS page's text as the window holds it ('\n' line ends).
  std::string EdsText;
  // The rows the correction dialog would list, kept as they are (the dialog's OK).
  std::vector<RangeRow> OutOfRange;
  std::vector<EdsNote> Notes;
  // The drive reported no parameters: the EDS lists its identity only.
  bool NoParameters = false;
  // Non-empty: the drive did not confirm the family the read-out ran as (it
  // found no parameters and the drive answered as another family, or none);
  // names the family that answered.
  std::string FamilyUnconfirmed;
  // Non-empty: most parameter replies needed a repeat; names the time they
  // took and --timeout.
  std::string SlowReplies;
  TrafficLog Traffic;
  // What the read-out's port showed of its line, and whether the line echoed.
  LineReport Line;
  bool LineEchoes = false;
  // The read-out ran (the link test passed and Start sent its first request).
  bool Started = false;
  // What detection found, when it ran.
  std::optional<DetectionOutcome> Detection;
  // The Identity keywords that were ignored because the drive reports them.
  std::vector<std::string> IdentityIgnored;
  // The [Device] keywords and their values as composed (VendCode ... Catalog).
  std::vector<std::pair<std::string, std::string>> DeviceIdentity;
  // How many parameters the EDS lists.
  int Parameters = 0;

  bool Ok() const { return Failure.empty(); }
};

// Runs the read-out on a local event loop; needs a QCoreApplication. progress,
// when given, hears what the progress window would show, WalkFinished and
// Failed included.
DriveReadResult ReadDriveToEds(const DriveReadSettings& settings, ReadOutView* progress = nullptr);

}  // namespace corvane
