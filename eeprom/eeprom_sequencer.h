#pragma once
// Reads, writes and restores the module's EEPROM items one register at a time,
// as a state machine advanced by received bytes and by the shell's timer when
// NextDue comes. Every request goes through the exchange engine (whole reply,
// validated, retried, late replies kept apart), and a Write or Default ends with
// a full read that checks what was written.

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/subscription.h"
#include "eeprom/eeprom_items.h"
#include "link/exchange_engine.h"
#include "link/job_line.h"
#include "link/port_line.h"
#include "link/rtu_reply.h"

namespace corvane {

// EepromOperation: the function code each operation sends (Default writes too).
inline constexpr std::uint8_t kEepromDefault = 0;
inline constexpr std::uint8_t kEepromRead = 3;
inline constexpr std::uint8_t kEepromWrite = 6;
// EepromRow while no sequence runs.
inline constexpr std::uint8_t kEepromIdleRow = 254;

// A row's check box and Updated Value as the user left them.
struct EepromEdit {
  int Row = 0;
  bool Checked = false;
  std::string UpdatedValue;
};

// An Updated Value Write cannot send. Nothing has been sent.
class EepromInputError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// What the last read of one item gave.
struct EepromReading {
  std::optional<std::uint16_t> Value;  // empty: not read (yet), see Problem
  std::string Problem;                 // why not: "no reply", "exception 02 (...)"
};

// How a sequence ended.
struct EepromReport {
  std::uint8_t Operation = kEepromRead;  // what was started
  // One line per item that could not be read or whose write was not verified,
  // each starting with the item's name.
  std::vector<std::string> Problems;
  // Checked items with an Updated Value that Write does not reach.
  std::vector<std::string> Notes;
  // Non-empty: the port could not be opened or written, and the sequence stopped;
  // once requests went out, it names the item the sequence stopped at.
  std::string PortProblem;
  // The port's own rate when the sequence started, and, when the module answered
  // nothing there, the other rate it answered at and the sequence ran at
  // instead (0: it ran at its own rate, or no other rate answered either).
  int OwnBaud = 0;
  int AnsweredBaud = 0;
  // Other rates were tried because the module answered nothing at its own.
  bool OtherRatesTried = false;

  bool Ok() const { return Problems.empty() && PortProblem.empty(); }
};

// What the user sees of a sequence (the dialog or the command line).
class EepromView {
 public:
  virtual ~EepromView() = default;
  // CurrentValue() changed for every item: emptied as a sequence starts (what an
  // earlier one read must not look current), filled when its read comes to an
  // end, or as far as it got when the port failed part-way.
  virtual void CurrentValuesRefreshed() = 0;
  // Back to idle, with or without trouble.
  virtual void SequenceEnded(const EepromReport& report) = 0;
};

class EepromSequencer {
 public:
  // The sequence on a job's line (the program's serial line): whoever lends
  // it the line calls PortLost when the port closes under it.
  EepromSequencer(JobLine& line, EepromView& view);
  // The sequence on a bare port of its own; a port that closes under a running
  // sequence ends it by itself.
  EepromSequencer(SerialPort& port, EepromView& view);
  EepromSequencer(const EepromSequencer&) = delete;
  EepromSequencer& operator=(const EepromSequencer&) = delete;

  // The port closed under a running sequence (a pulled cable, a vanished
  // adapter): it ends at once, naming the item under way.
  void PortLost();

  // Each start returns false, doing nothing, while a sequence runs. The port
  // is opened if it is not open; when that fails the sequence ends at once and
  // the view hears why. now is monotonic time, as for Tick and OnReceived.
  bool StartRead(std::chrono::microseconds now);
  // The reply time-out and retries of the next sequence.
  void SetExchangeSettings(const ExchangeSettings& settings) { exchange_ = settings; }
  const ExchangeSettings& ExchangeSettingsInUse() const { return exchange_; }
  // Rates to try, one request each, when the module answers nothing at the
  // port's own rate: the sequence runs again at the first that answers, and the
  // port is back at its own rate when it ends. Empty (the default): none.
  void SetOtherRates(std::vector<int> rates) { otherRates_ = std::move(rates); }
  // Writes the checked items from dlen_in on that hold an Updated Value, then
  // reads everything back. Throws EepromInputError, naming the item, for an
  // Updated Value that is not 1 to 4 hex digits.
  bool StartWrite(std::span<const EepromEdit> edits, std::chrono::microseconds now);
  // Writes every item's default from dlen_in on, then reads everything back.
  bool StartDefault(std::chrono::microseconds now);

