// Touches through the renderer's entry point on the fake clock: thresholds,
// holds, drag pauses, aborts, hand-overs, speeds and gesture questions.

#include "graphics/geometry/AGAffineTransform.h"
#include "widgets/events/LTouchEvent.h"

#include "tests/widgets/support/LWidgetFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using States = std::vector<LTouchState>;

// Touch and Frame stand for the two ways time reaches the renderer: input events and scheduled
// frames. Holds, drag pauses, requested aborts and the end of a silent wheel gesture come from
// frames, so a test must call Frame to see them. The test panels record what they receive.
class LTouchTest : public ::testing::Test
{
protected:
    // Both panels have to opt in, since a panel that does not catch touches is passed over in
    // favour of one that does.
    LTouchTest()
    {
        panel.catchesTouch = true;
        other.catchesTouch = true;
    }
    void Touch(LTouchState state, AGPoint p, double t, LKeyModifier mods = 0)
    {
        renderer.DoTouchEvent(state, 1, mods, p, t);
    }
    void Frame(double t) { renderer.DoScheduleAll(t, 0); }

    // Declaration order matters: the panels are built with renderer.Main(), so the renderer must
    // exist before them, and being declared later they are destroyed first.
    LFakeServices services;
    LTestRenderer renderer;
    // The panels lie side by side and meet at x = 200, so the x of a point decides which one is
    // hit, and local x in the second is window x - 200.
    LTestPanel panel{renderer.Main(), AGRect{0, 0, 200, 300}};
    LTestPanel other{renderer.Main(), AGRect{200, 0, 400, 300}};
};

}  // namespace

TEST_F(LTouchTest, TheThresholdHoldsDragsBackAndAHoldComesAfterHalfASecond)
{
    panel.require = kLTouchRequireThreshold;
    Touch(kLTouchDown, {100, 100}, 1.0);
    // The threshold applies to each axis alone. This move is 3 on both axes, 4.24 as a distance,
    // and is held back, while the shorter move of 3.5 on one axis further down gets through.
    Touch(kLTouchDrag, {103, 97}, 1.1);
    Frame(1.5);
    EXPECT_EQ(panel.TouchStates(), (States{kLTouchDown}))
        << "3 points are not beyond the threshold; 0.5 s is not after";
    Frame(1.51);
    EXPECT_EQ(panel.TouchStates(), (States{kLTouchDown, kLTouchHold}));
    // A hold is sent once per touch: this much later frame adds no second one.
    Frame(3.0);
    Touch(kLTouchDrag, {101, 101}, 3.1);
    EXPECT_EQ(panel.TouchStates(), (States{kLTouchDown, kLTouchHold, kLTouchDrag})) << "no threshold after a hold";

    // The log is cleared before the first touch is released, so the next expectation begins with
    // that up.
    panel.touches.clear();
    Touch(kLTouchUp, {101, 101}, 3.2);
    Touch(kLTouchDown, {100, 100}, 4.0);
    Touch(kLTouchDrag, {100, 103.5}, 4.1);
    Frame(5.0);
    EXPECT_EQ(panel.TouchStates(), (States{kLTouchUp, kLTouchDown, kLTouchDrag})) << "moving away ends the wait";

    panel.require = 0;
    panel.touches.clear();
    Touch(kLTouchUp, {100, 100}, 5.1);
    Touch(kLTouchDown, {100, 100}, 6.0);
    Touch(kLTouchDrag, {100.5, 100}, 6.01);
    Frame(8.0);
    EXPECT_EQ(panel.TouchStates(), (States{kLTouchUp, kLTouchDown, kLTouchDrag})) << "no threshold, no hold";
}

TEST_F(LTouchTest, ADragPauseFollowsQuietDrags)
{
    panel.require = kLTouchRequireDragPause;
    Touch(kLTouchDown, {10, 10}, 1.0);
    Touch(kLTouchDrag, {20, 10}, 1.1);
    // Three quiet frames after one drag give a single pause. The next drag arms it again, and 0.05
    // s of quiet is then enough.
    Frame(1.12);
    Frame(1.15);
    Frame(1.2);
    Touch(kLTouchDrag, {30, 10}, 1.3);
    Frame(1.35);
    EXPECT_EQ(panel.TouchStates(), (States{kLTouchDown, kLTouchDrag, kLTouchDragPause, kLTouchDrag, kLTouchDragPause}));
}

