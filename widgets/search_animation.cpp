/*
 * Animates a magnifier sweeping across seven sheets. While Play has the timer running, timer_
 * advances frame_ through 0 to 47 every 60 ms. paintEvent works out every position from frame_ and
 * the current size, so no other state is kept. Stop freezes the current frame and does not reset
 * it. One sweep lasts 48 × 60 = 2880 ms and then starts again.
 */
#include "widgets/search_animation.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace corvane {
namespace {

constexpr int kFrames = 48;
constexpr int kFrameMs = 60;
constexpr int kSheets = 7;

}  // namespace

SearchAnimation::SearchAnimation(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ProgressAnimation"));
  resize(sizeHint());
  timer_.setInterval(kFrameMs);
  connect(&timer_, &QTimer::timeout, this, [this] {
    // After frame 47 the count wraps to 0, so the lens jumps back to the first sheet.
    frame_ = (frame_ + 1) % kFrames;
    update();
  });
}

void SearchAnimation::Play() {
  timer_.start();
}

void SearchAnimation::Stop() {
  timer_.stop();
}

void SearchAnimation::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal h = height();
  const qreal sheetW = h * 0.62;
  // The sheets are spaced so the first starts at x = 2 and the last ends 2 pixels from the right.
  // At 260 × 26, sheetW is 16.12 and step is (260 − 16.12 − 4) / 6 ≈ 39.98.
  const qreal step = (width() - sheetW - 4) / (kSheets - 1);

  // The sheets: the ones the magnifier has passed are ticked off in green.
  const qreal sweep = static_cast<qreal>(frame_) / (kFrames - 1);
  // The lens runs from the first sheet's centre at frame 0 to the last sheet's centre at frame 47,
  // where sweep reaches 1.
  const qreal lensX = 2 + sweep * (width() - sheetW - 4) + sheetW / 2;
  for (int k = 0; k < kSheets; ++k) {
    const QRectF sheet(2 + k * step, 2, sheetW, h - 4);
    // A sheet counts as read only once its centre lies strictly left of the lens, so at frame 0 no
    // sheet is read.
    const bool read = sheet.center().x() < lensX;
    p.setPen(QPen(QColor(90, 100, 120), 1));
    p.setBrush(read ? QColor(226, 244, 222) : QColor(250, 250, 246));
    QPainterPath page;
    const qreal fold = sheetW * 0.3;
    page.moveTo(sheet.topLeft());
    page.lineTo(sheet.right() - fold, sheet.top());
    page.lineTo(sheet.right(), sheet.top() + fold);
    page.lineTo(sheet.bottomRight());
    page.lineTo(sheet.bottomLeft());
    page.closeSubpath();
    p.drawPath(page);
    p.setPen(QPen(read ? QColor(60, 150, 70) : QColor(170, 176, 190), 1));
    // Text lines are drawn every 3 pixels, starting below the folded corner.
    for (qreal y = sheet.top() + fold + 2; y < sheet.bottom() - 2; y += 3) {
      p.drawLine(QPointF(sheet.left() + 2, y), QPointF(sheet.right() - 2, y));
    }
  }

  // The magnifier, bobbing a little as it moves.
  const qreal r = h * 0.3;
  // The sine term makes the lens bob up to 1.5 pixels above and below its track.
  const QPointF centre(lensX, h * 0.42 + std::sin(frame_ * 0.7) * 1.5);
  p.setPen(QPen(QColor(70, 50, 30), 3, Qt::SolidLine, Qt::RoundCap));
  // The handle runs diagonally down and right, from 0.7 to 1.5 radii out from the lens centre.
  p.drawLine(centre + QPointF(r * 0.7, r * 0.7), centre + QPointF(r * 1.5, r * 1.5));
  p.setPen(QPen(QColor(40, 60, 110), 2));
  p.setBrush(QColor(180, 210, 255, 120));
  p.drawEllipse(centre, r, r);
}

}  // namespace corvane
