#pragma once
// Binds a QPlainTextEdit to the document's EdsText: program changes to the text
// show in the editor, and what the user types goes straight back into the text,
// so saving always writes what the editor shows. The text is single-byte: a
// carriage return shows as a visible sign, and a typed character beyond Latin-1
// becomes '?' on the page as in the text.
//
// A large program change (the composed EDS of a big drive runs to megabytes)
// reaches the editor a piece per event-loop turn, so the window keeps
// answering; the editor is read-only until it has caught up.

#include <QObject>

#include <cstddef>

#include "eds/eds_text_buffer.h"

class QPlainTextEdit;

namespace corvane {

class EdsTextBinding : public QObject {
  Q_OBJECT

 public:
  // Bytes a program change puts into the editor at once; more go in pieces of
  // about this size. Inserting into the editor costs some 70 ms a megabyte.
  static constexpr std::size_t kPieceBytes = 64 * 1024;

  EdsTextBinding(EdsTextBuffer& text, QPlainTextEdit& editor, QObject* parent = nullptr);

  // Shows text in place of the text shown so far (another document's).
  void Show(EdsTextBuffer& text);

  // Whether the editor still shows only the start of the text.
  bool Filling() const { return filling_; }

 private:
  void Subscribe();
  void TextChanged(std::size_t position, std::size_t removed, std::size_t inserted);
  void EditorContentsChange(int position, int charsRemoved, int charsAdded);
  void ShowUnstorableAsSaved();
  // Replaces editor characters [position, position + count) with text's bytes,
  // as the program's change: not undoable, not reported back.
  void PutIntoEditor(std::size_t position, std::size_t count, std::string_view bytes);
  void FillStep();

  EdsTextBuffer* text_;
  QPlainTextEdit& editor_;
  bool applyingDocumentChange_ = false;
  // The editor shows text_'s first shown_ bytes; all of them unless filling_.
  std::size_t shown_ = 0;
  bool filling_ = false;
  bool wasReadOnly_ = false;
  Subscription subscription_;
};

}  // namespace corvane
