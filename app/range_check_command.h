#pragma once
// Tools > Check Ranges...: the correction dialog on demand, for a completed
// read-out or an opened file whose tables can be edited. The parameter grid
// takes no typing; this is how a default outside its range is put right. The
// corrections go into the tables; Recompose (or Save, which offers it) puts
// them into the EDS text.

#include <QString>

#include <functional>

namespace corvane {

class TEditForm;
class TMainForm;

class RangeCheckCommand {
 public:
  RangeCheckCommand(TMainForm& main, TEditForm& editForm);

  // How a refusal reaches the user (a message box unless replaced).
  std::function<void(const QString& text)> ShowError;
  // Runs the filled correction dialog (modal over the window unless replaced).
  std::function<void(TEditForm& form)> ShowDialog;

  void Run();

 private:
  TMainForm& main_;
  TEditForm& editForm_;
};

}  // namespace corvane
