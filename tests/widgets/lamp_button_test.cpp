/*
 * Tests that a LampButton's lit state changes only through SetActive, which signals ActiveChanged
 * once per real change. It also tests that its pressed and released signals let an owner keep it
 * lit just while it is held.
 */
#include "widgets/lamp_button.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(LampButton, ActiveStateIsSetOnlyByItsOwner) {
  LampButton button("Com Setup");
  // Sized to its hint so the simulated click lands inside the button.
  button.resize(button.sizeHint());
  QSignalSpy active(&button, &LampButton::ActiveChanged);
  QSignalSpy clicked(&button, &LampButton::clicked);

  EXPECT_FALSE(button.IsActive());
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(clicked.count(), 1);
  EXPECT_FALSE(button.IsActive());  // clicking does not light it

  // Two calls with true and then one with false must give exactly two ActiveChanged signals,
  // carrying true and then false.
  button.SetActive(true);
  button.SetActive(true);  // no second notification
  EXPECT_TRUE(button.IsActive());
  button.SetActive(false);
  EXPECT_FALSE(button.IsActive());
  ASSERT_EQ(active.count(), 2);
  EXPECT_EQ(active.at(0).at(0).toBool(), true);
  EXPECT_EQ(active.at(1).at(0).toBool(), false);
}

TEST(LampButton, PressAndReleaseAreSignalledSoTheOwnerCanLightWhileHeld) {
  LampButton button("Test");
  button.resize(button.sizeHint());
  // The owner's handlers run straight from the press and release, so the state can be checked
  // right after each simulated event.
  QObject::connect(&button, &LampButton::pressed, [&] { button.SetActive(true); });
  QObject::connect(&button, &LampButton::released, [&] { button.SetActive(false); });

  QTest::mousePress(&button, Qt::LeftButton);
  EXPECT_TRUE(button.IsActive());
  QTest::mouseRelease(&button, Qt::LeftButton);
  EXPECT_FALSE(button.IsActive());
}

}  // namespace
}  // namespace corvane
