// Sliders: response curves, linear and circular geometry, the knob under
// scripted touches, glides on the fake clock, Escape, double clicks, the
// wheel, linked texts, and the knob's place checked with probe pixels.

#include "widgets/controls/LControlSupport.h"
#include "widgets/controls/LNumberFormater.h"
#include "widgets/controls/LSlider.h"
#include "widgets/controls/LStaticText.h"

#include "tests/widgets/controls/LControlFixtures.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A horizontal slider {20, 30, 180, 70}: with the default knob (32) and
// thickness (12) its ramp is {36, 44, 164, 56}, centre line y = 50.
constexpr AGRect kBounds{20, 30, 180, 70};
constexpr double kRampX1 = 36.0;
constexpr double kRampLength = 128.0;

class LSliderTest : public LControlTest
{
protected:
    std::unique_ptr<LSliderLinear> Make(double start = 0.0, double end = 1.0, AGRect const& bounds = kBounds)
    {
        auto slider = std::make_unique<LSliderLinear>(renderer.Main(), AKString("TestSlider"));
        slider->SetBounds(bounds);
        slider->SetRange(start, end);
        slider->SetDelegate(&delegate);
        return slider;
    }
    // The knob centre in the window, and in the slider.
    static AGPoint KnobAt(double p) { return AGPoint{kRampX1 + kRampLength * p, 50.0}; }
    static AGPoint LocalKnobAt(double p) { return AGPoint{kRampX1 + kRampLength * p - kBounds.x1, 50.0 - kBounds.y1}; }
};

}  // namespace

TEST(LSliderCurvesTest, EachCurveAndItsInverseMeetAtTheEndsAndUndoEachOther)
{
    for (LSliderPrecision precision = 0; precision <= 4; ++precision) {
        EXPECT_NEAR(LSliderCurve(precision, 0.0), 0.0, 2e-3) << precision;
        EXPECT_NEAR(LSliderCurve(precision, 1.0), 1.0, 2e-3) << precision;
        if (precision == 0 || precision >= 3) {
            EXPECT_NEAR(LSliderCurve(precision, 0.5), 0.5, 1e-3) << "symmetric ones pass the middle";
        }
        for (double p = 0.05; p < 1.0; p += 0.1)
            EXPECT_NEAR(LSliderInverseCurve(precision, LSliderCurve(precision, p)), p, 2e-3) << precision << " " << p;
        EXPECT_EQ(LSliderCurve(precision, -3.0), LSliderCurve(precision, 0.0)) << "input clamped";
        EXPECT_EQ(LSliderInverseCurve(precision, 7.0), LSliderInverseCurve(precision, 1.0));
    }
    // Where each is finest: a small move of the knob changes the value least.
    auto slope = [](LSliderPrecision precision, double p) {
        return (LSliderCurve(precision, p + 0.01) - LSliderCurve(precision, p)) / 0.01;
    };
    EXPECT_LT(slope(1, 0.0), slope(1, 0.9));
    EXPECT_LT(slope(2, 0.99), slope(2, 0.1));
    EXPECT_LT(slope(3, 0.0), slope(3, 0.5));
    EXPECT_LT(slope(4, 0.5), slope(4, 0.05));
}

TEST_F(LSliderTest, TheKnobFollowsTheValueAlongTheRamp)
{
    auto slider = Make(10.0, 0.0);
    EXPECT_EQ(slider->GetRangeStart(), 10.0) << "kept as given";
    EXPECT_TRUE(slider->IsHorizontal());
    slider->SetValue(10.0);
    EXPECT_EQ(slider->GetKnobCentre(), LocalKnobAt(0.0)) << "the start value sits at the ramp's beginning";
    slider->SetValue(-4.0);
    EXPECT_EQ(slider->GetValue(), 0.0);
    EXPECT_EQ(slider->GetKnobCentre(), LocalKnobAt(1.0));
    EXPECT_FALSE(slider->SetValue(0.0));

    // A vertical one runs upwards.
    auto vertical = Make(0.0, 1.0, AGRect{10, 0, 40, 100});
    EXPECT_TRUE(vertical->IsVertical());
    vertical->SetValue(0.25);
    EXPECT_EQ(vertical->GetKnobCentre(), (AGPoint{15, 16 + 68 * 0.25}));
    EXPECT_TRUE(delegate.messages.empty()) << "setters send nothing";
}

