// The pad map drawn headless through OSMesa and touched through its
// renderer: the grid, the handles of three subs at their computed places
// (an active sub's at three quarters of its opacity, a silenced one's at a
// quarter), the shared handle pictures kept while a pad exists, and the
// touches that grab, drag, cancel and lose a handle.

#include "tests/support/EnvironmentSkip.h"
#include "docview/players/CPanelCrsMapController.h"
#include "graphics/gl/AGLImage.h"

#include "tests/docview/players/MultiPlayerFixtures.h"
#include "tests/graphics/support/AGLMesaContext.h"
#include "tests/widgets/support/LWidgetFixtures.h"
#include "tests/docview/support/ParamsEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The pad's place in the window: 114 points square.
constexpr AGRect kPadBounds{40.0, 20.0, 154.0, 134.0};

class HintRenderer : public LTestRenderer
{
public:
    HintRenderer() : LTestRenderer(200.0, 150.0) {}
    void ShowCurrentUsefullKeyModifiers(AKString const& hint, bool) override { hints.push_back(hint.StdString()); }
    std::vector<std::string> hints;
};

// One channel of a colour over another at that opacity.
int Blend(int top, int ground, double opacity) { return int(std::lround(opacity * top + (1.0 - opacity) * ground)); }
int Red(AGColor c) { return int(c.value & 0xff); }

class CPanelCrsMapDrawTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!mesa.IsReady())
            ORVEL_SKIP_FOR_ENVIRONMENT() << "no OSMesa context";
        pad = new CPanelCrsMapController(renderer.Main(), doc.multi);
        pad->SetBounds(kPadBounds);
    }
    AGLPixels Draw()
    {
        AGLContext context(static_cast<AGLNativePort*>(nullptr), AGSize{double(mesa.Width()), double(mesa.Height())});
        context.options = 0;
        renderer.DrawRenderer(context);
        AGLPixels pixels = mesa.Read();
        if (std::getenv("ORVEL_GRAPHICS_DUMP_DIR") != nullptr)
            AGLMesaContext::Dump(pixels, ::testing::UnitTest::GetInstance()->current_test_info()->name());
        return pixels;
    }
    // The window point of a point of the pad.
    static AGPoint Window(AGPoint const& local) { return AGPoint{local.x + kPadBounds.x1, local.y + kPadBounds.y1}; }
    AGPoint HandleCentre(unsigned int index) const
    {
        AGRect const r = CPanelCrsMapHandleRect(pad->GetRange(), AGSize{114.0, 114.0}, doc.Sub(index)->GetUserSpeed(),
                                                doc.Sub(index)->GetUserVolume());
        return AGPoint{(r.x1 + r.x2) / 2.0, (r.y1 + r.y2) / 2.0};
    }
    void Touch(LTouchState state, AGPoint const& local, LKeyModifier mods = 0)
    {
        time += 0.05;
        AGPoint const p = Window(local);
        if (state == kLTouchDown)
            renderer.DoTouchEvent(state, 1, mods, p, time);
        else
            renderer.DoTouchEvent(state, 0, mods, p, time);
    }

    AGLMesaContext mesa{200, 150};
    AGLStartedLayer layer;
    LFakeServices services;
    HintRenderer renderer;
    MultiPlayerDoc doc{3};
    CPanelCrsMapController* pad = nullptr;
    double time = 1.0;
};

}  // namespace

