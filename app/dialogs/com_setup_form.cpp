#include "app/dialogs/com_setup_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "app/dialogs/exchange_settings_form.h"
#include "link/line_job.h"
#include "link/modbus_timing.h"
#include "link/qt/serial_line.h"
#include "widgets/connection_drawing.h"
#include "widgets/fixed_lines_label.h"
#include "widgets/glyphs.h"
#include "widgets/lamp_button.h"
#include "widgets/lamp_led.h"
#include "widgets/window_frames.h"

namespace corvane {
namespace {

// A framed step of the dialog: a large blue step number beside its content.
QFrame* StepPanel(const QString& number, QLayout* content, QWidget* parent) {
  auto* panel = new QFrame(parent);
  panel->setFrameShape(QFrame::StyledPanel);
  panel->setFrameShadow(QFrame::Raised);
  auto* numberLabel = new QLabel(number, panel);
  QFont font(QStringLiteral("DejaVu Serif"));
  font.setStyleHint(QFont::Serif);
  font.setPixelSize(41);
  font.setBold(true);
  numberLabel->setFont(font);
  numberLabel->setStyleSheet(QStringLiteral("color: #1f3fbf;"));
  numberLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  numberLabel->setFixedWidth(44);
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(8, 6, 8, 8);
  row->addWidget(numberLabel, 0, Qt::AlignTop);
  row->addLayout(content, 1);
  return panel;
}

QLabel* WrappedLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  return label;
}

}  // namespace

// The link test on the line. After it failed for want of a reply it keeps the
// line, listening: a late answer still passes it.
class TComSetupForm::LinkTestJob : public LineJob {
 public:
  LinkTestJob(TComSetupForm& form, SerialLine& line) : form_(form), check_(line) {}

  LinkCheck& Check() { return check_; }

  std::string JobName() const override { return "the link test"; }
  void Begin(std::chrono::microseconds now) override { check_.Start(now); }
  void Received(std::span<const std::uint8_t> bytes, std::chrono::microseconds now) override {
    if (const auto outcome = check_.OnReceived(bytes, now)) form_.ApplyOutcome(*outcome);
  }
  void Tick(std::chrono::microseconds now) override {
    if (const auto outcome = check_.Tick(now)) form_.ApplyOutcome(*outcome);
  }
  std::optional<std::chrono::microseconds> NextDue() const override { return check_.NextDue(); }
  void PortLost(const std::string& reason) override {
    const bool running = check_.Running();
    check_.Abort();
    if (running) form_.ApplyOutcome({false, false, reason});
  }
  bool Done() const override { return !check_.Running() && !check_.ListeningLate(); }

 private:
  TComSetupForm& form_;
  LinkCheck check_;
};

// Detection on the line: it sets the line's rate as it tries them; the line is
// back at the set rate once it ends.
class TComSetupForm::DetectionJob : public LineJob {
 public:
  DetectionJob(TComSetupForm& form, SerialLine& line) : form_(form), detector_(line) {}

  DriveDetector& Detector() { return detector_; }

  std::string JobName() const override { return "drive detection"; }
  void Begin(std::chrono::microseconds now) override { detector_.Start({}, now); }
  void Received(std::span<const std::uint8_t> bytes, std::chrono::microseconds now) override {
    if (const auto found = detector_.OnReceived(bytes, now)) form_.ApplyDetection(*found);
  }
  void Tick(std::chrono::microseconds now) override {
    if (const auto found = detector_.Tick(now)) form_.ApplyDetection(*found);
  }
  std::optional<std::chrono::microseconds> NextDue() const override { return detector_.NextDue(); }
  void PortLost(const std::string& reason) override {
    if (!detector_.Running()) return;
    detector_.Abort();
    DetectionOutcome lost;
    lost.Message = reason;
    form_.ApplyDetection(lost);
  }
  bool Done() const override { return !detector_.Running(); }

