#pragma once
// The EEPROM dialog's button glyphs, drawn by the program (32 x 32).

#include <QPixmap>

namespace corvane {

QPixmap EepromReadGlyph();     // a chip with an arrow coming out of it
QPixmap EepromWriteGlyph();    // a chip with an arrow going into it
QPixmap EepromDefaultGlyph();  // a turning arrow: back to the defaults
QPixmap EepromExitGlyph();     // an open door

}  // namespace corvane
