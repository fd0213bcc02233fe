// What the control layer draws, read back from a document window on an X
// server of the test's own: drawers at their closed places show the layer
// below them and at their open places cover it, and the clip and overload
// warnings light the panic button in their colours; the panic cross
// shows whole; the supplies drawer's padlock, preferences arrows, record
// button and pause bars show over their areas.

#include "docview/drawers/CLayerControls.h"

#include "docview/drawers/CCommandButton.h"
#include "docview/drawers/CPanelDrawerCommands.h"
#include "docview/drawers/CPanelDrawerHelpers.h"
#include "docview/drawers/CPanelDrawerSupplies.h"
#include "control/handler/QVGandler.h"
#include "docview/panels/CMainPanel.h"
#include "docview/supplies/CPanelRecorder.h"
#include "widgets/controls/LStaticPicture.h"

#include "tests/viewhost/support/DocviewWindowFixture.h"
#include "tests/support/ShippedResources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

// As in the layer's drawing tests: Mesa's software rasteriser through GLX
// leaves LeakSanitizer's tracer crashing now and then after the tests have
// passed; the leak check is off for this program alone.
extern "C" int __lsan_is_turned_off() { return 1; }

namespace {

using docview_window::PumpUntil;

// The program's own styles, named before any environment looks them up:
// the warnings' colours come from them.
bool const kResources = (UseShippedResources(), true);

unsigned int Red(uint32_t c) { return (c >> 16) & 0xff; }
unsigned int Green(uint32_t c) { return (c >> 8) & 0xff; }
unsigned int Blue(uint32_t c) { return c & 0xff; }

// A 400 x 400 view: the drawers' reference square at half size.
class CLayerControlsDrawingTest : public DocumentWindowTest<docview_window::ProbedBridge>
{
protected:
    CLayerControlsDrawingTest() : DocumentWindowTest(400, 400) {}
    void SetUp() override
    {
        DocumentWindowTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(PumpUntil([&] { return Controls()->GetLocalBounds().x2 == 400.0; }));
    }
    CLayerControls* Controls() const { return mBridge->GetRenderer().GetDocMainPanel()->GetControlLayer(); }
};

}  // namespace

TEST_F(CLayerControlsDrawingTest, DrawersShowAtTheirOpenPlacesOnly)
{
    // Inside the commands drawer's open place (left of its buttons), inside
    // the sounds drawer's, and a point no drawer reaches.
    mBridge->points = {AGPoint{165, 200}, AGPoint{200, 100}, AGPoint{40, 300}};
    Frame();
    std::vector<uint32_t> const closed = mBridge->probes;
    EXPECT_EQ(closed[0], closed[2]) << "closed drawers leave the layer showing";
    EXPECT_EQ(closed[1], closed[2]);

    for (CDrawerKind kind : {kCDrawerCommands, kCDrawerSounds}) {
        SCOPED_TRACE(::testing::Message() << "drawer " << kind);
        unsigned int const probe = kind == kCDrawerCommands ? 0 : 1;
        Controls()->LowOpenDrawer(Controls()->GetDrawer(kind), false);
        ASSERT_TRUE(PumpUntil([&] { return Controls()->GetDrawer(kind)->GetOpenness() == 1.0; }));
        Frame();
        EXPECT_NE(mBridge->probes[probe], closed[probe]) << "the open drawer covers the layer";
        EXPECT_EQ(mBridge->probes[2], closed[2]);
        Controls()->LowOpenDrawer(nullptr, false);
        ASSERT_TRUE(PumpUntil([&] { return !Controls()->GetDrawer(kind)->IsVisible(); }));
        Frame();
        EXPECT_EQ(mBridge->probes[probe], closed[probe]) << "back to its closed place";
    }
}

TEST_F(CLayerControlsDrawingTest, WarningsLightThePanicButtonInTheirColours)
{
    // The middle of the panic button, and the frame clock: a warning lit
    // until far later is not put out by the frames in between.
    for (bool clip : {true, false}) {
        SCOPED_TRACE(clip ? "clip" : "overload");
        TearDown();
        SetUp();
        mBridge->points = {AGPoint{364, 364}};
        Frame();
        uint32_t const unlit = mBridge->probes[0];
        double const later = Controls()->GetScheduleEvent().time + 100.0;
        Controls()->UpdateWarnings(clip, clip ? 0.0 : 1.0, later);
        ASSERT_EQ(Controls()->GetClipWarning()->IsVisible(), clip);
        ASSERT_EQ(Controls()->GetOverloadWarning()->IsVisible(), !clip);
        Frame();
        uint32_t const lit = mBridge->probes[0];
        EXPECT_NE(lit, unlit);
        if (clip) {
            EXPECT_GT(Red(lit), 2 * Green(lit)) << "red " << std::hex << lit;
        } else {
            EXPECT_GT(Green(lit), 2 * Blue(lit)) << "orange " << std::hex << lit;
            EXPECT_GT(Red(lit), Green(lit)) << "orange " << std::hex << lit;
        }
        EXPECT_GT(Red(lit), 2 * Blue(lit)) << std::hex << lit;
    }
}

