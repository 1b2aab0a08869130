/*
 * Builds the main window's menu bar and returns the created actions in a MainActions for the
 * window to connect. AddAction sets only what it is given: a hint split by SetHint, a shortcut, an
 * icon. Some entries start disabled or hidden. The two EDS-file commands are created last and then
 * placed by position.
 */
#include "app/main_actions.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "app/main_icons.h"

namespace corvane {

namespace {

// image is a MainIcon index; the default -1, like any negative value, means no icon.
QAction* AddAction(QMenu& menu, const QString& caption, const QString& hint = {},
                   const QKeySequence& shortcut = {}, int image = -1) {
  QAction* action = menu.addAction(caption);
  if (!hint.isEmpty()) SetHint(*action, hint);
  if (!shortcut.isEmpty()) action->setShortcut(shortcut);
  if (image >= 0) action->setIcon(MainIcon(image));
  return action;
}

}  // namespace

void SetHint(QAction& action, const QString& hint) {
  // Text before the first '|' becomes the tool tip and text after it the status tip, and with no
  // '|' both get the whole hint. For "Open|Open a file" the tool tip is "Open" and the status tip
  // "Open a file".
  const qsizetype bar = hint.indexOf(QLatin1Char('|'));
  action.setToolTip(bar < 0 ? hint : hint.left(bar));
  action.setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

void SetHint(QWidget& widget, const QString& hint) {
  const qsizetype bar = hint.indexOf(QLatin1Char('|'));
  widget.setToolTip(bar < 0 ? hint : hint.left(bar));
  widget.setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

MainActions BuildMainMenus(QMainWindow& window) {
  MainActions a;
  QMenuBar& bar = *window.menuBar();

  QMenu& file = *bar.addMenu(QObject::tr("&File"));
  a.FileNew1 =
      AddAction(file, "&New", "New|Create a new file", QKeySequence("Ctrl+N"), MainImage::New);
  // Opens an EDS file to view, edit, recompose and save.
  a.FileOpen1 =
      AddAction(file, "&Open", "Open|Open a file", QKeySequence("Ctrl+O"), MainImage::Open);
  a.FileClose1 = AddAction(file, "&Close", "Close|Close current file");
  a.FileClose1->setEnabled(false);  // closes a child window; the program opens none
  file.addSeparator();
  a.FileSave1 =
      AddAction(file, "&Save", "Save|Save current file", QKeySequence("Ctrl+S"), MainImage::Save);
  a.FileSaveAs1 = AddAction(file, "Save &As...", "Save As|Save current file with different name");
  file.addSeparator();
  a.FileExit1 = AddAction(file, "E&xit", "Exit|Exit application");

  QMenu& edit = *bar.addMenu("&Edit");
  a.EditCut = AddAction(edit, "Cu&t", "Cut|Cuts the selection and puts it on the Clipboard",
                        QKeySequence("Ctrl+X"), MainImage::Cut);
  a.EditCopy = AddAction(edit, "&Copy", "Copy|Copies the selection and puts it on the Clipboard",
                         QKeySequence("Ctrl+C"), MainImage::Copy);
  a.EditPaste = AddAction(edit, "&Paste", "Paste|Inserts Clipboard contents",
                          QKeySequence("Ctrl+V"), MainImage::Paste);
  for (QAction* action : {a.EditCut, a.EditCopy, a.EditPaste}) action->setEnabled(false);

  QMenu& tools = *bar.addMenu("&Tools");
  a.Setup = AddAction(tools, "VFD Type");
  a.ModifyEEPROM = AddAction(tools, "Modify EEPROM");
  tools.addSeparator();
  a.CheckRanges =
      AddAction(tools, "Check Ra&nges...",
                "Check Ranges|Correct the parameters whose default lies outside their range");
  a.RecomposeEds = AddAction(tools, "&Recompose EDS",
                             "Recompose EDS|Compose the EDS text again from the edited tables");
  a.SaveTrafficLog =
      AddAction(tools, "Save &Traffic Log...",
                "Save Traffic Log|Save every request and reply of the last read-out, for support");

  a.WindowMenu = bar.addMenu("&Window");
  // Commands for child windows, each disabled, under a menu that is hidden below.
  for (const char* caption :
       {"&Cascade", "Tile &Horizontally", "Tile &Vertically", "&Minimize All", "&Arrange All"}) {
    a.WindowMenu->addAction(caption)->setEnabled(false);
  }
  a.WindowMenu->menuAction()->setVisible(false);

  QMenu& help = *bar.addMenu("&Help");
  a.HelpAbout1 = AddAction(help, "&About...");

  // EDS files: the parameter list out (File, after Save As), and the window's
  // EDS against a file (Tools).
  const QList<QAction*> fileActions = file.actions();
  a.ExportParameters = AddAction(
      file, "&Export Parameters...",
      "Export Parameters|Write the parameter list of the EDS in the window as CSV or JSON");
  // Exit sits at index 7, so index 6 is the separator before it. insertAction moves Export
  // Parameters from the end of the menu to just before that separator, right after Save As.
  file.insertAction(fileActions.at(fileActions.indexOf(a.FileExit1) - 1), a.ExportParameters);
  // Appended at the end of Tools, after Save Traffic Log.
  a.CompareEds =
      AddAction(tools, "&Compare with EDS File...",
                "Compare with EDS File|List how the EDS in the window differs from an EDS file");
  return a;
}

}  // namespace corvane
