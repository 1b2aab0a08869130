#pragma once
// The progress window's animation: a magnifier sweeping over a row of
// parameter sheets while the drive is read. Drawn by the program itself, so
// there is no clip file that could be missing.

#include <QTimer>
#include <QWidget>

namespace corvane {

class SearchAnimation : public QWidget {
  Q_OBJECT

 public:
  explicit SearchAnimation(QWidget* parent = nullptr);

  void Play();
  void Stop();
  bool IsPlaying() const { return timer_.isActive(); }
  int Frame() const { return frame_; }

  QSize sizeHint() const override { return {260, 26}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QTimer timer_;
  int frame_ = 0;
};

}  // namespace corvane
