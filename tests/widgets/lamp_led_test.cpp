#include "widgets/lamp_led.h"

#include <QSignalSpy>
#include <QTest>

#include <limits>

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(LampLed, IndicatorModeReportsClicksWithoutToggling) {
  LampLed lamp("Success");
  lamp.resize(lamp.sizeHint());
  lamp.SetMode(LampLed::Mode::Indicator);
  QSignalSpy clicks(&lamp, &LampLed::Clicked);
  QSignalSpy toggles(&lamp, &LampLed::Toggled);

  QTest::mouseClick(&lamp, Qt::LeftButton);
  EXPECT_FALSE(lamp.IsChecked());
  lamp.SetChecked(true);
  QTest::mouseClick(&lamp, Qt::LeftButton);
  EXPECT_TRUE(lamp.IsChecked());

  EXPECT_EQ(clicks.count(), 2);
  EXPECT_EQ(toggles.count(), 1);  // only the owner's setChecked
}

TEST(LampLed, ToggleModeFlipsOnClick) {
  LampLed lamp("Fail");
  lamp.resize(lamp.sizeHint());
  QSignalSpy clicks(&lamp, &LampLed::Clicked);

  QTest::mouseClick(&lamp, Qt::LeftButton);
  EXPECT_TRUE(lamp.IsChecked());
  QTest::mouseClick(&lamp, Qt::LeftButton);
  EXPECT_FALSE(lamp.IsChecked());
  EXPECT_EQ(clicks.count(), 2);
}

TEST(LampLed, ClickNeedsPressAndReleaseOnTheLampWithTheLeftButton) {
  LampLed lamp("Fail");
  lamp.resize(120, 20);
  QSignalSpy clicks(&lamp, &LampLed::Clicked);

  QTest::mouseClick(&lamp, Qt::RightButton);
  // Pressed on the lamp, released after dragging off it.
  QTest::mousePress(&lamp, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseRelease(&lamp, Qt::LeftButton, {}, QPoint(300, 5));
  lamp.setEnabled(false);
  QTest::mouseClick(&lamp, Qt::LeftButton);

  EXPECT_EQ(clicks.count(), 0);
  EXPECT_FALSE(lamp.IsChecked());
}

TEST(LampLed, OnlyALitFlashingLampBlinks) {
  LampLed lamp("Fail");
  lamp.SetFlashing(true);

  // Dark: ticks never light it.
  EXPECT_FALSE(lamp.IsBlinking());
  for (int i = 0; i < 3; ++i) {
    lamp.FlashTick();
    EXPECT_FALSE(lamp.IsLampShown());
  }

  // Lit: starts bright, alternates per tick, while IsChecked() stays true.
  lamp.SetChecked(true);
  EXPECT_TRUE(lamp.IsBlinking());
  EXPECT_TRUE(lamp.IsLampShown());
  lamp.FlashTick();
  EXPECT_FALSE(lamp.IsLampShown());
  EXPECT_TRUE(lamp.IsChecked());
  lamp.FlashTick();
  EXPECT_TRUE(lamp.IsLampShown());

  // Put out in the dark half of a blink, then lit again: starts bright.
  lamp.FlashTick();
  lamp.SetChecked(false);
  EXPECT_FALSE(lamp.IsLampShown());
  lamp.SetChecked(true);
  EXPECT_TRUE(lamp.IsLampShown());
}

TEST(LampLed, SteadyLampIgnoresTicks) {
  LampLed lamp("Success");
  lamp.SetChecked(true);
  lamp.FlashTick();
  EXPECT_FALSE(lamp.IsBlinking());
  EXPECT_TRUE(lamp.IsLampShown());

  // Switching flashing off in the dark half leaves the lamp steadily lit.
  lamp.SetFlashing(true);
  lamp.FlashTick();
  ASSERT_FALSE(lamp.IsLampShown());
  lamp.SetFlashing(false);
  EXPECT_TRUE(lamp.IsLampShown());
}

TEST(LampLed, FlashRateRejectsNonPositive) {
  LampLed lamp;
  lamp.SetFlashRate(2.0);
  for (double bad : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
    lamp.SetFlashRate(bad);
    EXPECT_EQ(lamp.FlashRate(), 2.0) << bad;
  }
}

}  // namespace
}  // namespace corvane