TEST_F(CLayerControlsDrawingTest, ZoomButtonsShowTheirPicturesLightWithinTheirDarkDiscs)
{
    // The middle of the zoom-in plus and of the zoom-out minus; on the
    // zoom-in disc, a point beside its plus and a point on the line of its
    // arm, near the disc's rim, where the plus has ended.
    for (LButtonPush const* button : {Controls()->GetZoomInButton(), Controls()->GetZoomOutButton()}) {
        AGRect const& b = button->GetWindowBounds();
        mBridge->points.push_back(AGPoint{(b.x1 + b.x2) / 2, (b.y1 + b.y2) / 2});
    }
    AGRect const& in = Controls()->GetZoomInButton()->GetWindowBounds();
    double const w = in.x2 - in.x1;
    mBridge->points.push_back(AGPoint{in.x1 + w * 0.3, in.y1 + w * 0.3});
    mBridge->points.push_back(AGPoint{in.x1 + w * 0.92, (in.y1 + in.y2) / 2});
    Frame();
    for (unsigned int i = 0; i < 2; ++i) {
        uint32_t const picture = mBridge->probes[i];
        SCOPED_TRACE(::testing::Message() << (i == 0 ? "zoom in " : "zoom out ") << std::hex << picture);
        EXPECT_GE(Red(picture), 160u);
        EXPECT_GE(Green(picture), 160u);
        EXPECT_GE(Blue(picture), 160u);
    }
    for (unsigned int i = 2; i < 4; ++i) {
        uint32_t const disc = mBridge->probes[i];
        EXPECT_LT(Red(disc) + Green(disc) + Blue(disc), 3u * 100u)
            << (i == 2 ? "beside the plus" : "near the rim") << ", the disc shows: " << std::hex << disc;
    }
}

namespace {

// The view at the drawers' reference size, where a button is 56 pixels.
class CLayerControlsFullSizeDrawingTest : public DocumentWindowTest<docview_window::ProbedBridge>
{
protected:
    CLayerControlsFullSizeDrawingTest() : DocumentWindowTest(800, 800) {}
    void SetUp() override
    {
        DocumentWindowTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(PumpUntil([&] { return Controls()->GetLocalBounds().x2 == 800.0; }));
    }
    CLayerControls* Controls() const { return mBridge->GetRenderer().GetDocMainPanel()->GetControlLayer(); }
};

}  // namespace

TEST_F(CLayerControlsFullSizeDrawingTest, ThePanicCrossShowsAllFourArms)
{
    // Halfway out along each of the cross's four arms, in its picture's
    // area (the button inset by its content inset): every one is red, as
    // is the crossing, while a point between two arms shows the dark disc.
    LButtonPush const* const panic = Controls()->GetPanicButton();
    AGRect const& b = panic->GetWindowBounds();
    double const inset = panic->GetAppearButton().fContentInset;
    double const x1 = b.x1 + inset, w = b.x2 - b.x1 - 2 * inset;
    double const y1 = b.y1 + inset, h = b.y2 - b.y1 - 2 * inset;
    struct Probe {
        char const* name;
        double fx, fy;
    };
    Probe const probes[] = {{"lower left arm", 0.25, 0.25}, {"lower right arm", 0.75, 0.25},
                            {"upper left arm", 0.25, 0.75}, {"upper right arm", 0.75, 0.75},
                            {"crossing", 0.5, 0.5},         {"between the lower arms", 0.5, 0.1}};
    for (Probe const& p : probes)
        mBridge->points.push_back(AGPoint{x1 + w * p.fx, y1 + h * p.fy});
    Frame();
    ASSERT_EQ(mBridge->probes.size(), std::size(probes));
    for (std::size_t i = 0; i < std::size(probes); ++i) {
        uint32_t const c = mBridge->probes[i];
        SCOPED_TRACE(::testing::Message() << probes[i].name << " " << std::hex << c);
        if (i + 1 < std::size(probes)) {
            EXPECT_GE(Red(c), 180u);
            EXPECT_LT(Green(c), 130u);
        } else {
            EXPECT_LT(Red(c), 100u);
        }
    }
}

