#pragma once
// The window a read-out runs in ("Generate EDS File"): the animation, the
// progress bar, what is being read, the time left and Cancel. When the walk is
// over it turns into the save prompt. A new one is made for every read-out.

#include <QWidget>

#include <chrono>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;

namespace corvane {

class SearchAnimation;

class ProgressWindow : public QWidget {
  Q_OBJECT

 public:
  // Top-level, over over's window (its transient), with a dialog's frame, centred on over;
  // wide enough for the longest drive caption of the built-in families.
  explicit ProgressWindow(const QWidget& over);

  void SetDriveCaption(const QString& text);
  void SetParameterCaption(const QString& text);
  void SetProgress(std::uint32_t position, std::uint32_t maximum);
  void SetTimeLeft(std::chrono::milliseconds estimate);

  // The end of the walk: the animation and captions go, the bar is disabled
  // and hidden, and "Save the EDS File ?" asks with OK and Cancel.
  void TurnIntoSavePrompt();
  bool IsSavePrompt() const { return savePromptLabel_ != nullptr; }

  SearchAnimation* ProgressAnimation() const { return animation_; }

 signals:
  // While reading: Cancel stops the read-out. On the prompt: OK saves,
  // Cancel closes.
  void CancelReadOut();
  void SavePromptOk();
  void SavePromptCancel();

 protected:
  // A window manager may give the window a close box anyway: closing it is
  // Cancel, while reading and on the save prompt alike.
  void closeEvent(QCloseEvent* event) override;
  // On the save prompt, Enter is OK and Escape is Cancel, as in a dialog.
  void keyPressEvent(QKeyEvent* event) override;

 public:
  QProgressBar* ProgressBar() const { return bar_; }
  QLabel* DriveCaptionLabel() const { return driveCaption_; }
  QLabel* ParameterCaptionLabel() const { return parameterCaption_; }
  QLabel* TimeLeftLabel() const { return timeLeft_; }
  QPushButton* CancelButton() const { return cancel_; }
  QLabel* SavePromptLabel() const { return savePromptLabel_; }
  QPushButton* SavePromptOkButton() const { return savePromptOk_; }
  QPushButton* SavePromptCancelButton() const { return savePromptCancel_; }

 private:
  SearchAnimation* animation_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QLabel* driveCaption_ = nullptr;
  QLabel* parameterCaption_ = nullptr;
  QLabel* timeLeft_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QLabel* savePromptLabel_ = nullptr;
  QPushButton* savePromptOk_ = nullptr;
  QPushButton* savePromptCancel_ = nullptr;
};

// "About 2 min 05 s left", "About 12 s left", "Less than a second left".
QString TimeLeftText(std::chrono::milliseconds estimate);

}  // namespace corvane
