#pragma once
// A transparent label whose text sits on a copy of itself in a highlight
// colour, a few pixels off, so it reads as raised lettering on any background.

#include <QColor>
#include <QString>
#include <QWidget>

namespace corvane {

class Label3D : public QWidget {
  Q_OBJECT

 public:
  explicit Label3D(const QString& text = {}, QWidget* parent = nullptr);

  void SetText(const QString& text);
  QString Text() const { return text_; }

  void SetTextColor(const QColor& color);
  QColor TextColor() const { return textColor_; }
  void SetHighlightColor(const QColor& color);
  QColor HighlightColor() const { return highlightColor_; }

  // Where the highlight copy sits relative to the text; (0, 0) draws it flat.
  void SetHighlightOffset(const QPoint& offset);
  QPoint HighlightOffset() const { return offset_; }

  void SetAlignment(Qt::Alignment alignment);
  Qt::Alignment Alignment() const { return alignment_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  QColor textColor_{Qt::black};
  QColor highlightColor_{Qt::white};
  QPoint offset_{1, 1};
  Qt::Alignment alignment_ = Qt::AlignCenter;
};

}  // namespace corvane
