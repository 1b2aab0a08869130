/*
 * Gives a QTableWidget the program's grid look: GridFont faces for the header and cells, banded
 * rows taken from the current palette, silver grid lines, no row header and no editing.
 */
#include "widgets/banded_grid.h"

#include <QApplication>
#include <QHeaderView>
#include <QPalette>
#include <QTableWidget>

namespace corvane {

QFont GridFont(int pixels, bool bold) {
  QFont font;
  // setFamilies is a fallback list tried in order, so Tahoma wins where it is installed.
  font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

void StyleBandedGrid(QTableWidget& grid, int rowHeight) {
  grid.verticalHeader()->hide();
  grid.verticalHeader()->setDefaultSectionSize(rowHeight);
  grid.horizontalHeader()->setFont(GridFont(13, true));
  grid.setFont(GridFont(11, false));
  grid.setAlternatingRowColors(true);
  QPalette palette = grid.palette();
  // Plain rows take the tool-tip background and alternate rows the application's normal base, so
  // the bands follow the palette in use.
  palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
  palette.setColor(QPalette::AlternateBase, QApplication::palette().color(QPalette::Base));
  grid.setPalette(palette);
  grid.setStyleSheet(QStringLiteral("QTableWidget { gridline-color: silver; }"));
  grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
}

}  // namespace corvane