namespace {

// The view at the reference size with the supplies drawer open, the whole
// frame read back: the drawer's controls are checked over their areas.
class CSuppliesDrawerDrawingTest : public DocumentWindowTest<docview_window::FrameGrabBridge>
{
protected:
    CSuppliesDrawerDrawingTest() : DocumentWindowTest(800, 800) {}
    void SetUp() override
    {
        DocumentWindowTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(PumpUntil([&] { return Controls()->GetLocalBounds().x2 == 800.0; }));
        ASSERT_NO_FATAL_FAILURE(OpenSupplies());
        mSupplies = dynamic_cast<CPanelDrawerSupplies*>(Controls()->GetDrawer(kCDrawerSupplies)->GetChildren()[0]);
        ASSERT_NE(mSupplies, nullptr);
    }
    CLayerControls* Controls() const { return mBridge->GetRenderer().GetDocMainPanel()->GetControlLayer(); }
    void OpenSupplies()
    {
        LDrawerForLayer* const drawer = Controls()->GetDrawer(kCDrawerSupplies);
        if (drawer->GetOpenness() != 1.0)
            Controls()->DoAnimatedToggleShowHideSupplies();
        ASSERT_TRUE(PumpUntil([&] { return drawer->GetOpenness() == 1.0; }));
    }

    // How many pixels of the frame within the rectangle pass the test.
    template <class Test>
    int Count(AGRect const& r, Test const& test) const
    {
        int n = 0;
        for (double y = r.y1 + 0.5; y < r.y2; y += 1)
            for (double x = r.x1 + 0.5; x < r.x2; x += 1)
                n += test(mBridge->Pixel(x, y)) ? 1 : 0;
        return n;
    }
    // The frame as a PNG in the folder ORVEL_GRAPHICS_DUMP_DIR names.
    void Dump(char const* name) const
    {
        if (char const* folder = std::getenv("ORVEL_GRAPHICS_DUMP_DIR"))
            mBridge->Save(std::string(folder) + "/" + name + ".png");
    }

    CPanelDrawerSupplies* mSupplies = nullptr;
};

// Grey levels against the buttons' dark ground (about 0x1e): a bright
// picture, a dimmed one still easy to read, and a faint one that stands out.
bool AtLeast(uint32_t c, unsigned int level) { return Red(c) >= level && Green(c) >= level && Blue(c) >= level; }
bool IsLight(uint32_t c) { return AtLeast(c, 170); }
bool IsReadable(uint32_t c) { return AtLeast(c, 90); }
bool IsPale(uint32_t c) { return AtLeast(c, 60); }
bool IsRed(uint32_t c) { return Red(c) >= 0x60 && Red(c) > 3 * Green(c) && Red(c) > 3 * Blue(c); }

AGRect Inset(AGRect const& r, double by) { return AGRect{r.x1 + by, r.y1 + by, r.x2 - by, r.y2 - by}; }

}  // namespace

TEST_F(CSuppliesDrawerDrawingTest, TheLockShowsALightPadlockInEachState)
{
    // The padlock, open or closed, covers a good part of its 56-pixel
    // button: bright when locked, dimmed but easy to read when unlocked (an
    // empty box has nothing of either).
    LButtonToggle const* const lock = mSupplies->GetLockButton();
    for (bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "locked" : "unlocked");
        EXPECT_FALSE(lock->GetPicture(locked ? 1 : 0).IsEmpty());
        // Locking closes the drawer; its opener stays, to open it again.
        mBridge->GetRenderer().SetMasterModeLocked(locked ? 1 : 0);
        ASSERT_EQ(lock->GetState(), locked ? 1 : 0);
        ASSERT_TRUE(PumpUntil([&] { return !Controls()->GetDrawer(kCDrawerSupplies)->IsVisible() || !locked; }));
        ASSERT_NO_FATAL_FAILURE(OpenSupplies());
        Frame();
        Dump(locked ? "supplies-drawer-locked" : "supplies-drawer");
        int const picture = Count(lock->GetWindowBounds(), locked ? IsLight : IsReadable);
        EXPECT_GE(picture, 400) << "pixels of the padlock";
        EXPECT_LE(picture, 56 * 56 / 2) << "the button's ground is dark";
    }
}

