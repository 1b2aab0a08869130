/*
 * Tests how the param cell delegate paints Params table cells: alternating row backgrounds, blue
 * text on even rows, the text inset, and whether the picture columns draw anything for given
 * descriptor and decimal-place values. The fixture builds a table with four parameter entries
 * behind a read-only model. Each cell is painted alone into an image filled with magenta.
 */
#include "eds/ui/param_cell_delegate.h"

#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>

#include <gtest/gtest.h>

#include "app/eds_table_model.h"
#include "eds/eds_document.h"

namespace corvane {
namespace {

constexpr int kCellWidth = 40;
constexpr int kCellHeight = 24;

class ParamCellDelegateTest : public ::testing::Test {
 protected:
  ParamCellDelegateTest() : model(document.ParamTable, EdsTableModel::Editing::ReadOnly) {
    // Five rows are the heading plus four data rows; entry n takes the nth descriptor and scale
    // below.
    document.ParamTable.SetRowCount(5);
    const char* descriptors[] = {"0x74", "0x64", "0x30", "0x20"};
    // The scales cover one, zero, three and empty, each with its own expectation in the picture
    // test.
    const char* scales[] = {"1", "0", "3", ""};
    for (int n = 1; n <= 4; ++n) {
      WriteParameterEntry(document.ParamTable, n,
                          {ParamKeyword(static_cast<std::uint32_t>(n)), "", descriptors[n - 1], "",
                           "", "", "", "", scales[n - 1], "", ""});
    }
  }

  // The cell of table (column, row) painted alone.
  QImage Paint(int tableColumn, int tableRow) {
    QImage image(kCellWidth, kCellHeight, QImage::Format_ARGB32);
    // Magenta marks pixels the delegate never touched, so a painted background shows by replacing
    // it.
    image.fill(Qt::magenta);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, kCellWidth, kCellHeight);
    // Table coordinates are shifted by one because the table's heading row and column become
    // headers, so model (0, 0) is table (1, 1).
    delegate.paint(&painter, option, model.index(tableRow - 1, tableColumn - 1));
    painter.end();
    return image;
  }

  // True only if every pixel equals the colour, so any drawn mark makes it false.
  static bool OnlyColour(const QImage& image, QColor colour) {
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (image.pixelColor(x, y) != colour) return false;
      }
    }
    return true;
  }

  EdsDocument document;
  EdsTableModel model;
  ParamCellDelegate delegate;
};

TEST_F(ParamCellDelegateTest, RowsAlternateAndEvenRowsHaveBlueText) {
  const QImage odd = Paint(ParamColumn::Attribute, 1);
  const QImage even = Paint(ParamColumn::Attribute, 2);
  // The bottom-right pixel is sampled for the background, away from the text that starts near the
  // top left.
  EXPECT_EQ(odd.pixelColor(kCellWidth - 1, kCellHeight - 1), ParamCellDelegate::Background(1));
  EXPECT_EQ(even.pixelColor(kCellWidth - 1, kCellHeight - 1), ParamCellDelegate::Background(2));
  EXPECT_NE(ParamCellDelegate::Background(1), ParamCellDelegate::Background(2));
  // Row 0 gets the same background as row 2, so the colour follows the row's parity.
  EXPECT_EQ(ParamCellDelegate::Background(0), ParamCellDelegate::Background(2));

  // The text starts 3 pixels in and 2 down: nothing of it left of or above that.
  bool textInside = false;
  for (int y = 0; y < kCellHeight; ++y) {
    for (int x = 0; x < kCellWidth; ++x) {
      if (even.pixelColor(x, y) == ParamCellDelegate::Background(2)) continue;
      EXPECT_TRUE(x >= 3 && y >= 2) << x << "," << y;
      textInside = true;
    }
  }
  EXPECT_TRUE(textInside);
  // Even rows write in blue, odd rows in black.
  const auto bluePixels = [](const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c.blue() > 150 && c.red() < 100) ++count;
      }
    }
    return count;
  };
  EXPECT_GT(bluePixels(even), 0);
  EXPECT_EQ(bluePixels(odd), 0);
}

TEST_F(ParamCellDelegateTest, PicturesFollowDescriptorAndDecimalPlaces) {
  struct Case {
    int Column;
    int Row;
    bool Picture;
  };
  // The trailing comments give each row's descriptor or scale; descriptors 0x74 and 0x30 and
  // scales 1 and 3 must draw a picture, while the others and the empty scale leave plain
  // background.
  const Case cases[] = {
      {ParamColumn::ReadOnlyPicture, 1, true},   // 0x74
      {ParamColumn::ReadOnlyPicture, 2, false},  // 0x64
      {ParamColumn::ReadOnlyPicture, 3, true},   // 0x30
      {ParamColumn::ReadOnlyPicture, 4, false},  // 0x20
      {ParamColumn::DecimalsPicture, 1, true},   // 1
      {ParamColumn::DecimalsPicture, 2, false},  // 0
      {ParamColumn::DecimalsPicture, 3, true},   // 3
      {ParamColumn::DecimalsPicture, 4, false},  // empty
  };
  for (const Case& c : cases) {
    const QImage cell = Paint(c.Column, c.Row);
    // A picture means at least one pixel differs from the row's background.
    EXPECT_EQ(!OnlyColour(cell, ParamCellDelegate::Background(c.Row)), c.Picture)
        << "column " << c.Column << " row " << c.Row;
  }
}

}  // namespace
}  // namespace corvane
