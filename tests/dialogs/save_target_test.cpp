// Every command that writes a file asks before it replaces one, for the name
// it really writes: a name typed without its ending gets the ending first, and
// the question is about that file. Driven through the real save dialog.

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/application_windows.h"
#include "app/message_panel.h"
#include "app/save_target_dialog.h"
#include "dialog_watcher.h"
#include "manual_scheduler.h"
#include "window_read_out.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;

TEST(WithEnding, AddsTheEndingOnlyToANameWithoutOne) {
  struct Case {
    const char* typed;
    const char* written;
  };
  for (const Case c :
       {Case{"/tmp/drive", "/tmp/drive.csv"}, Case{"/tmp/drive.csv", "/tmp/drive.csv"},
        Case{"/tmp/drive.v2", "/tmp/drive.v2"}, Case{"/tmp/a.b/drive", "/tmp/a.b/drive.csv"},
        Case{"", ""}}) {
    EXPECT_EQ(WithEnding(QString::fromLatin1(c.typed), QStringLiteral("csv")),
              QString::fromLatin1(c.written));
  }
}

class SaveTargetTest : public ::testing::Test {
 protected:
  // A read-out of the virtual drive: an EDS to save and export, and traffic.
  void ReadTheDrive() {
    TComSetupForm& comSetup = windows.ComSetupForm();
    comSetup.ComPortComboBox()->setCurrentText(QStringLiteral("virtual:qdr-t"));
    comSetup.TestVrPowerButtonClick();
    scheduler.RunUntilIdle();
    for (int ms = 0; ms < 100 && !comSetup.LinkTested(); ++ms) {
      scheduler.AdvanceBy(1ms);
      windows.Line().Tick();
      scheduler.RunUntilIdle();
    }
    ASSERT_TRUE(comSetup.LinkTested());
    fakes::DialogWatcher watcher;  // the completion's dialogs, as they stand
    main.StartVrPowerButtonClick();
    fakes::RunWindowReadOut(windows, scheduler);
    ASSERT_FALSE(main.Document().EdsText.Empty());
  }

  std::string Log() const { return main.Messages().MessageMemo->toPlainText().toStdString(); }

  fakes::ManualScheduler scheduler;
  ApplicationWindows windows{scheduler};
  TMainForm& main = windows.MainForm();
  QTemporaryDir dir;
};

TEST_F(SaveTargetTest, EverySavePathAsksAboutTheFileItWritesBeforeReplacingIt) {
  ReadTheDrive();
  struct Case {
    const char* what;
    QAction* action;
    const char* typed;    // into the dialog, without an ending
    const char* written;  // the file that exists already
  };
  const Case cases[] = {
      {"Save", main.Actions().FileSave1, "drive", "drive.eds"},
      {"Export Parameters", main.Actions().ExportParameters, "drive-params", "drive-params.csv"},
      {"Save Traffic Log", main.Actions().SaveTrafficLog, "traffic", "traffic.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString existing = dir.filePath(QString::fromLatin1(c.written));
    {
      QFile file(existing);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("kept");
    }
    for (const bool replace : {false, true}) {
      SCOPED_TRACE(replace ? "replace" : "keep");
      int dialogs = 0;
      std::vector<QString> asked;
      fakes::DialogWatcher watcher([&](QDialog& dialog) {
        if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
          // The first time the name is typed; when the dialog comes back, Cancel.
          if (++dialogs > 1) return;
          auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
          ASSERT_NE(name, nullptr);
          name->setText(dir.filePath(QString::fromLatin1(c.typed)));
          dialog.accept();  // QFileDialog's own: it reads the typed name
        } else if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
          asked.push_back(box->text());
          box->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
        }
      });
      c.action->trigger();
      ASSERT_EQ(asked.size(), 1u);
      EXPECT_TRUE(asked[0].startsWith(QString::fromLatin1(c.written) + " already exists in "))
          << asked[0].toStdString();
      EXPECT_EQ(dialogs, replace ? 1 : 2) << "No goes back to the dialog";
      QFile file(existing);
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      EXPECT_EQ(file.readAll() == "kept", !replace);
      EXPECT_FALSE(QFile::exists(dir.filePath(QString::fromLatin1(c.typed))));
    }
  }
  // The traffic log says where it went.
  EXPECT_NE(Log().find("Traffic log saved to " + dir.filePath("traffic.txt").toStdString() + "."),
            std::string::npos)
      << Log();
}

}  // namespace
}  // namespace corvane
