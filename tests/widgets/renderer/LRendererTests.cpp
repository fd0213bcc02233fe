// The renderer: size, refresh area, the touch entry point, forgetting
// deleted panels, broadcasts and the frames-per-second gauge.

#include "tests/support/EnvironmentSkip.h"
#include "widgets/renderer/LRenderer.h"

#include "tests/graphics/support/AGLMesaContext.h"
#include "tests/widgets/support/LWidgetFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The services are declared first so that they outlast the renderer; the gauge test also changes
// their clock and switch while it runs.
class LRendererTest : public ::testing::Test
{
protected:
    LFakeServices services;
    LTestRenderer renderer{400.0, 300.0};
};

// The order list is shared by the panels of a test and not owned by them, so it has to be declared
// before them. Their 1 by 1 bounds do not matter, since a broadcast does not go by position.
class ListeningPanel : public LTestPanel
{
public:
    ListeningPanel(LPanel* parent, std::vector<LPanel*>* order) : LTestPanel(parent, AGRect{0, 0, 1, 1}), order(order)
    {}
    void ListenToRenderer(LMessage const* m) override
    {
        // Other codes are passed over, so the list holds only the broadcasts the test sends.
        if (m->code == LFourCC("RCHC"))
            order->push_back(this);
    }
    std::vector<LPanel*>* order;
};

}  // namespace

TEST_F(LRendererTest, ResizingAndTheMainScaleFactor)
{
    LPanel* main = renderer.Main();
    EXPECT_EQ(main->GetBounds(), (AGRect{0, 0, 400, 300}));
    // The refresh area is the view widened by 40 on each side: 0 - 40, 400 + 40 and 300 + 40.
    EXPECT_EQ(renderer.GetRefreshArea(), (AGRect{-40, -40, 440, 340}));
    // Only the size is compared. This rectangle has another origin but is still 400 by 300.
    EXPECT_FALSE(renderer.ResizeRenderer(AGRect{10, 10, 410, 310})) << "the same size";
    EXPECT_TRUE(renderer.ResizeRenderer(AGRect{0, 0, 200, 100}));
    EXPECT_EQ(main->GetBounds(), (AGRect{0, 0, 200, 100}));

    EXPECT_FALSE(renderer.SetMainScaleFactor(0.5, true)) << "0.5 is kept at the present 1";
    EXPECT_EQ(renderer.GetMainScaleFactor(), 1.0);
    // The factor is held between 1 and 4, so 9 is stored as 4. That still differs from the present
    // 1 and counts as a change.
    EXPECT_TRUE(renderer.SetMainScaleFactor(9.0, true));
    EXPECT_EQ(renderer.GetMainScaleFactor(), 4.0);
    EXPECT_TRUE(renderer.SetOption(0x10, true));
    EXPECT_FALSE(renderer.SetOption(0x10, true));
    EXPECT_EQ(renderer.GetOptions(), 0x10u);
}

TEST_F(LRendererTest, RefreshRequestsCountWithinFortyUnitsOfTheView)
{
    // A rectangle has to overlap the area {-40, -40, 440, 340}; touching its edge is not enough. A
    // right edge at -39 counts and one at -40 does not, and a left edge at 439 counts while 440
    // does not.
    struct Case {
        AGRect rect;
        bool refresh;
    } const cases[] = {
        {{-60, 10, -39, 20}, true},   {{-60, 10, -40, 20}, false}, {{-60, 10, -41, 20}, false},
        {{439, 10, 460, 20}, true},   {{440, 10, 460, 20}, false}, {{441, 10, 460, 20}, false},
        {{10, 339.5, 20, 400}, true}, {{10, 341, 20, 400}, false}, {{100, 100, 120, 120}, true},
    };
    for (Case const& c : cases) {
        // The draw clears the flag; without it, one case that asks for a refresh would make the
        // next ones look as if they did too.
        renderer.DrawRenderer(AGLContext(static_cast<AGLNativePort*>(nullptr), AGSize{1, 1}));
        EXPECT_FALSE(renderer.IsShouldRefresh());
        renderer.SetShouldRefresh(c.rect);
        EXPECT_EQ(renderer.IsShouldRefresh(), c.refresh) << c.rect.x1 << ", " << c.rect.y1;
    }

    // A panel 41 units outside the view moves without a redraw.
    LTestPanel far(renderer.Main(), AGRect{441, 0, 460, 10});
    renderer.DrawRenderer(AGLContext(static_cast<AGLNativePort*>(nullptr), AGSize{1, 1}));
    far.SetBoundsOrigin(AGPoint{445, 0});
    EXPECT_FALSE(renderer.IsShouldRefresh());
    // At 445 the panel was outside the area both before and after the move. At 430 its left part
    // lies within 440, so the new place alone is enough to ask for a redraw.
    far.SetBoundsOrigin(AGPoint{430, 0});
    EXPECT_TRUE(renderer.IsShouldRefresh());
}

