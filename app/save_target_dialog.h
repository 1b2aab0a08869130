#pragma once
// The save dialog of every command that writes a file (Save, Export Parameters,
// Save Traffic Log): its answer is the file that will be written, and the
// question before an existing file is replaced is asked for that very name,
// after the ending of the chosen kind was added to a name typed without one.

#include <QString>

#include <vector>

class QWidget;

namespace corvane {

struct SaveKind {
  QString Filter;  // as the dialog lists it: "CSV files (*.csv)"
  QString Ending;  // added to a name typed without one: "csv"
};

// The name a save writes: typed as it stands when it has an ending, else with
// ending added ("drive" gives "drive.csv", "drive.v2" stays).
QString WithEnding(const QString& typed, const QString& ending);

// Asks where to save, starting at suggested (a file name or path); empty:
// cancelled. A name that exists is replaced only once the user agrees; No
// goes back to the dialog.
QString AskSaveTarget(QWidget& over, const QString& caption, const QString& suggested,
                      const std::vector<SaveKind>& kinds);

}  // namespace corvane
