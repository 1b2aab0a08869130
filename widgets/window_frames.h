#pragma once
// The frames the program's windows ask the window manager for, and dialogs
// placed over the window they belong to.

#include <Qt>

class QDialog;
class QWidget;

namespace corvane {

// A dialog's frame: title and close box; no minimise, maximise or help box.
// The hints are spelt out, as any one of them makes Qt take the set as it is.
inline constexpr Qt::WindowFlags kDialogFrame = Qt::Dialog | Qt::CustomizeWindowHint |
                                                Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                                Qt::WindowCloseButtonHint;

// Moves window so that its frame's centre is over's.
void CentreOn(QWidget& window, const QWidget& over);

// Shows dialog modally, centred on over. While the user has not moved it, it
// stays centred when over changes its size or place: a window manager
// maximises the main window some time after it was shown, and the first
// dialog may be up by then. Returns exec()'s result.
int ExecCentred(QDialog& dialog, QWidget& over);

}  // namespace corvane
