#pragma once
// CreateEDS: composes the EDS text from the document's tables. Pure: it reads
// the document and returns the text with what the user should know about it;
// the caller appends the text to EdsText in one block.

#include <stdexcept>
#include <string>
#include <vector>

#include "base/drive_family.h"

namespace corvane {

class EdsDocument;

enum class EdsNoteKind {
  Replaced,       // a quoted value had characters an EDS string cannot hold
  Filled,         // entries without Attribute or Scale got 0x00 and 0
  EmptyRequired,  // a keyword that needs a value has none
  ReadAsSigned,   // a row the drive did not mark signed, read as signed by its range
  EmptyRange,     // a row whose minimum lies above its maximum: no value is valid
};

struct EdsNote {
  EdsNoteKind Kind;
  std::string Message;

  bool operator==(const EdsNote&) const = default;
};

struct EdsComposition {
  // Lines joined by '\n', the last one ended too; saving makes them CR LF.
  std::string Text;
  std::vector<EdsNote> Notes;
};

// Thrown when the tables cannot give a whole EDS (a minimum that is not a whole
// number, counts the tables do not hold); nothing is composed then.
class EdsCompositionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

EdsComposition CreateEDS(const EdsDocument& document, DriveFamily family);

// The notes as lines for the user. Every padded name gives a note of its own;
// as lines they would bury the notes that need the user, so those come one by
// one and the replacements as one summary.
std::vector<std::string> SummariseNotes(const std::vector<EdsNote>& notes);

// The composed text goes to the EDS page as one block, so a view redraws once;
// the tables are then marked as composed (EdsDocument::MarkTablesComposed).
void AppendComposition(EdsDocument& document, const EdsComposition& composition);

}  // namespace corvane
