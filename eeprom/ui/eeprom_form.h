#pragma once
// TEEPROMForm: the module EEPROM dialog. Shows the 21 items in a grid with a
// check box and an Updated Value each; Read, Write and Default run the core's
// EepromSequencer as a job on the program's serial line, which hands it what
// arrives and calls it when it is next due. It talks at the line's rate
// (Communication Setup's) and shows it; when the module answers nothing there
// it tries the other rates.

#include <QDialog>

#include <chrono>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "eeprom/eeprom_sequencer.h"
#include "link/line_job.h"

class QLabel;
class QPlainTextEdit;
class QTableWidget;

namespace corvane {

class GlyphButton;
class SerialLine;

class TEEPROMForm : public QDialog, private EepromView, private LineJob {
  Q_OBJECT

 public:
  // line: the program's serial line; it outlives the dialog.
  explicit TEEPROMForm(SerialLine& line, QWidget* parent = nullptr);
  ~TEEPROMForm() override;

  // Grid rows count the heading as row 0, as the item table does.
  void EEPROMAdvStringGridClickCell(int row, int column);
  bool Checked(int row) const;
  void SetChecked(int row, bool checked);
  bool EditingOn() const;
  // The check boxes and Updated Values, as Write takes them.
  std::vector<EepromEdit> Edits() const;

  void ReadTransparentButtonClick();
  void WriteTransparentButtonClick();
  void DefaultTransparentButtonClick();
  void TransparentButton1Click();  // Exit
  // The sequence's settings for its reply time-out and retries.
  void SetExchangeSettings(const ExchangeSettings& settings) {
    sequencer_.SetExchangeSettings(settings);
  }

  const EepromSequencer& Sequencer() const { return sequencer_; }

  // How a refused start or a port failure reaches the user (a message box
  // unless replaced).
  std::function<void(const QString& text)> ShowMessage;

  QTableWidget* EEPROMAdvStringGrid = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  // The port and the rate the dialog talks at.
  QLabel* LineLabel = nullptr;
  GlyphButton* ReadTransparentButton = nullptr;
  GlyphButton* WriteTransparentButton = nullptr;
  GlyphButton* DefaultTransparentButton = nullptr;
  GlyphButton* TransparentButton1 = nullptr;

 public slots:
  // Closing, by Exit, the close box or Escape, closes the line's port; a
  // sequence still running keeps it until it ends.
  void done(int result) override;

 protected:
  // The grid from the keyboard: Space toggles the current row's check box.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // EepromView
  void CurrentValuesRefreshed() override;
  void SequenceEnded(const EepromReport& report) override;
  // LineJob: the sequence on the line.
  std::string JobName() const override { return "the EEPROM sequence"; }
  void Begin(std::chrono::microseconds now) override;
  void Received(std::span<const std::uint8_t> bytes, std::chrono::microseconds now) override;
  void Tick(std::chrono::microseconds now) override;
  std::optional<std::chrono::microseconds> NextDue() const override;
  void PortLost(const std::string& reason) override;
  bool Done() const override;

  // Borrows the line and starts the sequence as the line is lent; a line that
  // cannot be had (another job holds it, the port does not open) is reported
  // as a stopped sequence.
  void Run(std::function<bool(std::chrono::microseconds now)> start);
  void ShowRunning(bool running);
  void ResetMemo();
  void ShowLine();

  SerialLine& line_;
  EepromSequencer sequencer_;
  // What Begin starts: Read, Write or Default.
  std::function<bool(std::chrono::microseconds now)> start_;
  bool closePortWhenIdle_ = false;
};

}  // namespace corvane
