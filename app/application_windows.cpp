/*
 * Creates the program's state, its one serial line and every window, then ties them together. The
 * constructor builds each object after those it takes by reference, then wires the main form's
 * hooks and menu actions to the objects that carry them out. It also keeps the EEPROM dialog's
 * exchange settings following the state. UseQuestions hands one question source to the read-out
 * and the three command objects.
 */
#include "app/application_windows.h"

#include <QAction>
#include <QComboBox>
#include <QMessageBox>
#include <QStatusBar>
#include <QtGlobal>

#include "app/line_follows_state.h"
#include "ports/system_ports.h"
#include "widgets/window_frames.h"

namespace corvane {
namespace {

// The About box over the given window; its three placeholders take the build's version, the Qt
// version built against and the Qt version loaded at run time.
void ShowAbout(QWidget& over) {
  QMessageBox::about(
      &over, QStringLiteral("About Corvane"),
      QStringLiteral("<b>Corvane %1</b><p>Builds the Electronic Data Sheet (EDS) of an AC motor "
                     "drive for a DeviceNet network from what the drive reports over a serial "
                     "line, and configures the EEPROM of its DeviceNet module.</p>"
                     "<p>Built with Qt %2, running on Qt %3.</p>"
                     "<p>Licensed under the MIT License.</p>")
          .arg(QStringLiteral(CORVANE_VERSION), QStringLiteral(QT_VERSION_STR),
               QString::fromLatin1(qVersion())));
}

}  // namespace

// Members initialise in declaration order, so state_ exists before the drives lambda and
// lineSettings_ read it, and line_ exists before lineSettings_ and the main form take it.
ApplicationWindows::ApplicationWindows(Scheduler& scheduler)
    // A plain "virtual" port follows the drive family chosen when it opens.
    : drives_([this] { return DefaultVirtualProfile(state_.Family()); }),
      line_(std::make_unique<SerialLine>(std::make_unique<DevicePort>(scheduler, drives_),
                                         scheduler)),
      lineSettings_(FollowState(state_, *line_)),
      mainForm_(std::make_unique<TMainForm>(state_, *line_)) {
  comSetupForm_ = std::make_unique<TComSetupForm>(*line_, state_, mainForm_.get());
  QStringList systemPorts;
  QStringList descriptions;
  // Each system port becomes a list entry whose tooltip joins, one per line, its summary, by-id
  // name and access advice, leaving out empty parts; a summary and advice alone give two lines.
  for (const PortRecord& port : SystemPortRecords()) {
    systemPorts << QString::fromStdString(port.Location);
    QString description = QString::fromStdString(PortSummary(port));
    for (const std::string& more : {port.ById, port.Access.Advice}) {
      if (more.empty()) continue;
      if (!description.isEmpty()) description += QLatin1Char('\n');
      description += QString::fromStdString(more);
    }
    descriptions << description;
  }
  comSetupForm_->SetSystemPorts(systemPorts, descriptions);
  eepromForm_ = std::make_unique<TEEPROMForm>(*line_, mainForm_.get());
  editForm_ = std::make_unique<TEditForm>(mainForm_->Document().ParamTable, mainForm_.get());
  setupForm_ = std::make_unique<TSetupForm>(state_, mainForm_.get());
  // The parent lambda reads readOut_ only when a question is asked, so it can be built before
  // readOut_ exists.
  boxQuestions_ = std::make_unique<MessageBoxQuestions>(
      *mainForm_, [this]() -> QWidget& { return readOut_->QuestionParent(); });
  readOut_ = std::make_unique<ReadOutController>(*mainForm_, state_, *editForm_, *line_, scheduler,
                                                 *boxQuestions_);
  fileActions_ =
      std::make_unique<DocumentFileActions>(*mainForm_, state_, *readOut_, *boxQuestions_);
  fileTools_ = std::make_unique<EdsFileTools>(*mainForm_, *boxQuestions_);
  rangeCheck_ = std::make_unique<RangeCheckCommand>(*mainForm_, *editForm_, *boxQuestions_);
  WireHooks();
  WireMenus();
  // The EEPROM dialog's exchanges wait and repeat as the user set it in
  // Communication Setup, like the link test's and the read-out's.
  eepromForm_->SetExchangeSettings(state_.Exchange());
  // Later changes follow through this subscription; the call above covers the value at start.
  exchangeChanged_ =
      state_.Subscribe([this] { eepromForm_->SetExchangeSettings(state_.Exchange()); });
}

// The dialogs are children of the main window; they go before it does.
ApplicationWindows::~ApplicationWindows() {
  // Cancelled first, so no state change reaches the EEPROM dialog once it is gone; the resets then
  // run in exact reverse of creation.
  exchangeChanged_.Cancel();
  rangeCheck_.reset();
  fileTools_.reset();
  fileActions_.reset();
  readOut_.reset();
  boxQuestions_.reset();
  setupForm_.reset();
  editForm_.reset();
  eepromForm_.reset();
  comSetupForm_.reset();
}

void ApplicationWindows::WireHooks() {
  TMainForm& main = *mainForm_;
  TComSetupForm& comSetup = *comSetupForm_;
  TSetupForm& setup = *setupForm_;
  // Go in Communication Setup emits StartRequested after the dialog closes, which runs the main
  // form's Start button handler.
  QObject::connect(&comSetup, &TComSetupForm::StartRequested, &main,
                   &TMainForm::StartVrPowerButtonClick);
  // The range correction writes into the document the window shows.
  QObject::connect(&main, &TMainForm::DocumentSwapped, editForm_.get(),
                   [&main, &edit = *editForm_] { edit.UseTable(main.Document().ParamTable); });

  MainFormHooks& hooks = main.Hooks();
  // The drive family dialog opens before Communication Setup, one after the other over the main
  // window.
  hooks.StartUpDialogs = [&main, &setup, &comSetup] {
    ExecCentred(setup, main);
    ExecCentred(comSetup, main);
  };
  hooks.ShowComSetup = [&main, &comSetup] {
    comSetup.PutOutLamps();  // Start then waits for a new passed link test
    ExecCentred(comSetup, main);
  };
  hooks.ShowVfdType = [&main, &setup] { ExecCentred(setup, main); };
  hooks.ShowModifyEeprom = [&main, &eeprom = *eepromForm_] { ExecCentred(eeprom, main); };
  hooks.ShowComSetupForStart = [&main, &comSetup] {
    // Only the Fail lamp and the status line are reset here, where ShowComSetup puts out both
    // lamps.
    comSetup.PutOutFailLamp();
    ExecCentred(comSetup, main);
  };
  ReadOutController& readOut = *readOut_;
  DocumentFileActions& files = *fileActions_;
  hooks.Start = [&readOut] { readOut.Start(); };
  hooks.Save = [&files] { files.Save(); };
  hooks.MayDiscardEds = [&files] { return files.MayDiscardEds(); };
  hooks.MayClose = [&files] { return files.MayClose(); };
  QObject::connect(&readOut, &ReadOutController::SaveRequested, &files, &DocumentFileActions::Save);
  fileTools_->CurrentEdsPath = [&files] { return files.LastSavedPath(); };
}

// The menu commands that need nothing of the main window go straight to the
// object that carries them out.
void ApplicationWindows::WireMenus() {
  TMainForm& main = *mainForm_;
  const MainActions& actions = main.Actions();
  // Main is the connection's context object, so Qt drops each action connection when the main
  // window goes.
  const auto on = [&main](QAction* action, std::function<void()> command) {
    QObject::connect(action, &QAction::triggered, &main, std::move(command));
  };
  on(actions.FileOpen1, [&files = *fileActions_] { files.Open(); });
  on(actions.CheckRanges, [&check = *rangeCheck_] { check.Run(); });
  on(actions.RecomposeEds, [&files = *fileActions_] { files.RecomposeEds(); });
  on(actions.SaveTrafficLog, [&readOut = *readOut_] { readOut.SaveTrafficLog(); });
  on(actions.HelpAbout1, [&main] { ShowAbout(main); });
  // EDS files.
  on(actions.ExportParameters, [&tools = *fileTools_] { tools.ExportParameters(); });
  on(actions.CompareEds, [&tools = *fileTools_] { tools.CompareEds(); });
}

void ApplicationWindows::UseQuestions(WindowQuestions& questions) {
  readOut_->UseQuestions(questions);
  fileActions_->UseQuestions(questions);
  fileTools_->UseQuestions(questions);
  rangeCheck_->UseQuestions(questions);
}

// Goes through the box's text-change signal, so the dialog trims the text and sets the state's
// port name; blank text changes nothing.
void ApplicationWindows::ChoosePort(const QString& port) {
  comSetupForm_->ComPortComboBox()->setCurrentText(port);
}

void ApplicationWindows::Show() {
  mainForm_->showMaximized();
}

}  // namespace corvane
