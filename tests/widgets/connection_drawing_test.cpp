/*
 * Tests the connection drawing widget: with its built-in JPEG it shows a 355 by 217 picture and no
 * error; given only the first 300 bytes, it keeps that size, names the error in its tooltip and
 * paints a fallback panel.
 */
#include "widgets/connection_drawing.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(ConnectionDrawing, ShowsTheBuiltInDrawing) {
  ConnectionDrawing drawing;
  EXPECT_TRUE(drawing.HasPicture()) << drawing.ErrorText().toStdString();
  EXPECT_TRUE(drawing.ErrorText().isEmpty());
  EXPECT_EQ(drawing.Picture().size(), QSize(355, 217));
  EXPECT_EQ(drawing.size(), QSize(355, 217));
}

TEST(ConnectionDrawing, BrokenPictureFallsBackToAPanelWithTheReason) {
  const QByteArray truncated = ConnectionDrawingJpeg().left(300);
  ConnectionDrawing drawing(truncated);
  EXPECT_FALSE(drawing.HasPicture());
  EXPECT_FALSE(drawing.ErrorText().isEmpty());
  EXPECT_TRUE(drawing.toolTip().contains(QStringLiteral("could not be shown")));
  EXPECT_TRUE(drawing.toolTip().contains(drawing.ErrorText()));
  EXPECT_EQ(drawing.size(), QSize(355, 217));  // keeps its place in the layout

  // The panel is painted, not left empty: more than one colour in it.
  const QImage shot = drawing.grab().toImage();
  ASSERT_FALSE(shot.isNull());
  const QRgb corner = shot.pixel(0, 0);
  bool varied = false;
  // Samples every third pixel in both directions and stops at the first one that differs from the
  // top-left corner.
  for (int y = 0; y < shot.height() && !varied; y += 3) {
    for (int x = 0; x < shot.width() && !varied; x += 3) varied = shot.pixel(x, y) != corner;
  }
  EXPECT_TRUE(varied);
}

}  // namespace
}  // namespace corvane
