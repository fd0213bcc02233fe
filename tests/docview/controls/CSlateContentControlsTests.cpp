// Slate content controls: the number formatters, the column table, what the
// set-ups make a double click set on real players, and the rotor's
// turning, clamping and winding down on a fake clock.

#include "docview/controls/CSlateContentHelpers.h"
#include "docview/controls/LNumberFormaterVolume.h"
#include "docview/controls/CSmartButtonRotor.h"

#include "engine/objects/QVObjectPlayable.h"
#include "engine/params/QVParamInfo.h"
#include "engine/params/QVParams.h"
#include "engine/preferences/QVPrefs.h"
#include "widgets/controls/LNumericBox.h"
#include "widgets/controls/LSlider.h"
#include "widgets/controls/LStaticText.h"
#include "widgets/layout/LConstrainedMultiResizer.h"

#include "tests/control/handler/GandlerFixtures.h"
#include "tests/docview/support/DocviewEnvironments.h"
#include "tests/widgets/support/LWidgetFixtures.h"
#include "tests/docview/support/ParamsEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string Text(LNumberFormater const& f, double v) { return f.GetFormatted(v).StdString(); }

}  // namespace

TEST(CSlateFormaters, TextsOfPanoramaVolumeTimeAndDuration)
{
    LNumberFormaterPanoramic const pan;
    // Negative zero counts as the centre. The side is chosen from the unrounded value, so 0.004 is
    // still "R" although its digits round to 0.00.
    EXPECT_EQ(Text(pan, 0.0), "C 0.00");
    EXPECT_EQ(Text(pan, -0.0), "C 0.00");
    EXPECT_EQ(Text(pan, 0.004), "R 0.00");
    EXPECT_EQ(Text(pan, -0.25), "L 0.25");
    EXPECT_EQ(Text(pan, 1.0), "R 1.00");

    LNumberFormaterVolume const volume;
    // Volumes are shown in whole decibels, with a plus sign from 0 upwards. From -48 downwards,
    // and for NaN, the text stands for silence.
    EXPECT_EQ(Text(volume, -6.4), "-6dB");
    EXPECT_EQ(Text(volume, 3.0), "+3dB");
    EXPECT_EQ(Text(volume, 0.0), "+0dB");
    EXPECT_EQ(Text(volume, -48.0), "-oodB");
    EXPECT_EQ(Text(volume, -90.0), "-oodB");
    EXPECT_EQ(Text(volume, std::nan("")), "-oodB");

    // 75.25 seconds split into 0 hours, 1 minute and 15.250 seconds.
    EXPECT_EQ(Text(LNumberFormaterTimeHMS(3), 75.25), "0:01:15.250");
    EXPECT_EQ(Text(LNumberFormaterDuration(-1), 0.05), "0.050s");
}

TEST(CSlateColumnTable, BlocksInterpolateBetweenRowsAndEndAtTheRightEdge)
{
    LConstrainedMultiResizer const& resizer = CSlateContentHelpers::GetSetupedConstrainedMultiResizer();
    ASSERT_EQ(resizer.GetCount(), kCSlateColumnCount);
    // Compares addresses, not contents, so a getter that built a new table on each call would
    // fail.
    EXPECT_EQ(&resizer, &CSlateContentHelpers::GetSetupedConstrainedMultiResizer()) << "one per process";
    struct Case {
        double width;
        std::vector<double> blocks;
    };
    // The widths of a row add up to the total: 70 + 140 + 135 = 345, and 140 + 140 + 190 + 190 +
    // 140 = 800. Blocks without room get width 0 but keep their index, and at width 20 it is the
    // second block that takes everything.
    for (Case const& c : {Case{345, {70, 140, 135, 0, 0}}, Case{800, {140, 140, 190, 190, 140}},
                          Case{20, {0, 20, 0, 0, 0}}, Case{140, {70, 70, 0, 0, 0}}}) {
        LSubBlocksBounds bounds;
        ASSERT_TRUE(resizer.ComputeSubBlocksBounds(AGRect{0, 0, c.width, 50}, &bounds)) << c.width;
        ASSERT_EQ(bounds.Count(), kCSlateColumnCount);
        // Carries the right edge of the previous block, so a gap or an overlap fails, also around
        // blocks of zero width. After the loop it must equal the full width.
        double x = 0.0;
        for (unsigned int i = 0; i < kCSlateColumnCount; ++i) {
            EXPECT_DOUBLE_EQ(bounds[i].x2 - bounds[i].x1, c.blocks[i]) << c.width << " block " << i;
            EXPECT_DOUBLE_EQ(bounds[i].x1, x) << c.width << " block " << i;
            x = bounds[i].x2;
        }
        EXPECT_DOUBLE_EQ(x, c.width);
    }
}

