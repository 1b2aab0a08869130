/*
 * Runs Read, Write and Default as a queue of one-register steps handed one at a time to the
 * exchange engine. A start builds the write steps, Begin keeps them in request_, and Run copies
 * them, adds a read of every item, resets the run's state, opens the port and sends the first
 * step. Each outcome OnReceived or Tick gets from the engine goes through Use to Finish, which
 * records it and sends the next step; when the queue empties EndRead checks writes against reads
 * and End returns to Idle and tells the view. When nothing answers at the port's rate, each other
 * rate gets one probe and the first that answers reruns the whole request.
 */
#include "eeprom/eeprom_sequencer.h"

#include <algorithm>
#include <map>
#include <utility>

#include "link/frames.h"
#include "link/modbus_timing.h"
#include "link/serial_port.h"

namespace corvane {
namespace {

using std::chrono::microseconds;

std::string Hex2(std::uint8_t value) {
  // The low byte as two hex digits: 6 gives "0006", then "06".
  return EepromValueText(value).substr(2);
}

std::string CommandFrameOf(std::uint8_t function, std::uint16_t address, std::uint16_t word) {
  // A read of dlen_in gives "FF" "03" "7110" "0001", that is FF0371100001, before CompleteFrame
  // finishes it.
  return "FF" + Hex2(function) + EepromValueText(address) + EepromValueText(word);
}

}  // namespace

// The three vectors have one slot per grid row, indexed by EepromItem::Row.
EepromSequencer::EepromSequencer(JobLine& line, EepromView& view)
    : line_(line),
      view_(view),
      engine_(line_),
      values_(kEepromGridRows),
      written_(kEepromGridRows),
      current_(kEepromGridRows) {}

// ownLine_ is declared before line_ and engine_, so line_ binds to the PortLine just made and the
// engine to that line.
EepromSequencer::EepromSequencer(SerialPort& port, EepromView& view)
    : ownLine_(std::make_unique<PortLine>(port)),
      line_(*ownLine_),
      view_(view),
      engine_(line_),
      values_(kEepromGridRows),
      written_(kEepromGridRows),
      current_(kEepromGridRows) {
  closed_ = port.SubscribePortClose([this, &port] {
    // A port open again had its notice posted by an earlier, deliberate close.
    if (!port.IsOpen()) PortLost();
  });
}

void EepromSequencer::PortLost() {
  // Ignored while idle, so a close after a sequence has ended reports nothing.
  if (!Running() || steps_.empty()) return;
  End("Port " + line_.PortName() + " closed while " + Doing(steps_.front()) +
      " (the cable was pulled or the device went away)");
}

std::string EepromSequencer::Doing(const Step& step) {
  return (step.Function == kEepromRead ? "reading " : "writing ") + std::string(step.Item->Name);
}

std::uint8_t EepromSequencer::EepromRow() const {
  if (phase_ == Phase::Idle || steps_.empty()) return kEepromIdleRow;
  return static_cast<std::uint8_t>(steps_.front().Item->Row);
}

std::optional<std::uint16_t> EepromSequencer::WrittenValue(int row) const {
  // Rows outside the grid give an empty value instead of indexing past the vector.
  if (row < 0 || row >= kEepromGridRows) return std::nullopt;
  return written_[static_cast<std::size_t>(row)];
}

const EepromReading& EepromSequencer::CurrentValue(int row) const {
  static const EepromReading kNone;
  if (row < 0 || row >= kEepromGridRows) return kNone;
  return current_[static_cast<std::size_t>(row)];
}

std::optional<microseconds> EepromSequencer::NextDue() const {
  if (phase_ == Phase::Idle) return std::nullopt;
  return engine_.NextDue();
}

bool EepromSequencer::StartRead(microseconds now) {
  if (Running()) return false;
  return Begin(kEepromRead, {}, {}, now);
}

bool EepromSequencer::StartWrite(std::span<const EepromEdit> edits, microseconds now) {
  if (Running()) return false;
  // Later edits of a row replace earlier ones; rows are written in grid order.
  std::map<int, const EepromEdit*> byRow;
  for (const EepromEdit& edit : edits) byRow[edit.Row] = &edit;
  std::deque<Step> steps;
  std::vector<std::string> notes;
  for (const auto& [row, edit] : byRow) {
    const EepromItem* item = EepromItemAt(row);
    // Heading, separator and blank rows, unchecked rows and empty values are skipped without a
    // note.
    if (item == nullptr || !edit->Checked || edit->UpdatedValue.empty()) continue;
    if (!item->Written) {
      notes.push_back(std::string(item->Name) +
                      ": not written (Write and Default leave this item as it is)");
      continue;
    }
    const auto value = ParseEepromValue(edit->UpdatedValue);
    // Thrown before Begin, so the sequencer stays idle and nothing goes on the line.
    if (!value) {
      throw EepromInputError("The Updated Value of " + std::string(item->Name) + " (row " +
                             std::to_string(row) + "), \"" + edit->UpdatedValue +
                             "\", is not 1 to 4 hexadecimal digits; nothing was written.");
    }
    steps.push_back({item, kEepromWrite, *value});
  }
  return Begin(kEepromWrite, std::move(steps), std::move(notes), now);
}

bool EepromSequencer::StartDefault(microseconds now) {
  if (Running()) return false;
  std::deque<Step> steps;
  for (const EepromItem& item : EepromItems()) {
    // Only items with Written set, rows 4 to 23 less 6 and 15: 18 writes.
    if (item.Written) steps.push_back({&item, kEepromWrite, item.Default});
  }
  return Begin(kEepromDefault, std::move(steps), {}, now);
}

bool EepromSequencer::Begin(std::uint8_t operation, std::deque<Step> steps,
                            std::vector<std::string> notes, microseconds now) {
  request_ = {operation, std::move(steps), std::move(notes)};
  // A line reporting no rate is taken to run at the default, which End then sets on it.
  ownBaud_ = line_.Baud() > 0 ? line_.Baud() : modbus_timing::kDefaultBaud;
  // Rate-trial state is reset only here, not in Run, so other rates are tried at most once per
  // start.
  answeredBaud_ = 0;
  triedRates_ = false;
  ratesLeft_.clear();
  phase_ = Phase::Running;
  Run(now);
  return true;
}

void EepromSequencer::Run(microseconds now) {
  // A copy, so a rerun at another rate starts from the same writes.
  std::deque<Step> steps = request_.Steps;
  // With nothing to write, the read-back is all there is to do.
  operation_ = steps.empty() ? kEepromRead : request_.Operation;
  report_ = EepromReport{};
  report_.Operation = request_.Operation;
  report_.Notes = request_.Notes;
  std::fill(values_.begin(), values_.end(), EepromReading{});
  std::fill(written_.begin(), written_.end(), std::nullopt);
  // Each row reads "not read yet" until EndRead or End replaces it.
  std::fill(current_.begin(), current_.end(), EepromReading{std::nullopt, "not read yet"});
  view_.CurrentValuesRefreshed();
  // A Read, and the end of every Write and Default: the values shown are then
  // what the module holds, and each write is checked against them.
  for (const EepromItem& item : EepromItems()) steps.push_back({&item, kEepromRead, 0});
  steps_ = std::move(steps);
  sentAny_ = false;
  heardAny_ = false;
  answeredAny_ = false;
  silentSteps_ = 0;
  phase_ = Phase::Running;
  // Opened now, not at the first send: a close notice still on its way from an
  // earlier, deliberate close must find the port open and be no news.
  try {
    if (!line_.IsOpen()) line_.Open();
  } catch (const PortError& error) {
    End(error.what());
    return;
  }
  try {
    // The line's present rate, which is the answered rate when UseRateAnswer reruns.
    engine_.Restart(line_.Baud() > 0 ? line_.Baud() : modbus_timing::kDefaultBaud, exchange_, now);
  } catch (const std::invalid_argument& error) {
    End(error.what());
    return;
  }
  Submit(now);
}

void EepromSequencer::TryNextRate(microseconds now) {
  phase_ = Phase::TryingRates;
  const int baud = ratesLeft_.front();
  line_.SetBaud(baud);
  // One request a rate: the question is only whether anything answers there.
  ExchangeSettings once = exchange_;
  once.Retries = 0;
  engine_.Restart(baud, once, now);
  const EepromItem& first = EepromItems().front();
  // The probe is one read of config_flag on row 1; replacing steps_ loses nothing because Run
  // copies the steps afresh from request_.
  steps_ = {{&first, kEepromRead, 0}};
  Submit(now);
}

void EepromSequencer::UseRateAnswer(const ExchangeOutcome& outcome, microseconds now) {
  if (outcome.Status == ExchangeStatus::PortFailed) {
    End(outcome.Reason);
    return;
  }
  if (outcome.Status == ExchangeStatus::Failed) {
    // The rate just tried is at the front; dropping it makes the next one current.
    ratesLeft_.pop_front();
    if (!ratesLeft_.empty()) {
      TryNextRate(now);
      return;
    }
    // Nothing answered anywhere: the first run's findings stand.
    line_.SetBaud(ownBaud_);
    phase_ = Phase::Running;
    steps_.clear();
    operation_ = kEepromRead;
    // triedRates_ is already set, so EndRead goes straight to reporting what the first run left in
    // values_ and written_.
    EndRead(now);
    return;
  }
  // An answer, even a refusal: the module listens at this rate.
  answeredBaud_ = ratesLeft_.front();
  ratesLeft_.clear();
  Run(now);
}

void EepromSequencer::Submit(microseconds now) {
  const Step& step = steps_.front();
  // A read sends 1, the number of registers asked for; a write sends the value, which the expected
  // reply must echo with the register.
  const std::uint16_t word = step.Function == kEepromRead ? 1 : step.Value;
  const CompletedFrame frame =
      CompleteFrame(CommandFrameOf(step.Function, step.Item->Register, word));
  Use(engine_.Submit({frame.Bytes,
                      step.Function == kEepromRead
                          ? ExpectedReply::ReadRegisters(1)
                          : ExpectedReply::WriteRegister(step.Item->Register, step.Value),
                      std::string(step.Item->Name)},
                     now),
      now);
}

void EepromSequencer::OnReceived(std::span<const std::uint8_t> bytes, microseconds now) {
  if (phase_ == Phase::Idle) return;  // nothing asked: stale bytes
  Use(engine_.OnReceived(bytes, now), now);
}

void EepromSequencer::Tick(microseconds now) {
  if (phase_ == Phase::Idle) return;
  Use(engine_.Tick(now), now);
}

void EepromSequencer::Use(const std::optional<ExchangeOutcome>& outcome, microseconds now) {
  // An empty outcome means the engine is still waiting; only a finished exchange moves the
  // sequence on.
  if (!outcome || phase_ == Phase::Idle || steps_.empty()) return;
  if (phase_ == Phase::TryingRates) {
    UseRateAnswer(*outcome, now);
    return;
  }
  const Step& step = steps_.front();
  switch (outcome->Status) {
    case ExchangeStatus::PortFailed:
      // At the first request the port is all there is to say; later, the port
      // went away under the sequence, and the user needs to know where it stopped.
      End(sentAny_ ? "The port failed while " + Doing(step) + ": " + outcome->Reason
                   : outcome->Reason);
      return;
    case ExchangeStatus::Failed: {
      sentAny_ = true;
      // Any bytes received, even an invalid reply, count as heard and stop the silence count.
      heardAny_ = heardAny_ || !outcome->LastReceived.empty();
      const std::string problem =
          outcome->Reason + (outcome->Attempts > 1
                                 ? " after " + std::to_string(outcome->Attempts) + " attempts"
                                 : std::string());
      if (!heardAny_ && ++silentSteps_ >= modbus_timing::kEepromSilentItemsToGiveUp) {
        // Not a byte since the sequence began: no module is listening, and
        // every further item would wait out its attempts for nothing.
        const std::string last = Doing(step);
        Finish(std::nullopt, problem, now, false);
        GiveUpSilent("(" + problem + " while " + last + ")", now);
        return;
      }
      Finish(std::nullopt, problem, now);
      return;
    }
    case ExchangeStatus::Exception: {
      sentAny_ = true;
      heardAny_ = true;
      answeredAny_ = true;
      // For code 2 the problem reads "exception 02 (...)" with ExceptionCodeText's words.
      const std::uint8_t code = *outcome->Reply.ExceptionCode;
      Finish(std::nullopt, "exception " + Hex2(code) + " (" + ExceptionCodeText(code) + ")", now);
      return;
    }
    case ExchangeStatus::Reply:
      sentAny_ = true;
      heardAny_ = true;
      answeredAny_ = true;
      // A read keeps the register returned; a write counts as confirmed with the value sent.
      Finish(step.Function == kEepromRead
                 ? std::optional<std::uint16_t>(outcome->Reply.Registers.at(0))
                 : std::optional<std::uint16_t>(step.Value),
             {}, now);
      return;
  }
}

void EepromSequencer::Finish(std::optional<std::uint16_t> value, std::string problem,
                             microseconds now, bool goOn) {
  // A copy: popping the front would leave a reference to it dangling.
  const Step step = steps_.front();
  steps_.pop_front();
  const auto row = static_cast<std::size_t>(step.Item->Row);
  const std::string name(step.Item->Name);
  if (step.Function == kEepromRead) {
    values_[row] = {value, std::move(problem)};
  } else if (value) {
    written_[row] = value;
  } else {
    report_.Problems.push_back(name + ": writing " + EepromValueText(step.Value) +
                               " was not confirmed: " + problem);
  }
  if (!goOn) return;
  if (steps_.empty()) {
    EndRead(now);
    return;
  }
  // Once the writes are done, the first read-back step switches the reported operation to Read.
  if (steps_.front().Function == kEepromRead) operation_ = kEepromRead;
  Submit(now);
}

void EepromSequencer::GiveUpSilent(const std::string& problem, microseconds now) {
  // Every item would wait out every attempt for nothing: each says why instead.
  const std::string why = "not tried: the module did not answer " + problem;
  while (!steps_.empty()) {
    const Step step = steps_.front();
    steps_.pop_front();
    const auto row = static_cast<std::size_t>(step.Item->Row);
    if (step.Function == kEepromRead) {
      // Only rows with no problem yet; each remaining write becomes a report line.
      if (values_[row].Problem.empty()) values_[row] = {std::nullopt, why};
    } else {
      report_.Problems.push_back(std::string(step.Item->Name) + ": writing " +
                                 EepromValueText(step.Value) + " was not confirmed: " + why);
    }
  }
  operation_ = kEepromRead;
  EndRead(now);
}

void EepromSequencer::EndRead(microseconds now) {
  // Rates are probed only when this run got no reply or exception, they have not been tried since
  // the start, and the run is not already at an answered rate.
  if (!answeredAny_ && !triedRates_ && answeredBaud_ == 0) {
    // Not one answer at the port's rate: the module may be set to another.
    for (int baud : otherRates_) {
      // The port's own rate and non-positive entries are left out; with none left, the run's
      // findings are reported as they are.
      if (baud != ownBaud_ && baud > 0) ratesLeft_.push_back(baud);
    }
    if (!ratesLeft_.empty()) {
      triedRates_ = true;
      TryNextRate(now);
      return;
    }
  }
  current_ = values_;
  for (const EepromItem& item : EepromItems()) {
    const EepromReading& read = values_[static_cast<std::size_t>(item.Row)];
    const auto& wrote = written_[static_cast<std::size_t>(item.Row)];
    const std::string name(item.Name);
    // Each item gives at most one line: unread, or read back different from what was written, such
    // as "dlen_in: wrote 0008 but read back 0004".
    if (!read.Value) {
      report_.Problems.push_back(
          name +
          (wrote ? ": the value written could not be read back: " : ": could not be read: ") +
          read.Problem);
    } else if (wrote && *read.Value != *wrote) {
      report_.Problems.push_back(name + ": wrote " + EepromValueText(*wrote) + " but read back " +
                                 EepromValueText(*read.Value));
    }
  }
  view_.CurrentValuesRefreshed();
  End({});
}

void EepromSequencer::End(std::string portProblem) {
  if (!portProblem.empty()) {
    // What was read before the port failed is current; the rest says why not.
    current_ = values_;
    for (EepromReading& reading : current_) {
      if (!reading.Value && reading.Problem.empty()) {
        reading.Problem = "not read: the port failed first";
      }
    }
    view_.CurrentValuesRefreshed();
  }
  // Idle before the view hears, so the view may start the next sequence from SequenceEnded.
  phase_ = Phase::Idle;
  engine_.Abort();
  steps_.clear();
  // The port keeps the rate it was given, whatever rate answered.
  if (ownBaud_ > 0 && line_.Baud() != ownBaud_) line_.SetBaud(ownBaud_);
  report_.PortProblem = std::move(portProblem);
  report_.OwnBaud = ownBaud_;
  report_.AnsweredBaud = answeredBaud_;
  report_.OtherRatesTried = triedRates_;
  // A copy, because a start from SequenceEnded would reset report_ in Run.
  const EepromReport report = report_;
  view_.SequenceEnded(report);
}

}  // namespace corvane
