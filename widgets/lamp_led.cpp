/*
 * A clickable lamp whose look at any moment comes from checked_, flashing_ and blinkBright_, the
 * blink phase, combined in IsLampShown. blinkTimer_ flips blinkBright_ through FlashTick.
 * UpdateBlinkTimer runs that timer only while the lamp is blinking and visible, and it is called
 * whenever checked, flashing, show or hide changes. A left-button release inside the widget and
 * Space, Return or Enter all go through Click. Click does nothing when disabled; otherwise it
 * flips the lamp in Toggle mode and then emits Clicked.
 */
#include "widgets/lamp_led.h"

#include "widgets/fit_text.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace corvane {

LampLed::LampLed(const QString& caption, QWidget* parent) : QWidget(parent), caption_(caption) {
  setFocusPolicy(Qt::TabFocus);
  setAttribute(Qt::WA_Hover);
  blinkTimer_.setTimerType(Qt::CoarseTimer);
  connect(&blinkTimer_, &QTimer::timeout, this, &LampLed::FlashTick);
  // This gives the timer its interval at the default 2 Hz before anything can start it.
  SetFlashRate(flashRate_);
}

void LampLed::SetCaption(const QString& caption) {
  caption_ = caption;
  updateGeometry();
  update();
}

void LampLed::SetChecked(bool checked) {
  if (checked_ == checked) return;
  checked_ = checked;
  blinkBright_ = true;  // a lamp that comes on starts bright
  UpdateBlinkTimer();
  update();
  emit Toggled(checked_);
}

void LampLed::SetLampColor(const QColor& color) {
  lampColor_ = color;
  update();
}

void LampLed::SetLampSize(int pixels) {
  // Sizes below 4 are clamped, so SetLampSize(0) gives a 4-pixel lamp.
  lampSize_ = std::max(4, pixels);
  updateGeometry();
  update();
}

void LampLed::SetSpacing(int pixels) {
  spacing_ = std::max(0, pixels);
  updateGeometry();
  update();
}

void LampLed::SetHandCursor(bool on) {
  if (on) {
    setCursor(Qt::PointingHandCursor);
  } else {
    unsetCursor();
  }
}

void LampLed::SetFlashing(bool on) {
  if (flashing_ == on) return;
  flashing_ = on;
  blinkBright_ = true;
  UpdateBlinkTimer();
  update();
}

void LampLed::SetFlashRate(double hertz) {
  if (!(hertz > 0.0)) return;  // also rejects NaN
  // Each timer tick is half a cycle. At 2 Hz that is 500 / 2 = 250 ms; at 5000 Hz, 0.1 rounds to 0
  // and the clamp makes it 1 ms.
  flashRate_ = hertz;
  // One cycle is a bright and a dark half.
  blinkTimer_.setInterval(std::max(1, static_cast<int>(std::lround(500.0 / hertz))));
}

void LampLed::FlashTick() {
  // A tick that arrives after blinking has stopped leaves the phase as it is.
  if (!IsBlinking()) return;
  blinkBright_ = !blinkBright_;
  update();
}

void LampLed::UpdateBlinkTimer() {
  // Only a visible, lit, flashing lamp needs the timer.
  if (IsBlinking() && isVisible()) {
    // An already running timer is not restarted, so the current half-period is not cut short.
    if (!blinkTimer_.isActive()) blinkTimer_.start();
  } else {
    blinkTimer_.stop();
    // Whenever the timer stops, the phase goes back to bright, so the next blink starts lit.
    blinkBright_ = true;
  }
}

QSize LampLed::sizeHint() const {
  const QFontMetrics fm(font());
  // An empty caption adds neither text width nor the spacing.
  const int textWidth = caption_.isEmpty() ? 0 : spacing_ + fm.horizontalAdvance(caption_);
  // With the default 13-pixel lamp and a 16-pixel font height, the height is max(13, 16) + 2 = 18.
  return {lampSize_ + textWidth + 2, std::max(lampSize_, fm.height()) + 2};
}

