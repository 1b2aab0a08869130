#include "app/progress_window.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "widgets/glyphs.h"
#include "widgets/search_animation.h"

namespace corvane {
namespace {

constexpr int kWidth = 350;
constexpr int kHeight = 150;

void Call(const std::function<void()>& handler) {
  if (handler) handler();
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

ProgressWindow::ProgressWindow(const QWidget& over)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("ProgressWindow"));
  setWindowTitle(QStringLiteral("Generate EDS File"));
  setAttribute(Qt::WA_DeleteOnClose, false);
  setFixedSize(kWidth, kHeight);
  QRect frame(QPoint(0, 0), size());
  frame.moveCenter(over.frameGeometry().center());
  move(frame.topLeft());

  animation_ = new SearchAnimation(this);
  animation_->move(20, 10);
  animation_->resize(kWidth - 40, 24);
  animation_->Play();

  bar_ = new QProgressBar(this);
  bar_->setObjectName(QStringLiteral("ProgressBar"));
  bar_->setGeometry(60, 68, 230, 18);
  bar_->setRange(0, 0);  // busy until the parameters are counted
  bar_->setTextVisible(false);

  driveCaption_ = new QLabel(this);
  driveCaption_->setObjectName(QStringLiteral("DriveCaptionLabel"));
  driveCaption_->setGeometry(60, 100, kWidth - 70, 18);

  parameterCaption_ = new QLabel(this);
  parameterCaption_->setObjectName(QStringLiteral("ParameterCaptionLabel"));
  parameterCaption_->setGeometry(80, 40, kWidth - 90, 18);

  timeLeft_ = new QLabel(this);
  timeLeft_->setObjectName(QStringLiteral("TimeLeftLabel"));
  timeLeft_->setGeometry(60, 122, 180, 22);
  timeLeft_->setStyleSheet(QStringLiteral("color: #505860;"));

  cancel_ = PromptButton(QStringLiteral("Cancel"), CancelGlyph(), this);
  cancel_->setObjectName(QStringLiteral("CancelButton"));
  cancel_->setGeometry(kWidth - 100, 118, 90, 28);
  connect(cancel_, &QPushButton::clicked, this, [this] { Call(OnCancelReadOut); });
}

void ProgressWindow::SetDriveCaption(const QString& text) {
  driveCaption_->setText(text);
}

void ProgressWindow::SetParameterCaption(const QString& text) {
  parameterCaption_->setText(text);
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
  savePromptOk_->move(60, 70);
  savePromptCancel_ = PromptButton(QStringLiteral("Cancel"), CancelGlyph(), this);
  savePromptCancel_->setObjectName(QStringLiteral("SavePromptCancelButton"));
  savePromptCancel_->move(200, 70);
  savePromptLabel_ = new QLabel(QStringLiteral("Save the EDS File ?"), this);
  savePromptLabel_->setObjectName(QStringLiteral("SavePromptLabel"));
  savePromptLabel_->move(100, 25);
  for (QWidget* w : {static_cast<QWidget*>(savePromptOk_), static_cast<QWidget*>(savePromptCancel_),
                     static_cast<QWidget*>(savePromptLabel_)}) {
    w->show();
  }
  connect(savePromptOk_, &QPushButton::clicked, this, [this] { Call(OnSavePromptOk); });
  connect(savePromptCancel_, &QPushButton::clicked, this, [this] { Call(OnSavePromptCancel); });
  setEnabled(true);
  savePromptOk_->setFocus();
}

void ProgressWindow::closeEvent(QCloseEvent* event) {
  // The handlers ignore a close the program makes itself: the read-out is no
  // longer running then, and the prompt's Cancel only closes.
  const auto& onCancel = IsSavePrompt() ? OnSavePromptCancel : OnCancelReadOut;
  if (onCancel) onCancel();
  QWidget::closeEvent(event);
}

}  // namespace corvane