TEST_F(CPanelCrsMapDrawTest, ThreeHandlesAtTheirPlacesOverTheGrid)
{
    // The handles kept clear of each other; the third sub muted.
    doc.Set(0, 0.5, -30.0);
    doc.Set(1, 2.0, -6.0);
    doc.Set(2, 4.5, 6.0);
    doc.Sub(2)->SetUserMute(1);
    ASSERT_FALSE(doc.Sub(2)->IsRActive());

    // The ground under each probe, with every handle out of the way.
    std::vector<AGPoint> probes;
    for (unsigned int i = 0; i < 3; ++i) {
        AGPoint const c = HandleCentre(i);
        probes.push_back(AGPoint{c.x - 4.0, c.y});
        probes.push_back(AGPoint{c.x + 4.0, c.y});
        probes.push_back(AGPoint{c.x, c.y - 4.0});
    }
    double const speeds[] = {0.5, 2.0, 4.5};
    double const volumes[] = {-30.0, -6.0, 6.0};
    for (unsigned int i = 0; i < 3; ++i)
        doc.Set(i, 0.001, -48.0);
    AGLPixels const ground = Draw();
    for (unsigned int i = 0; i < 3; ++i)
        doc.Set(i, speeds[i], volumes[i]);
    AGLPixels const drawn = Draw();

    EXPECT_EQ(pad->GetHandleRects().size(), 3u);
    for (unsigned int i = 0; i < 3; ++i) {
        double const opacity = i == 2 ? 0.25 : 0.75;
        for (unsigned int k = 0; k < 3; ++k) {
            AGPoint const p = Window(probes[3 * i + k]);
            int const under = Red(ground.At(int(p.x), int(p.y)));
            EXPECT_NEAR(Red(drawn.At(int(p.x), int(p.y))), Blend(0x64, under, opacity), 3)
                << "sub " << i << " probe " << k << " at " << p.x << ", " << p.y;
        }
    }
    // The numbers are white on the discs of the active subs.
    for (unsigned int i = 0; i < 2; ++i) {
        AGPoint const c = Window(HandleCentre(i));
        int brightest = 0;
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                brightest = std::max(brightest, Red(drawn.At(int(c.x) + dx, int(c.y) + dy)));
        EXPECT_GT(brightest, 0x90) << "the number of sub " << i;
    }
    // Away from the handles the grid shows: the dark ground between its
    // lines and the bright frame on its edge.
    AGPoint const back = Window(AGPoint{110.0, 6.0});
    EXPECT_EQ(drawn.At(int(back.x), int(back.y)), kCPanelCrsMapBackColor);
    for (double const x : {0.0, 1.0, 113.0}) {
        AGPoint const frame = Window(AGPoint{x, 70.0});
        EXPECT_GE(Red(drawn.At(int(frame.x), int(frame.y))), 0xa0) << "frame at " << x;
    }
    // The 0 dB axis runs across the pad at y = 1 + 112 x 48 / 60.
    AGPoint const axis = Window(AGPoint{110.0, 90.6});
    EXPECT_GE(Red(drawn.At(int(axis.x), int(axis.y))), 0xb4);
    EXPECT_TRUE(pad->HasGridImage());
    EXPECT_EQ(CPanelCrsMapImages::sShared.CountImages(), 3u);
}

TEST_F(CPanelCrsMapDrawTest, TheGridIsDrawnAgainAfterAResizeOrWhenShownAgain)
{
    Draw();
    ASSERT_TRUE(pad->HasGridImage());
    pad->SetBounds(AGRect{40.0, 20.0, 150.0, 130.0});
    EXPECT_FALSE(pad->HasGridImage());
    Draw();
    ASSERT_TRUE(pad->HasGridImage());
    pad->SetVisible(false);
    EXPECT_FALSE(pad->HasGridImage());
}

TEST_F(CPanelCrsMapDrawTest, TheSharedPicturesGoWithTheLastPad)
{
    auto* second = new CPanelCrsMapController(renderer.Main(), doc.multi);
    second->SetBounds(AGRect{0.0, 0.0, 30.0, 30.0});
    Draw();
    EXPECT_EQ(CPanelCrsMapController::CountPads(), 2u);
    EXPECT_EQ(CPanelCrsMapImages::sShared.CountImages(), 3u);
    delete second;
    EXPECT_EQ(CPanelCrsMapImages::sShared.CountImages(), 3u);
    delete pad;
    pad = nullptr;
    EXPECT_EQ(CPanelCrsMapController::CountPads(), 0u);
    EXPECT_EQ(CPanelCrsMapImages::sShared.CountImages(), 0u);
}

