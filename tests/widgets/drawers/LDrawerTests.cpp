// Drawers and the controls layer: placement by openness, slide durations,
// the open and close messages, hilite and re-closing after a drag, and the
// refused-drop animation.

#include "widgets/drawers/LDrawer.h"
#include "widgets/drawers/LLayerControls.h"
#include "widgets/animations/LAnimationTimedFunc.h"

#include "tests/widgets/support/LDrawerFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Google Test builds a new fixture for each test, so every test has its own scene and starts with
// an empty message log. Slides advance as the test calls scene.Run, which lets it stop one
// halfway.
class LDrawerTest : public ::testing::Test
{
protected:
    // The log is cumulative, so an expectation lists all codes since the test began, not just
    // those since the last check.
    Strings DrawerCodes() const { return Codes(scene.drawerDelegate.messages); }

    LDrawerScene scene;
};

}  // namespace

TEST_F(LDrawerTest, ASlideLastsByTheDrawersLengthAlongItsDirection)
{
    struct Case {
        AGRect bounds;
        AGPoint direction;
        double seconds;
    };
    // The rows fit length / 2400 points per second, held between 0.05 and 0.18 s. The diagonal is
    // hypot(300, 400) = 500, which gives 0.208 s and is capped too.
    Case const cases[] = {
        {{300, 0, 900, 100}, {1, 0}, 0.18},  // 600 wide: 0.25 s capped
        {{800, 0, 900, 600}, {1, 0}, 0.05},  // 100 wide: 0.042 s raised
        {{0, 0, 900, 240}, {0, -1}, 0.1},    // 240 high
        {{0, 0, 300, 400}, {1, 1}, 0.18},    // the diagonal, 500
    };
    for (Case const& c : cases) {
        auto* drawer = scene.AddDrawer(c.bounds, c.direction);
        EXPECT_DOUBLE_EQ(drawer->GetSlideDuration(), c.seconds);
        ASSERT_TRUE(drawer->DoAnimatedDrawerOpen());
        auto const* slide = dynamic_cast<LAnimationTimedFunc const*>(drawer->GetAnimationOfID(kLDrawerSlideID));
        ASSERT_NE(slide, nullptr);
        EXPECT_DOUBLE_EQ(slide->GetTimedFunc().duration, c.seconds);
        // The extra 0.05 s carries the run past the end of the slide, where openness must be
        // exactly 1.0 with no shift left over.
        scene.Run(c.seconds + 0.05);
        EXPECT_EQ(drawer->GetOpenness(), 1.0);
        EXPECT_EQ(drawer->GetUserTransform(), kAGAffineTransformIdentity);
    }
}

TEST_F(LDrawerTest, OpennessPushesTheDrawerBackAgainstItsDirection)
{
    auto* drawer = scene.AddDrawer(AGRect{600, 100, 900, 500}, AGPoint{1, 0});
    EXPECT_FALSE(drawer->IsVisible()) << "born closed";
    EXPECT_EQ(drawer->GetOpenness(), 0.0);
    // The shift is (openness - 1) * length along the direction, here (0 - 1) * (900 - 600) = -300.
    EXPECT_EQ(drawer->GetUserTransform(), AGAffineTransformMakeTranslation(-300, 0));
    ASSERT_TRUE(drawer->DoAnimatedDrawerOpen());
    EXPECT_TRUE(drawer->IsVisible());
    // This slide takes 300 / 2400 = 0.125 s, so 0.06 s stops inside it.
    scene.Run(0.06);
    double const half = drawer->GetOpenness();
    EXPECT_GT(half, 0.0);
    EXPECT_LT(half, 1.0);
    EXPECT_NEAR(drawer->GetUserTransform().tx, (half - 1.0) * 300.0, 1e-9);

    EXPECT_FALSE(drawer->SetOpenDirection(AGPoint{5, 0})) << "only the signs count";
    // A zero vector is accepted and becomes {-1, 0}. Openness stays at half, so only the sign of
    // the shift changes.
    EXPECT_TRUE(drawer->SetOpenDirection(AGPoint{0, 0}));
    EXPECT_EQ(drawer->GetOpenDirection(), (AGPoint{-1, 0}));
    EXPECT_NEAR(drawer->GetUserTransform().tx, (1.0 - half) * 300.0, 1e-9);
    EXPECT_TRUE(drawer->SetOpenDirection(AGPoint{0, -0.1}));
    EXPECT_EQ(drawer->GetOpenDirection(), (AGPoint{0, -1}));

    // The content stays within the layer while the drawer pokes out.
    auto* out = scene.AddDrawer(AGRect{700, -50, 1000, 500}, AGPoint{1, 0});
    auto* content = new LTestPanel(out, AGRect{0, 0, 1, 1});
    out->ForceRefresh(false);
    // In the drawer's coordinates the visible part starts at y = 0 - (-50) = 50 and ends at x =
    // 900 - 700 = 200. The refresh replaces the 1 by 1 bounds given above.
    EXPECT_EQ(content->GetBounds(), (AGRect{0, 50, 200, 550}));
}

