/*
 * Paints two 32-pixel button glyphs into transparent premultiplied ARGB images: a green badge with
 * a tick and a red badge with a cross. Both are built in the same order: a translucent shadow
 * disc, then a radially shaded disc with a dark outline, then the mark stroked twice, a wide dark
 * pen under a narrower white one.
 */
#include "app/widgets/glyphs.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace corvane {

QPixmap OkGlyph() {
  constexpr int kSize = 32;
  QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);

  // Badge with a soft shadow below it.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 45));
  // The shadow is 27 wide from (3, 4.5), while the badge is 26 wide from (2.5, 2.5), so the shadow
  // shows below and to the right of it.
  p.drawEllipse(QRectF(3, 4.5, 27, 27));
  // The gradient's centre (12, 10) lies up and left of the badge's centre (15.5, 15.5), so the
  // light colour falls as a highlight near the upper left.
  QRadialGradient badge(QPointF(12, 10), 20);
  badge.setColorAt(0.0, QColor(142, 222, 120));
  badge.setColorAt(0.6, QColor(46, 160, 56));
  badge.setColorAt(1.0, QColor(20, 110, 34));
  p.setBrush(badge);
  p.setPen(QPen(QColor(16, 86, 26), 1));
  p.drawEllipse(QRectF(2.5, 2.5, 26, 26));

  // The tick, white with a dark edge so it reads on light and dark backgrounds.
  QPainterPath tick;
  tick.moveTo(8.5, 16.0);
  tick.lineTo(13.5, 21.0);
  tick.lineTo(23.0, 10.0);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(10, 70, 20), 5.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(tick);
  p.setPen(QPen(Qt::white, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(tick);
  p.end();
  return QPixmap::fromImage(image);
}

QPixmap CancelGlyph() {
  constexpr int kSize = 32;
  QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);

  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 45));
  p.drawEllipse(QRectF(3, 4.5, 27, 27));
  QRadialGradient badge(QPointF(12, 10), 20);
  badge.setColorAt(0.0, QColor(246, 140, 130));
  badge.setColorAt(0.6, QColor(204, 44, 36));
  badge.setColorAt(1.0, QColor(140, 16, 12));
  p.setBrush(badge);
  p.setPen(QPen(QColor(110, 12, 10), 1));
  p.drawEllipse(QRectF(2.5, 2.5, 26, 26));

  // Two subpaths: the second moveTo starts the other stroke without joining it to the first.
  QPainterPath cross;
  cross.moveTo(10.5, 10.5);
  cross.lineTo(20.5, 20.5);
  cross.moveTo(20.5, 10.5);
  cross.lineTo(10.5, 20.5);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(90, 8, 6), 5.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(cross);
  p.setPen(QPen(Qt::white, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(cross);
  p.end();
  return QPixmap::fromImage(image);
}

}  // namespace corvane
