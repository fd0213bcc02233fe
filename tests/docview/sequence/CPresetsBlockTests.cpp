// The presets block of a sequence driven by synthetic clicks on a fake
// clock: Shift-click saves with a red ring fading out, Shift+Alt-click
// clears, a plain click recalls (a blink when nothing would move, a fading
// ring after an instant recall, nothing for an empty preset), a long recall
// grows its ring clockwise from the top, and the duration slider follows
// and sets the sequence's recall duration. The discs are read back as
// pixels of their off-screen images.

#include "docview/sequence/CPanelSeqPresetUnit.h"
#include "docview/sequence/CPanelSeqPresetsBlock.h"

#include "engine/objects/QVObjectSequence.h"
#include "engine/preferences/QVPrefs.h"
#include "graphics/cairo/AGBitmap.h"
#include "graphics/cairo/AGContext.h"
#include "graphics/geometry/AGAffineTransform.h"
#include "graphics/images/AGImage.h"
#include "widgets/controls/LButton.h"
#include "widgets/controls/LControlSupport.h"
#include "widgets/controls/LSlider.h"
#include "widgets/controls/LStaticText.h"

#include "tests/control/handler/GandlerFixtures.h"
#include "tests/support/ShippedResources.h"
#include "tests/widgets/support/LWidgetFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The engine, with the shipped appearance styles: the preset buttons are
// round, as in the program, and take only the clicks inside their circle
// where their squares overlap.
class StylesEnvironment : public GandlerEnvironment
{
public:
    void SetUp() override
    {
        UseShippedResources();
        GandlerEnvironment::SetUp();
    }
};

::testing::Environment* const kEngine = ::testing::AddGlobalTestEnvironment(new StylesEnvironment());

constexpr LKeyModifier kShift = kLModifierShift;
constexpr LKeyModifier kAlt = kLModifierAlt;
constexpr unsigned int kC = 2;

class HintRenderer : public LTestRenderer
{
public:
    void ShowCurrentUsefullKeyModifiers(AKString const& hint, bool clear) override
    {
        hints.push_back(hint.StdString() + (clear ? " (clear)" : ""));
    }
    std::vector<std::string> hints;
};

// The disc of a unit drawn off-screen at 4 pixels a unit, as its cache
// draws it.
class DiscImage
{
public:
    static constexpr double kScale = 4.0;

    explicit DiscImage(CPanelSeqPresetUnit const& unit) : fBitmap(72, 72, kAGBitmapOptionClear)
    {
        AGContext context = fBitmap.GetContextOfBitmap();
        context.transform = AGAffineTransformConcat(AGAffineTransformMakeScale(kScale, kScale), context.transform);
        unit.LowDrawContent(context, AGRect{0, 0, 18, 18});
        fBitmap.InvalidateBitmapCache();
    }
    // The pixel at (x, y) in units of the disc, y up.
    AGColor At(double x, double y) const
    {
        return fBitmap.GetPixelColor(static_cast<unsigned int>(x * kScale), static_cast<unsigned int>(y * kScale));
    }
    // Whether the ring (a colour far from the disc's grey) shows at an
    // angle (radians from the right, counter-clockwise) on its radius.
    bool RingAt(double angle) const
    {
        double const radius = 7.0;  // (18 - 2 x 2) / 2
        AGColor const c = At(9.0 + radius * std::cos(angle), 9.0 + radius * std::sin(angle));
        return c.GetAlpha() > 0 && (c.GetRed() > 0x90 || c.GetBlue() > 0x90);
    }
    // To look at: written into the folder named by ORVEL_PRESETS_DISC_DUMP.
    void Save(char const* name) const
    {
        char const* folder = std::getenv("ORVEL_PRESETS_DISC_DUMP");
        if (folder == nullptr)
            return;
        std::string const path = std::string(folder) + "/" + name;
        AGImage(fBitmap).SaveToFile(AKFilePath(path.c_str()), kAGImageFileFormatPNG, 1.0, false);
    }

private:
    AGBitmap fBitmap;
};

