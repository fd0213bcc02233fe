// The numeric box: range and reversal, drags with their dead zone and fine
// mode, Escape, double-click presets, the wheel, and the bar checked with
// probe pixels.

#include "widgets/controls/LNumericBox.h"

#include "tests/widgets/controls/LControlFixtures.h"

#include <memory>

namespace {

// A box {20, 30, 180, 70}: its centre is at (100, 50).
constexpr AGPoint kCentre{100, 50};

// Presses at the centre keep the arithmetic simple: a drag's offset is its distance from the
// press, and both ends of it are known.
class LNumericBoxTest : public LControlTest
{
protected:
    // The two ends may be given in either order, and a above b makes a reversed box. The delegate
    // is set last, so nothing done here can reach its messages.
    std::unique_ptr<LNumericBox> Make(double a, double b, AGRect const& bounds = AGRect{20, 30, 180, 70})
    {
        auto box = std::make_unique<LNumericBox>(renderer.Main(), AKString("TestBox"));
        box->SetBounds(bounds);
        box->SetRange(a, b);
        box->SetDelegate(&delegate);
        return box;
    }
    // Down at the centre, one drag by (dx, dy), up.
    void Drag(double dx, double dy, LKeyModifier mods = 0)
    {
        // The modifiers go with all three touches, and the single drag jumps the whole way at
        // once. The value must therefore come from the total offset and not from the number of
        // steps.
        Touch(kLTouchDown, kCentre, mods);
        Touch(kLTouchDrag, AGPoint{kCentre.x + dx, kCentre.y + dy}, mods);
        Touch(kLTouchUp, AGPoint{kCentre.x + dx, kCentre.y + dy}, mods);
    }
};

}  // namespace

TEST_F(LNumericBoxTest, RangesAreOrderedAndRememberTheirDirection)
{
    // The ends are stored in order as 0 and 10, and the direction is kept apart from them, which
    // is why it can change alone.
    auto box = Make(10.0, 0.0);
    EXPECT_EQ(box->GetMinimum(), 0.0);
    EXPECT_EQ(box->GetMaximum(), 10.0);
    EXPECT_TRUE(box->IsReversed());
    // Same ends in the same direction as before: no change, so false.
    EXPECT_FALSE(box->SetRange(10.0, 0.0));
    EXPECT_TRUE(box->SetRange(0.0, 10.0)) << "the direction alone is a change";
    EXPECT_FALSE(box->IsReversed());
    // Clamped to 10, which still differs from the earlier value, so the setter reports a change.
    EXPECT_TRUE(box->SetValue(12.0));
    EXPECT_EQ(box->GetValue(), 10.0);
    EXPECT_EQ(std::string(box->GetValueText().c_str()), "10.000000");
    box->SetNumberFormater(AKString("%.1lf"));
    EXPECT_EQ(std::string(box->GetValueText().c_str()), "10.0");
    // Neither the range, the value nor the format reports to the delegate when set from code.
    EXPECT_TRUE(delegate.messages.empty());
}

TEST_F(LNumericBoxTest, DragsSweepTheRangeInFiveHundredUnits)
{
    // 500 units sweep the range once the dead zone is taken off: (260 - 10) / 500 = 0.5. On the
    // reversed box (60 - 10) / 500 of 10 is 1, taken from 5. The fine case counts the whole
    // offset: 260 / 500 / 500 = 0.00104. The log ramp multiplies, so 0 stays 0.
    struct Case {
        double a, b;
        LNumericBoxRampOrientation orientation;
        double dx, dy;
        LKeyModifier mods;
        double start, expected;
    } const cases[] = {
        {0, 1, kLNumericBoxRampHorizontal, 260, 0, 0, 0.0, 0.5},        // 10 units of dead zone
        {0, 1, kLNumericBoxRampHorizontal, 5, 0, 0, 0.2, 0.2},          // within the dead zone
        {0, 1, kLNumericBoxRampHorizontal, 260, 0, 0x4, 0.0, 0.00104},  // fine: 500 times slower
        {10, 0, kLNumericBoxRampHorizontal, 60, 0, 0, 5.0, 4.0},        // reversed: right lowers
        {0, 1, kLNumericBoxRampVertical, 0, 110, 0, 0.0, 0.2},
        {0, 10, kLNumericBoxRampVerticalLog, 0, -110, 0, 0.0, 0.0},  // from 0 it cannot change
        {0, 10, kLNumericBoxRampVerticalLog, 0, -110, 0, 1.0, 2.0},  // 100 down: twice
        {0, 1, 7, 200, 200, 0, 0.3, 0.3},                            // no dragging
    };
    for (Case const& c : cases) {
        // A new box for each case, gone at the end of the round, so that no box of an earlier case
        // lies under the touches.
        auto box = Make(c.a, c.b);
        box->SetRampOrientation(c.orientation);
        box->SetValue(c.start);
        Drag(c.dx, c.dy, c.mods);
        EXPECT_NEAR(box->GetValue(), c.expected, 1e-9) << c.orientation << " " << c.dx << " " << c.dy;
    }
}

