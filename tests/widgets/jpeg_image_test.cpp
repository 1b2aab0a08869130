/*
 * Tests DecodeJpeg on the committed connection drawing and on small JPEGs encoded during the test.
 * The checks cover the real picture's size, colour channel and row order, and greyscale output.
 * Every broken input must give an error value with a non-empty reason and a null image. A failed
 * decode must not stop the next one from working.
 */
#include "widgets/jpeg_image.h"

#include <QFile>

#include <gtest/gtest.h>

#include "tests/widgets/jpeg_test_fixtures.h"
#include "widgets/connection_drawing.h"

namespace corvane {
namespace {

// Reads the asset from the source tree. An empty array means the file could not be opened, and
// each test turns that into an assertion failure.
QByteArray AssetBytes() {
  QFile file(QStringLiteral(CORVANE_SOURCE_DIR "/assets/connection_drawing.jpg"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// 16 x 8: left half red, right half blue; channel order mistakes show at once.
QByteArray RedBlueJpeg() {
  // Three bytes per pixel in R, G, B order, with rows top to bottom, so pixel (x, y) starts at
  // byte (y*16 + x)*3, for 384 bytes in all.
  std::vector<unsigned char> pixels;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) {
      const bool red = x < 8;
      pixels.insert(pixels.end(), {static_cast<unsigned char>(red ? 255 : 0), 0,
                                   static_cast<unsigned char>(red ? 0 : 255)});
    }
  }
  return fakes::EncodeJpeg(pixels, 16, 8, 3);
}

TEST(DecodeJpeg, TheConnectionDrawingDecodesAt355x217) {
  const QByteArray file = AssetBytes();
  ASSERT_FALSE(file.isEmpty()) << "assets/connection_drawing.jpg missing";
  // The program carries the committed file, byte for byte.
  EXPECT_EQ(ConnectionDrawingJpeg(), file);

  // Decodes the file on disk, which the line above has shown to be byte-identical to the built-in
  // resource.
  const JpegDecodeResult result = DecodeJpeg(file);
  ASSERT_TRUE(result.Ok()) << result.Error.toStdString();
  EXPECT_EQ(result.Image.size(), QSize(355, 217));
}

TEST(DecodeJpeg, KeepsColourChannelsAndRowsInPlace) {
  const JpegDecodeResult result = DecodeJpeg(RedBlueJpeg());
  ASSERT_TRUE(result.Ok()) << result.Error.toStdString();
  ASSERT_EQ(result.Image.size(), QSize(16, 8));
  // Rows 0 and 7 catch a flipped picture, and a red/blue swap fails every check. Columns 2 and 13
  // lie well inside each half, away from the blur at the colour edge at x = 8. The 230 and 25
  // bounds leave room for JPEG loss even at quality 100.
  for (int y : {0, 7}) {
    const QColor left = result.Image.pixelColor(2, y);
    const QColor right = result.Image.pixelColor(13, y);
    EXPECT_GT(left.red(), 230) << y;
    EXPECT_LT(left.blue(), 25) << y;
    EXPECT_LT(right.red(), 25) << y;
    EXPECT_GT(right.blue(), 230) << y;
  }
}

TEST(DecodeJpeg, GreyPictureStaysGrey) {
  std::vector<unsigned char> pixels(8 * 8);
  // Columns 0 to 3 hold 40 and columns 4 to 7 hold 200, so pixel (1, 3) is dark and (6, 3) is
  // light.
  for (int i = 0; i < 64; ++i) pixels[i] = (i % 8) < 4 ? 40 : 200;
  const JpegDecodeResult result = DecodeJpeg(fakes::EncodeJpeg(pixels, 8, 8, 1));
  ASSERT_TRUE(result.Ok()) << result.Error.toStdString();
  const QColor dark = result.Image.pixelColor(1, 3);
  const QColor light = result.Image.pixelColor(6, 3);
  EXPECT_NEAR(dark.red(), 40, 6);
  // Equal red and blue show the grey value was copied into each channel rather than tinted.
  EXPECT_EQ(dark.red(), dark.blue());
  EXPECT_NEAR(light.green(), 200, 6);
}

// Every broken input must come back as an error value: no exit(), no crash,
// no half-grey picture passed off as good.
TEST(DecodeJpeg, BrokenDataIsAnErrorWithAReason) {
  const QByteArray good = AssetBytes();
  ASSERT_FALSE(good.isEmpty());
  // Only the PNG signature and the start of its header chunk, which is enough to be clearly not a
  // JPEG.
  const QByteArray png = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452");
  const std::vector<unsigned char> cmykPixels(8 * 8 * 4, 128);

  struct Case {
    const char* name;
    QByteArray bytes;
  };
  const Case cases[] = {
      {"empty", QByteArray()},
      {"not a JPEG", png},
      {"start marker only", good.left(2)},
      {"cut inside the header", good.left(40)},
      {"cut after the header", good.left(good.size() / 8)},
      {"cut in the last rows", good.left(good.size() - 200)},
      {"missing end marker", good.left(good.size() - 2)},
      {"CMYK, not convertible", fakes::EncodeJpeg(cmykPixels, 8, 8, 4)},
  };
  for (const Case& c : cases) {
    const JpegDecodeResult result = DecodeJpeg(c.bytes);
    EXPECT_FALSE(result.Ok()) << c.name;
    // A failure must hand back no picture at all, not a partly decoded one.
    EXPECT_TRUE(result.Image.isNull()) << c.name;
    EXPECT_FALSE(result.Error.trimmed().isEmpty()) << c.name;
  }
}

TEST(DecodeJpeg, DecoderIsReusableAfterAFailure) {
  const QByteArray good = AssetBytes();
  // Half a file fails first, then the whole file must decode, so a failure leaves nothing behind
  // that breaks the next call.
  ASSERT_FALSE(DecodeJpeg(good.left(good.size() / 2)).Ok());
  EXPECT_TRUE(DecodeJpeg(good).Ok());
}

}  // namespace
}  // namespace corvane