  void OnReceived(std::span<const std::uint8_t> bytes, std::chrono::microseconds now);
  void Tick(std::chrono::microseconds now);

  bool Running() const { return phase_ != Phase::Idle; }
  // When Tick next has something to do; empty while idle.
  std::optional<std::chrono::microseconds> NextDue() const;

  // The row being worked on (kEepromIdleRow when idle), the last row of every
  // sequence, and the operation under way (a Write or Default turns into a
  // Read for its read-back).
  std::uint8_t EepromRow() const;
  std::uint8_t EepromLastRow() const { return kEepromFinalRow; }
  std::uint8_t EepromOperation() const { return operation_; }

  // The item's value from the last completed Read; empty before the first.
  const EepromReading& CurrentValue(int row) const;
  // The value the last Write or Default confirmed writing to the item's row
  // (the module acknowledged it); empty when it wrote nothing there. After a
  // lost port, these are the items already changed.
  std::optional<std::uint16_t> WrittenValue(int row) const;

  const TrafficLog& Traffic() const { return engine_.Traffic(); }

 private:
  enum class Phase { Idle, Running, TryingRates };

  struct Step {
    const EepromItem* Item;
    std::uint8_t Function;  // kEepromRead or kEepromWrite
    std::uint16_t Value;    // the value written
  };

  bool Begin(std::uint8_t operation, std::deque<Step> steps, std::vector<std::string> notes,
             std::chrono::microseconds now);
  // Runs what was started (request_) at the port's present rate.
  void Run(std::chrono::microseconds now);
  // The module answered nothing: asks for the first item at the next rate left.
  void TryNextRate(std::chrono::microseconds now);
  void UseRateAnswer(const ExchangeOutcome& outcome, std::chrono::microseconds now);
  void Submit(std::chrono::microseconds now);
  void Use(const std::optional<ExchangeOutcome>& outcome, std::chrono::microseconds now);
  // Records the front step's result and, unless goOn is false, starts the next.
  void Finish(std::optional<std::uint16_t> value, std::string problem,
              std::chrono::microseconds now, bool goOn = true);
  // The module answered nothing at all: the remaining steps end untried.
  void GiveUpSilent(const std::string& problem, std::chrono::microseconds now);
  void EndRead(std::chrono::microseconds now);
  void End(std::string portProblem);
  // "reading data_in[3]", "writing dlen_in": for messages.
  static std::string Doing(const Step& step);

  std::unique_ptr<PortLine> ownLine_;  // with a bare port only
  JobLine& line_;
  EepromView& view_;
  ExchangeEngine engine_;
  ExchangeSettings exchange_;

  Phase phase_ = Phase::Idle;
  std::uint8_t operation_ = kEepromRead;
  // What the user started, as it was, for a run at another rate.
  struct Request {
    std::uint8_t Operation = kEepromRead;
    std::deque<Step> Steps;
    std::vector<std::string> Notes;
  } request_;
  std::vector<int> otherRates_;
  std::deque<int> ratesLeft_;  // while TryingRates: the rate under way first
  int ownBaud_ = 0;            // the port's rate when the user started
  int answeredBaud_ = 0;       // the other rate the sequence runs at
  bool triedRates_ = false;
  bool answeredAny_ = false;  // a valid reply or an exception in this run
  std::deque<Step> steps_;    // the front one is under way
  bool heardAny_ = false;     // the module has answered something in this sequence
  // Steps that got nothing at all, while nothing was ever heard; at
  // modbus_timing::kEepromSilentItemsToGiveUp the sequence takes it that no
  // module is there.
  int silentSteps_ = 0;
  bool sentAny_ = false;  // this sequence has put a request on the line

  // By row: what this sequence read, the values it wrote, and the last
  // completed Read's values.
  std::vector<EepromReading> values_;
  std::vector<std::optional<std::uint16_t>> written_;
  std::vector<EepromReading> current_;
  EepromReport report_;
  Subscription closed_;
};

}  // namespace corvane