// Sends touches to real numeric boxes through a test renderer. The clock in services is moved by
// hand, so events and frames happen at exact times.
class CSlateSetupTest : public ::testing::Test
{
protected:
    std::unique_ptr<LNumericBox> Box()
    {
        auto box = std::make_unique<LNumericBox>(renderer.Main(), AKString("TestBox"));
        // The centre is (20 + 180) / 2 = 100 and (30 + 70) / 2 = 50, the point DoubleClick
        // touches. Changing these bounds means changing that point too.
        box->SetBounds(AGRect{20, 30, 180, 70});
        return box;
    }
    // A double click at the box's centre, then frames until any glide ends.
    void DoubleClick()
    {
        // Time moves on 10 ms before each event, so the events arrive in order; the second click
        // comes as a repeated click with count 2.
        services.now += 0.01;
        renderer.DoTouchEvent(kLTouchDown, 1, 0, AGPoint{100, 50}, services.now);
        services.now += 0.01;
        renderer.DoTouchEvent(kLTouchUp, 1, 0, AGPoint{100, 50}, services.now);
        services.now += 0.01;
        renderer.DoTouchEvent(kLTouchRepeatedClick, 2, 0, AGPoint{100, 50}, services.now);
        // 60 frames of 10 ms give a gliding value 0.6 s to arrive.
        for (int i = 0; i < 60; ++i) {
            services.now += 0.01;
            renderer.DoScheduleAll(services.now, 0);
        }
    }
    // Adds a player to the document between DoEasyStart and DoEasyEnd. With 0 subs the result is
    // not of the cursor kind, with 3 it is, as the test below asserts. The returned pointer is not
    // for the caller to delete.
    QVObjectPlayable* Player(unsigned int subs)
    {
        QVObjectPlayable* player = nullptr;
        QVTreeHandler* const h = doc.handler();
        h->DoEasyStart(kQVCmd_SequenceNewEmpty, nullptr);
        EXPECT_EQ(h->DoEasyNewCursor(&player, AKString("P"), subs, 0.0, nullptr, kAKLinkModeLastChildren), 0);
        h->DoEasyEnd();
        return player;
    }

    LFakeServices services;
    LTestRenderer renderer;
    GandlerDoc doc;
};

TEST_F(CSlateSetupTest, DoubleClicksSetTheParametersPresetValue)
{
    QVObjectPlayable* const single = Player(0);
    QVObjectPlayable* const multi = Player(3);
    // The two speed presets differ by kind, so the table below means nothing unless the players
    // really are of different kinds.
    ASSERT_NE(single->GetKind(), kQVPlayableKindCursor);
    ASSERT_EQ(multi->GetKind(), kQVPlayableKindCursor);

    struct Case {
        char const* what;
        std::function<void(LNumericBox*)> setup;
        double start;
        double expected;
    };
    // For a single player, or none, the speed preset keeps the direction: 0.4 goes to 1 and -0.3
    // to -1. A multi-player goes to 0 instead. The span box has no preset, so its value must stay
    // at 2.
    std::vector<Case> const cases = {
        {"speed of a single player at 0.4", [&](LNumericBox* b) { CSlateContentHelpers::SetupNumBox_Speed(b, single); },
         0.4, 1.0},
        {"speed of a single player at -0.3",
         [&](LNumericBox* b) { CSlateContentHelpers::SetupNumBox_Speed(b, single); }, -0.3, -1.0},
        {"speed without player", [&](LNumericBox* b) { CSlateContentHelpers::SetupNumBox_Speed(b, nullptr); }, -2.0,
         -1.0},
        {"speed of a multi-player", [&](LNumericBox* b) { CSlateContentHelpers::SetupNumBox_Speed(b, multi); }, 0.4,
         0.0},
        {"phase", [](LNumericBox* b) { CSlateContentHelpers::SetupNumBox_Phase(b); }, 0.9, 0.5},
        {"volume", [](LNumericBox* b) { CSlateContentHelpers::SetupNumBox_Volume(b); }, -20.0, 0.0},
        {"pan", [](LNumericBox* b) { CSlateContentHelpers::SetupNumBox_Panora(b); }, 0.7, 0.0},
        {"sub speed", [](LNumericBox* b) { CSlateContentHelpers::SetupNumBox_SpeedSubx(b); }, 2.0, 1.0},
        {"span: nothing", [](LNumericBox* b) { CSlateContentHelpers::SetupNumBox_Span(b); }, 2.0, 2.0},
    };
    for (Case const& c : cases) {
        // A fresh box for each case keeps the set-up of the previous one from answering the click,
        // as all boxes share the same bounds.
        auto box = Box();
        c.setup(box.get());
        box->SetValue(c.start);
        DoubleClick();
        EXPECT_DOUBLE_EQ(box->GetValue(), c.expected) << c.what;
    }
}