bool SameRGB(AGColor a, AGColor b)
{
    return std::abs(int(a.GetRed()) - int(b.GetRed())) <= 2 && std::abs(int(a.GetGreen()) - int(b.GetGreen())) <= 2 &&
           std::abs(int(a.GetBlue()) - int(b.GetBlue())) <= 2;
}

class CPresetsBlockTest : public ::testing::Test
{
protected:
    CPresetsBlockTest()
    {
        QVPrefs::sShared.SetupDefaults();
        block = new CPanelSeqPresetsBlock(renderer.Main(), Sequence());
        block->SetBounds(AGRect{0, 0, 140, 50});
        Frame();
    }
    ~CPresetsBlockTest() override { delete block; }

    QVObjectSequence* Sequence() const { return doc.sequences[0]; }
    QVPresetsBlock const& Presets() const { return Sequence()->GetPresetsBlock(); }
    CPanelSeqPresetUnit& Unit(unsigned int i) const { return *block->GetUnit(i); }

    // One frame: the engine's block first (as the audio thread would),
    // then the view's schedule.
    void Frame(double dt = 0.01)
    {
        services.now += dt;
        Sequence()->GetPresetsBlock().DoSchedul(dt);
        renderer.DoScheduleAll(services.now, services.modifiers);
    }
    void Run(double seconds)
    {
        double const end = services.now + seconds;
        while (services.now < end - 1e-9)
            Frame();
    }
    void Touch(LTouchState state, AGPoint p, unsigned int clicks = 1)
    {
        services.now += 0.01;
        renderer.DoTouchEvent(state, clicks, services.modifiers, p, services.now);
    }
    void ClickButton(unsigned int i, LKeyModifier mods = 0)
    {
        LButtonPush const* button = block->GetButton(i);
        AGRect const& b = button->GetLocalBounds();
        AGPoint const p = button->ConvertCoordinatesForWindow(AGPoint{(b.x1 + b.x2) / 2, (b.y1 + b.y2) / 2});
        services.modifiers = mods;
        Touch(kLTouchDown, p);
        Touch(kLTouchUp, p);
        services.modifiers = 0;
    }
    // Stores preset n with the sequence at this volume, then moves it away.
    void Store(unsigned int n, double volume)
    {
        Sequence()->SetUserVolume(volume);
        ClickButton(n, kShift);
        Sequence()->SetUserVolume(0.0);
        Run(0.3);
    }

    LFakeServices services;
    GandlerDoc doc;
    HintRenderer renderer;
    CPanelSeqPresetsBlock* block = nullptr;
};

}  // namespace

TEST_F(CPresetsBlockTest, LayoutPlacesTenButtonsInAZigZagOverTheirUnits)
{
    EXPECT_EQ(block->GetTooltipID(AGPoint{1, 1}), kCPresetsBlockTooltip);
    // At the reference width: two rows of five, each square half a square
    // right of the one before, the last ending at 130; all of them show.
    for (unsigned int i = 0; i < kCPresetsBlockCount; ++i) {
        AGRect const& unit = Unit(i).GetBounds();
        EXPECT_EQ(unit.x1, 40.0 + 8.0 * i) << i;
        EXPECT_EQ(unit.y1, i % 2 == 0 ? 28.0 : 19.0) << i;
        EXPECT_EQ(unit.x2 - unit.x1, 18.0);
        // The round button lies over the unit's disc.
        EXPECT_EQ(block->GetButton(i)->GetBounds(), LRectInset(unit, 2.0, 2.0)) << i;
        EXPECT_TRUE(Unit(i).IsVisible()) << i;
        EXPECT_TRUE(block->GetButton(i)->IsVisible()) << i;
    }
    EXPECT_EQ(block->GetSlider()->GetBounds().x2, 138.0);

    // Block widths and where the first and last squares land: wider, they
    // keep their distance to the left edge; narrower (the speed column of a
    // sequence slate at its default size is 124 wide), they are centred, and
    // all ten stay inside the block, within reach of a click.
    struct Case {
        double width, firstX, lastX2;
    } const cases[] = {{200, 40, 130}, {140, 40, 130}, {124, 32, 122}, {120, 30, 120}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.width);
        block->SetBounds(AGRect{0, 0, c.width, 50});
        EXPECT_EQ(block->GetSlider()->GetBounds().x2, c.width - 2);
        EXPECT_EQ(Unit(0).GetBounds().x1, c.firstX);
        EXPECT_EQ(Unit(9).GetBounds().x2, c.lastX2);
        for (unsigned int i = 0; i < kCPresetsBlockCount; ++i) {
            EXPECT_TRUE(block->GetButton(i)->IsVisible()) << i;
            EXPECT_TRUE(Unit(i).IsVisible()) << i;
            EXPECT_LE(Unit(i).GetBounds().x2, c.width) << i;
            EXPECT_EQ(block->GetButton(i)->GetBounds(), LRectInset(Unit(i).GetBounds(), 2.0, 2.0)) << i;
        }
        // The duration text stays clear of preset A, with room for a
        // duration such as "2.00s".
        AGRect const& text = block->GetSliderText()->GetBounds();
        EXPECT_LE(text.x2 + 3.0, c.firstX) << "the duration text touches preset A";
        EXPECT_GE(text.x2 - text.x1, 26.0);
        EXPECT_TRUE(block->GetSliderText()->IsVisible());
    }

    // At 124, a Shift-click at the centre of each square saves its own
    // preset, A to J.
    block->SetBounds(AGRect{0, 0, 124, 50});
    for (unsigned int i = 0; i < kCPresetsBlockCount; ++i) {
        ClickButton(i, kShift);
        for (unsigned int n = 0; n < kCPresetsBlockCount; ++n)
            EXPECT_EQ(Presets().IsPresetExists(n), n <= i)
                << "after a click on " << char('A' + i) << ", preset " << char('A' + n);
    }
}