TEST_F(LSliderTest, WithoutRangeOrRoomThereIsNoRampAndNoInput)
{
    auto flat = Make(0.5, 0.5);
    EXPECT_TRUE(flat->GetRampPath().IsEmpty());
    EXPECT_TRUE(LRectIsEmpty(flat->GetKnobRect()));
    Click(AGPoint{100, 50});
    Wheel(AGPoint{0, 1}, AGPoint{100, 50});
    Wheel(AGPoint{0, 1}, AGPoint{100, 50});
    EXPECT_TRUE(delegate.messages.empty());
    EXPECT_EQ(Draw().PaintedBounds(kLAppearDefaultMainBackgroundColor), kAGNullRect);

    // Given a range it gets both.
    flat->SetRange(0.0, 1.0);
    EXPECT_FALSE(flat->GetRampPath().IsEmpty());
    EXPECT_EQ(flat->GetKnobCentre(), LocalKnobAt(0.5)) << "the value was held at 0.5";

    // 20 units long with a 32-unit knob: no room for a ramp.
    auto small = Make(0.0, 1.0, AGRect{0, 80, 20, 100});
    EXPECT_TRUE(small->GetRampPath().IsEmpty());
    delegate.messages.clear();
    Click(AGPoint{10, 90});
    EXPECT_TRUE(delegate.messages.empty());
}

TEST_F(LSliderTest, AClickBesideTheKnobGlidesItThere)
{
    auto slider = Make();
    Click(AGPoint{100, 59});  // 3 units above the ramp, at its middle
    EXPECT_EQ(slider->GetValue(), 0.0) << "it glides";
    Run(0.05);
    double const midway = slider->GetValue();
    EXPECT_GT(midway, 0.0);
    EXPECT_LT(midway, 0.5);
    Run(0.15);
    EXPECT_DOUBLE_EQ(slider->GetValue(), 0.5);
    // The press held the knob, its release let it go; the glide went on.
    std::vector<std::string> const codes = Codes();
    ASSERT_GE(codes.size(), 4u);
    EXPECT_EQ(codes[0], "SLTR");
    EXPECT_EQ(codes[1], "SLRL");
    for (size_t i = 2; i < codes.size(); ++i)
        EXPECT_EQ(codes[i], "SLDR");

    // Farther than 4 units: nothing.
    delegate.messages.clear();
    Click(AGPoint{60, 61});
    Run(0.2);
    EXPECT_TRUE(delegate.messages.empty());
}

// Every kind of slider (straight across, straight up, an arc): a press on
// the ramp away from the knob sends it there, and the drag that follows,
// before or after the knob arrived, goes on from there; Escape then brings
// the value back where the press found it.
TEST_F(LSliderTest, APressOnTheRampHoldsTheKnobThereForTheDragThatFollows)
{
    struct Kind {
        char const* name;
        std::function<std::unique_ptr<LSlider>()> make;
        // The window point of a normalised place on the ramp.
        std::function<AGPoint(double)> at;
    };
    // The arc of the circular geometry test, moved right: radius 34 about
    // (150, 50), from 315 degrees counter-clockwise over 270.
    auto const onArc = [](double p) {
        double const a = (315.0 + 270.0 * p) * kPi / 180.0;
        return AGPoint{150.0 + 34.0 * std::cos(a), 50.0 + 34.0 * std::sin(a)};
    };
    Kind const kinds[] = {
        {"across", [this] { return std::unique_ptr<LSlider>(Make()); }, &KnobAt},
        {"up",
         [this] {
             return std::unique_ptr<LSlider>(Make(0.0, 1.0, AGRect{10, 0, 40, 100}));
         },
         [](double p) {
             return AGPoint{25.0, 16.0 + 68.0 * p};
         }},
        {"arc",
         [this] {
             auto dial = std::make_unique<LSliderCircular>(renderer.Main(), 225.0, -270.0, AKString("TestDial"));
             dial->SetBounds(AGRect{100, 0, 200, 100});
             dial->SetRange(0.0, 1.0);
             dial->SetDelegate(&delegate);
             return std::unique_ptr<LSlider>(std::move(dial));
         },
         onArc},
    };
    for (Kind const& kind : kinds) {
        for (double pause : {0.0, 0.3}) {
            SCOPED_TRACE(std::string(kind.name) + ", dragged " + std::to_string(pause) + " s after the press");
            std::unique_ptr<LSlider> const slider = kind.make();
            slider->SetValue(0.0);
            delegate.messages.clear();
            Touch(kLTouchDown, kind.at(0.75));
            EXPECT_TRUE(slider->IsGrabbed()) << "the press on the ramp does not hold the knob";
            Run(pause);
            Touch(kLTouchDrag, kind.at(0.5));
            Touch(kLTouchDrag, kind.at(0.25));
            EXPECT_NEAR(slider->GetValue(), 0.25, 1e-9) << "the drag after the jump was ignored";
            Run(0.3);
            EXPECT_NEAR(slider->GetValue(), 0.25, 1e-9) << "the glide went on under the drag";
            Touch(kLTouchUp, kind.at(0.25));
            EXPECT_FALSE(slider->IsGrabbed());
            std::vector<std::string> const codes = Codes();
            ASSERT_GE(codes.size(), 3u);
            EXPECT_EQ(codes.front(), "SLTR");
            EXPECT_EQ(codes.back(), "SLRL");
            EXPECT_EQ(CountOf("SLRL"), 1u);

            // Escape during such a drag: back to where the press found it.
            slider->SetValue(0.5);
            Touch(kLTouchDown, kind.at(0.9));
            Run(pause);
            Touch(kLTouchDrag, kind.at(0.8));
            EXPECT_NEAR(slider->GetValue(), 0.8, 1e-9);
            EXPECT_TRUE(renderer.AbortCurrentDraggingEvent());
            Run(0.3);
            EXPECT_FALSE(slider->IsGrabbed());
            EXPECT_NEAR(slider->GetValue(), 0.5, 1e-9);
        }
    }
}

