#include "app/progress_window.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWindow>

#include <algorithm>

#include "acquire/drive_profiles.h"
#include "widgets/glyphs.h"
#include "widgets/search_animation.h"
#include "widgets/window_frames.h"

namespace corvane {
namespace {

constexpr int kWidth = 350;  // at least; wider where a drive caption needs it
constexpr int kHeight = 150;
constexpr int kDriveCaptionLeft = 60;
constexpr int kParameterCaptionLeft = 80;
constexpr int kRightMargin = 10;

// Wide enough for every drive caption the program has, in the window's font.
int WindowWidth(const QFont& font) {
  const QFontMetrics metrics(font);
  int widest = 0;
  for (const std::string& caption : BuiltInDriveCaptions()) {
    widest = std::max(widest, metrics.horizontalAdvance(QString::fromLatin1(
                                  caption.data(), static_cast<qsizetype>(caption.size()))));
  }
  // A few pixels over the advance: the last glyph may reach past it.
  return std::max(kWidth, kDriveCaptionLeft + widest + 4 + kRightMargin);
}

// The whole text where it fits; otherwise cut with an ellipsis, and whole in
// the tool tip.
void SetFittedText(QLabel& label, const QString& text) {
  const QString fitted =
      label.fontMetrics().elidedText(text, Qt::ElideRight, label.contentsRect().width());
  label.setText(fitted);
  label.setToolTip(fitted == text ? QString() : text);
}

QPushButton* PromptButton(const QString& caption, const QPixmap& glyph, QWidget* parent) {
  auto* button = new QPushButton(QIcon(glyph), caption, parent);
  button->setIconSize(QSize(20, 20));
  button->resize(90, 28);
  return button;
}

}  // namespace

QString TimeLeftText(std::chrono::milliseconds estimate) {
  const long long seconds = (estimate.count() + 999) / 1000;
  if (seconds <= 1) return QStringLiteral("Less than a second left");
  if (seconds < 60) return QStringLiteral("About %1 s left").arg(seconds);
  return QStringLiteral("About %1 min %2 s left")
      .arg(seconds / 60)
      .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// A dialog's frame, whose close box is Cancel (closeEvent), kept above the
// main window, which is disabled while the read-out runs. Not above every
// window: the program's questions go over it (they are its children then).
ProgressWindow::ProgressWindow(const QWidget& over) : QWidget(nullptr, kDialogFrame) {
  setObjectName(QStringLiteral("ProgressWindow"));
  setWindowTitle(QStringLiteral("Generate EDS File"));
  setAttribute(Qt::WA_DeleteOnClose, false);
  const int width = WindowWidth(font());
  setFixedSize(width, kHeight);
  CentreOn(*this, over);
  // Owned by no widget, yet the main window's: the window manager keeps it
  // with that window and over it.
  if (QWindow* overWindow = over.window()->windowHandle()) {
    winId();
    windowHandle()->setTransientParent(overWindow);
  }

  animation_ = new SearchAnimation(this);
  animation_->move(20, 10);
  animation_->resize(width - 40, 24);
  animation_->Play();

  bar_ = new QProgressBar(this);
  bar_->setObjectName(QStringLiteral("ProgressBar"));
  bar_->setGeometry(kDriveCaptionLeft, 68, width - 2 * kDriveCaptionLeft, 18);
  bar_->setRange(0, 0);  // busy until the parameters are counted
  bar_->setTextVisible(false);

  driveCaption_ = new QLabel(this);
  driveCaption_->setObjectName(QStringLiteral("DriveCaptionLabel"));
  driveCaption_->setGeometry(kDriveCaptionLeft, 100, width - kDriveCaptionLeft - kRightMargin, 18);

  parameterCaption_ = new QLabel(this);
  parameterCaption_->setObjectName(QStringLiteral("ParameterCaptionLabel"));
  parameterCaption_->setGeometry(kParameterCaptionLeft, 40,
                                 width - kParameterCaptionLeft - kRightMargin, 18);

  timeLeft_ = new QLabel(this);
  timeLeft_->setObjectName(QStringLiteral("TimeLeftLabel"));
  timeLeft_->setGeometry(kDriveCaptionLeft, 122, width - kDriveCaptionLeft - 110, 22);
  timeLeft_->setStyleSheet(QStringLiteral("color: #505860;"));

  cancel_ = PromptButton(QStringLiteral("Cancel"), CancelGlyph(), this);
  cancel_->setObjectName(QStringLiteral("CancelButton"));
  cancel_->setGeometry(width - 100, 118, 90, 28);
  connect(cancel_, &QPushButton::clicked, this, &ProgressWindow::CancelReadOut);
}

void ProgressWindow::SetDriveCaption(const QString& text) {
  SetFittedText(*driveCaption_, text);
}

void ProgressWindow::SetParameterCaption(const QString& text) {
  SetFittedText(*parameterCaption_, text);
}

void ProgressWindow::SetProgress(std::uint32_t position, std::uint32_t maximum) {
  // A QProgressBar counts in int; scale very long read-outs down.
  const std::uint32_t divisor = maximum > 1'000'000 ? maximum / 1'000'000 + 1 : 1;
  bar_->setRange(0, static_cast<int>(maximum / divisor));
  bar_->setValue(static_cast<int>(std::min(position, maximum) / divisor));
}

void ProgressWindow::SetTimeLeft(std::chrono::milliseconds estimate) {
  timeLeft_->setText(TimeLeftText(estimate));
}

void ProgressWindow::TurnIntoSavePrompt() {
  if (IsSavePrompt()) return;
  bar_->setEnabled(false);
  bar_->hide();
  delete std::exchange(driveCaption_, nullptr);
  delete std::exchange(parameterCaption_, nullptr);
  delete std::exchange(timeLeft_, nullptr);
  delete std::exchange(cancel_, nullptr);
  animation_->Stop();
  delete std::exchange(animation_, nullptr);

  savePromptOk_ = PromptButton(QStringLiteral("OK"), OkGlyph(), this);
  savePromptOk_->setObjectName(QStringLiteral("SavePromptOkButton"));
  savePromptOk_->move(width() / 2 - 115, 70);
  savePromptCancel_ = PromptButton(QStringLiteral("Cancel"), CancelGlyph(), this);
  savePromptCancel_->setObjectName(QStringLiteral("SavePromptCancelButton"));
  savePromptCancel_->move(width() / 2 + 25, 70);
  savePromptLabel_ = new QLabel(QStringLiteral("Save the EDS File ?"), this);
  savePromptLabel_->setObjectName(QStringLiteral("SavePromptLabel"));
  savePromptLabel_->adjustSize();
  savePromptLabel_->move((width() - savePromptLabel_->width()) / 2, 25);
  for (QWidget* w : {static_cast<QWidget*>(savePromptOk_), static_cast<QWidget*>(savePromptCancel_),
                     static_cast<QWidget*>(savePromptLabel_)}) {
    w->show();
  }
  connect(savePromptOk_, &QPushButton::clicked, this, &ProgressWindow::SavePromptOk);
  connect(savePromptCancel_, &QPushButton::clicked, this, &ProgressWindow::SavePromptCancel);
  setEnabled(true);
  savePromptOk_->setFocus();
}

void ProgressWindow::closeEvent(QCloseEvent* event) {
  // The handlers ignore a close the program makes itself: the read-out is no
  // longer running then, and the prompt's Cancel only closes.
  if (IsSavePrompt()) {
    emit SavePromptCancel();
  } else {
    emit CancelReadOut();
  }
  QWidget::closeEvent(event);
}

void ProgressWindow::keyPressEvent(QKeyEvent* event) {
  if (IsSavePrompt() && event->modifiers() == Qt::NoModifier) {
    switch (event->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        emit SavePromptOk();
        return;
      case Qt::Key_Escape:
        emit SavePromptCancel();
        return;
      default:
        break;
    }
  }
  QWidget::keyPressEvent(event);
}

}  // namespace corvane
