/*
 * Draws the text twice, first a highlight copy moved by offset_ and then the text colour over it,
 * on a widget that paints no background of its own. Setters for the text and the offset also call
 * updateGeometry, because both feed sizeHint. Setters for colours and alignment only repaint.
 */
#include "widgets/label_3d.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace corvane {

Label3D::Label3D(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
  // Nothing of its own behind the text: whatever is under it shows through.
  setAttribute(Qt::WA_TranslucentBackground);
  // Mouse events go to whatever lies beneath, so a label laid over another widget does not take
  // its clicks.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAutoFillBackground(false);
}

void Label3D::SetText(const QString& text) {
  text_ = text;
  updateGeometry();
  update();
}

void Label3D::SetTextColor(const QColor& color) {
  textColor_ = color;
  update();
}

void Label3D::SetHighlightColor(const QColor& color) {
  highlightColor_ = color;
  update();
}

void Label3D::SetHighlightOffset(const QPoint& offset) {
  offset_ = offset;
  updateGeometry();
  update();
}

void Label3D::SetAlignment(Qt::Alignment alignment) {
  alignment_ = alignment;
  update();
}

QSize Label3D::sizeHint() const {
  const QFontMetrics fm(font());
  return {fm.horizontalAdvance(text_) + std::abs(offset_.x()) + 2,
          fm.height() + std::abs(offset_.y())};
}

void Label3D::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setFont(font());
  // Keep both copies inside the widget whichever way the offset points.
  const QRect area = rect().adjusted(std::max(0, -offset_.x()), std::max(0, -offset_.y()),
                                     -std::max(0, offset_.x()), -std::max(0, offset_.y()));
  if (!offset_.isNull()) {
    p.setPen(highlightColor_);
    p.drawText(area.translated(offset_), static_cast<int>(alignment_), text_);
  }
  p.setPen(textColor_);
  p.drawText(area, static_cast<int>(alignment_), text_);
}

}  // namespace corvane