TEST_F(LSliderTest, AGlideReplacedBeforeItsFirstStepStartsFromTheValue)
{
    auto slider = Make();
    slider->SetValue(0.5);
    EXPECT_TRUE(slider->DoAnimatedSetValue(1.0));
    EXPECT_TRUE(slider->DoAnimatedSetValue(0.8)) << "replaces the first before any frame";
    EXPECT_EQ(slider->GetValue(), 0.5);
    Run(0.01);
    EXPECT_GE(slider->GetValue(), 0.5) << "no jump to the unstarted glide's zero";
    Run(0.2);
    EXPECT_DOUBLE_EQ(slider->GetValue(), 0.8);

    // A touch that kills a glide before its first step leaves the value.
    slider->DoAnimatedSetValue(0.2);
    Touch(kLTouchDown, KnobAt(0.8));
    EXPECT_DOUBLE_EQ(slider->GetValue(), 0.8);
    Touch(kLTouchUp, KnobAt(0.8));
}

TEST_F(LSliderTest, DraggingTheKnobAndLettingItGo)
{
    auto slider = Make();
    Touch(kLTouchDown, AGPoint{38, 52});  // on the knob, 2 units off its centre
    EXPECT_TRUE(slider->IsGrabbed());
    Touch(kLTouchDrag, AGPoint{38 + 64, 52});
    EXPECT_DOUBLE_EQ(slider->GetValue(), 0.5) << "the grab offset is kept";
    Touch(kLTouchDrag, AGPoint{38 + 64, 652});  // 600 units above the ramp
    EXPECT_FALSE(slider->IsGrabbed());
    Touch(kLTouchUp, AGPoint{38 + 64, 652});
    EXPECT_EQ(Codes(), (std::vector<std::string>{"SLTH", "SLDR", "SLRL"}));

    // In fine mode it holds on, and moves 500 times slower.
    delegate.messages.clear();
    Touch(kLTouchDown, KnobAt(0.5), kLModifierCommand);
    Touch(kLTouchDrag, AGPoint{KnobAt(0.5).x + 128, 650}, kLModifierCommand);
    EXPECT_TRUE(slider->IsGrabbed());
    EXPECT_NEAR(slider->GetValue(), 0.5 + 1.0 / 500.0, 1e-9);
    Touch(kLTouchUp, AGPoint{KnobAt(0.5).x + 128, 650}, kLModifierCommand);
    EXPECT_EQ(Codes(), (std::vector<std::string>{"SLTH", "SLDR", "SLRL"}));
}

