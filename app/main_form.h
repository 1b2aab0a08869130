#pragma once
// The main window: menus, toolbar, navigation tree, the EDS pages, the message
// panel and the status bar. It owns the EdsDocument, the read-out port and the
// two timers; the dialogs and the read-out plug in through MainFormHooks.

#include <QMainWindow>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "acquire/app_state.h"
#include "app/main_actions.h"
#include "app/main_toolbar.h"
#include "eds/eds_document.h"
#include "link/serial_port.h"

class QSplitter;

namespace corvane {

class EdsPages;
class MessagePanel;
class NavigationTree;

// What the main window leaves to the dialogs and the read-out. An empty hook
// does nothing. Menu commands that need nothing of the main window are not
// here: ApplicationWindows connects their actions to the object that carries
// them out.
struct MainFormHooks {
  std::function<void()> StartUpDialogs;        // once, after the window is first shown
  std::function<void()> ShowComSetup;          // "Com Setup" (after its lamp is lit)
  std::function<void()> ShowVfdType;           // Tools, "VFD Type"
  std::function<void()> ShowModifyEeprom;      // Tools, "Modify EEPROM"
  std::function<void()> ShowComSetupForStart;  // Start without a passed link test
  std::function<void()> Start;                 // "Start" after the link check: the read-out
  std::function<void()> Save;                  // File, Save and the Save button
  // Before Start clears the EDS text: false keeps it (the user did not agree).
  std::function<bool()> MayDiscardEds;
  // Before the window closes: false keeps it open.
  std::function<bool()> MayClose;
};

class TMainForm : public QMainWindow {
  Q_OBJECT

 public:
  // port becomes ApdComPort1, the read-out port; it starts closed. state is the
  // program's, shared with the dialogs, and outlives the window.
  TMainForm(AppState& state, std::unique_ptr<SerialPort> port, QWidget* parent = nullptr);
  ~TMainForm() override;

  MainFormHooks& Hooks() { return hooks_; }
  EdsDocument& Document() { return document_; }
  SerialPort& ApdComPort1() { return *port_; }

  AppState& State() { return state_; }

  // Adds one line to the message panel's log.
  void AddMessage(const QString& line);

  // The read-out's pace: single-shot, armed by the read-out for the moment it
  // is next due, stopped while no read-out runs.
  QTimer& Timer1() { return timer1_; }
  // Single-shot, 1 ms: started when the window is first shown, it brings the
  // start-up dialogs up once the window is on the screen.
  QTimer& StartUpDialogsTimer() { return startUpDialogsTimer_; }

  const MainActions& Actions() const { return actions_; }
  const MainToolBar& Tools() const { return toolBar_; }
  EdsPages& PageControl1() const { return *pages_; }
  NavigationTree& TreeView1() const { return *tree_; }
  MessagePanel& Messages() const { return *messagePanel_; }

  // Event handlers.
  void FormCreate();
  void StartUpDialogsDue();  // the start-up dialogs timer's expiry
  void TreeView1MouseDown();
  void MessagePanelResize();
  void ComSetupVrPowerButtonClick();
  void StartVrPowerButtonClick();
  void SetupClick();
  void ModifyEEPROMClick();
  void ToolButton2Click();
  // Empties every table and the EDS text, as at start-up, once an unsaved EDS
  // may be discarded.
  void FileNew1Execute();
  void FileExit1Execute();
  void FormClose();
  void ApdComPort1PortClose();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildLayout();
  void Connect();

  AppState& state_;
  EdsDocument document_;
  std::unique_ptr<SerialPort> port_;
  Subscription portClose_;
  MainFormHooks hooks_;
  bool created_ = false;

  QTimer timer1_;
  QTimer startUpDialogsTimer_;
  MainActions actions_;
  MainToolBar toolBar_;
  QSplitter* splitter1_ = nullptr;  // pages above, messages below
  QSplitter* splitter2_ = nullptr;  // tree left, pages right
  NavigationTree* tree_ = nullptr;
  EdsPages* pages_ = nullptr;
  MessagePanel* messagePanel_ = nullptr;
};

}  // namespace corvane
