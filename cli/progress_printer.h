#pragma once
// What the progress window shows, as text on standard error: on a terminal one
// bar line redrawn in place with the time left; otherwise (a pipe, a log file)
// a few plain lines, one per tenth of the parameters.

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>

#include "acquire/read_out_sequencer.h"

namespace corvane {

class ProgressPrinter : public ReadOutView {
 public:
  enum class Style { Bar, Lines };

  // columns: the terminal's width; the bar line never fills it.
  ProgressPrinter(std::ostream& err, Style style, int columns = 80)
      : err_(err), style_(style), columns_(columns) {}

  void DriveCaption(const std::string& text) override;
  void ParameterCaption(const std::string& text) override;
  void Progress(std::uint32_t position, std::uint32_t maximum) override;
  void TimeLeft(std::chrono::milliseconds estimate) override;
  void WalkFinished() override;
  void Failed(const std::string& message) override;

 private:
  void DrawBar();
  void EndBarLine();

  std::ostream& err_;
  Style style_;
  int columns_;
  std::uint32_t position_ = 0;
  std::uint32_t maximum_ = 0;
  std::chrono::milliseconds left_{0};
  std::string parameter_;
  int lastTenth_ = -1;
  bool barShown_ = false;
};

// The width of the terminal on file descriptor fd; 80 when it is none or
// does not say.
int TerminalColumns(int fd);

// Whether fd is a terminal that can redraw the bar's line in place (on
// Windows: a console that takes ANSI sequences, which this asks it to).
bool RedrawsInPlace(int fd);

// "1:05" for 65 s; whole seconds, rounded up.
std::string MinutesSeconds(std::chrono::milliseconds duration);

}  // namespace corvane
