#pragma once
// Paints the cells of the Params view: alternating row colours, the padlock on
// read-only parameters and the scales on parameters with decimal places. It
// works on any model laid out as the Params view shows the parameter table:
// model cell (r, c) is table cell (c + 1, r + 1), the keyword column and the
// heading row being the view's headers.

#include <QPixmap>
#include <QStyledItemDelegate>

namespace corvane {

class ParamCellDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit ParamCellDelegate(QObject* parent = nullptr);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

  // Colours of a row of the parameter table (row 0 is the heading row).
  static QColor Background(int tableRow);
  static QColor TextColour(int tableRow);

 private:
  QPixmap padlock_;
  QPixmap scales_;
};

}  // namespace corvane
