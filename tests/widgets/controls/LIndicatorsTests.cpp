// Blink and hilite indicators: phases of the blink on the fake clock, the
// permanent and blinking states, clamps, the fade of the hilite and the
// shape drawn in the middle of its bounds.

#include "widgets/controls/LSimpleBlink.h"
#include "widgets/controls/LSimpleHilite.h"

#include "tests/widgets/controls/LControlFixtures.h"

#include <cmath>

namespace {

using LIndicatorsTest = LControlTest;

}  // namespace

// With the period of 0.4 s the blink is lit until 0.1, dark until 0.3, lit until 0.5 and dark
// until 0.7.
TEST_F(LIndicatorsTest, ABlinkIsLitAQuarterPeriodThenAlternatesEveryHalf)
{
    LSimpleBlink blink(renderer.Main(), AKString("TestBlink"));
    blink.SetBounds(AGRect{10, 10, 30, 30});
    EXPECT_DOUBLE_EQ(blink.GetPeriod(), 0.4);
    EXPECT_TRUE(blink.SetBlinking(true));
    // The setters return whether anything changed, so asking again for a running blink gives
    // false.
    EXPECT_FALSE(blink.SetBlinking(true));
    Run(0.01);  // the first step: time 0 of the blink
    double const start = services.now;
    // Each sample lies 0.05 s from the nearest change, so the 10 ms frames and rounding of the
    // clock cannot move it into the next phase.
    struct Sample {
        double at;
        bool lit;
    } const samples[] = {{0.05, true}, {0.15, false}, {0.25, false}, {0.35, true}, {0.45, true}, {0.55, false}};
    for (Sample const& s : samples) {
        // The samples are offsets from the start, while Run takes a duration, so only the time
        // still missing is run.
        Run(start + s.at - services.now);
        EXPECT_EQ(blink.IsShown(), s.lit) << "at " << s.at << " s";
    }
    EXPECT_TRUE(blink.SetBlinking(false));
    EXPECT_FALSE(blink.IsAnimation());
    EXPECT_FALSE(blink.IsShown());
}

TEST_F(LIndicatorsTest, PermanentAndBlinkingEndEachOther)
{
    LSimpleBlink blink(renderer.Main(), AKString("TestBlink"));
    EXPECT_TRUE(blink.SetPermanent(true));
    EXPECT_TRUE(blink.IsShown());
    EXPECT_TRUE(blink.SetBlinking(true));
    EXPECT_FALSE(blink.IsPermanent());
    EXPECT_TRUE(blink.IsAnimation());
    // This setter works in both directions: it ends the running blink and its animation, just as
    // starting the blink ended the permanent light above.
    EXPECT_TRUE(blink.SetPermanent(true));
    EXPECT_FALSE(blink.IsBlinking());
    EXPECT_FALSE(blink.IsAnimation());
    EXPECT_TRUE(blink.IsShown()) << "stopping the blink keeps it lit";
    EXPECT_FALSE(blink.SetPermanent(true));

    // Periods are held within 0.05 to 60 seconds. Zero and negative values become 0.05, so the
    // period is never zero.
    struct Case {
        double asked, stored;
    } const cases[] = {{0.0, 0.05}, {100.0, 60.0}, {-1.0, 0.05}, {1.5, 1.5}};
    for (Case const& c : cases) {
        blink.SetPeriod(c.asked);
        EXPECT_DOUBLE_EQ(blink.GetPeriod(), c.stored) << c.asked;
    }
    LSimpleHilite hilite(renderer.Main(), AKString("TestHilite"));
    hilite.SetDuration(100.0);
    EXPECT_DOUBLE_EQ(hilite.GetDuration(), 60.0);
}

TEST_F(LIndicatorsTest, AHiliteFadesOnceAndIsNotRestarted)
{
    LSimpleHilite hilite(renderer.Main(), AKString("TestHilite"));
    hilite.SetBounds(AGRect{10, 10, 30, 30});
    hilite.SetColor(AGColor::FromRGBA(255, 255, 255, 128));
    EXPECT_TRUE(hilite.StartHilite(true));
    Run(0.01);
    // The first frame only sets time 0 of the fade, so these runs count from there: 0.1, then 0.2
    // s, where half the intensity is left. A restart at 0.1 would have left more.
    Run(0.1);
    EXPECT_FALSE(hilite.StartHilite(true)) << "a running flash is not restarted";
    Run(0.1);
    EXPECT_NEAR(hilite.GetIntensity(), 0.5, 1e-6);
    // The intensity scales the alpha of the colour: 128 * 0.5 = 64.
    EXPECT_EQ(hilite.ComputeDrawColor().GetAlpha(), 64u);
    // 0.45 s after the start, past the end of a fade that was halfway at 0.2 s.
    Run(0.25);
    EXPECT_FALSE(hilite.IsActive()) << "the flash ends by itself";
    EXPECT_EQ(hilite.GetIntensity(), 0.0);

    EXPECT_TRUE(hilite.StartHilite(true));
    // Stopping takes effect without a frame and returns true because a flash was running. The
    // second stop finds none and returns false.
    EXPECT_TRUE(hilite.StartHilite(false));
    EXPECT_FALSE(hilite.IsActive());
    EXPECT_FALSE(hilite.StartHilite(false));
}

TEST_F(LIndicatorsTest, TheShapeIsACircleCentredInItsBounds)
{
    LSimpleBlink blink(renderer.Main(), AKString("TestBlink"));
    // Bounds of 40 by 10: the circle takes the shorter side as its diameter and is centred at (40,
    // 25), so it spans x from 35 to 45.
    blink.SetBounds(AGRect{20, 20, 60, 30});
    blink.SetColor(AGColor::FromRGBA(255, 0, 0, 255));
    AGColor const ground = kLAppearDefaultMainBackgroundColor;
    EXPECT_EQ(Draw().PaintedBounds(ground), kAGNullRect) << "off: nothing drawn";
    blink.SetPermanent(true);
    AGLPixels const frame = Draw();
    EXPECT_EQ(frame.PaintedBounds(ground), (AGRect{35, 20, 45, 30}));
    EXPECT_EQ(frame.At(40, 25), AGColor::FromRGBA(255, 0, 0, 255));
    EXPECT_EQ(frame.At(35, 20), ground) << "round: the corner stays clear";
}
