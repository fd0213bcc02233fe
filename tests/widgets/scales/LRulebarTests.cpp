// The rule bar widget: the zoom drag and double click on the fake clock,
// its tiles kept on scroll and dropped on zoom (render counts), and its
// drawing under OSMesa (probe pixels of the bar, the turned vertical bar
// and the border).

#include "tests/support/EnvironmentSkip.h"
#include "foundation/values/AKValue.h"
#include "widgets/appearance/LAppearenceKeys.h"
#include "widgets/scales/LRulebar.h"
#include "widgets/scales/LSharedScale.h"

#include "tests/graphics/support/AGLMesaContext.h"
#include "tests/widgets/support/LScaleFixtures.h"
#include "tests/widgets/support/LWidgetFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The ground the bar draws when no colour has been set for it. The probes compare exactly, so this
// has to agree with the bar's default look.
constexpr AGColor kBack = AGColor::FromRGBA(20, 20, 20, 255);
constexpr AGColor kWhite = AGColor::FromRGBA(255, 255, 255, 255);

AKValue Text(char const* s)
{
    AKValue v;
    v.SetasAKString(AKString(s));
    return v;
}

AKValue Real(double x)
{
    AKValue v;
    v.SetasFloat(x);
    return v;
}

class LRulebarTest : public ::testing::Test
{
protected:
    LRulebarTest()
    {
        scale.SetFullInterval({0, 1000});
        scale.SetPageInterval({0, 100});
    }
    // The default y is the middle of the 30-high bar. A test that needs another y has to pass the
    // click count as well, since that comes first.
    void Touch(LTouchState state, double x, double t, unsigned int clicks = 1, double y = 15)
    {
        renderer.DoTouchEvent(state, clicks, 0, AGPoint{x, y}, t);
    }
    double PageLength() const { return scale.GetPageInterval().end - scale.GetPageInterval().beg; }

    // The order matters: the scale refers to the delegate, the bar to the renderer and the scale,
    // the listener to the log and the scale. Each is declared after what it uses and is destroyed
    // before it.
    LFakeServices services;
    LTestRenderer renderer{400.0, 200.0};
    std::vector<std::string> log;
    LRecordingDelegate delegate;
    LSharedScale scale{kLScaleHorizontal, kAGRulebarStyle_TimeSec, &delegate};
    LRulebar bar{renderer.Main(), &scale, AKString("Rulebar")};
    LRecordingScalable listener{&log, "other", &scale};
};

}  // namespace

TEST_F(LRulebarTest, DraggingAlongTheBarZoomsFromThePageAtTouchDown)
{
    bar.SetBounds(AGRect{0, 0, 400, 30});
    Touch(kLTouchDown, 100, 1.0);
    EXPECT_EQ(scale.GetInteractionState(), kLScaleStateZoomDrag);
    // The page at touch down is kept as the reference. Each drag is worked out from it and not
    // from the page the last drag left, so rounding does not add up.
    EXPECT_EQ(bar.GetZoomReference(), (AGInterval{0, 100}));
    Touch(kLTouchDrag, 150, 1.1);
    // The coefficient is the present distance from the bar's start over the distance at touch
    // down. Here 200 / 100 = 2 halves the page of 100; later 50 / 100 = 0.5 doubles it to 200.
    Touch(kLTouchDrag, 200, 1.2);
    EXPECT_DOUBLE_EQ(PageLength(), 50.0) << "twice as far from the start: coefficient 2";
    // (The renderer passes over a drag to the very point of the down.)
    Touch(kLTouchDrag, 100, 1.3, 1, 20);
    EXPECT_DOUBLE_EQ(PageLength(), 100.0) << "back to the start distance: the page of touch down";
    Touch(kLTouchDrag, 50, 1.4);
    EXPECT_DOUBLE_EQ(PageLength(), 200.0) << "towards the start zooms out";
    Touch(kLTouchUp, 50, 1.5);
    // Four drags give one message each and the up gives the end. The touch down sends nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"other:SCUS", "other:SCUS", "other:SCUS", "other:SCUS", "other:SCUE"}));
    EXPECT_EQ(scale.GetInteractionState(), kLScaleStateIdle);
    EXPECT_EQ(bar.GetZoomReference(), kAGNullInterval);

    // Positions closer than 8 to the start count as 8; beyond twice the
    // bar's length as that.
    scale.SetPageInterval({0, 100});
    Touch(kLTouchDown, 3, 2.0);
    Touch(kLTouchDrag, 16, 2.1);
    EXPECT_DOUBLE_EQ(PageLength(), 50.0) << "3 counts as 8: 16 / 8 = 2";
    // A position left of the bar is held at 8 too, so the coefficient is 8 / 8 = 1 and the page of
    // touch down comes back.
    Touch(kLTouchDrag, -20, 2.2);
    EXPECT_DOUBLE_EQ(PageLength(), 100.0);
    // Twice the 400-long bar is 800, and 800 / 8 = 100 cuts the page of 100 down to 1.
    Touch(kLTouchDrag, 1000, 2.3);
    EXPECT_DOUBLE_EQ(PageLength(), 1.0) << "held at 800: coefficient 100";
    Touch(kLTouchUp, 1000, 2.4);
}

