#pragma once
// TEEPROMForm: the module EEPROM dialog. Shows the 21 items in a grid with a
// check box and an Updated Value each; Read, Write and Default run the core's
// EepromSequencer over the dialog's own port, paced by a timer armed for when
// the sequence is next due. It talks at its port's rate (Communication Setup's)
// and shows it; when the module answers nothing there it tries the other rates.

#include <QDialog>
#include <QTimer>

#include <functional>
#include <vector>

#include "base/subscription.h"
#include "eeprom/eeprom_sequencer.h"

class QLabel;
class QPlainTextEdit;
class QTableWidget;

namespace corvane {

class GlyphButton;
class Scheduler;
class SerialPort;

class TEEPROMForm : public QDialog, private EepromView {
  Q_OBJECT

 public:
  // port is the dialog's own; scheduler tells the time the port delivers by.
  TEEPROMForm(SerialPort& port, Scheduler& scheduler, QWidget* parent = nullptr);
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
  void Timer1Timer();
  // The sequence's settings for its reply time-out and retries.
  void SetExchangeSettings(const ExchangeSettings& settings) {
    sequencer_.SetExchangeSettings(settings);
  }

  const EepromSequencer& Sequencer() const { return sequencer_; }
  QTimer& Timer1() { return timer1_; }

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
  // Closing, by Exit, the close box or Escape, closes the port; a sequence
  // still running keeps it until it ends.
  void done(int result) override;

 protected:
  // The grid from the keyboard: Space toggles the current row's check box.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // EepromView
  void CurrentValuesRefreshed() override;
  void SequenceEnded(const EepromReport& report) override;

  void Started(bool started);
  void ArmTimer1();
  void ShowRunning(bool running);
  void ResetMemo();
  void ShowLine();

  SerialPort& port_;
  Scheduler& scheduler_;
  EepromSequencer sequencer_;
  QTimer timer1_;
  bool closePortWhenIdle_ = false;
  Subscription data_;
};

}  // namespace corvane
