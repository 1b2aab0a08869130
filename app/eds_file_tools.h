#pragma once
// The window's commands over EDS files besides Open and Save: Tools > Compare
// with EDS File... (the EDS in the window against a file, by meaning) and
// File > Export Parameters... (the parameter list as CSV or JSON). Both work
// on what the window shows: the tables, composed, while they hold edits the
// EDS text does not have yet; else the EDS text.

#include <QString>

#include <functional>
#include <string>

namespace corvane {

class TCompareForm;
class TMainForm;

class EdsFileTools {
 public:
  explicit EdsFileTools(TMainForm& main);

  // The file to compare with (a dialog unless replaced); empty: cancelled.
  std::function<QString()> AskComparePath;
  // Where the export goes (a dialog unless replaced); empty: cancelled. A
  // name ending in .json gets JSON, any other CSV.
  std::function<QString()> AskExportPath;
  // The file the window's EDS was last opened from or saved to (empty: none);
  // the file dialogs start beside it.
  std::function<QString()> CurrentEdsPath;
  // How a failure reaches the user (a message box unless replaced).
  std::function<void(const QString& text)> ShowError;
  // Shows the filled comparison (modal over the window unless replaced).
  std::function<void(TCompareForm& form)> ShowComparison;

  void CompareEds();
  void ExportParameters();

 private:
  struct ShownEds {
    std::string Text;
    bool FromTables = false;  // composed from tables newer than the EDS text
    std::string Failure;      // why such tables could not be composed
  };
  ShownEds WhatTheWindowShows() const;

  TMainForm& main_;
};

}  // namespace corvane
