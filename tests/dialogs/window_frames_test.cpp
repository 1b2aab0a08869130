// What the program's windows ask of the window manager, and what they hold at
// their smallest: title-bar boxes, minimum sizes, captions that fit.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "acquire/drive_profiles.h"
#include "app/application_windows.h"
#include "app/dialogs/exchange_settings_form.h"
#include "app/dialogs/identity_form.h"
#include "app/eds_pages.h"
#include "app/main_toolbar.h"
#include "app/message_panel.h"
#include "app/navigation_tree.h"
#include "app/progress_window.h"
#include "dialog_watcher.h"
#include "manual_scheduler.h"
#include "widgets/fixed_lines_label.h"
#include "widgets/lamp_button.h"

namespace corvane {
namespace {

class WindowFramesTest : public ::testing::Test {
 protected:
  fakes::ManualScheduler scheduler;
  ApplicationWindows windows{scheduler};
  TMainForm& main = windows.MainForm();
  TExchangeSettingsForm exchange{&windows.ComSetupForm()};
  ProgressWindow progress{main};
  TIdentityForm identity{&main};
  WindowFramesTest() { identity.SetValues({{"ProdCode", "", true}, {"ProdName", "", false}}); }

  struct Window {
    const char* name;
    QWidget* widget;
  };
  std::vector<Window> Dialogs() {
    return {{"Setup", &windows.SetupForm()},  {"Communication Setup", &windows.ComSetupForm()},
            {"Advanced", &exchange},          {"EEPROM", &windows.EEPROMForm()},
            {"Generate EDS File", &progress}, {"Edit", &windows.EditForm()},
            {"Drive Identity", &identity}};
  }
};

QRect InWindow(const QWidget& widget) {
  return QRect(widget.mapTo(widget.window(), QPoint(0, 0)), widget.size());
}

// Title and close box only: a dialog is neither minimised nor maximised on
// its own. The progress window's close box is its Cancel.
TEST_F(WindowFramesTest, DialogsHaveATitleAndACloseBoxOnly) {
  for (const Window& w : Dialogs()) {
    const Qt::WindowFlags flags = w.widget->windowFlags();
    EXPECT_EQ(w.widget->windowType(), Qt::Dialog) << w.name;
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint)) << w.name;
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint)) << w.name;
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint)) << w.name;
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint)) << w.name;
    EXPECT_FALSE(flags.testFlag(Qt::WindowContextHelpButtonHint)) << w.name;
  }
  // Above the main window (its transient), not above every window: the
  // program's own questions must be able to come over it.
  EXPECT_FALSE(progress.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

// Made as small as they go, every window still shows each of its buttons
// whole.
TEST_F(WindowFramesTest, SmallestSizesHoldEveryButton) {
  std::vector<Window> all = Dialogs();
  all.push_back({"main", &main});
  for (const Window& w : all) {
    w.widget->show();
    main.StartUpDialogsTimer().stop();  // no start-up dialogs
    w.widget->resize(1, 1);
    QApplication::processEvents();
    for (const QAbstractButton* button : w.widget->findChildren<QAbstractButton*>()) {
      if (!button->isVisibleTo(w.widget)) continue;
      EXPECT_TRUE(w.widget->rect().contains(InWindow(*button)))
          << w.name << ": " << button->text().toStdString() << " at " << InWindow(*button).x()
          << "," << InWindow(*button).y() << " in " << w.widget->width() << "x"
          << w.widget->height();
      EXPECT_GE(button->width(), button->minimumSizeHint().width())
          << w.name << ": " << button->metaObject()->className() << " "
          << button->text().toStdString();
    }
    w.widget->hide();
  }
  // The main window's own: the toolbar's two lamp buttons are not pushed into
  // its overflow, and the log and the pages keep room.
  main.show();
  main.StartUpDialogsTimer().stop();
  main.resize(1, 1);
  QApplication::processEvents();
  for (const QWidget* part : {static_cast<const QWidget*>(main.Tools().ComSetupVrPowerButton),
                              static_cast<const QWidget*>(main.Tools().StartVrPowerButton),
                              static_cast<const QWidget*>(main.Messages().MessageMemo),
                              static_cast<const QWidget*>(&main.PageControl1())}) {
    EXPECT_TRUE(part->isVisibleTo(&main)) << part->objectName().toStdString();
    EXPECT_TRUE(main.rect().contains(InWindow(*part))) << part->objectName().toStdString();
  }
  EXPECT_GE(main.Messages().MessageMemo->height(), 40);
  EXPECT_GE(main.PageControl1().height(), 150);
}

// "Reading the parameters from the QRT410 drive ..." was cut after "driv".
TEST_F(WindowFramesTest, ProgressWindowShowsEveryDriveCaptionWhole) {
  progress.show();
  QLabel& label = *progress.DriveCaptionLabel();
  const std::vector<std::string> captions = BuiltInDriveCaptions();
  ASSERT_GE(captions.size(), 10u);  // three families, eight QDR forms
  for (const std::string& caption : captions) {
    const QString text = QString::fromStdString(caption);
    progress.SetDriveCaption(text);
    EXPECT_EQ(label.text(), text);
    EXPECT_GE(label.contentsRect().width(), label.fontMetrics().horizontalAdvance(text)) << caption;
    EXPECT_TRUE(progress.rect().contains(InWindow(label))) << caption;
  }
  // Longer than any the program has: cut visibly, whole in the tool tip.
  const QString longer = QString::fromStdString(captions.front()) + QString(60, QLatin1Char('x'));
  progress.SetDriveCaption(longer);
  EXPECT_TRUE(label.text().endsWith(QChar(0x2026))) << label.text().toStdString();
  EXPECT_EQ(label.toolTip(), longer);
}

// The save prompt answers the keys a dialog answers: Enter saves, Escape
// does not. While the read-out runs they do nothing: Cancel is a click.
TEST_F(WindowFramesTest, SavePromptTakesEnterAsOkAndEscapeAsCancel) {
  std::vector<std::string> calls;
  QObject::connect(&progress, &ProgressWindow::CancelReadOut,
                   [&] { calls.push_back("cancel read-out"); });
  QObject::connect(&progress, &ProgressWindow::SavePromptOk, [&] { calls.push_back("ok"); });
  QObject::connect(&progress, &ProgressWindow::SavePromptCancel,
                   [&] { calls.push_back("cancel"); });
  progress.show();
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
    QTest::keyClick(&progress, key);
  }
  EXPECT_TRUE(calls.empty());

  progress.TurnIntoSavePrompt();
  struct Case {
    Qt::Key key;
    const char* call;
  };
  for (const Case c :
       {Case{Qt::Key_Return, "ok"}, Case{Qt::Key_Enter, "ok"}, Case{Qt::Key_Escape, "cancel"}}) {
    calls.clear();
    QTest::keyClick(progress.focusWidget() ? progress.focusWidget() : &progress, c.key);
    EXPECT_EQ(calls, std::vector<std::string>{c.call}) << c.call;
  }
}

