/*
 * Shrinks a font in 5 % steps from 95 % down to 70 % until the text fits the width, and returns
 * the font unchanged when it fits already.
 */
#include "widgets/fit_text.h"

#include <QFontMetricsF>

#include <algorithm>

namespace corvane {

QFont FontToFit(const QFont& font, const QString& text, int width) {
  if (text.isEmpty() || QFontMetricsF(font).horizontalAdvance(text) <= width) return font;
  // A pixel-sized font reports a positive pixelSize, so the size is scaled in whichever unit the
  // font was set in.
  const bool pixels = font.pixelSize() > 0;
  const qreal full = pixels ? font.pixelSize() : font.pointSizeF();
  QFont smaller = font;
  for (int percent = 95; percent >= 70; percent -= 5) {
    const qreal size = full * percent / 100.0;
    if (pixels) {
      // Sizes are truncated: 21 px gives 19 at 95 % and 14 at 70 %, never below 1.
      smaller.setPixelSize(std::max(1, static_cast<int>(size)));
    } else {
      smaller.setPointSizeF(size);
    }
    if (QFontMetricsF(smaller).horizontalAdvance(text) <= width) break;
  }
  return smaller;
}

}  // namespace corvane
