#pragma once
// Everything the program knows about the EDS it builds: the section grids, the
// fixed [IO_Info] block, the composed text and the read-out's counts. The main
// window's tabs are views of these parts; the read-out, the range check and the
// writer work on them directly.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/drive_family.h"
#include "eds/eds_table.h"
#include "eds/eds_text_buffer.h"
#include "eds/group_table.h"
#include "eds/io_info_text.h"
#include "eds/keyword_sections.h"
#include "eds/param_table.h"

namespace corvane {

// What the tables hold, which decides what may be done with them.
enum class TablesHold {
  // Nothing to compose: a new document, or a read-out that stopped or was
  // refused (the tables are then half-way, or another drive's).
  Nothing,
  // One whole read-out: composing gives that drive's EDS.
  ReadOut,
  // An EDS file the tables reproduce: recomposing them is changing that file,
  // which ModDate and ModTime then say.
  OpenedFile,
  // An EDS file the tables cannot reproduce: the EDS text is the file's own,
  // nothing recomposes it, and the tables take no edits.
  ViewOnlyFile,
};

struct TablesOrigin {
  TablesHold Holds = TablesHold::Nothing;
  // OpenedFile: the family whose [Groups] layout the file follows when it is
  // not the one chosen for reading (a layout only one family writes).
  std::optional<DriveFamily> LayoutFamily;
  // ViewOnlyFile: why, for the user.
  std::string ViewOnlyReason;
};

class EdsDocument {
 public:
  // Headings, keywords and the preset values (ProdType "12", Descriptor "03",
  // CfgAssembly "0", "Group1"); ParamTable and GroupTable with one data row each.
  EdsDocument();
  EdsDocument(const EdsDocument&) = delete;
  EdsDocument& operator=(const EdsDocument&) = delete;

  EdsTable FileSection;
  EdsTable DeviceSection;
  EdsTable ParamClassSection;
  EdsTable ParamTable;
  EdsTable GroupTable;
  EdsTextBuffer EdsText;

  // Where the tables came from: set by a completed read-out and by Open;
  // Start and New put it back to Nothing.
  TablesOrigin Origin;

  // The tables can be composed into an EDS: a whole read-out or a file they
  // reproduce.
  bool TablesComplete() const {
    return Origin.Holds == TablesHold::ReadOut || Origin.Holds == TablesHold::OpenedFile;
  }
  // The tables came from an opened file they reproduce, not a read-out.
  bool FromFile() const { return Origin.Holds == TablesHold::OpenedFile; }
  // The family whose [Groups] layout composing follows before the chosen one.
  const std::optional<DriveFamily>& LayoutFamily() const { return Origin.LayoutFamily; }
  // Why the tables are for viewing only; empty when they are not.
  const std::string& ViewOnlyReason() const { return Origin.ViewOnlyReason; }

  std::uint32_t ParamCount = 0;
  std::uint8_t GroupCount = 0;
  std::array<std::uint32_t, MaxGroups> GroupParamCounts{};

  static std::string_view IoInfoText() { return corvane::IoInfoText(); }

  // What Start resets, whether or not the read-out then runs: no EDS text, no
  // Illegal marks, one parameter row, zero counts, nothing to compose. The
  // keyword tables, the group table and the other parameter cells stay until
  // the read-out overwrites them; a file's tables shown for viewing stay
  // read-only.
  void ResetForReadOut();

  // What a read-out that really starts clears as well: every table it fills
  // goes back to how a new document has it (identity, [ParamClass], parameters,
  // groups), so nothing of an earlier drive, or of the user's edits to it,
  // survives into the next drive's EDS. Left alone by a refused Start, so the
  // user's edits survive that.
  void ClearReadOutTables();

  // File > New: the document as the program starts with it, the EDS text and
  // what was last saved included.
  void Clear();

  // Whether clearing the EDS text would lose work: a text that differs from
  // what was last saved (nothing, at first). MarkEdsTextSaved after a save.
  bool EdsTextUnsaved() const { return !EdsText.Empty() && EdsText.Text() != savedEdsText_; }
  void MarkEdsTextSaved() { savedEdsText_ = EdsText.Text(); }
  // What earlier was last saved, for a document that follows it: a read-out
  // that gives the saved text again leaves nothing unsaved.
  void KeepSavedTextOf(const EdsDocument& earlier) { savedEdsText_ = earlier.savedEdsText_; }

  // Whether the tables were edited since the EDS text was composed from them
  // (or opened into them): edits only the tables hold until a recompose puts
  // them into the text, which clearing the tables would lose. Never for tables
  // that cannot be composed (a stopped read-out, a file shown for viewing).
  bool TablesEditedSinceComposed() const;
  // After the text was composed from the tables, or a file opened into them.
  void MarkTablesComposed();

  // Whether the EDS text was changed by hand since it was last composed or
  // opened: typing that a recompose, which replaces the whole text, would lose.
  bool EdsTextTyped() const { return !EdsText.Empty() && EdsText.Text() != composedText_; }

  // A file shown for viewing only: its tables cannot reproduce it, so they
  // take no edits (nothing could ever put them into the text).
  bool TablesReadOnly() const { return Origin.Holds == TablesHold::ViewOnlyFile; }

 private:
  // A hash of every cell the text is composed from; the Illegal marks, which
  // the range check sets and the text does not hold, are left out.
  std::uint64_t TablesFingerprint() const;

  std::string savedEdsText_;
  std::uint64_t composedTables_ = 0;
  std::string composedText_;
};

}  // namespace corvane
