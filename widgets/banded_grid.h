#pragma once
// The look the program's dialogs give their grids: rows in alternating bands
// (info-tip background and window background), silver grid lines, 11-pixel
// Tahoma cells under a 13-pixel bold header, no row numbers, no editing until
// the dialog switches it on.

#include <QFont>

class QTableWidget;

namespace corvane {

// Tahoma where the system has it, else a close sans-serif.
QFont GridFont(int pixels, bool bold);

void StyleBandedGrid(QTableWidget& grid, int rowHeight);

}  // namespace corvane
