/*
 * Draws the EEPROM dialog's 32 x 32 button glyphs with QPainter. Draw gives each glyph a
 * transparent, antialiased canvas. Read and Write share the Chip drawing and differ only in the
 * Arrow's direction and colours: up and away from the chip for Read, down onto it for Write.
 * Default is a green arc with an arrowhead, and Exit is a door drawn in front of its frame.
 */
#include "eeprom/ui/eeprom_glyphs.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace corvane {
namespace {

constexpr int kSize = 32;

// The image is filled transparent so that unpainted areas stay clear. end() finishes painting
// before the image is converted.
QPixmap Draw(const std::function<void(QPainter&)>& paint) {
  QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  paint(p);
  p.end();
  return QPixmap::fromImage(image);
}

// A memory chip with pins on both long sides, in the lower part of the glyph.
void Chip(QPainter& p) {
  p.setPen(QPen(QColor(60, 60, 60), 1.5));
  for (int k = 0; k < 4; ++k) {
    // The four pins are 4.5 apart, at x = 9.5, 14, 18.5 and 23. The top pins run from y 15 to 17.5
    // and the bottom ones from 28.5 to 31, meeting the body's edges at 17.5 and 17.5 + 11.
    const double x = 9.5 + k * 4.5;
    p.drawLine(QPointF(x, 15), QPointF(x, 17.5));
    p.drawLine(QPointF(x, 28.5), QPointF(x, 31));
  }
  QLinearGradient body(0, 17, 0, 29);
  body.setColorAt(0, QColor(90, 90, 96));
  body.setColorAt(1, QColor(30, 30, 36));
  p.setBrush(body);
  p.setPen(QPen(QColor(20, 20, 24), 1));
  p.drawRoundedRect(QRectF(6.5, 17.5, 19, 11), 1.5, 1.5);
  p.setBrush(QColor(200, 200, 200));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QRectF(8.5, 19.5, 2.5, 2.5));
}

// A thick arrow along x = 16 from y1 to y2 (the head at y2).
void Arrow(QPainter& p, double y1, double y2, const QColor& fill, const QColor& edge) {
  // The shaft is 6 wide (x 13 to 19) and the head is 14 wide (x 9 to 23) and 6 long, with dir
  // flipping which way it points. For Read (14 to 1.5), the head's base sits at y 7.5 with the tip
  // at 1.5.
  const double dir = y2 > y1 ? 1 : -1;
  QPainterPath arrow;
  arrow.moveTo(13, y1);
  arrow.lineTo(19, y1);
  arrow.lineTo(19, y2 - dir * 6);
  arrow.lineTo(23, y2 - dir * 6);
  arrow.lineTo(16, y2);
  arrow.lineTo(9, y2 - dir * 6);
  arrow.lineTo(13, y2 - dir * 6);
  arrow.closeSubpath();
  p.setBrush(fill);
  p.setPen(QPen(edge, 1));
  p.drawPath(arrow);
}

}  // namespace

QPixmap EepromReadGlyph() {
  return Draw([](QPainter& p) {
    Chip(p);
    Arrow(p, 14, 1.5, QColor(70, 150, 230), QColor(20, 70, 140));
  });
}

QPixmap EepromWriteGlyph() {
  return Draw([](QPainter& p) {
    Chip(p);
    Arrow(p, 1.5, 14, QColor(240, 150, 40), QColor(150, 80, 10));
  });
}

QPixmap EepromDefaultGlyph() {
  return Draw([](QPainter& p) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(40, 140, 60), 4, Qt::SolidLine, Qt::RoundCap));
    // Qt measures angles in sixteenths of a degree. The arc starts at 100° and sweeps 290°
    // counterclockwise, leaving a 70° gap near the top where the head is drawn.
    p.drawArc(QRectF(6, 6, 20, 20), 100 * 16, 290 * 16);
    QPainterPath head;
    head.moveTo(11, 2);
    head.lineTo(19, 7.5);
    head.lineTo(11, 13);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 140, 60));
    p.drawPath(head);
  });
}

QPixmap EepromExitGlyph() {
  return Draw([](QPainter& p) {
    p.setPen(QPen(QColor(90, 60, 30), 1));
    p.setBrush(QColor(230, 220, 200));
    p.drawRect(QRectF(8.5, 3.5, 16, 26));  // the frame
    QPainterPath door;
    door.moveTo(8.5, 3.5);
    door.lineTo(18.5, 6.5);
    door.lineTo(18.5, 31.5);
    door.lineTo(8.5, 29.5);
    door.closeSubpath();
    // The gradient runs horizontally across the door's width, from x 8 to 19, darkening toward its
    // free edge.
    QLinearGradient wood(8, 0, 19, 0);
    wood.setColorAt(0, QColor(170, 110, 50));
    wood.setColorAt(1, QColor(120, 70, 30));
    p.setBrush(wood);
    p.drawPath(door);
    p.setBrush(QColor(240, 200, 80));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(15, 17, 2.5, 2.5));
  });
}

}  // namespace corvane
