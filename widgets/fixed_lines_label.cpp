/*
 * A word-wrapped QLabel that reserves lines_ line heights and claims no width. It paints the lines
 * that ShownLines lays out itself, cutting the last one with an ellipsis. SetMessage puts the
 * whole text in the tool tip, so nothing cut is lost.
 */
#include "widgets/fixed_lines_label.h"

#include <QPainter>
#include <QStyle>
#include <QTextLayout>

namespace corvane {

FixedLinesLabel::FixedLinesLabel(int lines, QWidget* parent) : QLabel(parent), lines_(lines) {
  setWordWrap(true);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void FixedLinesLabel::SetMessage(const QString& text) {
  setText(text);
  setToolTip(text);
}

QSize FixedLinesLabel::sizeHint() const {
  // No width of its own: a long message must not widen the dialog.
  const QMargins margins = contentsMargins();
  // The width is only the margins, so the layout decides it. For example, 3 lines at 16-pixel
  // spacing with 2-pixel top and bottom margins give a height of 52.
  return {margins.left() + margins.right(),
          lines_ * fontMetrics().lineSpacing() + margins.top() + margins.bottom()};
}

QSize FixedLinesLabel::minimumSizeHint() const {
  // Matches sizeHint, so a layout can never squeeze the reserved lines.
  return sizeHint();
}

QStringList FixedLinesLabel::ShownLines() const {
  const int width = contentsRect().width();
  QString text = QLabel::text();
  // QTextLayout breaks at LineSeparator, so explicit newlines still start new lines.
  text.replace(QLatin1Char('\n'), QChar::LineSeparator);
  QTextLayout layout(text, font());
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  QStringList shown;
  layout.beginLayout();
  for (int n = 0; n < lines_; ++n) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    const int end = line.textStart() + line.textLength();
    QString piece = text.mid(line.textStart(), line.textLength());
    // Only the last allowed line is cut, and only when text runs on past it. The rest is joined
    // with spaces and elided to the width.
    if (n + 1 == lines_ && end < text.size()) {
      // The room ends here: the rest of the message is cut into this line.
      QString rest = text.mid(line.textStart());
      rest.replace(QChar::LineSeparator, QLatin1Char(' '));
      piece = fontMetrics().elidedText(rest, Qt::ElideRight, width);
    }
    // Drops the separator kept inside the line text and trims the spaces left at wrap points.
    piece.remove(QChar::LineSeparator);
    shown << piece.trimmed();
  }
  layout.endLayout();
  return shown;
}

void FixedLinesLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QRect line = contentsRect();
  line.setHeight(fontMetrics().lineSpacing());
  // Each piece gets its own line-high box moved down by the line spacing. Only what ShownLines
  // returns, at most lines_ pieces, is drawn.
  for (const QString& piece : ShownLines()) {
    style()->drawItemText(&painter, line, Qt::AlignLeft | Qt::AlignTop, palette(), isEnabled(),
                          piece, foregroundRole());
    line.translate(0, line.height());
  }
}

}  // namespace corvane