TEST_F(LTouchTest, ADisabledPanelGetsNothingButItsUpEndsTheTouch)
{
    panel.SetEnabled(false);
    Touch(kLTouchDown, {10, 10}, 1.0);
    Touch(kLTouchDrag, {20, 10}, 1.1);
    // The tracker keeps the disabled panel as its current one, so that the up can still close the
    // touch. Otherwise the next down would meet an unfinished touch.
    EXPECT_EQ(renderer.GetTouchTracker().GetCurrentPanel(), &panel) << "the tracker follows the touch";
    Touch(kLTouchUp, {20, 10}, 1.2);
    EXPECT_TRUE(panel.touches.empty());
    EXPECT_EQ(renderer.GetTouchTracker().GetCurrentPanel(), nullptr);
    panel.SetEnabled(true);
    Touch(kLTouchDown, {10, 10}, 2.0);
    EXPECT_EQ(panel.TouchStates(), (States{kLTouchDown}));
}

TEST_F(LTouchTest, SpeedsAreCappedAndALateReleaseHasNone)
{
    Touch(kLTouchDown, {0, 0}, 1.0);
    // The step is hypot(60, 80) = 100 points in 0.005 s. The cap must scale both components alike,
    // which keeps their ratio at 60 / 80 = 0.75.
    Touch(kLTouchDrag, {60, 80}, 1.005);  // 20000 points per second
    LTouchEvent const& fast = panel.touches.back();
    EXPECT_NEAR(std::hypot(fast.windowSpeed.x, fast.windowSpeed.y), kLTouchMaxSpeed, 1e-6);
    EXPECT_NEAR(fast.windowSpeed.x / fast.windowSpeed.y, 0.75, 1e-12) << "in the same direction";
    // Two steps of 10 points in 0.01 s bring the speed to 1000 points per second. The up adds no
    // movement, yet the speed of the drags survives it because it comes just 0.025 s later.
    Touch(kLTouchDrag, {70, 80}, 1.015);
    Touch(kLTouchDrag, {80, 80}, 1.025);
    Touch(kLTouchUp, {80, 80}, 1.05);
    AGPoint speed{-1, -1};
    EXPECT_TRUE(panel.touches.back().IsMotionToSkateOnLocal(&speed)) << "released within 0.08 s of the last drag";
    EXPECT_NEAR(speed.x, 1000.0, 1e-6);

    panel.touches.clear();
    Touch(kLTouchDown, {0, 0}, 2.0);
    for (int i = 1; i <= 3; ++i)
        Touch(kLTouchDrag, {10.0 * i, 0}, 2.0 + 0.01 * i);
    // The last drag was at 2.03, so this release comes 0.1 s later, beyond the 0.08 s limit.
    Touch(kLTouchUp, {30, 0}, 2.13);
    LTouchEvent const& up = panel.touches.back();
    EXPECT_EQ(up.windowSpeed, kAGNullPoint);
    EXPECT_FALSE(up.IsMotionToSkateOnLocal(&speed));
    // The variable still held about 1000 from the earlier call, so this shows that the output is
    // written even when the answer is false.
    EXPECT_EQ(speed, kAGNullPoint);
}

TEST(LTouchEventTest, TapRules)
{
    struct Case {
        int drags;
        AGPoint up;
        double upTime;
        // A tap allows at most 2 drags, less than 12 points on each axis and less than 0.8 s. The
        // second row sits just inside all three limits, and each failing row breaks only one of
        // them. The offset counts per axis: (11.9, -11.9) is 16.8 points away and still passes.
        bool tap;
    } const cases[] = {
        {0, {0, 0}, 0.5, true},   {2, {11.9, -11.9}, 0.79, true}, {3, {1, 1}, 0.5, false},
        {0, {12, 0}, 0.5, false}, {0, {0, -12}, 0.5, false},      {1, {0, 0}, 0.8, false},
    };
    for (Case const& c : cases) {
        // The event accumulates its down point, times and drag count over successive setups, so
        // each case needs a new one.
        LTouchEvent e;
        e.SetupForPanel(nullptr, kLTouchDown, 1, 0, AGPoint{0, 0}, 0.0, false);
        for (int i = 0; i < c.drags; ++i)
            e.SetupForPanel(nullptr, kLTouchDrag, 1, 0, AGPoint{0.5, 0.5}, 0.01 * (i + 1), false);
        e.SetupForPanel(nullptr, kLTouchUp, 1, 0, c.up, c.upTime, false);
        EXPECT_EQ(e.HasJustTapped(), c.tap)
            << c.drags << " drags to (" << c.up.x << ", " << c.up.y << ") at " << c.upTime;
    }
}