TEST_F(CSlateSetupTest, RangesLabelsAndTextsComeFromTheParameterTable)
{
    auto speed = Box();
    CSlateContentHelpers::SetupNumBox_Speed(speed.get(), nullptr);
    EXPECT_EQ(speed->GetMinimum(), kQVPrm_Speed.GetMin());
    EXPECT_EQ(speed->GetMaximum(), kQVPrm_Speed.GetMax());
    EXPECT_EQ(speed->GetLabel().StdString(), "");
    speed->SetValue(1.5);
    EXPECT_EQ(speed->GetValueText().StdString(), "x 1.500");

    auto pan = Box();
    CSlateContentHelpers::SetupNumBox_Panora(pan.get());
    EXPECT_EQ(pan->GetLabel().StdString(), "Pan");
    pan->SetValue(-0.25);
    EXPECT_EQ(pan->GetValueText().StdString(), "L 0.25");

    auto span = Box();
    CSlateContentHelpers::SetupNumBox_Span(span.get());
    EXPECT_EQ(span->GetLabel().StdString(), "Span");
    // The upper end is a fixed 10, while the lower one is read from the shared preferences and
    // follows whatever they hold.
    EXPECT_EQ(span->GetMaximum(), 10.0);
    EXPECT_EQ(span->GetMinimum(), QVPrefs::sShared.GetPlayerMultiMinSpanDuration());
    EXPECT_TRUE(span->IsReversed());

    auto volume = Box();
    CSlateContentHelpers::SetupNumBox_Volume(volume.get());
    // The lowest value of the box is also where the formatter switches to the text for silence.
    EXPECT_EQ(volume->GetMinimum(), -48.0);
    EXPECT_EQ(volume->GetMaximum(), 12.0);
    volume->SetValue(-48.0);
    EXPECT_EQ(volume->GetValueText().StdString(), "-oodB");

    LSliderLinear slider(renderer.Main(), AKString("TestSlider"));
    LStaticTextNum text(renderer.Main(), AKString("TestText"));
    // The set-up ties the text to the slider: setting the slider alone is enough to change what
    // the text shows.
    CSlateContentHelpers::SetupSlider_Volume(&slider, &text);
    EXPECT_EQ(slider.GetRampPrecision(), kLSliderPrecisionEnd);
    slider.SetValue(3.0);
    EXPECT_EQ(text.GetText().StdString(), "+3dB");
    LSliderLinear speedSlider(renderer.Main(), AKString("TestSlider"));
    // The speed set-up also has to work with null for both of its other arguments.
    CSlateContentHelpers::SetupSlider_Speed(&speedSlider, nullptr, nullptr);
    EXPECT_EQ(speedSlider.GetRampPrecision(), kLSliderPrecisionMiddle);
    EXPECT_EQ(speedSlider.GetRangeEnd(), kQVPrm_Speed.GetMax());
}

// Drives a rotor on the fake clock, either by frames through Run or by calling DoTick with
// explicit times.
class CSmartButtonRotorTest : public ::testing::Test
{
protected:
    // Frames for that many seconds, one every 10 ms.
    void Run(double seconds)
    {
        double const end = services.now + seconds;
        // Adding 0.01 repeatedly gathers rounding errors; without the tolerance, a clock a hair
        // below the end would run one frame too many.
        while (services.now < end - 1e-9) {
            services.now += 0.01;
            renderer.DoScheduleAll(services.now, 0);
        }
    }
    LFakeServices services;
    LTestRenderer renderer;
    CSmartButtonRotor rotor{renderer.Main(), AKString("TestRotor")};
};

TEST_F(CSmartButtonRotorTest, SpeedsAreClampedAndSignSetsTheDirection)
{
    EXPECT_EQ(rotor.GetRunningState(), CSmartButtonRotor::kStopped);
    // The return value tells whether the stored speed changed. 20 is cut to 8, a change; 9 is then
    // also cut to 8, which is none.
    EXPECT_TRUE(rotor.SetSpeed(20.0));
    EXPECT_EQ(rotor.GetSpeed(), 8.0);
    EXPECT_FALSE(rotor.SetSpeed(9.0)) << "clamped to the same value";

    // A small step: at speed 1 the dots turn clockwise (the angle falls).
    rotor.SetSpeed(1.0);
    EXPECT_TRUE(rotor.SetRunning(true));
    EXPECT_FALSE(rotor.SetRunning(true));
    // The first tick sets the starting time, so the second one covers exactly 0.01 s.
    rotor.DoTick(0.0);
    rotor.DoTick(0.01);
    double const clockwise = rotor.GetAngle();
    // The step is log1p(0.01 * pi), about 0.0309. Falling from 0, the angle wraps round to about
    // 6.2523.
    EXPECT_NEAR(clockwise, 2 * M_PI - std::log1p(0.01 * M_PI), 1e-12);
    EXPECT_EQ(rotor.GetAmplitude(), 1.0);

    rotor.SetSpeed(-8.0);
    double const before = rotor.GetAngle();
    rotor.DoTick(0.02);
    // The angle passes a full turn here, from about 6.2523 to 0.1933, so the plain difference is
    // negative. Adding 2 pi before fmod gives back the step of about 0.2242. That is less than
    // eight times the step at speed 1, since the logarithm flattens high speeds.
    double const turned = std::fmod(rotor.GetAngle() - before + 2 * M_PI, 2 * M_PI);
    EXPECT_NEAR(turned, std::log1p(0.01 * M_PI * 8.0), 1e-9) << "counter-clockwise";
}