 private:
  TComSetupForm& form_;
  DriveDetector detector_;
};

TComSetupForm::TComSetupForm(SerialLine& line, AppState& state, QWidget* parent)
    : QDialog(parent),
      line_(line),
      state_(state),
      linkTest_(std::make_unique<LinkTestJob>(*this, line)),
      detection_(std::make_unique<DetectionJob>(*this, line)) {
  setWindowTitle(QStringLiteral("Communication Setup"));
  setWindowFlags(kDialogFrame | Qt::MSWindowsFixedSizeDialogHint);
  setModal(true);

  // 1. Cable.
  auto* step1 = new QVBoxLayout;
  step1->addWidget(WrappedLabel(
      QStringLiteral("Please make sure the communication cable is already connected to PC."),
      this));
  drawing_ = new ConnectionDrawing(this);
  drawing_->setFixedSize(ConnectionDrawing::kWidth, ConnectionDrawing::kHeight);
  step1->addWidget(drawing_);

  // 2. Port, rate and test.
  auto* step2 = new QVBoxLayout;
  step2->addWidget(new QLabel(QStringLiteral("Please select the com port and Protocol."), this));
  auto* boxes = new QHBoxLayout;
  auto* portGroup = new QGroupBox(QStringLiteral(" Com  Port "), this);
  portBox_ = new QComboBox(portGroup);
  portBox_->setEditable(true);
  portBox_->setInsertPolicy(QComboBox::NoInsert);
  SetSystemPorts({});
  portBox_->setCurrentText(QStringLiteral("1"));
  portBox_->setToolTip(QStringLiteral("Port number, device path (/dev/ttyUSB0) or \"virtual\""));
  (new QVBoxLayout(portGroup))->addWidget(portBox_);
  auto* baudGroup = new QGroupBox(QStringLiteral(" Driver Protocol "), this);
  baudBox_ = new QComboBox(baudGroup);
  baudBox_->setEditable(true);
  baudBox_->setInsertPolicy(QComboBox::NoInsert);
  for (int baud : modbus_timing::kSupportedBauds) baudBox_->addItem(QString::number(baud));
  baudBox_->setCurrentText(QString::number(modbus_timing::kDefaultBaud));
  auto* baudLayout = new QVBoxLayout(baudGroup);
  baudLayout->addWidget(baudBox_);
  baudLayout->addWidget(new QLabel(QStringLiteral("RTU  8, N, 2"), baudGroup));
  boxes->addWidget(portGroup, 1);
  boxes->addWidget(baudGroup, 1);
  step2->addLayout(boxes);
  rs485Box_ =
      new QCheckBox(QStringLiteral("RS-485 mode (the driver switches the transmitter)"), this);
  rs485Box_->setToolTip(
      QStringLiteral("For an adapter whose driver switches the RS-485 transmitter; leave it off "
                     "for one that switches by itself"));
  step2->addWidget(rs485Box_);

  auto* lamps = new QHBoxLayout;
  success_ = new LampLed(QStringLiteral("Success"), this);
  success_->SetLampColor(QColor(0, 220, 0));
  success_->SetMode(LampLed::Mode::Indicator);
  fail_ = new LampLed(QStringLiteral("Fail"), this);
  fail_->SetLampColor(QColor(230, 0, 0));
  fail_->SetMode(LampLed::Mode::Indicator);
  fail_->SetFlashRate(2.0);
  // They only show the test's outcome: no stop for the keyboard.
  success_->setFocusPolicy(Qt::NoFocus);
  fail_->setFocusPolicy(Qt::NoFocus);
  fail_->SetFlashing(true);
  test_ = new LampButton(QStringLiteral("Test"), this);
  test_->setFixedSize(72, 28);
  lamps->addWidget(success_);
  lamps->addSpacing(12);
  lamps->addWidget(fail_);
  lamps->addStretch(1);
  advanced_ = new QPushButton(QStringLiteral("&Advanced..."), this);
  advanced_->setToolTip(QStringLiteral("Reply time-out and retries"));
  detect_ = new QPushButton(QStringLiteral("&Detect"), this);
  detect_->setToolTip(
      QStringLiteral("Find the rate and the drive family the drive on this port answers with"));
  lamps->addWidget(detect_);
  lamps->addWidget(advanced_);
  lamps->addWidget(test_);
  step2->addLayout(lamps);
  // Three lines, however long the message: the dialog keeps its size and place.
  status_ = new FixedLinesLabel(3, this);
  step2->addWidget(status_);

  // 3. Go.
  auto* step3 = new QHBoxLayout;
  step3->addWidget(WrappedLabel(QStringLiteral("Press \"Go\" to Create EDS file !!"), this), 1);
  go_ = new QPushButton(QIcon(OkGlyph()), QStringLiteral("&Go"), this);
  go_->setIconSize(QSize(20, 20));
  go_->setStyleSheet(
      QStringLiteral("QPushButton { color: maroon; font-weight: bold; }"
                     "QPushButton:disabled { color: gray; }"));
  go_->setMinimumWidth(80);
  go_->setEnabled(false);
  step3->addWidget(go_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->addWidget(StepPanel(QStringLiteral("1."), step1, this));
  layout->addWidget(StepPanel(QStringLiteral("2."), step2, this));
  layout->addWidget(StepPanel(QStringLiteral("3."), step3, this));
  // Fixed size: the width the drawing and the step numbers need at this
  // platform's fonts, the height the three steps take.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(portBox_, &QComboBox::currentTextChanged, this, &TComSetupForm::ComPortComboBoxChange);
  // The rate follows the box as it changes, so what Test and Go use is what the
  // box shows; text that is no rate is pointed out when typing ends.
  connect(baudBox_, &QComboBox::currentTextChanged, this, [this] { ApplyBaud(false); });
  connect(baudBox_->lineEdit(), &QLineEdit::editingFinished, this,
          &TComSetupForm::BaudComboBoxChange);
  connect(rs485Box_, &QCheckBox::toggled, this, &TComSetupForm::Rs485CheckBoxChange);
  connect(test_, &QAbstractButton::clicked, this, &TComSetupForm::TestVrPowerButtonClick);
  connect(test_, &QAbstractButton::pressed, this, &TComSetupForm::TestVrPowerButtonMouseDown);
  connect(test_, &QAbstractButton::released, this, &TComSetupForm::TestVrPowerButtonMouseUp);
  connect(go_, &QPushButton::clicked, this, &TComSetupForm::GoBitBtnClick);
  connect(advanced_, &QPushButton::clicked, this, &TComSetupForm::AdvancedClick);
  connect(detect_, &QPushButton::clicked, this, &TComSetupForm::DetectClick);
  ShowState();
  stateChanged_ = state_.Subscribe([this] { ShowState(); });
}

TComSetupForm::~TComSetupForm() {
  ReturnLine();
}

void TComSetupForm::ReturnLine() {
  line_.Return(*linkTest_);
  linkTest_->Check().Abort();
  if (detection_->Detector().Running()) {
    detection_->Detector().Abort();
    ShowDetecting(false);
  }
  line_.Return(*detection_);
}

void TComSetupForm::SetSystemPorts(const QStringList& names, const QStringList& descriptions) {
  const QString current = portBox_->currentText();
  const QSignalBlocker block(portBox_);
  portBox_->clear();
  for (int n = 1; n <= 9; ++n) portBox_->addItem(QString::number(n));
  for (qsizetype k = 0; k < names.size(); ++k) {
    portBox_->addItem(names[k]);
    if (k < descriptions.size() && !descriptions[k].isEmpty()) {
      portBox_->setItemData(portBox_->count() - 1, descriptions[k], Qt::ToolTipRole);
    }
  }
  portBox_->addItem(QStringLiteral("virtual"));
  portBox_->setCurrentText(current.isEmpty() ? QStringLiteral("1") : current);
}

bool TComSetupForm::LinkTested() const {
  return state_.LinkTested();
}

void TComSetupForm::PutOutLamps() {
  state_.PutOutLinkLamps();
  ShowStatus(QString(), false);
}

// The failure line goes with the lamp: what it said belongs to the old test.
void TComSetupForm::PutOutFailLamp() {
  state_.PutOutFailLamp();
  ShowStatus(QString(), false);
}

// The lamps and the RS-485 box show the state (the line follows it by itself).
void TComSetupForm::ShowState() {
  success_->SetChecked(state_.LinkTested());
  fail_->SetChecked(state_.LinkFailed());
  if (rs485Box_->isChecked() != state_.Rs485()) {
    const QSignalBlocker block(rs485Box_);
    rs485Box_->setChecked(state_.Rs485());
  }
}

void TComSetupForm::Rs485CheckBoxChange(bool on) {
  if (on == state_.Rs485()) return;
  // The line free, so that the new mode applies now.
  ReturnLine();
  const bool wasOpen = line_.IsOpen();
  state_.SetRs485(on);  // the line takes the mode; an open port closes
  // The last test was made in the other mode: it proves nothing now.
  state_.PutOutLinkLamps();
  go_->setEnabled(false);
  const QString mode = on ? QStringLiteral("on") : QStringLiteral("off");
  if (!wasOpen) {
    ShowStatus(QStringLiteral("RS-485 mode %1: press Test.").arg(mode), false);
    return;
  }
  // Reopened at once, so a driver without the mode says so now.
  try {
    line_.Open();
  } catch (const PortError& error) {
    ShowStatus(QString::fromLocal8Bit(error.what()), true);
    return;
  }
  ShowStatus(QStringLiteral("RS-485 mode %1: the port was reopened in it; press Test.").arg(mode),
             false);
}

void TComSetupForm::ComPortComboBoxChange() {
  const std::string name = portBox_->currentText().trimmed().toStdString();
  if (name.empty()) return;  // still typing; the last port stays chosen
  state_.SetPortName(name);
}

void TComSetupForm::BaudComboBoxChange() {
  ApplyBaud(true);
}

bool TComSetupForm::ApplyBaud(bool reportBadText) {
  bool ok = false;
  const int baud = baudBox_->currentText().trimmed().toInt(&ok);
  if (!ok || baud <= 0) {
    if (reportBadText) {
      ShowStatus(QStringLiteral("\"%1\" is not a baud rate: choose one from the list.")
                     .arg(baudBox_->currentText()),
                 true);
    }
    return false;
  }
  state_.SetBaud(baud);
  return true;
}

void TComSetupForm::TestVrPowerButtonClick() {
  // Test takes no focus, so text typed into the baud box is only read here.
  if (!ApplyBaud(true)) return;
  const QString port = QString::fromStdString(line_.Settings().PortName);
  if (port.isEmpty() || port == QLatin1String("0")) {
    ShowStatus(QStringLiteral("No port chosen: pick a port from the list."), true);
    return;
  }
  // An earlier test still listening for a late answer makes way for this one.
  line_.Return(*linkTest_);
  try {
    linkTest_->Check().SetExchangeSettings(state_.Exchange());
    line_.Lend(*linkTest_);
  } catch (const PortError& error) {
    // A port that cannot be opened, or a line another job holds, proves
    // nothing any more, whatever the last test showed; the Fail lamp keeps
    // its state.
    state_.LinkLost();
    ShowStatus(QString::fromLocal8Bit(error.what()), true);
    return;
  }
  state_.LinkTestStarted();
  ShowStatus(QStringLiteral("Testing port %1 at %2 baud ...").arg(port).arg(line_.Baud()), false);
}

void TComSetupForm::DetectClick() {
  if (detection_->Detector().Running() || linkTest_->Check().Running()) return;
  const QString port = QString::fromStdString(line_.Settings().PortName);
  if (port.isEmpty() || port == QLatin1String("0")) {
    ShowStatus(QStringLiteral("No port chosen: pick a port from the list."), true);
    return;
  }
  state_.PutOutLinkLamps();
  line_.Return(*linkTest_);  // no late answer counts now
  linkTest_->Check().Abort();
  try {
    line_.Lend(*detection_);
  } catch (const PortError& error) {
    ShowStatus(QString::fromLocal8Bit(error.what()), true);
    return;
  }
  ShowDetecting(true);
  ShowStatus(QStringLiteral("Looking for the drive on %1 ...").arg(port), false);
}

// Go is the next step once the drive answered: Enter presses it.
void TComSetupForm::OfferGo() {
  go_->setEnabled(true);
  go_->setDefault(true);
  go_->setFocus(Qt::OtherFocusReason);
}

void TComSetupForm::ShowDetecting(bool detecting) {
  detect_->setEnabled(!detecting);
  test_->setEnabled(!detecting);
}

// Called by the detection job; the line goes back to the set rate after it.
void TComSetupForm::ApplyDetection(const DetectionOutcome& outcome) {
  ShowDetecting(false);
  if (!outcome.Found || !outcome.Family) {
    ShowStatus(QString::fromStdString(outcome.Message), true);
    return;
  }
  // The rate first: a family change re-applies the state's rate to the ports.
  baudBox_->setCurrentText(QString::number(outcome.Baud));
  ApplyBaud(false);
  state_.SetFamily(*outcome.Family);
  // The drive answered the link test's own request at that rate: the test
  // passed, and Go may start the read-out.
  state_.LinkTestStarted();
  state_.LinkTestPassed();
  OfferGo();
  ShowStatus(QString::fromStdString(outcome.Message) +
                 QStringLiteral(" The rate and the drive type are set: press Go."),
             false);
}

void TComSetupForm::AdvancedClick() {
  TExchangeSettingsForm dialog(this);
  dialog.SetValues(state_.Exchange());
  if (!(ExecAdvanced ? ExecAdvanced(dialog) : dialog.exec() == QDialog::Accepted)) return;
  state_.SetExchange(dialog.Values());  // the spin boxes hold only values it takes
}

void TComSetupForm::TestVrPowerButtonMouseDown() {
  test_->SetActive(true);
}

void TComSetupForm::TestVrPowerButtonMouseUp() {
  test_->SetActive(false);
}

void TComSetupForm::ApplyOutcome(const LinkCheckOutcome& outcome) {
  if (outcome.Passed) {
    state_.LinkTestPassed();  // a late answer leaves the Fail lamp lit beside it
    OfferGo();
  } else {
    state_.LinkTestFailed();
  }
  ShowStatus(QString::fromStdString(outcome.Message), !outcome.Passed);
}

void TComSetupForm::GoBitBtnClick() {
  if (!LinkTested()) {
    // Go stays enabled after a later failed test; a read-out needs a passed one.
    ShowStatus(QStringLiteral("The last test failed: press Test until Success lights, then Go."),
               true);
    return;
  }
  go_->setEnabled(false);
  accept();  // closes the test's port
  // Start runs once the dialog's event loop has returned, never inside it.
  QMetaObject::invokeMethod(this, &TComSetupForm::StartRequested, Qt::QueuedConnection);
}

void TComSetupForm::done(int result) {
  FormClose();
  QDialog::done(result);
}

void TComSetupForm::FormClose() {
  go_->setEnabled(false);
  ReturnLine();
  // The port the test opened closes with the dialog; one a job of another
  // window holds stays open.
  if (!line_.Busy()) line_.Close();
}

void TComSetupForm::ShowStatus(const QString& text, bool problem) {
  status_->setStyleSheet(problem ? QStringLiteral("color: #b00000;") : QString());
  status_->SetMessage(text);
}

}  // namespace corvane