TEST_F(LDrawerTest, OpeningAndClosingTellTheDelegateOnce)
{
    auto* drawer = scene.AddDrawer(AGRect{600, 100, 900, 500}, AGPoint{1, 0});
    EXPECT_TRUE(drawer->DoAnimatedDrawerOpen());
    // The open message goes out as the slide starts. The close message waits for the end of the
    // slide, when the drawer is hidden.
    EXPECT_EQ(DrawerCodes(), (Strings{"DUOP"}));
    EXPECT_FALSE(drawer->DoAnimatedDrawerOpen()) << "opening";
    scene.Run(0.3);
    EXPECT_FALSE(drawer->DoAnimatedDrawerOpen()) << "open";
    EXPECT_FALSE(drawer->SetDrawerOpened(1));
    EXPECT_EQ(DrawerCodes(), (Strings{"DUOP"}));

    // The argument 2 toggles: it closes the open drawer here, and below it opens the closed one.
    EXPECT_TRUE(drawer->DoAnimatedDrawerOpenOrClose(2));
    EXPECT_TRUE(drawer->IsVisible()) << "visible while it slides in";
    EXPECT_EQ(DrawerCodes(), (Strings{"DUOP"}));
    scene.Run(0.3);
    EXPECT_FALSE(drawer->IsVisible());
    EXPECT_EQ(DrawerCodes(), (Strings{"DUOP", "DUCL"}));
    EXPECT_FALSE(drawer->DoAnimatedDrawerClose());
    // No time is run before the next check, so this call opens at once, without a slide, yet still
    // sends its message.
    EXPECT_TRUE(drawer->SetDrawerOpened(2));
    EXPECT_EQ(drawer->GetOpenness(), 1.0);
    EXPECT_EQ(DrawerCodes(), (Strings{"DUOP", "DUCL", "DUOP"}));
    EXPECT_GE(scene.renderer.menuUpdates, 3);
}

TEST_F(LDrawerTest, ADrawerOpenedForADragClosesWhenTheDragLeavesAndStaysWhenDroppedOn)
{
    auto* drawer = scene.AddDrawer(AGRect{600, 100, 900, 500}, AGPoint{1, 0});
    // Both rounds use one drawer, so the second depends on the first having closed it again.
    for (bool drop : {false, true}) {
        scene.StartDrag();
        // The owner opens the drawer for the drag in progress.
        ASSERT_TRUE(drawer->DoAnimatedDrawerOpen());
        // The flag is cleared by the end of each drag, dropped on or not, so it has to be set anew
        // for every round.
        drawer->SetReCloseAfterDrag(true);
        scene.Run(0.3);
        scene.Touch(kLTouchDrag, AGPoint{700, 300});
        EXPECT_TRUE(drawer->IsHiliteOn());
        scene.Run(0.3);
        EXPECT_GT(drawer->GetHiliteValue(), 0.0);
        EXPECT_LT(drawer->GetHiliteValue(), 1.0) << "it pulses";
        if (drop) {
            scene.Touch(kLTouchUp, AGPoint{700, 300});
        } else {
            scene.Touch(kLTouchDrag, AGPoint{300, 300});
            scene.Touch(kLTouchUp, AGPoint{300, 300});
        }
        EXPECT_FALSE(drawer->IsHiliteOn());
        scene.Run(0.3);
        EXPECT_EQ(drawer->IsDrawerOpened(), drop);
        EXPECT_EQ(drawer->IsVisible(), drop);
        EXPECT_FALSE(drawer->IsReCloseAfterDrag());
    }
    // The first round ends in a leave and the second in a drop, with no leave before the drop.
    EXPECT_EQ(scene.target.modes, (std::vector<LDragMode>{kLDragEnter, kLDragLeave, kLDragEnter, kLDragDrop}));
}

TEST_F(LDrawerTest, ARefusedDropAnimationIsNotRestartedWhileItRuns)
{
    EXPECT_TRUE(scene.controls->DoAnimatedDropAborted(AGPoint{100, 200}));
    EXPECT_EQ(scene.controls->GetDropAbortAnimator().GetPoint(), (AGPoint{100, 200}));
    EXPECT_FALSE(scene.controls->DoAnimatedDropAborted(AGPoint{300, 300}));
    // The refused call must not move the running animation to its own point.
    EXPECT_EQ(scene.controls->GetDropAbortAnimator().GetPoint(), (AGPoint{100, 200}));
    scene.Run(0.6);
    EXPECT_FALSE(scene.controls->GetDropAbortAnimator().IsRunning());
    EXPECT_TRUE(scene.controls->DoAnimatedDropAborted(AGPoint{300, 300}));
}