TEST_F(CSmartButtonRotorTest, StoppingWindsDownInAboutSevenTenthsOfASecond)
{
    rotor.SetBounds(AGRect{0, 0, 40, 40});
    EXPECT_TRUE(rotor.SetRunning(true));
    Run(0.5);
    EXPECT_EQ(rotor.GetRunningState(), CSmartButtonRotor::kRunning);
    EXPECT_EQ(rotor.GetAmplitude(), 1.0);
    EXPECT_TRUE(rotor.SetRunning(false));
    // Stopping a rotor that is already winding down changes nothing and returns false.
    EXPECT_FALSE(rotor.SetRunning(false));
    Run(0.3);
    EXPECT_EQ(rotor.GetRunningState(), CSmartButtonRotor::kStopping);
    // The amplitude falls as 0.04 to the power of the seconds since the stop, about 0.38 after 0.3
    // s. The tolerance leaves room for the frame steps.
    EXPECT_NEAR(rotor.GetAmplitude(), std::pow(0.04, 0.3), 0.05);
    EXPECT_FALSE(rotor.SetSpeed(3.0)) << "ignored while stopping";
    EXPECT_EQ(rotor.GetSpeed(), 1.0);
    // 0.3 + 0.35 = 0.65 s since the stop. The next 0.1 s brings it to 0.75 s, so the end must lie
    // between the two.
    Run(0.35);
    EXPECT_EQ(rotor.GetRunningState(), CSmartButtonRotor::kStopping) << "still winding down at 0.65 s";
    Run(0.1);
    EXPECT_EQ(rotor.GetRunningState(), CSmartButtonRotor::kStopped);
    // A few more frames let the animation be removed before the check that it is gone.
    Run(0.05);
    EXPECT_FALSE(rotor.IsAnimationOfID(kCSmartRotorAnimID));

    // Starting again while stopping goes straight back to running.
    rotor.SetRunning(true);
    Run(0.1);
    rotor.SetRunning(false);
    Run(0.1);
    EXPECT_TRUE(rotor.SetRunning(true));
    EXPECT_EQ(rotor.GetRunningState(), CSmartButtonRotor::kRunning);
    // After 0.1 s of winding down the amplitude has dropped to roughly 0.72; it must be back at
    // exactly 1 within 0.05 s.
    Run(0.05);
    EXPECT_EQ(rotor.GetAmplitude(), 1.0);
}

TEST(CAppearSmartButtonRotor, CoefficientsAreKeptInTheirRanges)
{
    CAppearSmartButtonRotor record;
    EXPECT_EQ(record.fOrbitalSizeCoeff, 0.95);
    EXPECT_EQ(record.fElectroSizeCoeff, 0.25);
    EXPECT_EQ(record.fNormalFillColor.value, 0xffffffffu);
    AKDictionary dictionary;
    AKValue value;
    // One value lies below its range and the other above: 0.05 is raised to 0.1 and 3.0 is lowered
    // to 0.5.
    value.SetasFloat(0.05);
    dictionary.SetValue(AKString("OrbitalSizeCoeff"), value);
    value.SetasFloat(3.0);
    dictionary.SetValue(AKString("ElectroSizeCoeff"), value);
    record.SetAsDictionary(dictionary);
    EXPECT_EQ(record.fOrbitalSizeCoeff, 0.1);
    EXPECT_EQ(record.fElectroSizeCoeff, 0.5);
    // Writing the record out gives the limited 0.5, not the 3.0 that was read in.
    AKDictionary written;
    record.GetAsDictionary(&written);
    double read = 0.0;
    ASSERT_TRUE(written.GetValue(AKString("ElectroSizeCoeff")).GetasFloat(&read, false));
    EXPECT_EQ(read, 0.5);
}
