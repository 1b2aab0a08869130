#include "widgets/window_frames.h"

#include <QDialog>
#include <QEvent>
#include <QWidget>

namespace corvane {
namespace {

// While a window manager frames a dialog, the dialog's place reads off by up
// to the frame's size for a moment; a dialog further from where it was put
// has been moved by the user.
constexpr int kFramingShift = 64;

// Keeps a dialog centred on its window until the user moves the dialog.
class CentreKeeper : public QObject {
 public:
  CentreKeeper(QDialog& dialog, QWidget& over) : dialog_(dialog), over_(over) {
    over_.installEventFilter(this);
    dialog_.installEventFilter(this);
  }
  ~CentreKeeper() override {
    over_.removeEventFilter(this);
    dialog_.removeEventFilter(this);
  }

  void Place() {
    CentreOn(dialog_, over_);
    placedAt_ = dialog_.pos();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &dialog_ && event->type() == QEvent::Show) {
      // Shown, the dialog has its frame, which moves its centre.
      Place();
    } else if (watched == &over_ &&
               (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
      const bool movedByUser = (dialog_.pos() - placedAt_).manhattanLength() > kFramingShift;
      if (dialog_.isVisible() && !movedByUser) Place();
    }
    return false;
  }

 private:
  QDialog& dialog_;
  QWidget& over_;
  QPoint placedAt_;
};

}  // namespace

void CentreOn(QWidget& window, const QWidget& over) {
  QRect frame = window.frameGeometry();
  frame.moveCenter(over.frameGeometry().center());
  window.move(frame.topLeft());
}

int ExecCentred(QDialog& dialog, QWidget& over) {
  dialog.adjustSize();
  CentreKeeper keeper(dialog, over);
  keeper.Place();
  return dialog.exec();
}

}  // namespace corvane
