/*
 * Draws the OK and Cancel glyphs at run time, so no picture file is needed. Each public function
 * builds its mark as a painter path in 32-pixel coordinates. It hands that path and a five-colour
 * set to Badge, which paints a shadowed round badge and strokes the mark twice over it.
 */
#include "widgets/glyphs.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace corvane {

namespace {

constexpr int kGlyphSize = 32;

struct BadgeColours {
  QColor light, middle, dark, edge, markEdge;
};

// A round badge with a soft shadow and a white mark with a dark edge, so the
// mark reads on light and dark backgrounds.
QPixmap Badge(const BadgeColours& colours, const QPainterPath& mark) {
  QImage image(kGlyphSize, kGlyphSize, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);

  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 45));
  // The shadow disc spans 3 to 30 across and 4.5 to 31.5 down, against the badge's 2.5 to 28.5
  // both ways, so it shows mostly below and to the right of the badge.
  p.drawEllipse(QRectF(3, 4.5, 27, 27));
  QRadialGradient badge(QPointF(12, 10), 20);
  badge.setColorAt(0.0, colours.light);
  badge.setColorAt(0.6, colours.middle);
  badge.setColorAt(1.0, colours.dark);
  p.setBrush(badge);
  p.setPen(QPen(colours.edge, 1));
  p.drawEllipse(QRectF(2.5, 2.5, 26, 26));

  p.setBrush(Qt::NoBrush);
  // The dark stroke is 5 pixels wide and the white one drawn over it is 3, which leaves a 1-pixel
  // dark rim on each side of the mark.
  p.setPen(QPen(colours.markEdge, 5.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(mark);
  p.setPen(QPen(Qt::white, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(mark);
  p.end();
  return QPixmap::fromImage(image);
}

}  // namespace

QPixmap OkGlyph() {
  QPainterPath tick;
  tick.moveTo(8.5, 16.0);
  tick.lineTo(13.5, 21.0);
  tick.lineTo(23.0, 10.0);
  return Badge({QColor(142, 222, 120), QColor(46, 160, 56), QColor(20, 110, 34), QColor(16, 86, 26),
                QColor(10, 70, 20)},
               tick);
}

QPixmap CancelGlyph() {
  QPainterPath cross;
  // The second moveTo starts a separate stroke, so each arm of the cross ends in its own round
  // caps rather than being joined to the other.
  cross.moveTo(10.5, 10.5);
  cross.lineTo(20.5, 20.5);
  cross.moveTo(20.5, 10.5);
  cross.lineTo(10.5, 20.5);
  return Badge({QColor(246, 140, 130), QColor(204, 44, 36), QColor(140, 16, 12),
                QColor(110, 12, 10), QColor(90, 8, 6)},
               cross);
}

}  // namespace corvane