void LampLed::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);

  // The lamp shrinks to fit a short widget, using the height less 2 pixels, and otherwise keeps
  // lampSize_.
  const qreal d = std::min<qreal>(lampSize_, height() - 2);
  const QRectF lamp(1, (height() - d) / 2.0, d, d);
  const QColor lit = lampColor_;
  const bool shown = IsLampShown();

  // Bezel, then the glass: a bright lamp has a hot centre, a dark one keeps a
  // faint tint of its colour so the user can tell which lamp is which.
  QLinearGradient bezel(lamp.topLeft(), lamp.bottomRight());
  bezel.setColorAt(0.0, QColor(90, 90, 90));
  bezel.setColorAt(1.0, QColor(230, 230, 230));
  p.setPen(Qt::NoPen);
  p.setBrush(bezel);
  p.drawEllipse(lamp);

  // The glass is inset by a tenth of the diameter on every side, leaving the bezel as a ring; with
  // d = 13 that ring is 1.3 pixels wide.
  const QRectF glass = lamp.adjusted(d * 0.1, d * 0.1, -d * 0.1, -d * 0.1);
  QRadialGradient g(glass.center() - QPointF(glass.width() / 5, glass.height() / 5),
                    glass.width() * 0.75);
  if (shown) {
    g.setColorAt(0.0, lit.lighter(175));
    g.setColorAt(0.5, lit);
    g.setColorAt(1.0, lit.darker(140));
  } else {
    // darker(350) keeps a dim trace of the lamp's own colour, so unlit lamps of different colours
    // still differ.
    const QColor dark = lit.darker(350);
    g.setColorAt(0.0, dark.lighter(180));
    g.setColorAt(1.0, dark);
  }
  p.setBrush(g);
  p.setPen(QPen(QColor(40, 40, 40), 1));
  p.drawEllipse(glass);

  // Glint on the glass.
  const QRectF shine(glass.left() + glass.width() * 0.22, glass.top() + glass.height() * 0.12,
                     glass.width() * 0.4, glass.height() * 0.28);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, shown ? 150 : 70));
  p.drawEllipse(shine);

  if (!caption_.isEmpty()) {
    // The caption takes all the space from the lamp's right edge plus the spacing to the widget's
    // right edge.
    const QRectF text(lamp.right() + spacing_, 0, width() - lamp.right() - spacing_, height());
    p.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.setFont(FontToFit(font(), caption_, static_cast<int>(text.width()) - 1));
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, caption_);
    if (hasFocus()) {
      // The focus box follows the drawn text's bounding rectangle, widened by 2 pixels on the left
      // and right.
      const QRectF bounds = p.boundingRect(text, Qt::AlignVCenter | Qt::AlignLeft, caption_);
      p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
      p.setBrush(Qt::NoBrush);
      p.drawRect(bounds.adjusted(-2, 0, 2, 0));
    }
  }
}

void LampLed::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    // Recording the press means a release counts only when the press also began on this widget.
    pressed_ = true;
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void LampLed::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && pressed_) {
    pressed_ = false;
    event->accept();
    // A press dragged off the lamp before release is no click.
    if (rect().contains(event->position().toPoint())) Click();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void LampLed::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
      event->key() == Qt::Key_Enter) {
    event->accept();
    Click();
    return;
  }
  QWidget::keyPressEvent(event);
}

void LampLed::Click() {
  if (!isEnabled()) return;
  // In Indicator mode a click changes no state, and the owner decides what Clicked means.
  if (mode_ == Mode::Toggle) SetChecked(!checked_);
  emit Clicked();
}

void LampLed::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Both show and hide go through UpdateBlinkTimer, so a hidden lamp leaves no timer running.
  UpdateBlinkTimer();
}

void LampLed::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  UpdateBlinkTimer();
}

void LampLed::changeEvent(QEvent* event) {
  // A font change alters sizeHint's text metrics, so the layout is asked to recompute.
  if (event->type() == QEvent::FontChange) updateGeometry();
  QWidget::changeEvent(event);
}

}  // namespace corvane