TEST(LTouchEventTest, RampsAndFineMode)
{
    LTouchEvent e;
    e.SetupForPanel(nullptr, kLTouchDown, 1, 0, AGPoint{0, 0}, 0.0, false);
    e.SetupForPanel(nullptr, kLTouchDrag, 1, 0, AGPoint{5, -30}, 0.1, false);
    EXPECT_EQ(e.ComputeRampLinearHorizontal(), 0.0) << "inside the 10-point dead zone";
    // The dead zone is subtracted from the offset, not just used as a gate: -30 becomes -20, so
    // the ramp starts from zero at its edge.
    EXPECT_EQ(e.ComputeRampLinearVertical(), -20.0);
    EXPECT_DOUBLE_EQ(e.ComputeRampLogVertical(), 1.2);
    e.SetupForPanel(nullptr, kLTouchDrag, 1, 0, AGPoint{50, 20}, 0.2, false);
    EXPECT_EQ(e.ComputeRampLinearHorizontal(), 40.0);
    EXPECT_DOUBLE_EQ(e.ComputeRampLogVertical(), 20.0 / 30.0);

    // The command key from the pointer's previous place on: 500 times slower.
    e.SetupForPanel(nullptr, kLTouchDrag, 1, kLModifierCommand, AGPoint{550, 20}, 0.3, false);
    EXPECT_TRUE(e.fineMode);
    EXPECT_EQ(e.fineReference, (AGPoint{50, 20}));
    // Movement before fine mode keeps its full value and only what follows the reference is
    // slowed: 40 + (550 - 50) / 500 = 41. At x = 1050 it is 40 + 1000 / 500 = 42.
    EXPECT_DOUBLE_EQ(e.ComputeRampLinearHorizontal(), 41.0);
    e.SetupForPanel(nullptr, kLTouchDrag, 1, 0, AGPoint{1050, 20}, 0.4, false);
    EXPECT_TRUE(e.fineMode) << "fine mode stays until the touch ends";
    EXPECT_DOUBLE_EQ(e.ComputeRampLinearHorizontal(), 42.0);

    // Held from the down: no dead zone.
    LTouchEvent fine;
    fine.SetupForPanel(nullptr, kLTouchDown, 1, kLModifierCommand, AGPoint{0, 0}, 0.0, false);
    fine.SetupForPanel(nullptr, kLTouchDrag, 1, kLModifierCommand, AGPoint{2500, 0}, 0.1, false);
    // The whole 2500 points are slowed, 2500 / 500 = 5, with no 10 points taken off.
    EXPECT_DOUBLE_EQ(fine.ComputeRampLinearHorizontal(), 5.0);
}

TEST(LTouchEventTest, StraightSwipes)
{
    LTouchEvent e;
    e.SetupForPanel(nullptr, kLTouchDown, 1, 0, AGPoint{0, 0}, 0.0, false);
    e.SetupForPanel(nullptr, kLTouchDrag, 1, 0, AGPoint{100, 10}, 0.05, false);  // 2000 points per second
    // The argument picks the direction: 1 for rightward, -1 for leftward, 0 for either.
    EXPECT_TRUE(e.IsMotionHorizontal(1));
    EXPECT_TRUE(e.IsMotionHorizontal(0));
    EXPECT_FALSE(e.IsMotionHorizontal(-1));
    EXPECT_FALSE(e.IsMotionVertical(0));
    // The first step rises 10 over 100 points, this one 20 over 50, and a single such step is
    // enough to lose straightness.
    e.SetupForPanel(nullptr, kLTouchDrag, 1, 0, AGPoint{150, 30}, 0.1, false);  // a step with too much rise
    EXPECT_FALSE(e.IsMotionHorizontal(0));
}

