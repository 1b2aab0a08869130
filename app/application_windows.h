#pragma once
// The program's windows and its one serial line, created once in a fixed order and wired to
// one another: the serial line, main window, communication setup, EEPROM, range correction, drive
// family; then the read-out that drives them. All live until the program ends; the dialogs keep
// their state between openings.

#include <memory>

#include "app/dialogs/com_setup_form.h"
#include "app/dialogs/setup_form.h"
#include "app/document_file_actions.h"
#include "app/eds_file_tools.h"
#include "app/main_form.h"
#include "app/message_questions.h"
#include "app/range_check_command.h"
#include "app/read_out_controller.h"
#include "app/window_questions.h"
#include "eds/ui/edit_form.h"
#include "eeprom/ui/eeprom_form.h"
#include "link/qt/serial_line.h"
#include "link/scheduler.h"
#include "ports/device_port.h"

namespace corvane {

class ApplicationWindows {
 public:
  // Ports deliver through scheduler: the event loop in the program, a manual
  // clock in tests.
  explicit ApplicationWindows(Scheduler& scheduler);
  ~ApplicationWindows();

  TMainForm& MainForm() { return *mainForm_; }
  // The program's one serial line: the read-out, Communication Setup's link
  // test and detection and the EEPROM dialog run on it in turn; it follows
  // Communication Setup's settings.
  SerialLine& Line() { return *line_; }
  TComSetupForm& ComSetupForm() { return *comSetupForm_; }
  TEEPROMForm& EEPROMForm() { return *eepromForm_; }
  TSetupForm& SetupForm() { return *setupForm_; }
  TEditForm& EditForm() { return *editForm_; }
  ReadOutController& ReadOut() { return *readOut_; }
  DocumentFileActions& FileActions() { return *fileActions_; }
  EdsFileTools& FileTools() { return *fileTools_; }
  RangeCheckCommand& RangeCheck() { return *rangeCheck_; }
  AppState& State() { return state_; }
  VirtualDrives& Drives() { return drives_; }

  // The read-out and the commands ask through questions from now on, instead
  // of message boxes and file dialogs; questions outlives the windows.
  void UseQuestions(WindowQuestions& questions);

  // Puts a port text into Communication Setup as if the user had typed it.
  void ChoosePort(const QString& port);

  // Shows the main window maximised; the start-up dialogs follow once it is up.
  void Show();

 private:
  void WireHooks();
  void WireMenus();

  AppState state_;
  VirtualDrives drives_;
  std::unique_ptr<SerialLine> line_;
  Subscription lineSettings_;
  std::unique_ptr<TMainForm> mainForm_;
  std::unique_ptr<TComSetupForm> comSetupForm_;
  std::unique_ptr<TEEPROMForm> eepromForm_;
  std::unique_ptr<TEditForm> editForm_;
  std::unique_ptr<TSetupForm> setupForm_;
  std::unique_ptr<MessageBoxQuestions> boxQuestions_;
  std::unique_ptr<ReadOutController> readOut_;
  std::unique_ptr<DocumentFileActions> fileActions_;
  std::unique_ptr<EdsFileTools> fileTools_;  // Compare with EDS File, Export Parameters
  std::unique_ptr<RangeCheckCommand> rangeCheck_;
  Subscription exchangeChanged_;
};

}  // namespace corvane