TEST_F(CSuppliesDrawerDrawingTest, ThePreferencesArrowsRecordButtonAndPauseBarsShow)
{
    // The preferences button's two arrows are light; the middle of the
    // record button is red; the pause button's two bars stand pale on its
    // dark disc, with dark between them.
    LButtonPush const* const preferences = mSupplies->GetPreferencesButton();
    LButtonToggle const* const record = mSupplies->GetRecorder()->GetRecordButton();
    LButtonToggle const* const pause = mSupplies->GetRecorder()->GetPauseButton();
    AGRect const& p = pause->GetWindowBounds();
    double const cx = (p.x1 + p.x2) / 2, cy = (p.y1 + p.y2) / 2;
    Frame();
    EXPECT_GE(Count(preferences->GetWindowBounds(), IsLight), 400) << "light pixels of the preferences arrows";
    AGRect const& r = record->GetWindowBounds();
    double const quarter = (r.x2 - r.x1) / 4;
    AGRect const middle = Inset(r, quarter);
    EXPECT_GE(Count(middle, IsRed), int(0.9 * (2 * quarter) * (2 * quarter))) << "red pixels of the record button";
    EXPECT_GE(Count(Inset(p, 8), IsPale), 200) << "pale pixels of the pause bars";
    EXPECT_EQ(Count(AGRect{cx - 1, cy - 6, cx + 1, cy + 6}, IsPale), 0) << "between the pause bars";
}

TEST_F(CLayerControlsFullSizeDrawingTest, TheCommandsDrawersTitleAndLabelsReadLightOnTheirDarkGround)
{
    // Every pixel of the middle band of the title ("No Selection") and of
    // the Select All button: their glyphs are light on the dark drawer.
    Controls()->LowOpenDrawer(Controls()->GetDrawer(kCDrawerCommands), false);
    ASSERT_TRUE(PumpUntil([&] { return Controls()->GetDrawer(kCDrawerCommands)->GetOpenness() == 1.0; }));
    auto* const commands =
        dynamic_cast<CPanelDrawerCommands*>(Controls()->GetDrawer(kCDrawerCommands)->GetChildren()[0]);
    ASSERT_NE(commands, nullptr);
    CCommandButton const* const selectAll = commands->GetCommandButton(kQVCmdID_EditSelectAll);
    ASSERT_NE(selectAll, nullptr);
    ASSERT_TRUE(selectAll->GetButton()->IsEnabled());
    struct Band {
        char const* name;
        AGRect bounds;
    };
    Band const bands[] = {{"title", commands->GetTitle()->GetWindowBounds()},
                          {"Select All", selectAll->GetButton()->GetWindowBounds()}};
    std::vector<std::size_t> starts;
    for (Band const& band : bands) {
        starts.push_back(mBridge->points.size());
        AGRect const& b = band.bounds;
        double const middle = (b.y1 + b.y2) / 2;
        for (double y = middle - 6; y <= middle + 6; y += 1)
            for (double x = b.x1 + 4; x < b.x2 - 4; x += 1)
                mBridge->points.push_back(AGPoint{x, y});
    }
    starts.push_back(mBridge->points.size());
    Frame();
    for (std::size_t i = 0; i < std::size(bands); ++i) {
        int light = 0;
        for (std::size_t p = starts[i]; p < starts[i + 1]; ++p) {
            uint32_t const c = mBridge->probes[p];
            light += Red(c) >= 150 && Green(c) >= 150 && Blue(c) >= 150;
        }
        EXPECT_GE(light, 20) << bands[i].name << ": the glyphs do not stand out of their ground";
    }
}

TEST_F(CLayerControlsFullSizeDrawingTest, TheHelpDrawersCloseCrossStaysWithinItsRoundButton)
{
    // Just outside the round button, on the line of a cross's arm and on
    // the line between two arms: both show the drawer's ground.
    Controls()->LowOpenDrawer(Controls()->GetDrawer(kCDrawerHelp), false);
    ASSERT_TRUE(PumpUntil([&] { return Controls()->GetDrawer(kCDrawerHelp)->GetOpenness() == 1.0; }));
    auto* const help = dynamic_cast<CPanelDrawerHelpers*>(Controls()->GetDrawer(kCDrawerHelp)->GetChildren()[0]);
    ASSERT_NE(help, nullptr);
    AGRect const& b = help->GetCloseButton()->GetWindowBounds();
    double const cx = (b.x1 + b.x2) / 2, cy = (b.y1 + b.y2) / 2, r = (b.x2 - b.x1) / 2 + 2.5;
    double const d = r / std::sqrt(2.0);
    mBridge->points = {AGPoint{cx - d, cy - d}, AGPoint{cx, cy - r}, AGPoint{cx + d, cy + d}, AGPoint{cx, cy + r}};
    Frame();
    EXPECT_EQ(mBridge->probes[0], mBridge->probes[1]) << "lower left arm " << std::hex << mBridge->probes[0];
    EXPECT_EQ(mBridge->probes[2], mBridge->probes[3]) << "upper right arm " << std::hex << mBridge->probes[2];
}