TEST_F(LTouchTest, HandOverAndAbort)
{
    panel.onTouch = [this](LTouchEvent const& e) {
        // The drag count limits the hand-over to the first drag.
        if (e.state == kLTouchDrag && e.dragCount == 1) {
            EXPECT_TRUE(renderer.DoTouchEventPassToPanel(&other));
        }
    };
    Touch(kLTouchDown, {100, 100}, 1.0);
    EXPECT_FALSE(renderer.DoTouchEventPassToPanel(&panel)) << "the current panel";
    Touch(kLTouchDrag, {150, 100}, 1.1);
    EXPECT_EQ(panel.TouchStates(), (States{kLTouchDown, kLTouchDrag, kLTouchAbort}));
    ASSERT_EQ(other.TouchStates(), (States{kLTouchDown}));
    // The new panel gets a down of its own that keeps the original starting point: 100 - 200 =
    // -100. Its current position is 150 - 200 = -50.
    EXPECT_EQ(other.touches[0].localDown, (AGPoint{-100, 100})) << "the touch so far in the new panel's coordinates";
    EXPECT_EQ(other.touches[0].localPosition, (AGPoint{-50, 100}));
    // x = 160 lies over the first panel, but the touch stays with the one it was handed to. Panels
    // are not looked up again during a touch.
    Touch(kLTouchDrag, {160, 100}, 1.2);
    Touch(kLTouchUp, {160, 100}, 1.3);
    EXPECT_EQ(other.TouchStates(), (States{kLTouchDown, kLTouchDrag, kLTouchUp}));

    // An abortable touch asked to abort from outside ends at the next frame.
    panel.onTouch = nullptr;
    panel.touches.clear();
    panel.require = kLTouchRequireAbortable;
    Touch(kLTouchDown, {10, 10}, 2.0);
    Touch(kLTouchDrag, {20, 10}, 2.1);
    EXPECT_TRUE(renderer.AbortCurrentDraggingEvent());
    Frame(2.15);
    EXPECT_EQ(panel.TouchStates(), (States{kLTouchDown, kLTouchDrag, kLTouchAbort}));
    EXPECT_FALSE(renderer.GetTouchTracker().IsActive());
    // The touch has already ended with the abort, so this late up reaches nobody.
    Touch(kLTouchUp, {20, 10}, 2.2);
    EXPECT_EQ(panel.touches.size(), 3u);

    // Without the abortable bit the same request is refused.
    panel.require = 0;
    Touch(kLTouchDown, {10, 10}, 3.0);
    EXPECT_FALSE(renderer.AbortCurrentDraggingEvent());
}

TEST_F(LTouchTest, DeletingThePassToPanelTurnsTheHandOverIntoAnAbort)
{
    // At 1 by 1 point the target does not cover (10, 10), so the down goes to the first panel.
    auto* target = new LTestPanel(renderer.Main(), AGRect{0, 0, 1, 1});
    panel.onTouch = [&](LTouchEvent const& e) {
        if (e.state == kLTouchDrag) {
            renderer.DoTouchEventPassToPanel(target);
            // The target dies while the drag is still being handled, after it was named as the
            // receiver. The renderer must drop the pointer, and the old panel still gets its
            // abort, so it can clean up.
            delete target;
        }
    };
    Touch(kLTouchDown, {10, 10}, 1.0);
    Touch(kLTouchDrag, {20, 10}, 1.1);
    EXPECT_EQ(panel.TouchStates(), (States{kLTouchDown, kLTouchDrag, kLTouchAbort}));
    EXPECT_FALSE(renderer.GetTouchTracker().IsActive());
}

TEST_F(LTouchTest, ARepeatedClickIsOneShotAndTheCatchingPanelIsTheTopmost)
{
    // The child is a local of the test, so it is destroyed before its parent in the fixture.
    LTestPanel top(&panel, AGRect{0, 0, 50, 50});
    // This event leaves no touch active, so no up has to follow before the next down.
    Touch(kLTouchRepeatedClick, {10, 10}, 1.0);
    EXPECT_EQ(panel.TouchStates(), (States{kLTouchRepeatedClick})) << "the child does not catch";
    EXPECT_FALSE(renderer.GetTouchTracker().IsActive());
    top.catchesTouch = true;
    Touch(kLTouchDown, {10, 10}, 2.0);
    EXPECT_EQ(top.TouchStates(), (States{kLTouchDown}));
    EXPECT_EQ(top.touches[0].parentDown, (AGPoint{10, 10}));

    unsigned int id = 0;
    top.SetTooltipID(77);
    EXPECT_EQ(LRendPisterTouch::FindPanelThatHaveTooltip(renderer.Main(), AGPoint{10, 10}, 0, &id), &top);
    EXPECT_EQ(id, 77u);
}

