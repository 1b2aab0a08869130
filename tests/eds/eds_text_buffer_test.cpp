/*
 * Tests for EdsTextBuffer. They check that appends keep the text ending in a line feed, that Lines
 * splits on line feeds with a final one closing the last line, and that Splice, SetText and Clear
 * report their changes to subscribers. Several tests subscribe a MirrorObserver through std::ref
 * and replay each report on its copy. Comparing that copy with Text shows whether the reported
 * position and counts describe the edit exactly. The change counts show that refused or empty
 * edits report nothing.
 */
#include "eds/eds_text_buffer.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Replays every reported change on a copy, as an editor view would; the copy
// must always end up equal to the buffer.
struct MirrorObserver {
  const EdsTextBuffer* buffer = nullptr;
  std::string mirror;
  int changes = 0;
  void operator()(std::size_t position, std::size_t removed, std::size_t inserted) {
    // The inserted bytes are read from the buffer after the change, so position and inserted must
    // point into the new text. For example, a report of (3, 1, 1) on "abc\ndef\n" turned into "abc
    // def\n" swaps the mirror's "\n" for " ".
    mirror.replace(position, removed, buffer->Text().substr(position, inserted));
    ++changes;
  }
};

TEST(EdsTextBuffer, AppendedLinesAndBlocksEachEndWithLineFeed) {
  EdsTextBuffer text;
  text.AppendLine("[File]");
  text.AppendLine("");
  text.AppendBlock("a\n\nb\n");
  text.AppendBlock("c");  // an unended block gets its line ended
  // An empty block adds nothing, not even a line feed, as the expected text shows.
  text.AppendBlock("");
  EXPECT_EQ(text.Text(), "[File]\n\na\n\nb\nc\n");
  EXPECT_EQ(text.Lines(), (std::vector<std::string>{"[File]", "", "a", "", "b", "c"}));
}

TEST(EdsTextBuffer, AppendAfterUserTextWithoutLineEndStartsANewLine) {
  EdsTextBuffer text;
  text.Splice(0, 0, "typed");
  // Splice left "typed" without a line end, so AppendLine first ends that line, giving
  // "typed\nx\n". The later AppendBlock does the same after "more".
  text.AppendLine("x");
  text.Splice(text.Size(), 0, "more");
  text.AppendBlock("y\n");
  EXPECT_EQ(text.Text(), "typed\nx\nmore\ny\n");
}

TEST(EdsTextBuffer, LinesTreatAFinalLineFeedAsTheEndOfTheLastLine) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  // The NUL cases are built with an explicit length, because a string literal alone would stop at
  // the NUL.
  const std::vector<Case> cases = {
      {"", {}},
      {"\n", {""}},
      {"a", {"a"}},
      {"a\nb", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\n\n", {"a", ""}},
      {std::string("n\0l\n", 4), {std::string("n\0l", 3)}},
  };
  for (const Case& c : cases) {
    EdsTextBuffer text;
    text.Splice(0, 0, c.text);
    EXPECT_EQ(text.Lines(), c.lines) << "text: " << c.text;
  }
}

TEST(EdsTextBuffer, SpliceReplacesRangesAndClampsAtTheEnd) {
  struct Case {
    std::size_t position, removeCount;
    std::string insert, expected;
  };
  const std::vector<Case> cases = {
      {0, 0, ">", ">abc\ndef\n"},                                  // insert at start
      {3, 1, " ", "abc def\n"},                                    // line break typed over
      {8, 0, "g", "abc\ndef\ng"},                                  // append at the very end
      {4, 100, "X", "abc\nX"},                                     // removal runs past the end
      {0, 8, "", ""},                                              // select all, delete
      {1, 2, std::string("\0", 1), std::string("a\0\ndef\n", 7)},  // NUL survives
  };
  for (const Case& c : cases) {
    EdsTextBuffer text;
    text.AppendBlock("abc\ndef\n");
    MirrorObserver mirror;
    mirror.buffer = &text;
    mirror.mirror = text.Text();
    // std::ref makes the buffer call this local observer rather than a copy, so the test can read
    // mirror.mirror afterwards.
    Subscription subscription = text.Subscribe(std::ref(mirror));

    text.Splice(c.position, c.removeCount, c.insert);
    EXPECT_EQ(text.Text(), c.expected) << c.position << "/" << c.removeCount;
    EXPECT_EQ(mirror.mirror, c.expected) << c.position << "/" << c.removeCount;
  }
}

TEST(EdsTextBuffer, SetTextReplacesEverythingAsOneChange) {
  EdsTextBuffer text;
  MirrorObserver observer;
  observer.buffer = &text;
  const Subscription subscription = text.Subscribe(std::ref(observer));
  text.AppendBlock("old\ntext\n");
  text.SetText(std::string("new\0text", 8));
  EXPECT_EQ(text.Text(), std::string("new\0text", 8));
  EXPECT_EQ(observer.mirror, text.Text());
  // One change for AppendBlock and one for SetText, though SetText both removes and inserts.
  EXPECT_EQ(observer.changes, 2);
  text.SetText("");
  EXPECT_TRUE(text.Empty());
  EXPECT_EQ(observer.mirror, "");
}

TEST(EdsTextBuffer, SpliceBeyondTheEndIsRefusedAndNoOpsStayQuiet) {
  EdsTextBuffer text;
  text.AppendLine("ab");
  MirrorObserver mirror;
  mirror.buffer = &text;
  mirror.mirror = text.Text();
  Subscription subscription = text.Subscribe(std::ref(mirror));

  // Position 4 is past the size of 3 ("ab\n"), so Splice throws. Position 3, the very end, is
  // still accepted.
  EXPECT_THROW(text.Splice(4, 0, "x"), std::out_of_range);
  // At the end the removal of 5 clamps to 0 and nothing is inserted, so no change is reported. The
  // same holds for the empty block.
  text.Splice(3, 5, "");
  text.AppendBlock("");
  EXPECT_EQ(mirror.changes, 0);
  EXPECT_EQ(text.Text(), "ab\n");

  // Clear on non-empty text reports exactly one change, and the mirror ends up empty.
  text.Clear();
  EXPECT_TRUE(text.Empty());
  EXPECT_EQ(mirror.mirror, "");
  EXPECT_EQ(mirror.changes, 1);
}

}  // namespace
}  // namespace corvane
