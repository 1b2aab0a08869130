#pragma once
// The communication setup dialog: choose port and baud rate, test that a drive
// answers, and hand over to the read-out with Go. Port, rate and the test's
// outcome live in the program's state, which the lamps display and the
// program's serial line follows. The link test and the detection run as jobs
// on that line. The dialog lives for the whole run.

#include <QDialog>

#include <functional>
#include <memory>

#include "acquire/app_state.h"
#include "acquire/drive_detector.h"
#include "link/link_check.h"
#include "widgets/fixed_lines_label.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace corvane {

class SerialLine;
class TExchangeSettingsForm;

class ConnectionDrawing;
class LampButton;
class LampLed;

class TComSetupForm : public QDialog {
  Q_OBJECT

 public:
  // line: the program's serial line (it outlives the dialog), which follows
  // state by itself.
  TComSetupForm(SerialLine& line, AppState& state, QWidget* parent = nullptr);
  ~TComSetupForm() override;

  // How "Advanced..." runs its dialog (modal unless replaced); true: OK.
  std::function<bool(TExchangeSettingsForm& dialog)> ExecAdvanced;

  // Extra port names offered after "1".."9" (the system's own ports); "virtual"
  // always comes last. descriptions[k], when there, is what names[k] is (the
  // adapter, its maker, busy or not): the list shows it as the item's tooltip,
  // the item's text stays the port name.
  void SetSystemPorts(const QStringList& names, const QStringList& descriptions = {});

  // What the main window does with the lamps.
  bool LinkTested() const;  // a passed test: the Success lamp is lit
  void PutOutLamps();       // "Com Setup": a new test is needed
  void PutOutFailLamp();    // Start without a passed test

  LampLed* SuccessAbLED() const { return success_; }
  LampLed* FailAbLED() const { return fail_; }
  LampButton* TestVrPowerButton() const { return test_; }
  QPushButton* GoBitBtn() const { return go_; }
  QPushButton* AdvancedButton() const { return advanced_; }
  QPushButton* DetectButton() const { return detect_; }
  // "Detect": finds the rate and the family the drive on the port answers
  // with, sets them, and runs the link test at them.
  void DetectClick();
  // "Advanced...": the reply time-out and retries, into the program's state.
  void AdvancedClick();
  QComboBox* ComPortComboBox() const { return portBox_; }
  QComboBox* BaudComboBox() const { return baudBox_; }
  QCheckBox* Rs485CheckBox() const { return rs485Box_; }
  FixedLinesLabel* StatusLabel() const { return status_; }
  ConnectionDrawing* Image1() const { return drawing_; }

 public slots:
  void ComPortComboBoxChange();
  // A changed RS-485 mode applies at once: ports left open are reopened in it.
  void Rs485CheckBoxChange(bool on);
  void BaudComboBoxChange();
  void TestVrPowerButtonClick();
  void TestVrPowerButtonMouseDown();
  void TestVrPowerButtonMouseUp();
  void GoBitBtnClick();

 signals:
  // Go, once the dialog has closed and its event loop returned: the main
  // window's Start.
  void StartRequested();

 protected:
  void done(int result) override;  // every way of closing ends here

 private:
  void FormClose();
  // Takes the baud box's text into the state; false when it is no rate.
  bool ApplyBaud(bool reportBadText);
  void ShowState();
  void ShowStatus(const QString& text, bool problem);
  void ApplyOutcome(const LinkCheckOutcome& outcome);
  void ApplyDetection(const DetectionOutcome& outcome);
  void ShowDetecting(bool detecting);
  void OfferGo();
  // The link test or the detection gives the line back (a test listening for
  // a late answer holds it until then).
  void ReturnLine();

  class LinkTestJob;
  class DetectionJob;

  SerialLine& line_;
  AppState& state_;
  Subscription stateChanged_;
  std::unique_ptr<LinkTestJob> linkTest_;
  std::unique_ptr<DetectionJob> detection_;

  ConnectionDrawing* drawing_;
  QComboBox* portBox_;
  QComboBox* baudBox_;
  QCheckBox* rs485Box_;
  LampLed* success_;
  LampLed* fail_;
  LampButton* test_;
  FixedLinesLabel* status_;
  QPushButton* go_;
  QPushButton* advanced_;
  QPushButton* detect_;
};

}  // namespace corvane
