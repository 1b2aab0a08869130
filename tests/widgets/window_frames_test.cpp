// Dialogs placed over their window, also when the window changes under them.
#include <QDialog>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

#include "widgets/window_frames.h"

namespace corvane {
namespace {

QPoint Centre(const QWidget& window) {
  return window.frameGeometry().center();
}

// Runs step while dialog is up, then closes it.
void WhileUp(QDialog& dialog, QWidget& over, const std::function<void()>& step) {
  QTimer::singleShot(0, &dialog, [&] {
    step();
    dialog.reject();
  });
  ExecCentred(dialog, over);
}

// The main window is maximised by the window manager after it was shown; the
// first dialog may come up before that and must end up centred on the
// maximised window all the same.
TEST(ExecCentred, DialogStaysCentredOnItsWindowUntilTheUserMovesIt) {
  QWidget main;
  main.setGeometry(40, 30, 965, 734);
  main.show();
  QDialog dialog(&main, kDialogFrame);
  dialog.resize(389, 223);

  WhileUp(dialog, main, [&] {
    EXPECT_EQ(Centre(dialog), Centre(main)) << "centred when it comes up";
    main.setGeometry(0, 0, 1280, 800);  // maximised
    EXPECT_EQ(Centre(dialog), Centre(main)) << "after the window grew";
    main.move(100, 50);
    EXPECT_EQ(Centre(dialog), Centre(main)) << "after the window moved";

    dialog.move(dialog.pos() + QPoint(60, 40));  // the user's choice of place
    const QPoint moved = dialog.pos();
    main.setGeometry(0, 0, 1000, 700);
    EXPECT_EQ(dialog.pos(), moved) << "a dialog the user moved stays";
  });

  // Not up: the window's changes leave the dialog alone.
  const QPoint closedAt = dialog.pos();
  main.setGeometry(10, 10, 700, 500);
  EXPECT_EQ(dialog.pos(), closedAt);

  // Opened again, centred again.
  WhileUp(dialog, main, [&] { EXPECT_EQ(Centre(dialog), Centre(main)); });
}

}  // namespace
}  // namespace corvane
