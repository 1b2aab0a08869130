// corvane-screenshot: renders the program's windows into PNGs for the
// documentation, from a real run: a link test and a whole read-out of the
// built-in virtual drive, answering in real time at 19200 baud.
//
// With --frames (on a display with a window manager) each picture is taken
// from the screen, with the frame the window manager gave the window, and the
// set-up dialogs are the ones the program shows at start-up over its
// maximised main window. Without, the windows are drawn offscreen, unframed.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidgetItem>
#include <QWindow>

#include <cstdio>
#include <functional>

#include "app/application_windows.h"
#include "app/eds_pages.h"
#include "app/main_form.h"
#include "app/navigation_tree.h"
#include "app/progress_window.h"
#include "eeprom/ui/eeprom_form.h"
#include "link/qt/qt_scheduler.h"

namespace {

bool framed = false;  // --frames: pictures from the screen, with the frames

bool WaitFor(const std::function<bool()>& done, int ms) {
  QElapsedTimer waited;
  waited.start();
  while (!done() && waited.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

// The window as the screen shows it, frame and all. The window manager frames
// and draws in its own time: the picture waits until the frame is known, and
// a little longer for it to be drawn. None when no frame came: a picture
// without one would pass for one with.
QPixmap FromScreen(QWidget& widget) {
  widget.raise();
  widget.activateWindow();
  if (!WaitFor(
          [&] {
            return widget.windowHandle() && widget.windowHandle()->isExposed() &&
                   widget.frameGeometry() != widget.geometry();
          },
          10000)) {
    std::fprintf(stderr,
                 "corvane-screenshot: no frame around \"%s\": is a window manager running?\n",
                 qPrintable(widget.windowTitle()));
    return {};
  }
  WaitFor([] { return false; }, 400);
  const QRect frame = widget.frameGeometry();
  return widget.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
}

bool Save(QWidget& widget, const QString& path) {
  widget.show();
  QApplication::processEvents();
  const QPixmap picture = framed ? FromScreen(widget) : widget.grab();
  if (picture.isNull()) return false;
  if (picture.save(path, "PNG")) return true;
  std::fprintf(stderr, "corvane-screenshot: cannot write %s\n", qPrintable(path));
  return false;
}

bool PassLinkTest(corvane::ApplicationWindows& windows, const QString& port) {
  corvane::TComSetupForm& comSetup = windows.ComSetupForm();
  comSetup.ComPortComboBox()->setCurrentText(port);
  comSetup.show();
  comSetup.TestVrPowerButtonClick();
  return WaitFor([&] { return comSetup.LinkTested(); }, 5000);
}

// The two set-up dialogs as the program opens them at start-up, over its
// maximised main window; the second after a real link test.
bool StartUpDialogs(const QString& setupPath, const QString& comSetupPath) {
  corvane::QtScheduler scheduler;
  corvane::ApplicationWindows windows(scheduler);
  bool setupSaved = false;
  bool comSetupSaved = false;
  bool ok = true;
  QTimer answer;  // both are modal: photograph each, then close it
  answer.setInterval(50);
  QObject::connect(&answer, &QTimer::timeout, [&] {
    corvane::TSetupForm& setup = windows.SetupForm();
    corvane::TComSetupForm& comSetup = windows.ComSetupForm();
    if (!setupSaved && setup.isVisible()) {
      setupSaved = true;
      ok = Save(setup, setupPath) && ok;
      setup.OKTransparentButtonClick();
    } else if (!comSetupSaved && comSetup.isVisible()) {
      comSetupSaved = true;
      ok = PassLinkTest(windows, "virtual") && Save(comSetup, comSetupPath) && ok;
      comSetup.reject();
    }
  });
  answer.start();
  windows.Show();
  return WaitFor([&] { return setupSaved && comSetupSaved && !windows.ComSetupForm().isVisible(); },
                 30000) &&
         ok;
}

// The two set-up dialogs, the second after a real link test.
bool Dialogs(const QString& setupPath, const QString& comSetupPath) {
  if (framed) return StartUpDialogs(setupPath, comSetupPath);
  corvane::QtScheduler scheduler;
  corvane::ApplicationWindows windows(scheduler);
  if (!Save(windows.SetupForm(), setupPath)) return false;
  windows.SetupForm().hide();
  if (!PassLinkTest(windows, "virtual")) return false;
  return Save(windows.ComSetupForm(), comSetupPath);
}

// A whole read-out: the progress window on the way, the correction dialog if
// the drive has defaults out of range, then the main window with the result.
bool ReadOut(const QDir& dir) {
  corvane::QtScheduler scheduler;
  corvane::ApplicationWindows windows(scheduler);
  corvane::TMainForm& main = windows.MainForm();
  if (framed) {
    windows.Show();  // maximised, as the program shows it
  } else {
    main.resize(1100, 760);
    main.show();
  }
  main.StartUpDialogsTimer().stop();  // no start-up dialogs: this run sets itself up
  if (!PassLinkTest(windows, "virtual:qdr-h")) return false;
  windows.ComSetupForm().hide();

  bool ok = true;
  QTimer answer;  // the correction dialog is modal: photograph it, then close it with OK
  answer.setInterval(50);
  QObject::connect(&answer, &QTimer::timeout, [&] {
    corvane::TEditForm& edit = windows.EditForm();
    if (!edit.isVisible()) return;
    ok = Save(edit, dir.filePath("edit-dialog.png")) && ok;
    edit.OKTransparentButtonClick();
  });
  answer.start();

  main.StartVrPowerButtonClick();
  corvane::ProgressWindow* progress = windows.ReadOut().Progress();
  if (!progress) return false;
  WaitFor(
      [&] {
        return progress->ProgressBar()->value() >= progress->ProgressBar()->maximum() / 3 &&
               progress->ProgressBar()->maximum() > 0;
      },
      30000);
  ok = Save(*progress, dir.filePath("progress-window.png")) && ok;
  if (!WaitFor([&] { return progress->IsSavePrompt(); }, 60000)) return false;
  ok = Save(*progress, dir.filePath("save-prompt.png")) && ok;
  progress->SavePromptCancelButton()->click();

  main.TreeView1().setCurrentItem(main.TreeView1().Root()->child(4));  // Params
  main.TreeView1MouseDown();
  ok = Save(main, dir.filePath("main-window.png")) && ok;
  main.PageControl1().ShowPage(corvane::MainPage::Eds);
  ok = Save(main, dir.filePath("eds-page.png")) && ok;
  return ok;
}

// The EEPROM dialog after a Read of the built-in virtual drive's module.
bool Eeprom(const QString& path) {
  corvane::QtScheduler scheduler;
  corvane::ApplicationWindows windows(scheduler);
  windows.ChoosePort(QStringLiteral("virtual"));
  corvane::TEEPROMForm& eeprom = windows.EEPROMForm();
  eeprom.show();
  eeprom.ReadTransparentButtonClick();
  WaitFor([&] { return !eeprom.Sequencer().Running(); }, 10000);
  return Save(eeprom, path);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QStringList args = QApplication::arguments().mid(1);
  framed = args.removeAll(QStringLiteral("--frames")) > 0;
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: corvane-screenshot [--frames] OUTPUT_DIR\n");
    return 2;
  }
  const QDir dir(args.front());
  const bool ok = Dialogs(dir.filePath("setup-dialog.png"), dir.filePath("com-setup-dialog.png")) &&
                  ReadOut(dir) && Eeprom(dir.filePath("eeprom-dialog.png"));
  return ok ? 0 : 1;
}