TEST_F(LNumericBoxTest, AnEmptyRangeShowsItsTextAndTakesNoInput)
{
    auto box = Make(3.0, 3.0);
    // The clamp leaves just one possible value, so 7 becomes 3.
    box->SetValue(7.0);
    EXPECT_EQ(std::string(box->GetValueText().c_str()), "3.000000");
    Drag(300, 0);
    Wheel(AGPoint{0, 1}, kCentre);
    // Two wheel events, so that a gesture would have both a start and a step if the box took it.
    Wheel(AGPoint{0, 1}, kCentre);
    Touch(kLTouchRepeatedClick, kCentre, 0, 2);
    EXPECT_TRUE(delegate.messages.empty());
    EXPECT_EQ(box->GetValue(), 3.0);
    // With a bar, the fraction of an empty range is 0: no bar body, and no
    // division by zero reaching the drawing.
    box->SetBarKind(kLNumericBoxBarCentred, false);
    double s = -1.0;
    double e = -1.0;
    box->ComputeBarSpan(0.0, 100.0, &s, &e);
    EXPECT_EQ(s, e);
    box->SetBarKind(kLNumericBoxBarLeft, true);
    box->ComputeBarSpan(0.0, 100.0, &s, &e);
    // With the flag set the bar is a mark of fixed width, 4 units, and stays visible even where
    // the fraction is 0.
    EXPECT_EQ(e - s, 4.0);
    Draw();
    EXPECT_NE(box->GetContentCache().GetCachedImage(), nullptr) << "the text is drawn";
}

TEST_F(LNumericBoxTest, EscapeGlidesBackAndDoubleClicksSetPresets)
{
    auto box = Make(0.0, 1.0);
    box->SetValue(0.2);
    Touch(kLTouchDown, kCentre);
    EXPECT_TRUE(box->IsEditing());
    // 210 less the dead zone of 10 is 200 of 500 units, or 0.4 of the range, added to 0.2.
    Touch(kLTouchDrag, AGPoint{kCentre.x + 210, kCentre.y});
    EXPECT_NEAR(box->GetValue(), 0.6, 1e-9);
    EXPECT_TRUE(renderer.AbortCurrentDraggingEvent());
    // One frame after the abort the hold is over but the value is still on its way. It needs
    // further frames to arrive, so code that reads it at once sees a value in between.
    Run(0.01);
    EXPECT_FALSE(box->IsEditing());
    EXPECT_GT(box->GetValue(), 0.2);
    Run(0.2);
    EXPECT_DOUBLE_EQ(box->GetValue(), 0.2);
    std::vector<std::string> const codes = Codes();
    ASSERT_GE(codes.size(), 5u);
    EXPECT_EQ(codes[0], "NBTH");
    EXPECT_EQ(codes[1], "NBDR");
    EXPECT_EQ(codes[2], "NBRL");
    // One NBDR comes from the drag itself, so three or more means at least two from the glide.
    // They follow the NBRL: a delegate must expect drag messages after the release.
    EXPECT_GE(CountOf("NBDR"), 3u) << "the glide back reports its steps";

    delegate.messages.clear();
    box->SetAutoSetterAfterDoubleTab(2, 0.0, 1.0);
    box->SetValue(0.8);
    Touch(kLTouchRepeatedClick, kCentre, 0, 2);
    // The frames give the value time to get from 0.8 to the preset 1.0.
    Run(0.2);
    EXPECT_EQ(box->GetValue(), 1.0);
    // With 0 as the first argument the double click is only reported: no NBDR follows and the
    // value stays at 1.0.
    box->SetAutoSetterAfterDoubleTab(0, 0.5, 0.5);
    delegate.messages.clear();
    Touch(kLTouchRepeatedClick, kCentre, 0, 2);
    Run(0.2);
    EXPECT_EQ(Codes(), (std::vector<std::string>{"NBDT"}));
    EXPECT_EQ(box->GetValue(), 1.0);
}