TEST_F(LSliderTest, EscapeBringsTheValueBackWhereTheTouchBegan)
{
    auto slider = Make();
    slider->SetValue(0.25);
    Touch(kLTouchDown, KnobAt(0.25));
    Touch(kLTouchDrag, KnobAt(0.75));
    EXPECT_DOUBLE_EQ(slider->GetValue(), 0.75);
    EXPECT_TRUE(renderer.AbortCurrentDraggingEvent());
    Run(0.01);
    EXPECT_FALSE(slider->IsGrabbed());
    EXPECT_GT(slider->GetValue(), 0.25) << "animated";
    Run(0.2);
    EXPECT_DOUBLE_EQ(slider->GetValue(), 0.25);
    std::vector<std::string> const codes = Codes();
    EXPECT_EQ(codes.front(), "SLTH");
    EXPECT_EQ(CountOf("SLRL"), 1u);
}

TEST_F(LSliderTest, DoubleClicksOnTheKnobSetThePresetValue)
{
    auto slider = Make();
    slider->SetAutoSetterAfterDoubleTab(2, 0.0, 1.0);
    slider->SetValue(0.3);
    Click(KnobAt(0.3));
    Touch(kLTouchRepeatedClick, KnobAt(0.3), 0, 2);
    Run(0.2);
    EXPECT_EQ(slider->GetValue(), 0.0) << "the nearer of 0 and 1";
    EXPECT_EQ(CountOf("SLDT"), 1u);

    // Kind 1: the first value; a double click without a press on the slider
    // before it does nothing.
    slider->SetAutoSetterAfterDoubleTab(1, 0.8, 0.1);
    Click(KnobAt(0.0));
    Touch(kLTouchRepeatedClick, KnobAt(0.0), 0, 2);
    Run(0.2);
    EXPECT_DOUBLE_EQ(slider->GetValue(), 0.8);
    delegate.messages.clear();
    Touch(kLTouchRepeatedClick, KnobAt(0.8), 0, 2);
    Run(0.2);
    EXPECT_EQ(CountOf("SLDT"), 0u);
}

TEST_F(LSliderTest, ADoubleClickOnTheRampAwayFromTheKnobSetsThePresetValueWhereverTheKnobGlides)
{
    // The first press makes the knob glide toward it; the second finds it
    // still on its way, or arrived and under the pointer. The double click
    // ends the touch: its release goes to no one.
    struct Case {
        double at;
        double pause;
    };
    Case const cases[] = {{0.9, 0.05}, {0.9, 0.3}, {0.1, 0.05}, {0.1, 0.3}};
    for (Case const& c : cases) {
        SCOPED_TRACE(std::to_string(c.at) + " after " + std::to_string(c.pause) + " s");
        auto slider = Make();
        slider->SetAutoSetterAfterDoubleTab(1, 0.5, 0.0);
        slider->SetValue(0.5);
        delegate.messages.clear();
        Click(KnobAt(c.at));
        Run(c.pause);
        Touch(kLTouchDown, KnobAt(c.at), 0, 2);
        Touch(kLTouchRepeatedClick, KnobAt(c.at), 0, 2);
        Touch(kLTouchUp, KnobAt(c.at), 0, 2);
        Run(0.3);
        EXPECT_DOUBLE_EQ(slider->GetValue(), 0.5);
        EXPECT_FALSE(slider->IsGrabbed()) << "the knob stays held after the double click";
        EXPECT_EQ(CountOf("SLDT"), 1u);
        EXPECT_EQ(CountOf("SLTH") + CountOf("SLTR"), CountOf("SLRL")) << "a grab without its release";
    }
}

