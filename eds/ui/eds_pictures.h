#pragma once
// Pictures of the EDS windows, drawn by the program itself: the padlock of a
// read-only parameter, the scales of a parameter with decimal places, and the
// glyph of the correction dialog's Update button.

#include <QPixmap>

namespace corvane {

QPixmap PadlockPicture();  // 13 x 15
QPixmap ScalesPicture();   // 16 x 16
QPixmap UpdateGlyph();     // 32 x 32

}  // namespace corvane
