/*
 * Reads the cabling drawing's JPEG from the Qt resources, decodes it with DecodeJpeg and shows it
 * in a widget fixed at 355 by 217. Load sets picture_, error_ and the tool tip together, so a
 * shown picture always goes with an empty error. When decoding fails, or the resource is empty,
 * paintEvent draws a sunken panel with a bold heading and the reason, centred as a block.
 */
#include "widgets/connection_drawing.h"

#include <QFile>
#include <QPainter>
#include <QtGlobal>

#include <algorithm>

#include "widgets/jpeg_image.h"

// The resource lives in a static library; this reference keeps the linker
// from dropping it. Q_INIT_RESOURCE must be used outside any namespace.
static void InitWidgetResources() {
  // Registers the resource file named widgets, which ConnectionDrawingJpeg does before each read.
  Q_INIT_RESOURCE(widgets);
}

namespace corvane {

namespace {
const char* const kResourcePath = ":/corvane/connection_drawing.jpg";
}

QByteArray ConnectionDrawingJpeg() {
  InitWidgetResources();
  QFile file(QString::fromLatin1(kResourcePath));
  // Returns empty on failure, which the constructor treats as a missing picture.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

ConnectionDrawing::ConnectionDrawing(QWidget* parent) : QWidget(parent) {
  const QByteArray bytes = ConnectionDrawingJpeg();
  // An empty resource is not decoded and gets its own reason instead of the decoder's.
  if (bytes.isEmpty()) {
    error_ = QStringLiteral("the picture is missing from the program's resources");
  } else {
    Load(bytes);
  }
  // The size stays fixed whatever the picture measures; paintEvent scales pictures of other sizes.
  setFixedSize(kWidth, kHeight);
}

ConnectionDrawing::ConnectionDrawing(const QByteArray& jpeg, QWidget* parent) : QWidget(parent) {
  Load(jpeg);
  setFixedSize(kWidth, kHeight);
}

void ConnectionDrawing::Load(const QByteArray& jpeg) {
  JpegDecodeResult result = DecodeJpeg(jpeg);
  if (result.Ok()) {
    picture_ = result.Image;
    // Clearing the error keeps ErrorText empty exactly while a picture is shown.
    error_.clear();
    setToolTip(
        QStringLiteral("Drive jack (RJ11/RJ45) - RS-485 converter - serial or USB port of the PC"));
  } else {
    // Drops any earlier picture, so a failed load never leaves an old drawing on screen.
    picture_ = QImage();
    error_ = result.Error;
    setToolTip(QStringLiteral("The connection drawing could not be shown: %1").arg(error_));
  }
}

void ConnectionDrawing::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (HasPicture()) {
    // Drawn at its own size; a picture of another size is scaled to fit.
    if (picture_.size() == size()) {
      p.drawImage(0, 0, picture_);
    } else {
      p.setRenderHint(QPainter::SmoothPixmapTransform);
      // Worked example: a 710 by 434 picture halves to 355 by 217 and is drawn at (0, 0). A 400 by
      // 400 picture becomes 217 by 217 and is drawn at x = (355 - 217) / 2 = 69.
      const QImage scaled = picture_.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
      p.drawImage((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled);
    }
    return;
  }

  // Fallback: a sunken frame with the reason, so a broken picture is visible
  // as such rather than as an empty space.
  const QPalette& pal = palette();
  p.fillRect(rect(), pal.color(QPalette::Base));
  p.setPen(pal.color(QPalette::Dark));
  // A dark outline round the whole rectangle, with light lines one pixel inside the bottom and
  // right edges, gives the sunken look.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  p.setPen(pal.color(QPalette::Light));
  p.drawLine(1, height() - 2, width() - 2, height() - 2);
  p.drawLine(width() - 2, 1, width() - 2, height() - 2);

  QFont heading = font();
  heading.setBold(true);
  p.setFont(heading);
  p.setPen(pal.color(QPalette::Text));
  const QRect inner = rect().adjusted(16, 16, -16, -16);
  const QString title = QStringLiteral("The connection drawing could not be shown.");
  // The title and reason heights are measured before drawing, so the title, an 8-pixel gap and the
  // reason can be centred as one block.
  const QRect titleRect = p.boundingRect(inner, Qt::AlignHCenter | Qt::TextWordWrap, title);
  const QFont body = font();
  const QFontMetrics bodyMetrics(body);
  const QRect reasonBounds =
      bodyMetrics.boundingRect(inner, Qt::AlignHCenter | Qt::TextWordWrap, error_);
  const int total = titleRect.height() + 8 + reasonBounds.height();
  // With the fixed size, inner is 185 high. A 16-pixel title and a 30-pixel reason give total 54
  // and top 16 + 65 = 81. A block taller than inner is pinned to its top.
  const int top = inner.top() + std::max(0, (inner.height() - total) / 2);
  p.drawText(QRect(inner.left(), top, inner.width(), titleRect.height()),
             Qt::AlignHCenter | Qt::TextWordWrap, title);
  p.setFont(body);
  p.setPen(pal.color(QPalette::Disabled, QPalette::Text).darker(130));
  // The reason's box runs down to the bottom of inner, so text longer than that is clipped there.
  p.drawText(QRect(inner.left(), top + titleRect.height() + 8, inner.width(),
                   inner.bottom() - top - titleRect.height() - 8),
             Qt::AlignHCenter | Qt::TextWordWrap, error_);
}

}  // namespace corvane
