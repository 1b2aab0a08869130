/*
 * Paints the whole button in one paintEvent: a gradient face, a lamp disc, the caption and a focus
 * ring. What it shows comes from hovered_, QAbstractButton's down and enabled state, and active_,
 * which only SetActive changes. The layout constants are used both by sizeHint and by the
 * painting, so the two stay in step only while both keep using them.
 */
#include "widgets/lamp_button.h"

#include "widgets/fit_text.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <utility>

namespace corvane {

namespace {

constexpr int kLampDiameter = 8;
constexpr int kLampMargin = 6;   // from the left edge to the lamp
constexpr int kTextGap = 5;      // from the lamp to the caption
constexpr int kRightMargin = 6;  // after the caption

const QColor kFaceTop(74, 160, 74);
const QColor kFaceBottom(22, 98, 28);
const QColor kFaceHoverTop(92, 182, 92);
const QColor kBorder(12, 60, 16);
const QColor kLampLit(170, 255, 40);  // lime
const QColor kLampDark(18, 70, 20);

}  // namespace

LampButton::LampButton(const QString& caption, QWidget* parent) : QAbstractButton(parent) {
  setText(caption);
  setCursor(Qt::PointingHandCursor);
  // Qt::TabFocus takes focus from the keyboard only, so clicking the button does not move focus to
  // it.
  setFocusPolicy(Qt::TabFocus);
  QFont f = font();
  f.setBold(true);
  setFont(f);
}

void LampButton::SetActive(bool active) {
  // Returning early means ActiveChanged is emitted only on a real change, and repeated calls with
  // the same value cost nothing.
  if (active_ == active) return;
  active_ = active;
  update();
  emit ActiveChanged(active_);
}

QSize LampButton::sizeHint() const {
  const QFontMetrics fm(font());
  // For example, a caption 60 pixels wide gives 6 + 8 + 5 + 60 + 6 = 85.
  const int w =
      kLampMargin + kLampDiameter + kTextGap + fm.horizontalAdvance(text()) + kRightMargin;
  return {w, qMax(26, fm.height() + 10)};
}

// Returning the full hint means layouts never size the button below its preferred width and
// height.
QSize LampButton::minimumSizeHint() const {
  return sizeHint();
}

void LampButton::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void LampButton::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void LampButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The half-pixel inset puts the 1-pixel outline on pixel centres, so it is drawn crisp and not
  // smeared over two rows.
  const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const bool down = isDown();

  // Raised face; a pressed button swaps the gradient so it looks pushed in.
  QLinearGradient g(face.topLeft(), face.bottomLeft());
  // The hover shade is used only while enabled, so a disabled button does not brighten under the
  // mouse.
  QColor top = hovered_ && isEnabled() ? kFaceHoverTop : kFaceTop;
  QColor bottom = kFaceBottom;
  if (down) std::swap(top, bottom);
  // Greying keeps each colour's hue and value and cuts only its saturation to a quarter, so a
  // disabled face still reads as faintly green.
  if (!isEnabled()) {  // greyed green
    top = QColor::fromHsv(top.hsvHue(), top.hsvSaturation() / 4, top.value());
    bottom = QColor::fromHsv(bottom.hsvHue(), bottom.hsvSaturation() / 4, bottom.value());
  }
  g.setColorAt(0.0, top);
  g.setColorAt(1.0, bottom);
  QPainterPath outline;
  outline.addRoundedRect(face, 4, 4);
  p.fillPath(outline, g);
  p.setPen(QPen(kBorder, 1));
  p.drawPath(outline);
  if (!down) {
    p.setPen(QPen(QColor(255, 255, 255, 70), 1));
    p.drawLine(face.topLeft() + QPointF(4, 1), face.topRight() + QPointF(-4, 1));
  }

  // The lamp: a small sunk disc, glowing lime when active.
  const int shift = down ? 1 : 0;
  // While the button is down, the lamp and the caption both move one pixel right and down,
  // together with the swapped gradient.
  const QPointF c(kLampMargin + kLampDiameter / 2.0 + shift, height() / 2.0 + shift);
  const qreal r = kLampDiameter / 2.0;
  // Moving the gradient's focus up and left by a third of the radius puts a bright spot on the
  // lamp's upper left.
  QRadialGradient lamp(c - QPointF(r / 3, r / 3), r * 1.4);
  const QColor base = active_ ? kLampLit : kLampDark;
  lamp.setColorAt(0.0, active_ ? QColor(240, 255, 200) : base.lighter(160));
  lamp.setColorAt(1.0, base);
  if (active_) {
    // The glow reaches 2.2 × 4 = 8.8 pixels from the centre, well past the 4-pixel lamp, and fades
    // to fully transparent at its edge.
    QRadialGradient glow(c, r * 2.2);
    glow.setColorAt(0.0, QColor(170, 255, 40, 120));
    glow.setColorAt(1.0, QColor(170, 255, 40, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(c, r * 2.2, r * 2.2);
  }
  p.setPen(QPen(QColor(0, 40, 0), 1));
  p.setBrush(lamp);
  p.drawEllipse(c, r, r);

  // Caption.
  const int textLeft = kLampMargin + kLampDiameter + kTextGap;
  // The caption starts 19 pixels in and stops 6 short of the right edge. That width is what
  // FontToFit gets as its limit.
  const QRect textRect(textLeft + shift, shift, width() - textLeft - kRightMargin, height());
  p.setPen(isEnabled() ? QColor(Qt::white) : QColor(210, 220, 210));
  p.setFont(FontToFit(font(), text(), textRect.width()));
  p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text());

  // The dotted ring sits 2 pixels inside the face, so it never covers the border.
  if (hasFocus()) {
    p.setPen(QPen(QColor(255, 255, 255, 150), 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(face.adjusted(2, 2, -2, -2), 3, 3);
  }
}

}  // namespace corvane
