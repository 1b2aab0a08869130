/*
 * Builds the main window's single fixed toolbar and returns a MainToolBar that points at each
 * widget on it. Open and Save come from the menu's own actions. Cut, Copy and Paste are separate
 * buttons that stay disabled. Next are two lamp buttons, "Com Setup" and "Start", with a 4-pixel
 * gap between them, and last a red prompt. The widgets belong to the bar, and the bar belongs to
 * the window.
 */
#include "app/main_toolbar.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

#include "app/main_actions.h"
#include "app/main_icons.h"
#include "widgets/lamp_button.h"

namespace corvane {

namespace {

// The bar is 33 pixels high, which leaves a margin around the 26-pixel lamp buttons.
constexpr int kToolBarHeight = 33;
constexpr int kButtonHeight = 26;

// The bar makes its own QToolButton for an action, and widgetForAction hands it back. qobject_cast
// gives null if that widget is not a QToolButton.
QToolButton* AddActionButton(QToolBar& bar, QAction* action) {
  bar.addAction(action);
  return qobject_cast<QToolButton*>(bar.widgetForAction(action));
}

// A button of its own rather than the menu's action, so the edit menu's
// shortcuts stay with the editors.
QToolButton* AddDisabledButton(QToolBar& bar, const QString& caption, int image,
                               const QString& hint) {
  auto* button = new QToolButton(&bar);
  button->setText(caption);
  button->setIcon(MainIcon(image));
  button->setAutoRaise(true);
  button->setEnabled(false);
  SetHint(*button, hint);
  bar.addWidget(button);
  return button;
}

// The width is only a minimum: "Start" asks for 57, and if its caption needs 62 in the current
// font, the button is 62 wide.
LampButton* AddLampButton(QToolBar& bar, const QString& caption, int width) {
  auto* button = new LampButton(caption, &bar);
  // Never narrower than the caption needs, whatever the font.
  button->setFixedSize(std::max(width, button->sizeHint().width()), kButtonHeight);
  bar.addWidget(button);
  return button;
}

}  // namespace

MainToolBar BuildMainToolBar(QMainWindow& window, const MainActions& actions) {
  MainToolBar t;
  t.ToolBar2 = window.addToolBar("ToolBar2");
  QToolBar& bar = *t.ToolBar2;
  bar.setObjectName("ToolBar2");
  bar.setMovable(false);
  bar.setFloatable(false);
  bar.setFixedHeight(kToolBarHeight);
  bar.setIconSize(QSize(16, 16));
  bar.setToolButtonStyle(Qt::ToolButtonIconOnly);
  // Hiding the toggle action takes the bar out of the window's context menu, so the user cannot
  // hide it from there.
  bar.toggleViewAction()->setVisible(false);

  t.ToolButton1 = AddActionButton(bar, actions.FileOpen1);
  t.ToolButton2 = AddActionButton(bar, actions.FileSave1);
  bar.addSeparator();
  t.ToolButton4 = AddDisabledButton(bar, "Cu&t", MainImage::Cut,
                                    "Cut|Cuts the selection and puts it on the Clipboard");
  t.ToolButton5 = AddDisabledButton(bar, "&Copy", MainImage::Copy,
                                    "Copy|Copies the selection and puts it on the Clipboard");
  t.ToolButton6 =
      AddDisabledButton(bar, "&Paste", MainImage::Paste, "Paste|Inserts Clipboard contents");
  bar.addSeparator();
  bar.addSeparator();
  t.ComSetupVrPowerButton = AddLampButton(bar, "Com Setup", 88);
  auto* gap = new QWidget(&bar);
  gap->setFixedWidth(4);
  bar.addWidget(gap);
  t.StartVrPowerButton = AddLampButton(bar, "Start", 57);

  t.VrLabel1 = new QLabel("<- Please Press the Button to Start...", &bar);
  QFont prompt("Arial");
  prompt.setStyleHint(QFont::SansSerif);
  prompt.setPixelSize(19);
  t.VrLabel1->setFont(prompt);
  QPalette palette = t.VrLabel1->palette();
  palette.setColor(QPalette::WindowText, Qt::red);
  palette.setColor(QPalette::ButtonText, Qt::red);  // a toolbar draws its labels in this role
  t.VrLabel1->setPalette(palette);
  // The 8-pixel left margin keeps the prompt's arrow clear of the Start button.
  t.VrLabel1->setContentsMargins(8, 0, 0, 0);
  bar.addWidget(t.VrLabel1);
  return t;
}

}  // namespace corvane