TEST_F(LRulebarTest, ADoubleClickZoomsToFitAndAnInvalidScaleIsLeftAlone)
{
    bar.SetBounds(AGRect{0, 0, 400, 30});
    scale.SetPageInterval({200, 300});
    // The click count of 2 makes this a double click. It needs no touch down before it, and the
    // one event sends both the change and its end, to the scale's delegate as well.
    Touch(kLTouchRepeatedClick, 50, 1.0, 2);
    EXPECT_EQ(scale.GetPageInterval(), (AGInterval{0, 1000}));
    EXPECT_EQ(log, (std::vector<std::string>{"other:SCUS", "other:SCUE"}));
    ASSERT_EQ(delegate.messages.size(), 2u);

    log.clear();
    // A full interval without length makes the scale invalid. The whole gesture then has to pass
    // without a message and without leaving the scale in the zoom state.
    scale.SetFullInterval({0, 0});
    Touch(kLTouchDown, 100, 2.0);
    Touch(kLTouchDrag, 200, 2.1);
    Touch(kLTouchUp, 200, 2.2);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(scale.GetInteractionState(), kLScaleStateIdle);
}

namespace {

class LRulebarDrawTest : public LRulebarTest
{
protected:
    void SetUp() override
    {
        if (!mesa.IsReady())
            ORVEL_SKIP_FOR_ENVIRONMENT() << "no OSMesa context";
    }
    // The main panel is drawn directly onto pixels cleared to the null colour. Whatever the panels
    // leave alone keeps that colour, which is how the tests tell painted from unpainted.
    AGLPixels Draw()
    {
        AGLContext context(static_cast<AGLNativePort*>(nullptr), AGSize{400.0, 200.0});
        context.options = 0;
        AGLHelpers::ClearPixels(kAGNullColor);
        renderer.GetMainPanel()->rDrawPanel(context, kAGNullRect, true);
        return mesa.Read();
    }
    // Setting the interval sends no message by itself, so the bar hears of the move only through
    // the notification. The listener is named as sender, which makes this a scroll by another
    // panel.
    void Scroll(double by)
    {
        AGInterval const p = scale.GetPageInterval();
        scale.SetPageInterval({p.beg + by, p.end + by});
        scale.NotifyScaleHasChanged(&listener, LMessage(kLScaleMessagePagePosition));
    }

    AGLMesaContext mesa{400, 200};
    AGLStartedLayer layer;
};

}  // namespace

