/*
 * Tests TSetupForm, the dialog that picks the drive family held in an AppState. It checks the
 * fixed geometry, the window buttons, and the four indicator lamps stacked in family order.
 * Exactly one lamp, the current family's, is lit and blinking. Each lamp click writes its family
 * to the state at once, so closing without OK keeps the choice. Modal runs go through ShowModal,
 * whose steps must close the dialog themselves.
 */
#include "app/dialogs/setup_form.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <functional>

#include "widgets/glyph_button.h"
#include "widgets/lamp_led.h"

namespace corvane {
namespace {

// Lamp order from top to bottom. LitLamps and the caption check index into it by position.
constexpr DriveFamily kFamilies[] = {DriveFamily::VelkoQdr, DriveFamily::OrsolanQrt410,
                                     DriveFamily::OrsolanHlw620, DriveFamily::LumetPx};

// Which lamps are lit, top to bottom, e.g. "0010".
std::string LitLamps(const TSetupForm& form) {
  std::string lit;
  // For example, with OrsolanHlw620 chosen only the third lamp is checked, giving "0010".
  for (DriveFamily f : kFamilies) lit += form.Lamp(f)->IsChecked() ? '1' : '0';
  return lit;
}

// Shows the form modally, as the main window does, runs `whileOpen` from the
// event loop and returns once the dialog has closed.
void ShowModal(TSetupForm& form, const std::function<void()>& whileOpen) {
  // A zero-delay timer fires once exec() has started its event loop, so the steps see the dialog
  // shown. A dialog the steps leave open is reported and then closed, so that exec() returns and
  // the test cannot hang.
  QTimer::singleShot(0, &form, [&] {
    whileOpen();
    if (form.isVisible()) ADD_FAILURE() << "dialog still open after its test steps";
    if (form.isVisible()) form.close();
  });
  form.exec();
}

TEST(TSetupForm, FirstOpeningShowsTheMakersFamilyLitAndBlinking) {
  AppState state;  // the family starts as the maker's own
  TSetupForm form(state);

  EXPECT_EQ(form.windowTitle(), "Setup");
  EXPECT_EQ(form.size(), QSize(389, 223));
  EXPECT_FALSE(form.windowFlags() & (Qt::WindowContextHelpButtonHint |
                                     Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(form.windowFlags() & Qt::WindowCloseButtonHint);

  const char* captions[] = {"Velko QDR Series", "Orsolan QRT410", "Orsolan HLW620",
                            "Lumet PX Series"};
  int previousTop = -1;
  // Each lamp's y must be strictly greater than the one before, which proves the top-to-bottom
  // order that LitLamps relies on.
  for (int k = 0; k < 4; ++k) {
    const LampLed* lamp = form.Lamp(kFamilies[k]);
    EXPECT_EQ(lamp->Caption(), captions[k]);
    EXPECT_EQ(lamp->size(), QSize(241, 33));
    EXPECT_EQ(lamp->CurrentMode(), LampLed::Mode::Indicator);
    EXPECT_GT(lamp->y(), previousTop) << "choices are stacked in family order";
    previousTop = lamp->y();
  }
  EXPECT_EQ(form.OKTransparentButton()->size(), QSize(45, 50));

  ShowModal(form, [&] {
    EXPECT_EQ(LitLamps(form), "1000");
    EXPECT_TRUE(form.VelkoAbLED()->IsBlinking());
    EXPECT_EQ(state.Family(), DriveFamily::VelkoQdr);
    // OK only closes the dialog: the family read afterwards is the one already written.
    form.OKTransparentButtonClick();
  });
  EXPECT_EQ(state.Family(), DriveFamily::VelkoQdr);
}

TEST(TSetupForm, EachClickWritesItsFamilyAtOnceAndLightsOnlyItsLamp) {
  AppState state;
  TSetupForm form(state);
  // The cases visit the families out of lamp order and end back at VelkoQdr, so the light moves
  // between lamps that are not neighbours.
  const struct {
    DriveFamily family;
    const char* lit;
  } cases[] = {
      {DriveFamily::LumetPx, "0001"},
      {DriveFamily::OrsolanQrt410, "0100"},
      {DriveFamily::OrsolanHlw620, "0010"},
      {DriveFamily::VelkoQdr, "1000"},
  };
  for (const auto& c : cases) {
    QTest::mouseClick(form.Lamp(c.family), Qt::LeftButton);
    EXPECT_EQ(state.Family(), c.family) << c.lit;
    EXPECT_EQ(LitLamps(form), c.lit);
    EXPECT_TRUE(form.Lamp(c.family)->IsBlinking()) << c.lit;
  }
}

TEST(TSetupForm, CloseBoxKeepsTheClickedFamilyAndReopeningShowsIt) {
  AppState state;
  TSetupForm form(state);

  ShowModal(form, [&] {
    QTest::mouseClick(form.HLW620AbLED(), Qt::LeftButton);
    // Closing without OK must still leave the clicked family in the state.
    form.close();  // the close box; there is no Cancel
  });
  EXPECT_EQ(state.Family(), DriveFamily::OrsolanHlw620);
  EXPECT_FALSE(form.isVisible());

  ShowModal(form, [&] {
    EXPECT_EQ(LitLamps(form), "0010");
    QTest::mouseClick(form.OKTransparentButton(), Qt::LeftButton);
  });
  EXPECT_EQ(state.Family(), DriveFamily::OrsolanHlw620);
}

TEST(TSetupForm, ClickingTheLitLampChangesNothing) {
  AppState state;
  TSetupForm form(state);
  QTest::mouseClick(form.QRT410AbLED(), Qt::LeftButton);
  LampLed* lit = form.QRT410AbLED();
  // One tick puts the blinking lamp in its dark half. If clicking it restarted the blink, the lamp
  // would be bright again, so staying dark shows the click changed nothing.
  lit->FlashTick();  // into the dark half of a blink
  ASSERT_FALSE(lit->IsLampShown());

  QTest::mouseClick(lit, Qt::LeftButton);
  EXPECT_EQ(state.Family(), DriveFamily::OrsolanQrt410);
  EXPECT_EQ(LitLamps(form), "0100");
  EXPECT_FALSE(lit->IsLampShown()) << "the blink was restarted";
}

TEST(TSetupForm, ANewRunStartsAtTheMakersFamilyAgain) {
  {
    AppState state;
    TSetupForm form(state);
    form.LumetAbLEDClick();
    ASSERT_EQ(state.Family(), DriveFamily::LumetPx);
  }
  AppState state;
  TSetupForm form(state);
  EXPECT_EQ(LitLamps(form), "1000");
  EXPECT_EQ(state.Family(), DriveFamily::VelkoQdr);
}

}  // namespace
}  // namespace corvane
