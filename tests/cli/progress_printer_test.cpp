// The read-out's progress as text: a bar redrawn in place on a terminal, a
// line per tenth elsewhere, and nothing of the drive's padding bytes.

#include <gtest/gtest.h>

#include <sstream>

#include "cli/progress_printer.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;

// What the sequencer reports for a walk over count parameters.
void Walk(ProgressPrinter& printer, std::uint32_t count) {
  printer.DriveCaption(std::string("Reading the QDR-H drive\0\0", 25));
  printer.Progress(0, count);
  for (std::uint32_t p = 1; p <= count; ++p) {
    printer.Progress(p, count);
    printer.TimeLeft(std::chrono::milliseconds((count - p) * 100));
    printer.ParameterCaption(std::string("Reading Pr  0 - 1:   Accel\0\0\x1b[2J", 32));
  }
  printer.TimeLeft(0ms);
  printer.WalkFinished();
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(ProgressPrinter, PlainLinesComeOncePerTenthWithTheTimeLeft) {
  std::ostringstream err;
  ProgressPrinter printer(err, ProgressPrinter::Style::Lines);
  Walk(printer, 238);
  const std::string text = err.str();
  EXPECT_EQ(text.find('\r'), std::string::npos);
  EXPECT_EQ(text.find('\0'), std::string::npos);
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
  EXPECT_EQ(Count(text, "Reading parameter "), 11u) << text;  // 1, then every tenth
  EXPECT_NE(text.find("Reading parameter 119 of 238, about 0:12 left\n"), std::string::npos)
      << text;
  EXPECT_TRUE(text.starts_with("Drive: Reading the QDR-H drive  \n")) << text;
  EXPECT_TRUE(text.ends_with("Read 238 parameters.\n")) << text;
}

TEST(ProgressPrinter, TheBarIsRedrawnInPlaceAndEndsItsLine) {
  std::ostringstream err;
  ProgressPrinter printer(err, ProgressPrinter::Style::Bar);
  Walk(printer, 4);
  const std::string text = err.str();
  EXPECT_NE(text.find("\r[###############---------------] 50% 2/4  0:01 left  Reading Pr  0 - 1:   "
                      "Accel"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\r[##############################] 100% 4/4  0:00 left  \x1b[K\nRead 4 "
                      "parameters.\n"),
            std::string::npos)
      << text;
  // Only the bar's own clear-to-end-of-line escapes; the drive's bytes are blanked.
  EXPECT_EQ(Count(text, "\x1b"), Count(text, "\x1b[K"));
  EXPECT_EQ(text.find('\0'), std::string::npos);
}

// Every redrawn line fits the terminal with a column to spare (a full line
// would wrap, and the next redraw would not overwrite it); what is cut is the
// name first, then the bar, never the counts of a usual terminal.
TEST(ProgressPrinter, TheBarLineFitsTheTerminal) {
  const struct {
    int columns;
    const char* shows;
  } cases[] = {{120, "[###############---------------] 50% 120/240  1:00 left  Reading Pr  0 -"},
               {80, "[###############---------------] 50% 120/240  1:00 left  Reading Pr  0 -"},
               {60, "[###############---------------] 50% 120/240  1:00 left  "},
               {40, "[######------] 50% 120/240  1:00 left"},
               {30, "50% 120/240  1:00 left  Readi"},
               {10, "50% 120/2"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.columns);
    std::ostringstream err;
    ProgressPrinter printer(err, ProgressPrinter::Style::Bar, c.columns);
    printer.ParameterCaption("Reading Pr  0 - 1:   Acceleration Time 1 of the motor");
    printer.Progress(120, 240);
    printer.TimeLeft(60s);
    const std::string text = err.str();
    EXPECT_NE(text.find(std::string("\r") + c.shows), std::string::npos) << text;
    for (std::size_t at = text.find('\r'); at != std::string::npos; at = text.find('\r', at + 1)) {
      const std::size_t end = text.find("\x1b[K", at);
      ASSERT_NE(end, std::string::npos);
      EXPECT_LT(end - at - 1, static_cast<std::size_t>(c.columns)) << text.substr(at + 1, end - at);
    }
  }
}

TEST(ProgressPrinter, AFailureEndsTheBarLineSoTheMessageStandsAlone) {
  std::ostringstream err;
  ProgressPrinter printer(err, ProgressPrinter::Style::Bar);
  printer.Progress(3, 10);
  printer.Failed("No valid reply");
  EXPECT_TRUE(err.str().ends_with("\x1b[K\n")) << err.str();
  EXPECT_EQ(err.str().find("No valid reply"), std::string::npos) << "the command prints it";
}

TEST(ProgressPrinter, TimeLeftIsInWholeSecondsRoundedUp) {
  const struct {
    std::chrono::milliseconds left;
    const char* text;
  } cases[] = {{0ms, "0:00"},      {-5ms, "0:00"},     {1ms, "0:01"},
               {59'001ms, "1:00"}, {65'000ms, "1:05"}, {3'600'000ms, "60:00"}};
  for (const auto& c : cases) EXPECT_EQ(MinutesSeconds(c.left), c.text) << c.left.count();
}

}  // namespace
}  // namespace corvane