TEST_F(LTouchTest, WheelGestures)
{
    panel.catchesWheel = true;
    other.catchesWheel = true;
    // A notch of a mouse wheel that begins a gesture: a begin without its
    // delta, then at once a continue with it; the next notch continues.
    renderer.DoWheelEvent({0, 2}, false, 0, {50, 50}, 1.0);
    renderer.DoWheelEvent({0, 3}, false, 0, {50, 50}, 1.5);
    // A trackpad's gesture begins with its first event, delta and all.
    renderer.DoWheelEvent({1, 0}, true, 0, {250, 50}, 1.6);
    ASSERT_EQ(panel.wheels.size(), 4u);
    EXPECT_EQ(panel.wheels[0].state, kLWheelBegin);
    EXPECT_EQ(panel.wheels[0].delta, kAGNullPoint);
    EXPECT_EQ(panel.wheels[1].state, kLWheelContinue);
    EXPECT_EQ(panel.wheels[1].delta, (AGPoint{0, 2}));
    // The begin is not counted as a step, and the continue made from the same notch carries the
    // same time.
    EXPECT_EQ(panel.wheels[1].stepCount, 1);
    EXPECT_EQ(panel.wheels[1].time, 1.0);
    EXPECT_EQ(panel.wheels[2].state, kLWheelContinue);
    EXPECT_EQ(panel.wheels[2].delta, (AGPoint{0, 3}));
    EXPECT_EQ(panel.wheels[2].stepCount, 2);
    EXPECT_EQ(panel.wheels[3].state, kLWheelEnd);
    EXPECT_EQ(panel.wheels[3].delta, kAGNullPoint);
    ASSERT_EQ(other.wheels.size(), 1u);
    EXPECT_EQ(other.wheels[0].state, kLWheelBegin);
    EXPECT_EQ(other.wheels[0].delta, (AGPoint{1, 0}));
    EXPECT_EQ(other.wheels[0].localPosition, (AGPoint{50, 50}));

    // The last wheel event was at 1.6, so silence lasts exactly 1 s here and just over that at
    // 2.61.
    renderer.DoScheduleAll(2.6, 0);
    EXPECT_EQ(other.wheels.size(), 1u) << "1 s of silence is not more";
    renderer.DoScheduleAll(2.61, 0);
    ASSERT_EQ(other.wheels.size(), 2u);
    EXPECT_EQ(other.wheels[1].state, kLWheelEnd);

    // A disabled target: the gesture is forgotten without an end.
    renderer.DoWheelEvent({0, 1}, false, 0, {250, 50}, 3.0);
    EXPECT_EQ(other.wheels.size(), 4u) << "a begin and a continue";
    other.SetEnabled(false);
    // The gesture at 3.0 was still running. This notch finds its panel disabled, so nothing is
    // delivered and the tracker lets go of the panel.
    renderer.DoWheelEvent({0, 1}, false, 0, {250, 50}, 3.1);
    EXPECT_EQ(other.wheels.size(), 4u);
    EXPECT_EQ(renderer.GetWheelTracker().GetCurrentPanel(), nullptr);
}

TEST(LWheelEventTest, DeltaHelpers)
{
    struct Case {
        AGPoint delta;
        bool smooth;
        double best;
        double bestX;
        AGPoint scroll;
    } const cases[] = {
        {{1, 3}, false, 3, -3, {1, -3}},
        {{-4, 3}, false, -4, 4, {-4, -3}},
        {{-4, 3}, true, -4, -4, {4, -3}},
    };
    for (Case const& c : cases) {
        LWheelEvent e;
        e.SetupForPanel(nullptr, kLWheelBegin, c.delta, c.smooth, 0, AGPoint{0, 0}, 0.0);
        EXPECT_EQ(e.WheelDeltaBest(), c.best);
        EXPECT_EQ(e.WheelDeltaBestXForScrollIntoArea(), c.bestX);
        EXPECT_EQ(e.WheelDeltaForScrollIntoArea(), c.scroll);
    }
}