TEST_F(CPresetsBlockTest, ShiftClickSavesWithAFadingRedRingAndShiftAltClickClears)
{
    DiscImage const empty(Unit(kC));
    empty.Save("preset-disc-empty.png");
    EXPECT_TRUE(SameRGB(empty.At(5, 9), kCPresetUnitBackColorEmpty));
    EXPECT_FALSE(empty.RingAt(M_PI / 2));

    Sequence()->SetUserVolume(-6.0);
    ClickButton(kC, kShift);
    EXPECT_EQ(renderer.hints, std::vector<std::string>{kCPresetsBlockModifiersHint});
    EXPECT_TRUE(Presets().IsPresetExists(kC));
    EXPECT_EQ(Unit(kC).GetAnimationKind(), kCPresetUnitAnimConfirmSave);
    Frame();
    CPanelSeqPresetUnit::Ring ring = Unit(kC).ComputeRing();
    EXPECT_TRUE(ring.shown);
    EXPECT_EQ(ring.progress, 1.0);
    EXPECT_EQ(ring.color.value & 0xFFFFFFu, kCPresetUnitSavedColor.value & 0xFFFFFFu);
    EXPECT_EQ(ring.color.GetAlpha(), 255u);
    {
        DiscImage const saved(Unit(kC));
        saved.Save("preset-disc-saved.png");
        EXPECT_TRUE(SameRGB(saved.At(4.5, 9), kCPresetUnitBackColorStored)) << "the stored shade";
        AGColor const top = saved.At(9, 15.8);
        EXPECT_GT(top.GetRed(), 0xC0u) << "a red ring";
        EXPECT_LT(top.GetBlue(), 0x40u);
        // The letter C is drawn white on the disc.
        int white = 0;
        for (double x = 6; x < 12; x += 0.25)
            for (double y = 6; y < 12; y += 0.25)
                white += saved.At(x, y).GetGreen() > 0xC0;
        EXPECT_GT(white, 10);
    }
    // Halfway through 0.15 s the ring is half faded; then it is gone.
    Run(0.07);
    ring = Unit(kC).ComputeRing();
    EXPECT_GT(ring.color.GetAlpha(), 80u);
    EXPECT_LT(ring.color.GetAlpha(), 180u);
    Run(0.1);
    EXPECT_EQ(Unit(kC).GetAnimationKind(), kCPresetUnitAnimNone);
    EXPECT_FALSE(Unit(kC).ComputeRing().shown);
    EXPECT_FALSE(DiscImage(Unit(kC)).RingAt(M_PI / 2));

    // Shift+Alt clears: the disc goes back to the empty shade.
    ClickButton(kC, kShift | kAlt);
    EXPECT_FALSE(Presets().IsPresetExists(kC));
    EXPECT_EQ(Unit(kC).GetAnimationKind(), kCPresetUnitAnimNone);
    EXPECT_TRUE(SameRGB(DiscImage(Unit(kC)).At(4.5, 9), kCPresetUnitBackColorEmpty));
    // Command+Shift is no save: it recalls (an empty preset: nothing).
    ClickButton(kC, kShift | kLModifierCommand);
    EXPECT_FALSE(Presets().IsPresetExists(kC));
}