TEST_F(CPanelCrsMapDrawTest, TouchesGrabDragAndCancelThroughTheRenderer)
{
    doc.Set(0, 1.0, 0.0);
    doc.Set(1, 2.0, -12.0);
    doc.Set(2, 4.0, -24.0);
    Draw();

    // A touch beside every handle starts nothing and shows no help.
    Touch(kLTouchDown, AGPoint{110.0, 6.0});
    Touch(kLTouchDrag, AGPoint{60.0, 60.0});
    Touch(kLTouchUp, AGPoint{60.0, 60.0});
    EXPECT_TRUE(renderer.hints.empty());
    EXPECT_EQ(doc.Sub(0)->GetUserSpeed(), 1.0);

    // Alt on the first handle, dragged to speed 1.5 and -24 dB.
    AGPoint const to{1.0 + 112.0 * std::sqrt(1.5 / 8.0), 1.0 + 112.0 * 24.0 / 60.0};
    Touch(kLTouchDown, HandleCentre(0), kLModifierAlt);
    ASSERT_EQ(renderer.hints, (std::vector<std::string>{kCPanelCrsMapModifierHelp}));
    EXPECT_TRUE(pad->GetDrag().IsTogether());
    Touch(kLTouchDrag, AGPoint{to.x - 20.0, to.y}, kLModifierAlt);
    Touch(kLTouchDrag, to, kLModifierAlt);
    EXPECT_NEAR(doc.Sub(0)->GetUserSpeed(), 1.5, 1e-9);
    EXPECT_NEAR(doc.Sub(1)->GetUserSpeed(), 3.0, 1e-9);
    EXPECT_NEAR(doc.Sub(1)->GetUserVolume(), -42.0, 1e-9);

    // Escape: the renderer aborts the touch and every value comes back.
    EXPECT_TRUE(renderer.AbortCurrentDraggingEvent());
    renderer.DoScheduleAll(time + 0.05, 0);
    EXPECT_FALSE(pad->GetDrag().IsDragging());
    EXPECT_EQ(doc.Sub(0)->GetUserSpeed(), 1.0);
    EXPECT_EQ(doc.Sub(0)->GetUserVolume(), 0.0);
    EXPECT_EQ(doc.Sub(1)->GetUserSpeed(), 2.0);
    EXPECT_EQ(doc.Sub(1)->GetUserVolume(), -12.0);
    EXPECT_EQ(doc.Sub(2)->GetUserSpeed(), 4.0);
    EXPECT_EQ(doc.Sub(2)->GetUserVolume(), -24.0);
}

TEST_F(CPanelCrsMapDrawTest, ACommandThatChangesTheSubsEndsTheDragWhereItStands)
{
    doc.Set(0, 1.0, 0.0);
    doc.Set(1, 2.0, -12.0);
    doc.Set(2, 4.0, -24.0);
    Draw();
    pad->ListenToGandler(AKTreeActionParam(doc.document.GetTree()));

    Touch(kLTouchDown, HandleCentre(0), kLModifierAlt);
    Touch(kLTouchDrag, AGPoint{57.0, 57.0}, kLModifierAlt);
    double const speed = doc.Sub(1)->GetUserSpeed();
    ASSERT_NE(speed, 2.0);

    // A command result that leaves the subs alone keeps the drag.
    pad->ListenToGandler(AKTreeActionParam(doc.document.GetTree()));
    EXPECT_TRUE(pad->GetDrag().IsDragging());

    ASSERT_EQ(doc.Delete(doc.Sub(2)), 0);
    pad->ListenToGandler(AKTreeActionParam(doc.document.GetTree()));
    EXPECT_FALSE(pad->GetDrag().IsDragging());
    Touch(kLTouchDrag, AGPoint{100.0, 100.0}, kLModifierAlt);
    Touch(kLTouchUp, AGPoint{100.0, 100.0}, kLModifierAlt);
    EXPECT_EQ(doc.Sub(1)->GetUserSpeed(), speed) << "later motions are ignored";
    Draw();
    EXPECT_EQ(pad->GetHandleRects().size(), 2u);
}

TEST_F(CPanelCrsMapDrawTest, SubsBeyondTheNinetyNinthHaveAPlainHandle)
{
    delete pad;
    MultiPlayerDoc crowd(100);
    ASSERT_EQ(crowd.SubCount(), 100u);
    pad = new CPanelCrsMapController(renderer.Main(), crowd.multi);
    pad->SetBounds(kPadBounds);
    // Every sub in the lower-left corner but the hundredth, in the middle.
    for (unsigned int i = 0; i < 99; ++i)
        crowd.Set(i, 0.001, -48.0);
    crowd.Set(99, 0.001, -48.0);
    AGLPixels const ground = Draw();
    crowd.Set(99, 2.0, -18.0);
    AGLPixels const drawn = Draw();

    EXPECT_EQ(CPanelCrsMapImages::sShared.CountImages(), 99u);
    AGPoint const c = Window(AGPoint{57.0, 57.0});
    for (int dx : {-4, 4}) {
        int const under = Red(ground.At(int(c.x) + dx, int(c.y)));
        EXPECT_NEAR(Red(drawn.At(int(c.x) + dx, int(c.y))), Blend(0x64, under, 0.75), 3) << dx;
    }
    int brightest = 0;
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx)
            brightest = std::max(brightest, Red(drawn.At(int(c.x) + dx, int(c.y) + dy)));
    EXPECT_LT(brightest, 0x90) << "no number";
    delete pad;
    pad = nullptr;
}
