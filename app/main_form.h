#pragma once
// The main window: menus, toolbar, navigation tree, the EDS pages, the message
// panel and the status bar. It owns the EdsDocument it shows (a read-out, Open
// and New each swap in a new one) and shows the serial line it is given; the
// dialogs and the read-out plug in through MainFormHooks.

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
#include "link/qt/serial_line.h"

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
  // line is the program's serial line; the window closes its port as it
  // closes. state is the program's, shared with the dialogs. Both outlive the
  // window.
  TMainForm(AppState& state, SerialLine& line, QWidget* parent = nullptr);
  ~TMainForm() override;

  MainFormHooks& Hooks() { return hooks_; }
  // The document the window shows; the reference lasts until the next swap.
  EdsDocument& Document() { return *document_; }
  // Shows next in place of the document shown so far, which goes: the pages,
  // and whoever listens to DocumentSwapped, turn to next first.
  void SwapInDocument(std::unique_ptr<EdsDocument> next);
  SerialLine& Line() { return line_; }

  AppState& State() { return state_; }

  // Adds one line to the message panel's log.
  void AddMessage(const QString& line);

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
  void LinePortClose();

 signals:
  // Another document is shown: references into the last one are gone.
  void DocumentSwapped();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildLayout();
  void Connect();

  AppState& state_;
  std::unique_ptr<EdsDocument> document_ = std::make_unique<EdsDocument>();
  SerialLine& line_;
  Subscription portClose_;
  MainFormHooks hooks_;
  bool created_ = false;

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