TEST_F(CPresetsBlockTest, AClickCountsTheKeysItWasMadeWithNotThoseHeldWhenItIsHandled)
{
    // On a busy machine the program comes to a click after the keys have
    // changed: a Shift let go just after its click, or pressed just after
    // a plain one. The keys the click carries decide.
    struct Case {
        LKeyModifier clicked, heldLater;
        bool saved;
    } const cases[] = {{kShift, 0, true}, {0, kShift, false}, {kShift, kShift | kAlt, true}};
    for (Case const& c : cases) {
        SCOPED_TRACE(::testing::Message() << "clicked " << c.clicked << ", held later " << c.heldLater);
        Sequence()->GetPresetsBlock().DoPresetClear(kC);
        LButtonPush const* button = block->GetButton(kC);
        AGRect const& b = button->GetLocalBounds();
        AGPoint const p = button->ConvertCoordinatesForWindow(AGPoint{(b.x1 + b.x2) / 2, (b.y1 + b.y2) / 2});
        services.modifiers = c.heldLater;
        services.now += 0.01;
        renderer.DoTouchEvent(kLTouchDown, 1, c.clicked, p, services.now);
        services.now += 0.01;
        renderer.DoTouchEvent(kLTouchUp, 1, c.clicked, p, services.now);
        EXPECT_EQ(Presets().IsPresetExists(kC), c.saved);
        // Outside the event, the keys held now answer again.
        EXPECT_EQ(LKeyGetCurrentModifiers(), c.heldLater);
        services.modifiers = 0;
        Run(1.0);
    }
}

TEST_F(CPresetsBlockTest, PlainClickRecallsAndShowsWhatTheRecallDid)
{
    struct Case {
        char const* name;
        bool stored;
        double storedVolume;
        double duration;
        unsigned int kind;
        double volumeAfterClick;
    };
    for (Case const c : {
             // Nothing would move: the ring blinks.
             Case{"equal", true, 0.0, 2.0, kCPresetUnitAnimBlinkWarning, 0.0},
             // At once: the preset is applied and its full ring fades out.
             Case{"instant", true, -9.0, 0.0, kCPresetUnitAnimHideComplete, -9.0},
             // An empty preset changes nothing and shows nothing.
             Case{"empty", false, 0.0, 0.0, kCPresetUnitAnimNone, 0.0},
         }) {
        SCOPED_TRACE(c.name);
        Sequence()->GetPresetsBlock().DoPresetClear(kC);
        Sequence()->SetUserVolume(0.0);
        Sequence()->SetUserPresetDur(c.duration);
        if (c.stored)
            Store(kC, c.storedVolume);
        Run(0.3);
        ASSERT_EQ(Unit(kC).GetAnimationKind(), kCPresetUnitAnimNone);
        ClickButton(kC);
        EXPECT_EQ(Sequence()->GetUserVolume(), c.volumeAfterClick);
        EXPECT_EQ(Unit(kC).GetAnimationKind(), c.kind);
        EXPECT_EQ(Presets().GetRecallIndex(), -1);
        if (c.kind == kCPresetUnitAnimNone) {
            EXPECT_FALSE(Unit(kC).ComputeRing().shown);
            continue;
        }
        // The ring is white and whole; its alpha over the animation.
        std::vector<unsigned int> alphas;
        while (Unit(kC).GetAnimationKind() != kCPresetUnitAnimNone && alphas.size() < 100) {
            Frame();
            CPanelSeqPresetUnit::Ring const ring = Unit(kC).ComputeRing();
            if (!ring.shown)
                break;
            EXPECT_EQ(ring.color.value & 0xFFFFFFu, 0xFFFFFFu);
            EXPECT_EQ(ring.progress, 1.0);
            alphas.push_back(ring.color.GetAlpha());
        }
        if (c.kind == kCPresetUnitAnimBlinkWarning) {
            // On, off, on within 0.2 s.
            ASSERT_GE(alphas.size(), 15u);
            EXPECT_LE(alphas.size(), 21u);
            std::vector<unsigned int> phases{alphas.front()};
            for (unsigned int a : alphas)
                if (a != phases.back())
                    phases.push_back(a);
            EXPECT_EQ(phases, (std::vector<unsigned int>{255, 0, 255}));
        } else {
            // Fading out at once, over 0.15 s.
            ASSERT_GE(alphas.size(), 10u);
            EXPECT_LE(alphas.size(), 16u);
            for (size_t i = 1; i < alphas.size(); ++i)
                EXPECT_LE(alphas[i], alphas[i - 1]);
            EXPECT_LT(alphas.back(), 40u);
        }
        EXPECT_FALSE(Unit(kC).ComputeRing().shown);
    }
}