TEST_F(LNumericBoxTest, WheelStepsAreATenthOfTheRangePerUnit)
{
    auto box = Make(0.0, 100.0);
    // An event without movement opens the gesture and accounts for the NBTH, so each later event
    // gives exactly one NBDR.
    Wheel(AGPoint{0, 0}, kCentre);
    // 2 units after the clamp, each a tenth of 100, give 20. With the command key alone the same
    // turn gives 1.
    Wheel(AGPoint{0, 3}, kCentre);
    EXPECT_DOUBLE_EQ(box->GetValue(), 20.0) << "3 is clamped to 2";
    Wheel(AGPoint{0, 3}, kCentre, kLModifierCommand);
    EXPECT_DOUBLE_EQ(box->GetValue(), 21.0);
    Wheel(AGPoint{0, 3}, kCentre, kLModifierCommand | kLModifierShift);
    EXPECT_DOUBLE_EQ(box->GetValue(), 41.0) << "only the command key alone is fine";
    // A wheel has no release of its own. The gesture ends, and NBRL is sent, once enough scheduled
    // time has passed without another event.
    Run(1.1);
    EXPECT_EQ(Codes(), (std::vector<std::string>{"NBTH", "NBDR", "NBDR", "NBDR", "NBRL"}));
}

TEST_F(LNumericBoxTest, TheBarShowsTheValue)
{
    auto box = Make(-1.0, 1.0);
    // An invisible text colour: only the bar body shows.
    box->SetTextColor(AGColor::FromRGBA(255, 255, 255, 0));
    AGColor const ground = kLAppearDefaultMainBackgroundColor;

    box->SetBarKind(kLNumericBoxBarMiddle, false);
    EXPECT_EQ(Draw().PaintedBounds(ground), kAGNullRect) << "at 0 the middle bar has no body";
    // The flag turns the body into a mark that starts at the middle, x = 100.
    box->SetBarKind(kLNumericBoxBarMiddle, true);
    AGLPixels frame = Draw();
    EXPECT_EQ(frame.PaintedBounds(ground), (AGRect{100, 30, 104, 70})) << "a 4-unit bar right of the middle";

    box->SetBarKind(kLNumericBoxBarLeft, false);
    // 0 lies halfway between -1 and 1, so the bar takes 80 of the 160 units. For the right bar,
    // -0.5 is a quarter of the way: 40 units, measured from the right edge.
    box->SetValue(0.0);
    frame = Draw();
    EXPECT_EQ(frame.PaintedBounds(ground), (AGRect{20, 30, 100, 70})) << "half the width from the left";
    box->SetBarKind(kLNumericBoxBarRight, false);
    box->SetValue(-0.5);
    EXPECT_EQ(Draw().PaintedBounds(ground), (AGRect{140, 30, 180, 70}));

    // Under 8 units nothing at all.
    box->SetBounds(AGRect{20, 30, 180, 36});
    EXPECT_EQ(Draw().PaintedBounds(ground), kAGNullRect);
}

TEST_F(LNumericBoxTest, WhileHeldArrowsShowTheWaysToDrag)
{
    auto box = Make(0.0, 1.0);
    box->SetTextColor(AGColor::FromRGBA(255, 255, 255, 255));
    box->SetLabel(AKString("Gain"));
    AGColor const ground = kLAppearDefaultMainBackgroundColor;
    // The probes at x = 12 and 188 lie 8 units outside the box. The arrows are drawn beyond the
    // bounds, so a release must clear that ground too.
    EXPECT_EQ(Draw().At(12, 50), ground);
    Touch(kLTouchDown, kCentre);
    EXPECT_TRUE(box->IsEditing());
    AGLPixels const frame = Draw();
    EXPECT_NE(frame.At(12, 50), ground) << "with a label the arrows stand outside, left";
    EXPECT_NE(frame.At(188, 50), ground) << "and right";
    Touch(kLTouchUp, kCentre);
    EXPECT_EQ(Draw().At(12, 50), ground);
}