TEST_F(LRulebarDrawTest, TilesAreKeptOnScrollAndDroppedOnZoom)
{
    bar.SetBounds(AGRect{0, 0, 400, 30});
    AGLPixels pixels = Draw();
    EXPECT_EQ(bar.GetTileRenderCount(), 1u);
    EXPECT_EQ(pixels.At(200, 1), kBack) << "the bar's ground along its bottom";
    // Rows count from the bottom, so row 28 is just under the top edge of the 30-high bar and row
    // 1 just above its lower edge.
    EXPECT_GT(pixels.PaintedInRow(28, kBack), 0u) << "ticks hang from the top edge";
    EXPECT_EQ(pixels.At(200, 50), kAGNullColor) << "nothing above the bar";

    Draw();
    EXPECT_EQ(bar.GetTileRenderCount(), 1u) << "an unchanged page draws the tile as it is";
    // With the page at 25 to 125 the first tile still serves, and one more covers what lies past
    // 100. At 50 to 150 the same two are enough.
    Scroll(25);
    Draw();
    EXPECT_EQ(bar.GetTileRenderCount(), 2u) << "a quarter page: only the next tile";
    Scroll(25);
    Draw();
    EXPECT_EQ(bar.GetTileRenderCount(), 2u) << "still within the two tiles";

    // A tile is a picture of ticks at one page length. After a change of that length it can no
    // longer be reused, unlike after a scroll.
    scale.SetPageSizeByZooming(2.0);
    scale.NotifyScaleHasChanged(&listener, LMessage(kLScaleMessagePageSize));
    Draw();
    EXPECT_EQ(bar.GetTileRenderCount(), 3u) << "a zoom drops every tile: the view is drawn anew";
    EXPECT_FALSE(bar.GetCache().IsScrolled());

    // The cache is looked at before the next draw, so it is the resize itself that empties it.
    bar.SetBounds(AGRect{0, 0, 300, 30});
    EXPECT_FALSE(bar.GetCache().HasTiles()) << "a resize drops the tiles";
    // This fills the cache again; otherwise the check after hiding would pass on a cache that was
    // already empty.
    Draw();
    bar.SetVisible(false);
    EXPECT_FALSE(bar.GetCache().HasTiles()) << "hiding drops the tiles";
}

TEST_F(LRulebarDrawTest, AVerticalBarIsTheHorizontalBarTurned)
{
    LSharedScale vertical(kLScaleVertical, kAGRulebarStyle_TimeSec, nullptr);
    vertical.SetFullInterval({0, 1000});
    vertical.SetPageInterval({0, 100});
    LRulebar turned(renderer.Main(), &vertical, AKString("Rulebar"));
    turned.SetBounds(AGRect{100, 0, 130, 200});
    // The fixture's horizontal bar is hidden so that the painted pixels belong to the turned bar
    // alone.
    bar.SetVisible(false);
    AGLPixels const pixels = Draw();
    EXPECT_EQ(pixels.PaintedBounds(kAGNullColor), (AGRect{100, 0, 130, 200})) << "a 200 x 30 bar turned";
    EXPECT_GT(pixels.PaintedInColumn(101, kBack), 0u) << "ticks hang from the left side";
    // Column 128 is just inside the right side at 130. A single white pixel there would mean that
    // ticks were drawn on the wrong side.
    unsigned int right = 0;
    for (int y = 0; y < 200; ++y)
        right += pixels.At(128, y) == kWhite ? 1 : 0;
    EXPECT_EQ(right, 0u) << "the right side is the bar's bottom: ground only";

    // Scrolling the turned bar keeps its tiles too.
    unsigned int const rendered = turned.GetTileRenderCount();
    vertical.SetPageInterval({25, 125});
    // The listener is attached to the fixture's scale, not to this one. It serves only as a sender
    // other than the bar.
    vertical.NotifyScaleHasChanged(&listener, LMessage(kLScaleMessagePagePosition));
    Draw();
    EXPECT_EQ(turned.GetTileRenderCount(), rendered + 1);
}

TEST_F(LRulebarDrawTest, TheBorderIsDrawnOnlyWhenItShows)
{
    bar.SetBounds(AGRect{0, 0, 400, 30});
    // The colour is text with red, green, blue and alpha between semicolons. Colour and size are
    // both set here, and the checks below take the border away by one condition at a time.
    bar.SetAppearence(AKString(kLAppearKey_BorderColor), Text("(255;0;0;255)"));
    bar.SetAppearence(AKString(kLAppearKey_BorderSize), Real(2));
    AGLPixels pixels = Draw();
    EXPECT_EQ(pixels.At(200, 0), AGColor::FromRGBA(255, 0, 0, 255)) << "bottom edge";
    EXPECT_EQ(pixels.At(0, 15), AGColor::FromRGBA(255, 0, 0, 255)) << "left edge";

    bar.SetOption(kLRulebarOptionNoBorder, true);
    pixels = Draw();
    EXPECT_EQ(pixels.At(200, 0), kBack) << "option 0x2";

    // The option is switched off again first, so that the missing border can only come from the
    // width of 0.
    bar.SetOption(kLRulebarOptionNoBorder, false);
    bar.SetAppearence(AKString(kLAppearKey_BorderSize), Real(0));
    pixels = Draw();
    EXPECT_EQ(pixels.At(200, 0), kBack) << "width 0";
}