// The discs overlap less than their squares: a click recalls the disc under
// the pointer, where it shows, never the neighbour whose square lies on top.
// Points in the block at the reference size (y up), each on one disc only;
// A, B and C hold presets of their own volumes, recalled at once.
TEST_F(CPresetsBlockTest, AClickRecallsTheDiscUnderThePointerNotTheSquareOnTop)
{
    Sequence()->SetUserPresetDur(0.0);
    double const volumes[] = {-3.0, -6.0, -9.0};
    for (unsigned int n = 0; n < 3; ++n)
        Store(n, volumes[n]);
    // A disc of radius 7 (18 less its inset of 2 on each side) about the
    // square's centre: A's at (49, 37), B's at (57, 28), C's at (65, 37).
    auto const centre = [](unsigned int n) { return AGPoint{49.0 + 8.0 * n, n % 2 == 0 ? 37.0 : 28.0}; };
    auto const on = [&](unsigned int n, double degrees, double radius) {
        double const a = degrees * 3.14159265358979323846 / 180.0;
        return AGPoint{centre(n).x + radius * std::cos(a), centre(n).y + radius * std::sin(a)};
    };
    struct Case {
        char const* where;
        AGPoint at;
        int recalled;
    };
    Case const cases[] = {
        {"A's centre", centre(0), 0}, {"lower right of A", on(0, -10.0, 6.5), 0}, {"bottom of A", on(0, -90.0, 6.5), 0},
        {"B's centre", centre(1), 1}, {"upper right of B", on(1, 10.0, 6.5), 1},  {"top of B", on(1, 90.0, 6.5), 1},
        {"C's centre", centre(2), 2},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.where);
        for (unsigned int n = 0; n < 3; ++n) {
            double const distance = std::hypot(c.at.x - centre(n).x, c.at.y - centre(n).y);
            ASSERT_EQ(distance < 7.0, int(n) == c.recalled) << "the point is on disc " << char('A' + n);
        }
        Sequence()->SetUserVolume(0.0);
        Run(0.3);
        AGPoint const p = block->ConvertCoordinatesForWindow(c.at);
        Touch(kLTouchDown, p);
        Touch(kLTouchUp, p);
        Run(0.3);
        EXPECT_EQ(Sequence()->GetUserVolume(), volumes[c.recalled])
            << "the click recalled the preset of " << Sequence()->GetUserVolume() << " dB";
    }
}

