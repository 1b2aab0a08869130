#pragma once
// The window's commands over EDS files besides Open and Save: Tools > Compare
// with EDS File... (the EDS in the window against a file, by meaning) and
// File > Export Parameters... (the parameter list as CSV or JSON).

#include <QString>

#include <functional>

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
  TMainForm& main_;
};

}  // namespace corvane
