/*
 * Draws the three small pictures of the EDS windows with QPainter on transparent images and
 * returns each as a QPixmap. Each function makes its own canvas and painter, paints in a fixed
 * order so later shapes cover earlier ones, and ends the painter before converting.
 */
#include "eds/ui/eds_pictures.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace corvane {

namespace {

QImage Canvas(int width, int height) {
  // Premultiplied ARGB filled transparent, so every pixel left unpainted shows the cell behind it.
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

}  // namespace

QPixmap PadlockPicture() {
  QImage image = Canvas(13, 15);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // Shackle, then the body over its ends.
  p.setPen(QPen(QColor(90, 90, 96), 1.6));
  p.setBrush(Qt::NoBrush);
  QPainterPath shackle;
  shackle.moveTo(3.5, 7.0);
  shackle.lineTo(3.5, 4.5);
  // The arc starts at 180 degrees, the rect's left edge at (3.5, 4.5), and sweeps -180 over the
  // top to (9.5, 4.5), so both straight legs meet it.
  shackle.arcTo(QRectF(3.5, 1.0, 6.0, 7.0), 180, -180);
  shackle.lineTo(9.5, 7.0);
  p.drawPath(shackle);
  QLinearGradient body(0, 6, 0, 15);
  body.setColorAt(0.0, QColor(250, 214, 92));
  body.setColorAt(1.0, QColor(196, 142, 24));
  p.setBrush(body);
  p.setPen(QPen(QColor(120, 84, 10), 1.0));
  p.drawRoundedRect(QRectF(1.0, 6.5, 11.0, 8.0), 1.5, 1.5);
  // Keyhole.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(70, 48, 6));
  p.drawEllipse(QRectF(5.3, 8.6, 2.4, 2.4));
  p.drawRect(QRectF(6.0, 10.0, 1.0, 2.6));
  // Ended first so all painting is finished on the image before it is copied into the pixmap.
  p.end();
  return QPixmap::fromImage(image);
}

QPixmap ScalesPicture() {
  QImage image = Canvas(16, 16);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor metal(60, 72, 110);
  p.setPen(QPen(metal, 1.2));
  // Post, beam and foot.
  p.drawLine(QPointF(8, 2), QPointF(8, 13.5));
  p.drawLine(QPointF(2, 4), QPointF(14, 4));
  p.drawLine(QPointF(4.5, 14.5), QPointF(11.5, 14.5));
  // Strings down to the pans.
  p.drawLine(QPointF(2.5, 4), QPointF(1, 9));
  p.drawLine(QPointF(2.5, 4), QPointF(4.5, 9));
  p.drawLine(QPointF(13.5, 4), QPointF(12, 9));
  p.drawLine(QPointF(13.5, 4), QPointF(15, 9));
  p.setBrush(QColor(214, 170, 60));
  p.setPen(QPen(QColor(140, 100, 20), 0.8));
  // Angles are in sixteenths of a degree: start 180, span 180 keeps the lower half, a bowl whose
  // flat top at y 9 meets the strings.
  p.drawChord(QRectF(0.5, 6.5, 4.5, 5), 180 * 16, 180 * 16);
  p.drawChord(QRectF(11.0, 6.5, 4.5, 5), 180 * 16, 180 * 16);
  p.setBrush(metal);
  p.setPen(Qt::NoPen);
  p.drawEllipse(QRectF(6.8, 1.0, 2.4, 2.4));
  p.end();
  return QPixmap::fromImage(image);
}

QPixmap UpdateGlyph() {
  QImage image = Canvas(32, 32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // Two arrows chasing each other round a circle: write the values back.
  const QColor blue(30, 96, 190);
  p.setPen(QPen(blue, 3.2, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  const QRectF ring(6, 6, 20, 20);
  // Arcs from 20 to 160 and 200 to 340 degrees leave gaps at the ring's left and right for the
  // heads.
  p.drawArc(ring, 20 * 16, 140 * 16);
  p.drawArc(ring, 200 * 16, 140 * 16);
  p.setPen(Qt::NoPen);
  p.setBrush(blue);
  // Left head points down, right head up, so both arrows turn counter-clockwise.
  const QPointF heads[2][3] = {{{4.0, 13.0}, {11.5, 13.0}, {7.5, 19.0}},
                               {{28.0, 19.0}, {20.5, 19.0}, {24.5, 13.0}}};
  for (const auto& head : heads) p.drawPolygon(head, 3);
  p.end();
  return QPixmap::fromImage(image);
}

}  // namespace corvane