TEST_F(LSliderTest, ADoubleClickAwayFromTheKnobPicksTheValueNearerTheOneBeforeTheFirstPress)
{
    // A speed slider: -4..4, finest in the middle, a double click giving +1
    // or -1. The first press sends the knob gliding toward the pointer, past
    // the middle; the choice is still made from the value before it.
    struct Case {
        double before;
        double at;
        double pause;
        double expected;
    };
    Case const cases[] = {
        {0.3, 0.05, 0.05, 1.0},  {0.3, 0.05, 0.3, 1.0},   {2.0, 0.05, 0.05, 1.0},  {2.0, 0.2, 0.3, 1.0},
        {2.0, 0.1, 0.1, 1.0},    {-2.0, 0.7, 0.05, -1.0}, {-2.0, 0.95, 0.3, -1.0}, {-2.0, 0.8, 0.1, -1.0},
        {-0.3, 0.95, 0.3, -1.0}, {0.0, 0.9, 0.3, 1.0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE("from " + std::to_string(c.before) + " at " + std::to_string(c.at) + " after " +
                     std::to_string(c.pause) + " s");
        auto slider = Make(-4.0, 4.0);
        slider->SetRampPrecision(kLSliderPrecisionMiddle);
        slider->SetAutoSetterAfterDoubleTab(2, 1.0, -1.0);
        slider->SetValue(c.before);
        Click(KnobAt(c.at));
        Run(c.pause);
        Touch(kLTouchDown, KnobAt(c.at), 0, 2);
        Touch(kLTouchUp, KnobAt(c.at), 0, 2);
        Touch(kLTouchRepeatedClick, KnobAt(c.at), 0, 2);
        Run(0.3);
        EXPECT_DOUBLE_EQ(slider->GetValue(), c.expected);
    }

    // A third press starts anew: a double click then compares with the value
    // the first one set.
    auto slider = Make(-4.0, 4.0);
    slider->SetAutoSetterAfterDoubleTab(2, 1.0, -1.0);
    slider->SetValue(-1.0);
    Click(KnobAt(0.9));
    Run(0.3);
    Click(KnobAt(0.9));
    Run(0.3);
    Touch(kLTouchDown, KnobAt(0.9), 0, 3);
    Touch(kLTouchUp, KnobAt(0.9), 0, 3);
    Touch(kLTouchDown, KnobAt(0.1), 0, 4);
    Touch(kLTouchUp, KnobAt(0.1), 0, 4);
    Touch(kLTouchRepeatedClick, KnobAt(0.1), 0, 4);
    Run(0.3);
    EXPECT_DOUBLE_EQ(slider->GetValue(), 1.0) << "from the value the third press found";
}

TEST_F(LSliderTest, WheelStepsAreAFifthOfTheRangeOrAHundredthWithCommand)
{
    auto slider = Make(0.0, 10.0);
    Wheel(AGPoint{0, 0}, AGPoint{100, 50});  // the gesture begins
    Wheel(AGPoint{5, 0}, AGPoint{100, 50});
    EXPECT_DOUBLE_EQ(slider->GetValue(), 2.0);
    Wheel(AGPoint{0, 1}, AGPoint{100, 50}, kLModifierCommand);
    EXPECT_DOUBLE_EQ(slider->GetValue(), 2.05);
    Run(1.1);  // silence ends the gesture
    EXPECT_EQ(Codes(), (std::vector<std::string>{"SLTH", "SLDR", "SLDR", "SLRL"}));
}

TEST_F(LSliderTest, CircularGeometryRunsCounterClockwiseFromTheNormalisedStart)
{
    LSliderCircular dial(renderer.Main(), 225.0, -270.0, AKString("TestDial"));
    dial.SetBounds(AGRect{0, 0, 100, 100});
    dial.SetRange(0.0, 1.0);
    EXPECT_NEAR(dial.GetStartAngle(), 315.0 * kPi / 180.0, 1e-12);
    EXPECT_NEAR(dial.GetSpanAngle(), 270.0 * kPi / 180.0, 1e-12);
    // Ring: square 100, radius (100 - 32) / 2 = 34 about (50, 50).
    EXPECT_EQ(dial.GetRingRadius(), 34.0);
    auto at = [&](double degrees) {
        double const a = degrees * kPi / 180.0;
        return AGPoint{50 + 34 * std::cos(a), 50 + 34 * std::sin(a)};
    };
    AGPoint const start = dial.GetKnobCentre();
    EXPECT_NEAR(start.x, at(315).x, 1e-9);
    EXPECT_NEAR(start.y, at(315).y, 1e-9);
    dial.SetValue(1.0);
    EXPECT_NEAR(dial.GetKnobCentre().x, at(225).x, 1e-9);
    EXPECT_NEAR(dial.GetKnobCentre().y, at(225).y, 1e-9);

    // Points: on the ring, beyond the end, beyond the start (the gap).
    EXPECT_NEAR(dial.LowGetCurrentKnobNormalizedValue(at(45)), 1.0 / 3.0, 1e-9);
    EXPECT_EQ(dial.LowCurrentRampDistance(at(45)), 0.0);
    EXPECT_EQ(dial.LowGetCurrentKnobNormalizedValue(at(250)), 1.0) << "nearer the end";
    EXPECT_EQ(dial.LowGetCurrentKnobNormalizedValue(at(290)), 0.0) << "nearer the start";
    AGPoint const gap = at(270);
    EXPECT_NEAR(dial.LowCurrentRampDistance(gap), std::hypot(gap.x - at(225).x, gap.y - at(225).y), 1e-9);

    // Too small a square: no ramp.
    dial.SetBounds(AGRect{0, 0, 50, 50});
    EXPECT_TRUE(dial.GetRampPath().IsEmpty());
    EXPECT_EQ(dial.GetRingRadius(), 0.0);
}

TEST_F(LSliderTest, LinkedTextsShowTheValue)
{
    auto slider = Make();
    LStaticTextNum plain(renderer.Main(), AKString("TestText"));
    slider->SetLinkedStaticText(&plain);
    EXPECT_TRUE(plain.GetText().IsEmpty()) << "its own value is 0 already";
    slider->SetValue(0.5);
    EXPECT_EQ(std::string(plain.GetText().c_str()), "0.500000");

    LStaticTextNum formatted(renderer.Main(), AKString("TestText"));
    auto other = Make();
    other->SetLinkedStaticText(&formatted, AKString("%.1lf dB"));
    EXPECT_EQ(std::string(formatted.GetText().c_str()), "0.0 dB") << "shown at once";
    LStaticTextNum owned(renderer.Main(), AKString("TestText"));
    other->SetLinkedStaticText(&owned, new LNumberFormaterStandard(AKString("%.2lf")));
    other->SetRange(0.0, 4.0);
    other->SetValue(3.0);
    EXPECT_EQ(std::string(owned.GetText().c_str()), "3.00");
    other->SetLinkedStaticText(nullptr);
    other->SetValue(1.0);
    EXPECT_EQ(std::string(owned.GetText().c_str()), "3.00");
}

TEST_F(LSliderTest, TheKnobIsDrawnWhereTheValueIs)
{
    auto slider = Make();
    slider->SetAppearence(LStyle({{"NormalFillColor", LText("(255;0;0;255)")},
                                  {"KnobNormalColor", LText("(0;255;0;255)")},
                                  {"KnobPushedColor", LText("(0;0;255;255)")}}));
    AGColor const red = AGColor::FromRGBA(255, 0, 0, 255);
    AGColor const green = AGColor::FromRGBA(0, 255, 0, 255);
    AGLPixels frame = Draw();
    EXPECT_EQ(frame.At(40, 50), green);
    EXPECT_EQ(frame.At(100, 50), red);
    EXPECT_EQ(frame.At(36, 64), green) << "the knob lies across the track";
    slider->SetValue(1.0);
    frame = Draw();
    EXPECT_EQ(frame.At(40, 50), red);
    EXPECT_EQ(frame.At(164, 50), green);
    Touch(kLTouchDown, KnobAt(1.0));
    EXPECT_EQ(Draw().At(164, 50), AGColor::FromRGBA(0, 0, 255, 255)) << "pushed colour while held";
    Touch(kLTouchUp, KnobAt(1.0));
}

TEST_F(LSliderTest, CircularRampsAndTheirKnobsAreDrawnOnTheRing)
{
    AGColor const red = AGColor::FromRGBA(255, 0, 0, 255);
    AGColor const ground = kLAppearDefaultMainBackgroundColor;
    AKDictionary const look = LStyle({{"NormalFillColor", LText("(255;0;0;255)")},
                                      {"KnobNormalColor", LText("(0;255;0;255)")},
                                      {"BorderShape", LInt(2)}});
    // Ring radius 34 about (50, 50), 12 thick: from 28 to 40. (The GL back
    // end fills every sub-path as a convex polygon, so the inside of the
    // ring is not checked.)
    LSliderCircular ring(renderer.Main(), 90.0, 360.0, AKString("TestDial"));
    ring.SetBounds(AGRect{0, 0, 100, 100});
    ring.SetRange(0.0, 1.0);
    ring.SetAppearence(look);
    LSliderCircular arc(renderer.Main(), 225.0, -270.0, AKString("TestDial"));
    arc.SetBounds(AGRect{100, 0, 200, 100});
    arc.SetRange(0.0, 1.0);
    arc.SetValue(0.5);  // the knob at 90 degrees, on top
    arc.SetAppearence(look);
    AGLPixels const frame = Draw();
    EXPECT_EQ(frame.At(84, 50), red);
    EXPECT_EQ(frame.At(16, 50), red);
    EXPECT_EQ(frame.At(50, 16), red);
    EXPECT_EQ(frame.At(184, 50), red);
    EXPECT_EQ(frame.At(116, 50), red);
    EXPECT_EQ(frame.At(150, 15), ground) << "the arc's gap, at the bottom";
    EXPECT_EQ(frame.At(150, 84), AGColor::FromRGBA(0, 255, 0, 255)) << "the knob";
}
