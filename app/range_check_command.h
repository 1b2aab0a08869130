#pragma once
// Tools > Check Ranges...: the correction dialog on demand, for a completed
// read-out or an opened file whose tables can be edited. The parameter grid
// takes no typing; this is how a default outside its range is put right. The
// corrections go into the tables; Recompose (or Save, which offers it) puts
// them into the EDS text.

namespace corvane {

class TEditForm;
class TMainForm;
class WindowQuestions;

class RangeCheckCommand {
 public:
  // questions are asked until UseQuestions gives others.
  RangeCheckCommand(TMainForm& main, TEditForm& editForm, WindowQuestions& questions);

  void UseQuestions(WindowQuestions& questions) { questions_ = &questions; }

  void Run();

 private:
  TMainForm& main_;
  TEditForm& editForm_;
  WindowQuestions* questions_;
};

}  // namespace corvane
