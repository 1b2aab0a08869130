/*
 * A button that paints a 32-pixel glyph centred above its caption. It draws a rounded outline
 * while hovered or pressed and nudges its content one pixel while down. When disabled it fades the
 * glyph, and with focus it draws a dotted rectangle round the caption. hovered_, set by the enter
 * and leave events, decides the outline.
 */
#include "widgets/glyph_button.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

namespace corvane {

namespace {
constexpr int kGlyphSize = 32;
constexpr int kGap = 2;  // between glyph and caption
}  // namespace

GlyphButton::GlyphButton(const QString& caption, const QPixmap& glyph, QWidget* parent)
    : QAbstractButton(parent), glyph_(glyph) {
  setText(caption);
  // Strong focus lets both Tab and a click give it focus, which the key handling needs.
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
}

void GlyphButton::SetGlyph(const QPixmap& glyph) {
  glyph_ = glyph;
  update();
}

void GlyphButton::SetHandCursor(bool on) {
  if (on) {
    setCursor(Qt::PointingHandCursor);
  } else {
    unsetCursor();
  }
}

QSize GlyphButton::sizeHint() const {
  const QFontMetrics fm(font());
  // For example, a 40-pixel caption with a 16-pixel font height gives 48 by 54 (32 + 2 + 16 + 4).
  return {std::max(kGlyphSize, fm.horizontalAdvance(text())) + 8,
          kGlyphSize + kGap + fm.height() + 4};
}

void GlyphButton::enterEvent(QEnterEvent* event) {
  // Each change to hovered_ calls update, so paintEvent redraws the outline at once.
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void GlyphButton::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

// Like a dialog's default push button, Enter clicks a focused glyph button.
void GlyphButton::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    click();
    return;
  }
  // Other keys, Space among them, get QAbstractButton's own handling.
  QAbstractButton::keyPressEvent(event);
}

void GlyphButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QPalette& pal = palette();

  if ((hovered_ || isDown()) && isEnabled()) {
    // Outline only; the background stays whatever is behind the button.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(isDown() ? pal.color(QPalette::Dark) : pal.color(QPalette::Mid), 1));
    // A faint white wash, weaker while pressed than while hovered.
    p.setBrush(QColor(255, 255, 255, isDown() ? 20 : 45));
    p.drawRoundedRect(frame, 3, 3);
  }

  const QFontMetrics fm(font());
  const int shift = isDown() ? 1 : 0;
  const int contentHeight = kGlyphSize + kGap + fm.height();
  // The glyph and caption are centred as one block: a 54-pixel button with 50 pixels of content
  // starts at y = 2, or 3 while down.
  const int top = (height() - contentHeight) / 2 + shift;
  const QRect glyphRect((width() - kGlyphSize) / 2 + shift, top, kGlyphSize, kGlyphSize);
  if (!glyph_.isNull()) {
    if (isEnabled()) {
      p.drawPixmap(glyphRect, glyph_);
    } else {
      p.setOpacity(0.4);
      p.drawPixmap(glyphRect, glyph_);
      p.setOpacity(1.0);
    }
  }

  // The caption box spans the full width and moves right with the glyph while pressed.
  const QRect textRect(shift, glyphRect.bottom() + 1 + kGap, width(), fm.height());
  p.setFont(font());
  p.setPen(pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
  p.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop, text());

  if (hasFocus()) {
    const QRect bounds = fm.boundingRect(textRect, Qt::AlignHCenter | Qt::AlignTop, text());
    p.setPen(QPen(pal.color(QPalette::Highlight), 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    // The focus rectangle hugs the caption's text bounds rather than the whole button.
    p.drawRect(bounds.adjusted(-2, 0, 1, -1));
  }
}

}  // namespace corvane