TEST_F(LRendererTest, ADragAtTheDownPointIsDropped)
{
    LTestPanel panel(renderer.Main(), AGRect{0, 0, 400, 300});
    panel.catchesTouch = true;
    renderer.DoTouchEvent(kLTouchDown, 1, 0, AGPoint{50, 50}, 1.0);
    // Of five events the panel sees three. Only the drag to (60, 50) differs from the down point;
    // the comparison is by position, so the drag at 1.03 is dropped even though the pointer had
    // been elsewhere in between.
    renderer.DoTouchEvent(kLTouchDrag, 1, 0, AGPoint{50, 50}, 1.01);
    renderer.DoTouchEvent(kLTouchDrag, 1, 0, AGPoint{60, 50}, 1.02);
    renderer.DoTouchEvent(kLTouchDrag, 1, 0, AGPoint{50, 50}, 1.03);  // back at the down point
    renderer.DoTouchEvent(kLTouchUp, 1, 0, AGPoint{50, 50}, 1.04);
    EXPECT_EQ(panel.TouchStates(), (std::vector<LTouchState>{kLTouchDown, kLTouchDrag, kLTouchUp}));
    EXPECT_EQ(renderer.GetLastDownPoint(), kAGNullPoint);
}

TEST_F(LRendererTest, DeletedPanelsAreForgottenByTheTrackers)
{
    auto* touched = new LTestPanel(renderer.Main(), AGRect{0, 0, 100, 100});
    touched->catchesTouch = true;
    touched->require = kLTouchRequireThreshold;
    renderer.DoTouchEvent(kLTouchDown, 1, 0, AGPoint{50, 50}, 1.0);
    EXPECT_EQ(renderer.GetTouchTracker().GetCurrentPanel(), touched);
    // The tracker still holds the panel here, waiting for the threshold. Deleting the panel has to
    // clear that pointer, or the schedule at 2.0 and the up at 2.1 would call into freed memory.
    delete touched;
    EXPECT_FALSE(renderer.GetTouchTracker().IsActive());
    renderer.DoScheduleAll(2.0, 0);  // the hold would have come now
    renderer.DoTouchEvent(kLTouchUp, 1, 0, AGPoint{50, 50}, 2.1);

    auto* wheeled = new LTestPanel(renderer.Main(), AGRect{0, 0, 100, 100});
    wheeled->catchesWheel = true;
    renderer.DoWheelEvent(AGPoint{0, 1}, false, 0, AGPoint{50, 50}, 3.0);
    EXPECT_EQ(renderer.GetWheelTracker().GetCurrentPanel(), wheeled);
    // The same rule holds for the wheel tracker. The schedule at 5.0 comes two seconds after the
    // last wheel event, when a gesture that still held the panel would be ended on it.
    delete wheeled;
    EXPECT_EQ(renderer.GetWheelTracker().GetCurrentPanel(), nullptr);
    renderer.DoScheduleAll(5.0, 0);
}

TEST_F(LRendererTest, BroadcastsReachEveryPanelParentsFirst)
{
    std::vector<LPanel*> order;
    ListeningPanel a(renderer.Main(), &order);
    ListeningPanel a1(&a, &order);
    ListeningPanel b(renderer.Main(), &order);
    renderer.NotifyAllPanels(LMessage(LFourCC("RCHC")), false);
    // The walk is depth first: a1 comes before b, although b is nearer to the root.
    EXPECT_EQ(order, (std::vector<LPanel*>{&a, &a1, &b}));
    renderer.DrawRenderer(AGLContext(static_cast<AGLNativePort*>(nullptr), AGSize{1, 1}));
    // With true as the second argument the broadcast also asks for a refresh. The draw just before
    // cleared the flag, so the request can only come from this call.
    renderer.NotifyAllPanels(LMessage(LFourCC("RCHC")), true);
    EXPECT_TRUE(renderer.IsShouldRefresh());
}

TEST_F(LRendererTest, TheGaugeShowsOnlyWhenAskedForAndNotUnderTheMasterLock)
{
    AGLMesaContext mesa(200, 100);
    if (!mesa.IsReady())
        ORVEL_SKIP_FOR_ENVIRONMENT() << "no OSMesa context";
    // Declared after the context, the layer is shut down while that context still exists.
    AGLStartedLayer layer;
    renderer.ResizeRenderer(AGRect{0, 0, 200, 100});
    AGLContext context(static_cast<AGLNativePort*>(nullptr), AGSize{200, 100});
    context.options = 0;
    // The box of the gauge spans x 73 to 153 at y0 - 1 to y0 + 9, y0 = 80.
    auto gaugeShown = [&] {
        renderer.DrawRenderer(context);
        // The probe lies inside the gauge's box, near its right end, so a colour other than the
        // background means that the gauge was drawn.
        return mesa.Pixel(150, 84) != kLAppearDefaultMainBackgroundColor;
    };
    EXPECT_FALSE(gaugeShown());
    services.showFPS = true;
    EXPECT_TRUE(gaugeShown());
    AGColor const first = mesa.Pixel(14, 84);
    services.now += 0.05;
    // The call is made for the frame it draws; its result is not needed. The clock moved by 0.05
    // s, which is 1 / 0.05 = 20 frames a second, so the bar fills from 74 to 94: x = 91 is white
    // and x = 99 still black.
    gaugeShown();
    EXPECT_NE(mesa.Pixel(14, 84), first) << "the square blinks from frame to frame";
    EXPECT_EQ(mesa.Pixel(74 + 20 - 3, 84), kAGColorWhite) << "20 frames a second fill the bar to 94";
    EXPECT_EQ(mesa.Pixel(74 + 20 + 5, 84), kAGColorBlack);
    // The switch for the gauge stays on, so only the lock can hide it.
    renderer.GetConstraints().SetMasterModeLocked(1);
    EXPECT_FALSE(gaugeShown());
}
