#pragma once
// The fault matrix's cells and what a clean run looks like: the request of each
// step, by what it asks (found by running a clean read-out and EEPROM
// sequences, so the matrix follows the profile), the EDS and EEPROM values to
// expect, and the drive's --fault arguments for a cell. The drive picks the
// faulted request by what it asks, not by its number: a request repeated
// because a busy machine missed a reply must not move the fault to another step.

#include <QString>
#include <QStringList>

#include <array>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "acquire/read_out_sequencer.h"

namespace corvane::fakes {

inline constexpr const char* kMatrixProfile = "qdr-r";
inline constexpr const char* kMatrixBaud = "38400";
// The EEPROM dialog's port keeps the serial layer's 19200 baud whatever the
// communication setup chose, so its drive listens there.
inline constexpr const char* kEepromDialogBaud = "19200";
inline constexpr CivilTime kMatrixDate{2026, 12, 12, 10, 30, 0};
inline constexpr const char* kMatrixDateText = "2026-12-12T10:30:00";
// The matrix runs both front ends with a shorter reply time-out than the
// program's 1 s, so the cells that wait out every attempt take a third as long.
inline constexpr std::chrono::milliseconds kMatrixTimeout{300};
inline constexpr const char* kMatrixTimeoutText = "300";
// A late reply that misses every attempt's wait (the reply time-out after each
// request's wire time) but comes while the exchange still waits for late
// replies (as long again as the attempts took), with room either side for a
// busy machine whose timers fire late.
inline constexpr unsigned kLateMs = 1300;
static_assert(kLateMs > (modbus_timing::kRetries + 1) * kMatrixTimeout.count() + 300);
static_assert(kLateMs < 2 * (modbus_timing::kRetries + 1) * kMatrixTimeout.count() - 300);

// Written by the EEPROM write phase; the fault hits the second write.
const std::vector<std::pair<std::string, std::string>>& EepromEdits();

enum class FrontEnd { CommandLine, Window };
enum class Fault {
  NoReply,
  BadCrc,
  Truncated,
  Exception,
  Busy,
  WrongStation,
  Late,
  Disconnect,
  Vanish
};
enum class Phase {
  Identification,
  GroupSizes,
  FirstParameter,
  MiddleParameter,
  LastParameter,
  EepromRead,
  EepromWrite
};

inline constexpr std::array kFrontEnds{FrontEnd::CommandLine, FrontEnd::Window};
inline constexpr std::array kFaults{Fault::NoReply,   Fault::BadCrc,     Fault::Truncated,
                                    Fault::Exception, Fault::Busy,       Fault::WrongStation,
                                    Fault::Late,      Fault::Disconnect, Fault::Vanish};
inline constexpr std::array kPhases{
    Phase::Identification, Phase::GroupSizes, Phase::FirstParameter, Phase::MiddleParameter,
    Phase::LastParameter,  Phase::EepromRead, Phase::EepromWrite};

const char* Name(FrontEnd frontEnd);
const char* Name(Fault fault);
const char* Name(Phase phase);
// Readable parameters in test names and failure reports.
void PrintTo(FrontEnd frontEnd, std::ostream* out);
void PrintTo(Fault fault, std::ostream* out);
void PrintTo(Phase phase, std::ostream* out);

bool IsEeprom(Phase phase);
// Every exchange repeats a spoiled request; one bad CRC or one cut reply is
// cured that way, in the read-out and in the EEPROM sequences alike, and so is
// a drive that answers busy once (asked again after a pause).
bool RetryCures(Fault fault, Phase phase);

struct PhasePlan {
  QString Asks;      // function and register of the phase's request, "03:2110" (see sim/fault.h)
  std::string Step;  // what a message about the phase names
};

struct CleanRun {
  std::map<Phase, PhasePlan> Phases;
  std::string EdsText;                        // the EDS page after a clean read
  std::map<std::string, std::string> Eeprom;  // item name -> value of a fresh drive
};

// Planned once per process (GoogleTest failures go to the test that asks first).
const CleanRun& Clean();

// The drive's faults for a cell.
QStringList FaultArguments(Fault fault, Phase phase);
QStringList SimArguments(const char* baud, const QStringList& faults = {});

// Whether a failure message names the phase's step.
bool NamesStep(const std::string& message, Fault fault, Phase phase);

}  // namespace corvane::fakes
