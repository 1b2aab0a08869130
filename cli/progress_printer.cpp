#include "cli/progress_printer.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include <algorithm>

namespace corvane {
namespace {

constexpr std::size_t kBarWidth = 30;
// Narrower than this, the bar says less than the percentage beside it.
constexpr std::size_t kMinBarWidth = 5;
// Enough for the bar, the counts and a 16-24 character parameter name.
constexpr std::size_t kMaxCaption = 40;

// Drives pad names with zero bytes; a terminal would show them as nothing or
// garbage, and an escape byte could even drive the terminal.
std::string Printable(const std::string& text) {
  std::string shown = text;
  for (char& c : shown) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = ' ';
  }
  return shown;
}

}  // namespace

#ifdef _WIN32

int TerminalColumns(int fd) {
  const auto console = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (console != INVALID_HANDLE_VALUE && GetConsoleScreenBufferInfo(console, &info)) {
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    if (columns > 0) return columns;
  }
  return 80;
}

bool RedrawsInPlace(int fd) {
  if (!_isatty(fd)) return false;
  // The bar erases the rest of its line with an ANSI sequence: only a console
  // that takes them (Windows 10 and later, once asked) shows it as meant.
  const auto console = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  DWORD mode = 0;
  if (console == INVALID_HANDLE_VALUE || !GetConsoleMode(console, &mode)) return false;
  if (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) return true;
  return SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

#else

int TerminalColumns(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

bool RedrawsInPlace(int fd) {
  return isatty(fd) != 0;
}

#endif

std::string MinutesSeconds(std::chrono::milliseconds duration) {
  const long long seconds = duration.count() <= 0 ? 0 : (duration.count() + 999) / 1000;
  const std::string secondsText = std::to_string(seconds % 60);
  return std::to_string(seconds / 60) + ":" + (secondsText.size() < 2 ? "0" : "") + secondsText;
}

void ProgressPrinter::DriveCaption(const std::string& text) {
  EndBarLine();
  err_ << "Drive: " << Printable(text) << '\n' << std::flush;
}

void ProgressPrinter::ParameterCaption(const std::string& text) {
  parameter_ = Printable(text);
  if (style_ == Style::Bar) DrawBar();
}

void ProgressPrinter::Progress(std::uint32_t position, std::uint32_t maximum) {
  position_ = position;
  maximum_ = maximum;
  if (style_ == Style::Bar) DrawBar();
}

void ProgressPrinter::TimeLeft(std::chrono::milliseconds estimate) {
  left_ = estimate;
  if (style_ == Style::Bar) {
    DrawBar();
    return;
  }
  if (maximum_ == 0 || position_ == 0) return;
  const int tenth = static_cast<int>(std::uint64_t{position_} * 10 / maximum_);
  if (tenth == lastTenth_) return;
  lastTenth_ = tenth;
  err_ << "Reading parameter " << position_ << " of " << maximum_ << ", about "
       << MinutesSeconds(left_) << " left\n"
       << std::flush;
}

void ProgressPrinter::WalkFinished() {
  if (style_ == Style::Bar && maximum_ > 0) {
    position_ = maximum_;
    parameter_.clear();
    DrawBar();
  }
  EndBarLine();
  err_ << "Read " << maximum_ << (maximum_ == 1 ? " parameter.\n" : " parameters.\n") << std::flush;
}

void ProgressPrinter::Failed(const std::string&) {
  // The message itself is the command's to print, once, as its last word.
  EndBarLine();
}

void ProgressPrinter::DrawBar() {
  if (maximum_ == 0) return;
  const auto percent = std::uint64_t{position_} * 100 / maximum_;
  const std::string counts = std::to_string(percent) + "% " + std::to_string(position_) + "/" +
                             std::to_string(maximum_) + "  " + MinutesSeconds(left_) + " left  ";
  // One column less than the terminal has: a line that fills it would wrap,
  // and the next redraw would start a new line instead of overwriting this one.
  const auto room = static_cast<std::size_t>(std::max(columns_ - 1, 1));
  const std::size_t barRoom = room > counts.size() + 3 ? room - counts.size() - 3 : 0;
  const std::size_t barWidth = std::min<std::size_t>(kBarWidth, barRoom);
  std::string line;
  if (barWidth >= kMinBarWidth) {
    const std::size_t filled = std::uint64_t{position_} * barWidth / maximum_;
    line = "[" + std::string(filled, '#') + std::string(barWidth - filled, '-') + "] ";
  }
  line += counts;
  if (line.size() < room) line += parameter_.substr(0, std::min(kMaxCaption, room - line.size()));
  line.resize(std::min(line.size(), room));
  err_ << '\r' << line << "\x1b[K" << std::flush;
  barShown_ = true;
}

void ProgressPrinter::EndBarLine() {
  if (!barShown_) return;
  err_ << '\n';
  barShown_ = false;
}

}  // namespace corvane
