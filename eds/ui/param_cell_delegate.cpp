/*
 * Paints each cell of the parameter view itself. paint turns the model index into a 1-based table
 * row and column, fills the row's background, then draws either just the padlock, in the read-only
 * picture column, or the optional scales beneath the cell's text; TableText reads another column
 * of the same row to decide.
 */
#include "eds/ui/param_cell_delegate.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

#include "eds/param_table.h"
#include "eds/ui/eds_pictures.h"

namespace corvane {

namespace {

// The two descriptors whose read-only bit is set.
bool IsReadOnlyDescriptor(const QString& descriptor) {
  return descriptor == QLatin1String("0x74") || descriptor == QLatin1String("0x30");
}

bool HasDecimalPlaces(const QString& scale) {
  // Exact text only: a scale of "0", "4" or " 2" gets no picture.
  return scale == QLatin1String("1") || scale == QLatin1String("2") || scale == QLatin1String("3");
}

QString TableText(const QModelIndex& index, int tableColumn) {
  // Table column c is model column c - 1 on the same model row.
  return index.sibling(index.row(), tableColumn - 1).data(Qt::DisplayRole).toString();
}

}  // namespace

ParamCellDelegate::ParamCellDelegate(QObject* parent)
    : QStyledItemDelegate(parent), padlock_(PadlockPicture()), scales_(ScalesPicture()) {}

QColor ParamCellDelegate::Background(int tableRow) {
  const QPalette palette = QApplication::palette();
  const QColor window = palette.color(QPalette::Base);
  // Model row 0 is table row 1, odd, so the first row shown takes the Base colour.
  if (tableRow % 2 != 0) return QColor::fromRgb(window.rgb());
  // The light shade of 3-D edges; some styles make it the window colour itself,
  // and the rows must still be told apart.
  const QColor light = palette.color(QPalette::Midlight);
  // 8 bits a channel, as painted.
  return light != window ? QColor::fromRgb(light.rgb()) : QColor(0xE3, 0xE3, 0xE3);
}

QColor ParamCellDelegate::TextColour(int tableRow) {
  return tableRow % 2 == 0 ? QColor(Qt::blue) : QColor(Qt::black);
}

void ParamCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
  const int tableRow = index.row() + 1;
  const int tableColumn = index.column() + 1;
  const QRect& rect = option.rect;
  // Saved and restored so the pen, font and clip set here do not carry into the next cell.
  painter->save();
  painter->fillRect(rect, Background(tableRow));
  if (tableColumn == ParamColumn::ReadOnlyPicture) {
    if (IsReadOnlyDescriptor(TableText(index, ParamColumn::Attribute))) {
      // Scaled to fill the whole cell; this column draws no text.
      painter->drawPixmap(rect, padlock_);
    }
  } else {
    if (tableColumn == ParamColumn::DecimalsPicture &&
        HasDecimalPlaces(TableText(index, ParamColumn::Scale))) {
      painter->drawPixmap(rect, scales_);
    }
    painter->setPen(TextColour(tableRow));
    painter->setFont(option.font);
    const QRect textRect = rect.adjusted(3, 2, 0, 0);
    // Clipped so long text stops at the cell's edge; the text starts 3 pixels in and 2 down.
    painter->setClipRect(rect);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                      index.data(Qt::DisplayRole).toString());
  }
  painter->restore();
}

}  // namespace corvane
