#include "app/eds_text_binding.h"

#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace corvane {

namespace {

// The editor would turn a carriage return into a line break (and CR LF into
// one), so it shows the byte as this visible stand-in and maps it back.
constexpr char16_t kCarriageReturnSign = u'\u240D';

QString ToEditor(std::string_view bytes) {
  QString text = QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
  text.replace(QLatin1Char('\r'), QChar(kCarriageReturnSign));
  return text;
}

// The text is single-byte: a character beyond Latin-1 cannot be saved and
// becomes '?'.
bool Storable(QChar c) {
  return c.unicode() <= 0xFF || c == QChar(kCarriageReturnSign);
}

// Bytes of an editor range, with its paragraph separators as line feeds.
std::string EditorBytes(QTextDocument& document, int position, int count) {
  QTextCursor cursor(&document);
  cursor.setPosition(position);
  cursor.setPosition(position + count, QTextCursor::KeepAnchor);
  std::string bytes;
  const QString text = cursor.selectedText();
  bytes.reserve(static_cast<std::size_t>(text.size()));
  for (QChar c : text) {
    if (c == QChar::ParagraphSeparator) {
      bytes += '\n';
    } else if (c == QChar(kCarriageReturnSign)) {
      bytes += '\r';
    } else {
      bytes += Storable(c) ? static_cast<char>(c.unicode()) : '?';
    }
  }
  return bytes;
}

int EditorLength(const QTextDocument& document) {
  return document.characterCount() - 1;  // without the document's own final separator
}

}  // namespace

EdsTextBinding::EdsTextBinding(EdsTextBuffer& text, QPlainTextEdit& editor, QObject* parent)
    : QObject(parent), text_(&text), editor_(editor) {
  editor_.setPlainText(ToEditor(text_->Text()));
  shown_ = text_->Size();
  connect(editor_.document(), &QTextDocument::contentsChange, this,
          &EdsTextBinding::EditorContentsChange);
  Subscribe();
}

void EdsTextBinding::Subscribe() {
  subscription_ =
      text_->Subscribe([this](std::size_t position, std::size_t removed, std::size_t inserted) {
        TextChanged(position, removed, inserted);
      });
}

void EdsTextBinding::Show(EdsTextBuffer& text) {
  text_ = &text;
  Subscribe();
  // The whole editor is replaced as one program change, in pieces when large;
  // like every program change it ends the undo history, so nothing typed into
  // the other text can be undone into this one.
  TextChanged(0, shown_, text_->Size());
}

void EdsTextBinding::TextChanged(std::size_t position, std::size_t removed, std::size_t inserted) {
  if (applyingDocumentChange_) return;  // our own write-back
  QScopedValueRollback<bool> guard(applyingDocumentChange_, true);
  if (!filling_ && inserted <= kPieceBytes) {
    PutIntoEditor(position, removed, std::string_view(text_->Text()).substr(position, inserted));
    shown_ = text_->Size();
    return;
  }
  // The editor keeps what lies before the change and takes the rest in pieces;
  // a change beyond what it shows yet needs nothing now.
  if (position < shown_) {
    PutIntoEditor(position, shown_ - position, {});
    shown_ = position;
  }
  if (!filling_) {
    filling_ = true;
    wasReadOnly_ = editor_.isReadOnly();
    editor_.setReadOnly(true);  // an edit of half a text would be lost or misplaced
    QMetaObject::invokeMethod(this, &EdsTextBinding::FillStep, Qt::QueuedConnection);
  }
}

void EdsTextBinding::FillStep() {
  if (!filling_) return;
  QScopedValueRollback<bool> guard(applyingDocumentChange_, true);
  const std::string_view text = text_->Text();
  std::size_t end = std::min(text.size(), shown_ + kPieceBytes);
  if (end < text.size()) {
    const std::size_t lineEnd = text.rfind('\n', end - 1);  // whole lines, where there are any
    if (lineEnd != std::string_view::npos && lineEnd >= shown_) end = lineEnd + 1;
  }
  PutIntoEditor(shown_, 0, text.substr(shown_, end - shown_));
  shown_ = end;
  if (shown_ < text.size()) {
    QMetaObject::invokeMethod(this, &EdsTextBinding::FillStep, Qt::QueuedConnection);
    return;
  }
  filling_ = false;
  editor_.setReadOnly(wasReadOnly_);
}

void EdsTextBinding::PutIntoEditor(std::size_t position, std::size_t count,
                                   std::string_view bytes) {
  QTextDocument& document = *editor_.document();
  // A program change is not the user's to undo; without the undo record a
  // large text also goes in faster and leaves less memory behind.
  const bool undo = document.isUndoRedoEnabled();
  document.setUndoRedoEnabled(false);
  if (position == 0 && count > 0 && static_cast<int>(count) == EditorLength(document)) {
    // Taking out a large text line by line costs tens of milliseconds (a new
    // read-out clearing the last one's EDS); dropping it whole costs none.
    document.clear();
    count = 0;
  }
  QTextCursor cursor(&document);
  cursor.setPosition(static_cast<int>(position));
  cursor.setPosition(static_cast<int>(position + count), QTextCursor::KeepAnchor);
  cursor.insertText(ToEditor(bytes));
  document.setUndoRedoEnabled(undo);
}

void EdsTextBinding::EditorContentsChange(int position, int charsRemoved, int charsAdded) {
  if (applyingDocumentChange_) return;
  QScopedValueRollback<bool> guard(applyingDocumentChange_, true);
  QTextDocument& document = *editor_.document();
  // Qt may count the document's final separator in both numbers; clamp both to
  // the real text so the splice stays exact.
  const int oldLength = static_cast<int>(shown_);
  const int newLength = EditorLength(document);
  position = std::clamp(position, 0, std::min(oldLength, newLength));
  const int removed = std::clamp(charsRemoved, 0, oldLength - position);
  const int added = std::clamp(charsAdded, 0, newLength - position);
  text_->Splice(static_cast<std::size_t>(position), static_cast<std::size_t>(removed),
                EditorBytes(document, position, added));
  const int described = oldLength - removed + added;
  if (described != newLength) {
    // The report did not describe the change; take the editor's whole text
    // in place of what it showed.
    text_->Splice(0, static_cast<std::size_t>(described), EditorBytes(document, 0, newLength));
  }
  shown_ = static_cast<std::size_t>(newLength);
  for (int k = position; k < position + added; ++k) {
    if (!Storable(document.characterAt(k))) {
      // Show what will be saved; not from inside the document's own signal.
      QMetaObject::invokeMethod(this, &EdsTextBinding::ShowUnstorableAsSaved, Qt::QueuedConnection);
      break;
    }
  }
}

void EdsTextBinding::ShowUnstorableAsSaved() {
  QScopedValueRollback<bool> guard(applyingDocumentChange_, true);  // the text has '?' already
  QTextDocument& document = *editor_.document();
  QTextCursor cursor(&document);
  cursor.beginEditBlock();
  const int length = EditorLength(document);
  for (int k = 0; k < length; ++k) {
    if (Storable(document.characterAt(k))) continue;
    cursor.setPosition(k);
    cursor.setPosition(k + 1, QTextCursor::KeepAnchor);
    cursor.insertText(QStringLiteral("?"));
  }
  cursor.endEditBlock();
}

}  // namespace corvane
