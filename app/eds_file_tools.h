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
class WindowQuestions;

class EdsFileTools {
 public:
  // questions are asked until UseQuestions gives others.
  EdsFileTools(TMainForm& main, WindowQuestions& questions);

  void UseQuestions(WindowQuestions& questions) { questions_ = &questions; }

  // The file the window's EDS was last opened from or saved to (empty: none);
  // the file dialogs start beside it.
  std::function<QString()> CurrentEdsPath;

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
  WindowQuestions* questions_;
};

}  // namespace corvane
