#pragma once
// A message line of a fixed-size dialog: a word-wrapped label that always
// takes the same room, a few lines high and as wide as the layout gives it,
// whatever it says. A message longer than the room ends in an ellipsis; the
// tool tip holds it whole. text() is always the whole message.

#include <QLabel>

namespace corvane {

class FixedLinesLabel : public QLabel {
  Q_OBJECT

 public:
  explicit FixedLinesLabel(int lines, QWidget* parent = nullptr);

  // Shows text (whole in the tool tip).
  void SetMessage(const QString& text);
  // The lines as drawn, the last one cut with an ellipsis where the text runs on.
  QStringList ShownLines() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return false; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int lines_;
};

}  // namespace corvane
