/*
 * Builds the message panel, with a bold "Message" heading drawn twice to make a shadow. A light
 * copy sits one pixel right of and below a navy one. Under the heading is a read-only log; AddLine
 * appends to it and scrolls to the end. The memo is only placed at (13, 20) here and not sized.
 * Resizes are passed on as Resized.
 */
#include "app/message_panel.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>

namespace corvane {

namespace {

constexpr int kMemoLeft = 13;
constexpr int kMemoTop = 20;
constexpr int kHeadingLeft = 14;
constexpr int kHeadingTop = 2;

QLabel* MakeHeading(QWidget* parent, const QColor& color, QPoint at) {
  auto* label = new QLabel("Message", parent);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
  label->adjustSize();
  label->move(at);
  return label;
}

}  // namespace

MessagePanel::MessagePanel(QWidget* parent) : QFrame(parent) {
  setObjectName("MessagePanel");
  setFrameShape(QFrame::StyledPanel);
  setFrameShadow(QFrame::Raised);
  HeadingShadow = MakeHeading(this, QColor(236, 240, 248), {kHeadingLeft + 1, kHeadingTop + 1});
  Heading = MakeHeading(this, QColor(0, 0, 128), {kHeadingLeft, kHeadingTop});
  // The shadow label was made first, so raising the navy one puts it on top.
  Heading->raise();

  MessageMemo = new QPlainTextEdit(this);
  MessageMemo->setObjectName("MessageMemo");
  MessageMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // A log: what it says can be selected and copied, never changed.
  MessageMemo->setReadOnly(true);
  MessageMemo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  MessageMemo->move(kMemoLeft, kMemoTop);
}

void MessagePanel::AddLine(const QString& line) {
  MessageMemo->appendPlainText(line);
  // Jumping to the scroll bar's maximum after each append keeps the newest line in view.
  MessageMemo->verticalScrollBar()->setValue(MessageMemo->verticalScrollBar()->maximum());
}

void MessagePanel::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  // Emitted after the base handler, so listeners already see the new size.
  emit Resized();
}

}  // namespace corvane