// A long message does not make Communication Setup grow or move: it wraps in
// a fixed room, cut with an ellipsis, whole in the tool tip.
TEST_F(WindowFramesTest, CommunicationSetupKeepsItsSizeWhateverItsMessageSays) {
  TComSetupForm& comSetup = windows.ComSetupForm();
  comSetup.show();
  QApplication::processEvents();
  const QRect before = comSetup.geometry();
  FixedLinesLabel& status = *comSetup.StatusLabel();
  const QString longMessage =
      QStringLiteral(
          "Permission error while locking the device /dev/serial/by-id/"
          "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0: ") +
      QString(40, QLatin1Char('x')).replace(QLatin1Char('x'), QStringLiteral("word ")) +
      QStringLiteral("the end.");
  for (const QString& text :
       {QStringLiteral("No port chosen: pick a port from the list."), longMessage, QString()}) {
    status.SetMessage(text);
    QApplication::processEvents();
    EXPECT_EQ(comSetup.geometry(), before) << text.toStdString();
    EXPECT_EQ(status.text(), text);
    EXPECT_EQ(status.toolTip(), text);
    EXPECT_LE(status.ShownLines().size(), 3);
  }
  // The dialog's own message for a port that cannot be opened, named in full.
  comSetup.ComPortComboBox()->setCurrentText(QStringLiteral("/dev/serial/by-id/") +
                                             QString(200, QLatin1Char('a')));
  comSetup.TestVrPowerButtonClick();
  QApplication::processEvents();
  ASSERT_GT(status.text().size(), 200);
  EXPECT_EQ(comSetup.geometry(), before);
  const QStringList shown = status.ShownLines();
  ASSERT_EQ(shown.size(), 3);
  EXPECT_TRUE(shown.last().endsWith(QChar(0x2026))) << shown.join('|').toStdString();
  for (const QString& line : shown) {
    EXPECT_LE(status.fontMetrics().horizontalAdvance(line), status.contentsRect().width());
  }
}

// Help > About names the licence the program is under.
TEST_F(WindowFramesTest, AboutNamesTheLicence) {
  QString text;
  fakes::DialogWatcher watcher([&](QDialog& dialog) {
    if (auto* box = qobject_cast<QMessageBox*>(&dialog)) text = box->text();
  });
  main.Actions().HelpAbout1->trigger();
  EXPECT_NE(text.indexOf(QStringLiteral("Licensed under the MIT License.")), -1)
      << text.toStdString();
}

}  // namespace
}  // namespace corvane
