/*
 * Tests the mapping from tree positions to pages, and the navigation tree widget itself: a single
 * expanded root with seven section children, and how clicks on entries, on the root and on blank
 * space choose the front page.
 */
#include <QTest>
#include <QTreeWidgetItem>

#include "app/navigation_tree.h"
#include "main_form_fixture.h"

namespace corvane {
namespace {

TEST(PageForTreePosition, PositionsMapToPagesAndEverythingElseToEds) {
  struct Case {
    int position;
    MainPage page;
  };
  // Positions 0 to 7 give the pages in tab order; -1 and 1000 show that anything outside that
  // range falls back to the EDS page.
  for (Case c : {Case{0, MainPage::File}, Case{1, MainPage::Device}, Case{2, MainPage::IoInfo},
                 Case{3, MainPage::ParamClass}, Case{4, MainPage::Params},
                 Case{5, MainPage::EnumPar}, Case{6, MainPage::Groups}, Case{7, MainPage::Eds},
                 Case{-1, MainPage::Eds}, Case{1000, MainPage::Eds}}) {
    EXPECT_EQ(PageForTreePosition(c.position), c.page) << c.position;
  }
}

TEST_F(MainFormTest, TreeIsFullyExpandedWithTheRootAndSevenSections) {
  NavigationTree& tree = form->TreeView1();
  ASSERT_EQ(tree.topLevelItemCount(), 1);
  QTreeWidgetItem* root = tree.Root();
  EXPECT_EQ(root->text(0), "EDS");
  EXPECT_TRUE(root->isExpanded());
  QStringList children;
  for (int i = 0; i < root->childCount(); ++i) children << root->child(i)->text(0);
  EXPECT_EQ(children, QStringList({"File", "Device", "IO_Info", "ParamClass", "Params", "EnumPar",
                                   "Groups"}));
}

TEST_F(MainFormTest, ClickingTreeEntriesBringsTheirPagesToTheFront) {
  form->show();
  NavigationTree& tree = form->TreeView1();
  // Clicks the centre of the item's visual rectangle and returns the page that is then in front.
  auto click = [&](QTreeWidgetItem* item) {
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(item).center());
    return form->PageControl1().CurrentPage();
  };
  QTreeWidgetItem* root = tree.Root();
  EXPECT_EQ(click(root->child(6)), MainPage::Groups);
  EXPECT_EQ(click(root), MainPage::File);  // first at its level, like "File"
  EXPECT_EQ(click(root->child(2)), MainPage::IoInfo);

  // Two pixels above the viewport's bottom edge; asserted to hold no item, so the clicks below
  // land on blank space.
  const QPoint blank(tree.viewport()->width() / 2, tree.viewport()->height() - 2);
  ASSERT_EQ(tree.itemAt(blank), nullptr);
  // Clicked twice to show that a repeated blank click keeps both the page and the selected
  // position 2 (IO_Info).
  for (int clicks = 0; clicks < 2; ++clicks) {
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, blank);
    EXPECT_EQ(form->PageControl1().CurrentPage(), MainPage::IoInfo)
        << "blank space changes nothing";
    EXPECT_EQ(tree.SelectedPosition(), 2);
  }

  tree.clearSelection();
  // With the selection cleared, calling the mouse-down handler directly brings the EDS page to the
  // front.
  form->TreeView1MouseDown();
  EXPECT_EQ(form->PageControl1().CurrentPage(), MainPage::Eds);
}

}  // namespace
}  // namespace corvane
