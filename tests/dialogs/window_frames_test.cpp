// What the program's windows ask of the window manager, and what they hold at
// their smallest: title-bar boxes, minimum sizes, captions that fit.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>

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
#include "manual_scheduler.h"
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
    main.Timer2().stop();  // no start-up dialogs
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
  main.Timer2().stop();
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

}  // namespace
}  // namespace corvane
