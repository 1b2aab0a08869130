/*
 * Checks EdsTable, a grid of byte-string cells whose row 0 holds the headings. Shrinking drops the
 * cut rows, so growing again gives empty cells. Access outside the grid throws, and the heading
 * row cannot be removed. Cells keep NUL bytes. Subscribers hear cell, row-count and reset changes
 * in order. RecordingObserver records each TableChange with the table's row count at that moment,
 * which shows the about-to-change notice comes before the resize and the changed notice after it.
 */
#include "eds/eds_table.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Records what a view would be told, in order.
struct RecordingObserver {
  std::vector<std::string> events;
  const EdsTable* table = nullptr;
  // The table pointer must be set before any change, since every notice reads its current row
  // count.
  void operator()(const TableChange& change) {
    const std::string counts = std::to_string(change.OldCount) + "->" +
                               std::to_string(change.NewCount) + " now " +
                               std::to_string(table->RowCount());
    switch (change.What) {
      case TableChange::Kind::Cell:
        events.push_back("cell " + std::to_string(change.Column) + "," +
                         std::to_string(change.Row));
        break;
      case TableChange::Kind::RowCountAboutToChange:
        // A view asks for the old shape here, so the table must not have changed yet.
        events.push_back("rows? " + counts);
        break;
      case TableChange::Kind::RowCountChanged:
        events.push_back("rows " + counts);
        break;
      case TableChange::Kind::AboutToReset:
        events.push_back("reset?");
        break;
      case TableChange::Kind::ResetDone:
        events.push_back("reset");
        break;
    }
  }
};

TEST(EdsTable, ShrinkingDropsCutRowsSoGrowingBringsBackEmptyCells) {
  EdsTable table({10, 10, 10}, 5);
  for (int row = 1; row < 5; ++row) table.SetCell(2, row, "V" + std::to_string(row));

  // Cutting to 2 rows keeps row 1; row 2 is then outside the table and throws.
  table.SetRowCount(2);
  EXPECT_EQ(table.RowCount(), 2);
  EXPECT_EQ(table.Cell(2, 1), "V1");
  EXPECT_THROW(table.Cell(2, 2), std::out_of_range);

  // Regrowing to 301 rows must not bring back V2 to V4: every row from 2 on is empty.
  table.SetRowCount(301);
  EXPECT_EQ(table.RowCount(), 301);
  EXPECT_EQ(table.Cell(2, 1), "V1");
  for (int row = 2; row < 301; ++row) ASSERT_EQ(table.Cell(2, row), "") << "row " << row;
}

TEST(EdsTable, CellsOutsideTheTableAndLosingTheHeadingRowAreRefused) {
  EdsTable table({10, 10}, 2);
  struct Case {
    int column, row;
  };
  // With two columns and two rows, indexes -1 and 2 are outside on either axis, for reads and
  // writes alike.
  for (Case c : {Case{-1, 0}, Case{2, 0}, Case{0, -1}, Case{0, 2}}) {
    EXPECT_THROW(table.Cell(c.column, c.row), std::out_of_range) << c.column << "," << c.row;
    EXPECT_THROW(table.SetCell(c.column, c.row, "x"), std::out_of_range);
  }
  // Zero rows would drop the heading row, so it is refused and the count stays at 2; one row keeps
  // only the headings.
  EXPECT_THROW(table.SetRowCount(0), std::invalid_argument);
  EXPECT_EQ(table.RowCount(), 2);
  table.SetRowCount(1);  // headings only
  EXPECT_EQ(table.RowCount(), 1);
}

TEST(EdsTable, CellsHoldAnyBytesIncludingNul) {
  EdsTable table({10, 10}, 2);
  const std::string name("SPD\0\0\xFF", 6);  // drives pad names with zero bytes
  table.SetCell(1, 1, name);
  EXPECT_EQ(table.Cell(1, 1), name);
}

// One cell notice for SetCell, a before-and-after pair for each real resize and none for a repeat
// of the same count; ClearColumn is reported as one reset pair rather than as cell notices.
TEST(EdsTable, ObserversHearCellRowCountAndResetChangesInOrder) {
  EdsTable table({10, 10}, 3);
  RecordingObserver observer;
  observer.table = &table;
  Subscription subscription = table.Subscribe(std::ref(observer));

  table.SetCell(1, 2, "a");
  table.SetRowCount(5);
  table.SetRowCount(5);  // no change, no news
  table.SetRowCount(2);
  table.ClearColumn(1);

  EXPECT_EQ(observer.events, (std::vector<std::string>{
                                 "cell 1,2",
                                 "rows? 3->5 now 3",
                                 "rows 3->5 now 5",
                                 "rows? 5->2 now 5",
                                 "rows 5->2 now 2",
                                 "reset?",
                                 "reset",
                             }));
}

TEST(EdsTable, ClearColumnKeepsHeadingAndOtherColumns) {
  EdsTable table({10, 10}, 3);
  table.SetCell(1, 0, "Heading");
  table.SetCell(1, 1, "x");
  table.SetCell(1, 2, "y");
  table.SetCell(0, 1, "Key");
  table.ClearColumn(1);
  EXPECT_EQ(table.Cell(1, 0), "Heading");
  EXPECT_EQ(table.Cell(1, 1), "");
  EXPECT_EQ(table.Cell(1, 2), "");
  EXPECT_EQ(table.Cell(0, 1), "Key");
}

// Destroying a Subscription unsubscribes, so the second SetCell goes unheard. A subscription may
// also outlive its table, and cancelling it afterwards must not touch the table.
TEST(EdsTable, DroppedSubscriptionStopsNewsAndMayOutliveTheTable) {
  RecordingObserver observer;
  Subscription late;
  {
    EdsTable table({10}, 2);
    observer.table = &table;
    {
      Subscription subscription = table.Subscribe(std::ref(observer));
      table.SetCell(0, 1, "a");
    }
    table.SetCell(0, 1, "b");
    EXPECT_EQ(observer.events, std::vector<std::string>{"cell 0,1"});
    late = table.Subscribe(std::ref(observer));
  }
  late.Cancel();  // the table is gone; this must not touch it
}

// The first observer cancels the second while the cell change is being sent out, and the cancelled
// observer must not hear that same change.
TEST(EdsTable, ObserverMayUnsubscribeAnotherDuringNotification) {
  EdsTable table({10}, 2);
  Subscription* victim = nullptr;
  const auto dropper = [&](const TableChange& change) {
    if (change.What == TableChange::Kind::Cell) victim->Cancel();
  };
  RecordingObserver second;
  second.table = &table;
  Subscription first = table.Subscribe(dropper);
  Subscription secondSubscription = table.Subscribe(std::ref(second));
  victim = &secondSubscription;

  table.SetCell(0, 1, "a");
  EXPECT_TRUE(second.events.empty());
}

}  // namespace
}  // namespace corvane