TEST_F(CPresetsBlockTest, ALongRecallGrowsItsRingClockwiseFromTheTopThenFadesIt)
{
    Store(kC, -12.0);
    Store(5, -3.0);
    Sequence()->SetUserPresetDur(10.0);
    Run(0.02);
    ClickButton(kC);
    EXPECT_EQ(Presets().GetRecallIndex(), int(kC));
    Run(2.5);
    EXPECT_EQ(block->GetLastRecallIndex(), int(kC));
    CPanelSeqPresetUnit::Ring ring = Unit(kC).ComputeRing();
    ASSERT_TRUE(ring.shown);
    EXPECT_NEAR(ring.progress, 0.25, 0.01);
    EXPECT_EQ(ring.color.GetAlpha(), 255u);
    {
        DiscImage const quarter(Unit(kC));
        quarter.Save("preset-disc-quarter.png");
        // From the top towards the right: clockwise.
        EXPECT_TRUE(quarter.RingAt(M_PI / 2 - 0.3));
        EXPECT_TRUE(quarter.RingAt(0.3));
        EXPECT_FALSE(quarter.RingAt(-M_PI / 4));
        EXPECT_FALSE(quarter.RingAt(M_PI));
        EXPECT_FALSE(quarter.RingAt(M_PI / 2 + 0.3));
    }
    Run(2.5);
    EXPECT_NEAR(Unit(kC).ComputeRing().progress, 0.5, 0.01);
    EXPECT_TRUE(DiscImage(Unit(kC)).RingAt(-M_PI / 2 + 0.3));
    EXPECT_FALSE(DiscImage(Unit(kC)).RingAt(M_PI));

    // Another recall takes the ring over; the old one fades from where it was.
    ClickButton(5);
    Frame();
    EXPECT_EQ(block->GetLastRecallIndex(), 5);
    EXPECT_EQ(Unit(kC).GetAnimationKind(), kCPresetUnitAnimHideCurrent);
    Run(0.05);
    ring = Unit(kC).ComputeRing();
    EXPECT_NEAR(ring.progress, 0.5, 0.01);
    EXPECT_LT(ring.color.GetAlpha(), 255u);

    // To the end: the full ring then fades out.
    Run(10.05);
    EXPECT_EQ(Presets().GetRecallIndex(), -1);
    EXPECT_EQ(Sequence()->GetUserVolume(), -3.0);
    EXPECT_EQ(block->GetLastRecallIndex(), -1);
    EXPECT_NE(Unit(5).GetAnimationKind(), kCPresetUnitAnimNone);
    EXPECT_EQ(Unit(5).ComputeRing().progress, 1.0);
    Run(0.2);
    EXPECT_FALSE(Unit(5).ComputeRing().shown);
}

TEST_F(CPresetsBlockTest, SliderSetsAndFollowsTheRecallDuration)
{
    LSliderLinear* const slider = block->GetSlider();
    double const max = QVPrefs::sShared.GetPresetRecallMaxDuration();
    double const byDefault = QVPrefs::sShared.GetPresetRecallDefaultDuration();
    EXPECT_EQ(slider->GetRangeEnd(), max);
    EXPECT_EQ(slider->GetValue(), Sequence()->GetUserPresetDur());

    // Dragging far past the end stops at the maximum.
    AGPoint const knob = slider->ConvertCoordinatesForWindow(slider->GetKnobCentre());
    Touch(kLTouchDown, knob);
    Touch(kLTouchDrag, AGPoint{knob.x + 400, knob.y});
    Touch(kLTouchUp, AGPoint{knob.x + 400, knob.y});
    EXPECT_EQ(slider->GetValue(), max);
    EXPECT_EQ(Sequence()->GetUserPresetDur(), max);

    // A double tap on the knob goes back to the default duration.
    AGPoint const end = slider->ConvertCoordinatesForWindow(slider->GetKnobCentre());
    Touch(kLTouchDown, end);
    Touch(kLTouchUp, end);
    Touch(kLTouchRepeatedClick, end, 2);
    Run(0.3);
    EXPECT_DOUBLE_EQ(slider->GetValue(), byDefault);
    EXPECT_DOUBLE_EQ(Sequence()->GetUserPresetDur(), byDefault);

    // Set elsewhere (OSC, a script): the slider follows at the next frame,
    // with its text; the engine keeps the duration within its range.
    Sequence()->SetUserPresetDur(max + 50.0);
    EXPECT_DOUBLE_EQ(slider->GetValue(), byDefault);
    Frame();
    EXPECT_EQ(slider->GetValue(), max);
    EXPECT_EQ(block->GetSliderText()->GetValue(), max);
}
