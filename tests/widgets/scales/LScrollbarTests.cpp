// Scrollbars and overlay scrollers on a shared scale, driven through the
// renderer's entry points on the fake clock: knob layout, arrows with their
// auto-scroll, knob drags and skates, the overlay's knob visibility and
// fade, the bottom strip's scrolling, hand-over and tap, and one scale
// shared by a rule bar, a scrollbar and an overlay. Drawing is checked with
// probe pixels under OSMesa.

#include "tests/support/EnvironmentSkip.h"
#include "foundation/values/AKValue.h"
#include "widgets/appearance/LAppearenceKeys.h"
#include "widgets/scales/LRulebar.h"
#include "widgets/scales/LSandwichScroller.h"
#include "widgets/scales/LScrollbar.h"
#include "widgets/scales/LSharedScale.h"

#include "tests/graphics/support/AGLMesaContext.h"
#include "tests/widgets/support/LScaleFixtures.h"
#include "tests/widgets/support/LWidgetFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

constexpr AGColor kWhite = AGColor::FromRGBA(255, 255, 255, 255);
constexpr AGColor kBlack = AGColor::FromRGBA(0, 0, 0, 255);

// Each widget logs what it hears before reacting, so that tests compare
// the orders of messages across widgets.
template <class Widget>
class Logged : public Widget
{
public:
    // The log and the name come first and the rest goes to the widget's own constructor. Until
    // that has returned, a virtual call reaches the widget's version and not the logging one, so
    // nothing is logged during construction.
    template <class... Args>
    Logged(Log* log, std::string name, Args&&... args) : Widget(std::forward<Args>(args)...), fLog(log), fName(name)
    {}
    void ListenToSharedScale(LScalable* sender, LSharedScale* scale, LMessage const* message) override
    {
        fLog->push_back(fName + ":" + LCodeText(message->code));
        Widget::ListenToSharedScale(sender, scale, message);
    }

private:
    Log* fLog;
    std::string fName;
};

// The fixture draws under OSMesa when it can: paths and textures need a
// current GL context.
class LScrollerTest : public ::testing::Test
{
protected:
    // The page is a tenth of the full interval, which the knob sizes below rest on. Setting the
    // intervals writes nothing to the log.
    LScrollerTest()
    {
        scale.SetFullInterval({0, 1000});
        scale.SetPageInterval({0, 100});
    }
    void SetUp() override
    {
        if (!mesa.IsReady())
            ORVEL_SKIP_FOR_ENVIRONMENT() << "no OSMesa context";
    }
    // The fake clock and the event get the same time. The call does not advance it: a test adds to
    // now beforehand, and the gap between two events decides whether a drag is slow or a flick.
    void Touch(LTouchState state, AGPoint p)
    {
        services.now = now;
        renderer.DoTouchEvent(state, 1, 0, p, now);
    }
    // Frames every 16 ms up to t.
    void RunUntil(double t)
    {
        // A step is taken only if it fits whole, so the clock can stop up to 16 ms short of t.
        // RunUntil(now + 0.016) is exactly one frame, while 0.1 s gives six, or 0.096 s; checks
        // close to a deadline need some margin for this.
        while (now + 0.016 <= t) {
            now += 0.016;
            services.now = now;
            renderer.DoScheduleAll(now, 0);
        }
    }
    void Wheel(AGPoint delta, AGPoint p)
    {
        services.now = now;
        renderer.DoWheelEvent(delta, false, 0, p, now);
    }
    // An entry has to match whole, name and code together, so the same code heard by another
    // widget is not counted.
    unsigned int Count(std::string const& entry) const { return unsigned(std::count(log.begin(), log.end(), entry)); }
    // This goes through the renderer, so bare places show the main background colour, and the
    // probes compare with that.
    AGLPixels Draw()
    {
        AGLContext context(static_cast<AGLNativePort*>(nullptr), AGSize{400.0, 300.0});
        context.options = 0;
        renderer.DrawRenderer(context);
        return mesa.Read();
    }

    // Members are destroyed in reverse order. The context comes first, so the renderer and the
    // layer are gone before it is.
    AGLMesaContext mesa{400, 300};
    AGLStartedLayer layer;
    LFakeServices services;
    LTestRenderer renderer{400.0, 300.0};
    Log log;
    LSharedScale scale{kLScaleHorizontal, kAGRulebarStyle_Raw, nullptr};
    LRecordingScalable listener{&log, "other", &scale};
    double now = 100.0;
};

}  // namespace

TEST_F(LScrollerTest, ScrollbarLayoutAndKnob)
{
    LScrollbar bar(renderer.Main(), &scale, AKString("Scrollbar"));
    // With a length of 132 and a thickness of 16, two square arrows leave a track of exactly 100
    // from 16 to 116. One point of track is then one percent of the full interval.
    bar.SetBounds(AGRect{0, 0, 132, 16});
    EXPECT_EQ(bar.GetDecrementRect(), (AGRect{0, 0, 16, 16}));
    EXPECT_EQ(bar.GetIncrementRect(), (AGRect{116, 0, 132, 16}));
    EXPECT_EQ(bar.GetTrackRect(), (AGRect{16, 0, 116, 16}));

    // The page {250, 750} takes the track from 16 + 25 = 41 to 16 + 75 = 91, and the inset leaves
    // 42 to 90. At {990, 1000} the start would be 115, but a knob 16 long has to end at 116, so it
    // is moved back to 100 and shows from 101 to 115.
    struct {
        AGInterval page;
        AGRect knob;
    } const cases[] = {
        {{0, 10}, {17, 1, 31, 15}},     // 1 %: 16 long (the thickness) before the 1-point inset
        {{250, 750}, {42, 1, 90, 15}},  // half the track, a quarter in
        {{990, 1000}, {101, 1, 115, 15}},
        {{0, 1000}, {17, 1, 115, 15}},
    };
    for (auto const& c : cases) {
        scale.SetPageInterval(c.page);
        // The bar works out its knob again on a message from another sender, not only after its
        // own scrolls.
        scale.NotifyScaleHasChanged(&listener, LMessage(kLScaleMessagePageSize));
        EXPECT_EQ(bar.GetKnobRect(), c.knob) << c.page.beg << " to " << c.page.end;
    }

    LSharedScale vertical(kLScaleVertical, kAGRulebarStyle_Raw, nullptr);
    vertical.SetFullInterval({0, 100});
    vertical.SetPageInterval({50, 100});
    LScrollbar upright(renderer.Main(), &vertical, AKString("Scrollbar"));
    // The rectangles come in the bar's own space, so x starts at 0 and not at 200. The track runs
    // from 16 to 184; the upper half of its 168 points starts at 100, and the inset gives 101 to
    // 183.
    upright.SetBounds(AGRect{200, 0, 216, 200});
    EXPECT_EQ(upright.GetDecrementRect(), (AGRect{0, 0, 16, 16})) << "the decrement arrow at the bottom";
    EXPECT_EQ(upright.GetIncrementRect(), (AGRect{0, 184, 16, 200}));
    EXPECT_EQ(upright.GetKnobRect(), (AGRect{1, 101, 15, 183}));

    vertical.SetFullInterval({0, 0});
    vertical.NotifyScaleHasChanged(&listener, LMessage(kLScaleMessageFull));
    EXPECT_EQ(upright.GetKnobRect(), kAGNullRect) << "an invalid scale has no knob";
}

TEST_F(LScrollerTest, ArrowsAutoScrollAndEveryStopEndsTheChange)
{
    LScrollbar bar(renderer.Main(), &scale, AKString("Scrollbar"));
    bar.SetBounds(AGRect{0, 0, 132, 16});
    scale.SetPageInterval({500, 600});
    Touch(kLTouchDown, {124, 8});
    EXPECT_EQ(bar.GetPressedPart(), kLScrollbarPartIncrement);
    // One frame is enough for the first step: 0.02 of a page of 100 moves the start from 500 to
    // 502.
    RunUntil(now + 0.016);
    EXPECT_DOUBLE_EQ(scale.GetPageInterval().beg, 502.0) << "a small first step of 0.02 page";
    RunUntil(now + 0.1);
    EXPECT_DOUBLE_EQ(scale.GetPageInterval().beg, 502.0) << "then a pause";
    RunUntil(now + 0.3);
    EXPECT_GT(scale.GetPageInterval().beg, 502.0);
    // However many steps the arrow makes, the change stays open while it is held.
    EXPECT_EQ(Count("other:SCUE"), 0u);

    // The point is above the 16-high bar. The arrow remains the pressed part, so that sliding back
    // can start it again without a new touch down.
    Touch(kLTouchDrag, {124, 40});
    EXPECT_FALSE(bar.IsPressedInside());
    EXPECT_EQ(Count("other:SCUE"), 1u) << "sliding out stops the scroll and ends the change";
    double const stopped = scale.GetPageInterval().beg;
    RunUntil(now + 0.3);
    EXPECT_EQ(scale.GetPageInterval().beg, stopped);

    Touch(kLTouchDrag, {124, 10});
    EXPECT_TRUE(bar.IsPressedInside());
    RunUntil(now + 0.016);
    EXPECT_GT(scale.GetPageInterval().beg, stopped) << "back in: it scrolls again";
    Touch(kLTouchUp, {124, 10});
    // One end came from sliding out and one from the release. Each start of the scroll is closed
    // by exactly one end.
    EXPECT_EQ(Count("other:SCUE"), 2u);
    EXPECT_EQ(log.back(), "other:SCUE");
    EXPECT_EQ(bar.GetPressedPart(), kLScrollbarPartNone);

    // The decrement arrow scrolls back, down to the start.
    Touch(kLTouchDown, {8, 8});
    // Twenty seconds is ample for the page to run into the start of the full interval. It has to
    // stop there with its length kept; the end is compared with a tolerance because many small
    // steps add up.
    RunUntil(now + 20.0);
    EXPECT_EQ(scale.GetPageInterval().beg, 0.0);
    EXPECT_NEAR(scale.GetPageInterval().end, 100.0, 1e-9);
    Touch(kLTouchUp, {8, 8});
}

TEST_F(LScrollerTest, AScrollbarKnobDragsAndSkates)
{
    LScrollbar bar(renderer.Main(), &scale, AKString("Scrollbar"));
    bar.SetBounds(AGRect{0, 0, 132, 16});
    // A slow drag: half the track moves half the full interval.
    Touch(kLTouchDown, {24, 8});
    EXPECT_EQ(bar.GetPressedPart(), kLScrollbarPartKnob);
    // Half a second before the drag and again before the release leaves no speed at the end, so
    // the knob stops where it is let go.
    now += 0.5;
    // From 24 to 49 is 25 of the track's 100 points, so the page moves by 250 of 1000.
    Touch(kLTouchDrag, {49, 8});
    EXPECT_EQ(scale.GetPageInterval(), (AGInterval{250, 350}));
    now += 0.5;
    Touch(kLTouchUp, {49, 8});
    EXPECT_EQ(log, (Log{"other:SCUP", "other:SCUE"}));

    // A flick: the page skates on and the change ends with the skate.
    log.clear();
    Touch(kLTouchDown, {49, 8});
    // Steps of 4 points every 20 ms make 200 points a second. The release comes only 10 ms after
    // the last one, while that speed still counts.
    for (int i = 1; i <= 4; ++i) {
        now += 0.02;
        Touch(kLTouchDrag, {49.0 + 4 * i, 8});
    }
    now += 0.01;
    Touch(kLTouchUp, {65, 8});
    EXPECT_EQ(Count("other:SCUE"), 0u) << "no end while skating";
    double const released = scale.GetPageInterval().beg;
    // Three seconds let the skate run out. The end has to come exactly once and as the last
    // message, from the skate and not from the release.
    RunUntil(now + 3.0);
    EXPECT_GT(scale.GetPageInterval().beg, released);
    EXPECT_EQ(Count("other:SCUE"), 1u);
    EXPECT_EQ(log.back(), "other:SCUE");
}

TEST_F(LScrollerTest, ScrollbarPixels)
{
    LScrollbar bar(renderer.Main(), &scale, AKString("Scrollbar"));
    bar.SetBounds(AGRect{0, 0, 132, 16});
    // A tenth of the track would be 10 points, less than the thickness, so the knob is 16 long. It
    // starts at 16 + 50 = 66, before the inset.
    scale.SetPageInterval({500, 600});
    scale.NotifyScaleHasChanged(&listener, LMessage(kLScaleMessagePagePosition));
    AGLPixels pixels = Draw();
    // Knob {67, 1, 81, 15}: white, with its dark grip; the track black.
    EXPECT_EQ(pixels.At(68, 2), kWhite);
    EXPECT_EQ(pixels.At(60, 8), kBlack) << "the track beside the knob";
    EXPECT_EQ(pixels.At(67, 0), kBlack) << "the 1-point inset";
    EXPECT_EQ(pixels.At(8, 8), kWhite) << "the arrow glyph";
    Touch(kLTouchDown, {74, 8});
    pixels = Draw();
    EXPECT_EQ(pixels.At(68, 2), bar.GetDarkenedColor()) << "a pressed knob is darker";
    // Each colour channel is taken to 0.6 of its value, 255 * 0.6 = 153, and the alpha stays at
    // 255.
    EXPECT_EQ(bar.GetDarkenedColor(), AGColor::FromRGBA(153, 153, 153, 255));
    Touch(kLTouchUp, {74, 8});
}

TEST_F(LScrollerTest, EitherHalfOfTheSandwichMayGoFirst)
{
    // The strip and the overlay point at each other, and neither owns the other. Whichever is
    // deleted first has to clear the pointer in its partner.
    auto* bottom = new LSandwichScrollerBottom(renderer.Main(), &scale);
    auto* overlay = new LSandwichScroller(renderer.Main(), &scale, bottom, AKString("Sandwich"));
    EXPECT_EQ(bottom->GetScroller(), overlay);
    delete bottom;
    EXPECT_EQ(overlay->GetBottom(), nullptr);
    // Setting the overlay's bounds also moves its strip, so a pointer left over from the deleted
    // strip would be used here.
    overlay->SetBounds(AGRect{0, 0, 100, 50});
    delete overlay;

    bottom = new LSandwichScrollerBottom(renderer.Main(), &scale);
    // The strip gets its bounds by hand, since the scroller it would follow is deleted on the next
    // line.
    bottom->SetBounds(AGRect{0, 0, 100, 50});
    delete new LSandwichScroller(renderer.Main(), &scale, bottom, AKString("Sandwich"));
    EXPECT_EQ(bottom->GetScroller(), nullptr);
    Touch(kLTouchDown, {50, 25});
    now += 0.5;
    // With a scroller this drag would move the page; the strip alone has to leave both the log and
    // the state as they were.
    Touch(kLTouchDrag, {10, 25});
    Touch(kLTouchUp, {10, 25});
    EXPECT_TRUE(log.empty()) << "a strip without its scroller does nothing";
    EXPECT_EQ(scale.GetInteractionState(), kLScaleStateIdle);
    delete bottom;
}

namespace {

// Bottom strip, content and overlay, as the document view's lists are
// built: a horizontal scale here, knobs on both edges.
class LSandwichTest : public LScrollerTest
{
protected:
    // The overlay gets its content and options before its bounds. The strip needs no bounds of its
    // own, as it takes them from the overlay.
    LSandwichTest()
    {
        scroller.SetContentPanel(&content);
        scroller.SetOptions(kLPanelScalableOptionWheelScroll);
        scroller.SetBounds(AGRect{0, 100, 400, 200});
    }

    // Declaration order is stacking order: the strip lies at the back, the content over it and the
    // overlay in front. A touch that neither the knobs nor the content catches falls through to
    // the strip. The overlay is destroyed first, before the strip and the content it points to.
    LSandwichScrollerBottom bottom{renderer.Main(), &scale};
    LTestPanel content{renderer.Main(), AGRect{0, 100, 400, 200}};
    Logged<LSandwichScroller> scroller{&log, "overlay", renderer.Main(), &scale, &bottom, AKString("Sandwich")};
};

}  // namespace

TEST_F(LSandwichTest, KnobsAppearOnOwnScrollsAndFadeAfterTheDelay)
{
    EXPECT_EQ(bottom.GetBounds(), scroller.GetBounds()) << "the strip follows the overlay";
    EXPECT_FALSE(scroller.IsKnobVisible());
    // The first wheel event has no delta and cannot move the page. The one 0.1 s later belongs to
    // the same gesture and does the scrolling.
    Wheel({0, 0}, {200, 150});
    now += 0.1;
    Wheel({0, 1}, {200, 150});
    EXPECT_TRUE(scroller.IsKnobVisible());
    EXPECT_EQ(scroller.GetKnobVisibility(), 1.0);
    // Knobs 12 thick, 2 from each edge; the page is 10 % of 400.
    AGRect const first = scroller.GetFirstKnobRect();
    EXPECT_EQ(first.y1, 2.0);
    EXPECT_EQ(first.y2, 14.0);
    EXPECT_EQ(first.x2 - first.x1, 40.0);
    EXPECT_EQ(scroller.GetSecondKnobRect().y2, 98.0);
    // The knob rectangle is in the overlay's space. Adding 100, the overlay's lower edge in the
    // window, turns the centre into a pixel position.
    AGPoint const centre = {(first.x1 + first.x2) / 2, 100 + (first.y1 + first.y2) / 2};
    AGLPixels pixels = Draw();
    EXPECT_NE(pixels.At(int(centre.x), int(centre.y)), kLAppearDefaultMainBackgroundColor) << "the knob shows";
    EXPECT_EQ(pixels.At(int(centre.x), 150), kLAppearDefaultMainBackgroundColor);

    // The gesture ends after 1 s of silence; the fade waits 2.3 s more.
    double const ended = now + 1.0;
    // The extra 0.02 s is more than one frame, so at least one schedule call falls after the end
    // of the gesture.
    RunUntil(ended + 0.02);
    ASSERT_EQ(log.back(), "overlay:SCUE");
    // The fade runs from 2.3 to 2.5 s after the end. The three times sit before it, inside it and
    // after it, each far enough from a limit that a frame of 16 ms does not change the outcome.
    RunUntil(ended + 2.28);
    EXPECT_EQ(scroller.GetKnobVisibility(), 1.0) << "still fully visible";
    RunUntil(ended + 2.4);
    EXPECT_GT(scroller.GetKnobVisibility(), 0.0);
    EXPECT_LT(scroller.GetKnobVisibility(), 1.0) << "fading";
    RunUntil(ended + 2.56);
    EXPECT_FALSE(scroller.IsKnobVisible()) << "gone 2.3 s + 0.2 s after the end";
    EXPECT_EQ(scroller.GetKnobVisibility(), 0.0);
    pixels = Draw();
    EXPECT_EQ(pixels.At(int(centre.x), int(centre.y)), kLAppearDefaultMainBackgroundColor);
}

TEST_F(LSandwichTest, VisibleKnobsAreDraggedAndFlicksSkate)
{
    // Hidden knobs catch nothing: the touch reaches the strip, which moves
    // the page against the drag.
    scale.SetPageInterval({400, 500});
    // With the page at 400 the knob would span x 160 to 200, so the touch is right where it would
    // be if it showed. The drag of 40 is a tenth of the 400-wide view and moves the page by a
    // tenth of its own length, 10.
    Touch(kLTouchDown, {176, 108});
    now += 0.5;
    Touch(kLTouchDrag, {216, 108});
    EXPECT_DOUBLE_EQ(scale.GetPageInterval().beg, 390.0) << "content dragged right: the page moves left";
    EXPECT_TRUE(scroller.IsKnobVisible());
    now += 0.5;
    Touch(kLTouchUp, {216, 108});
    ASSERT_TRUE(scroller.IsKnobVisible()) << "fading, not yet gone";
    // The start of the page on the view is 390 / 1000 * 400 = 156, so (176, 108) is now the middle
    // of a visible knob.
    EXPECT_EQ(scroller.GetFirstKnobRect().x1, 156.0);

    // A visible knob is dragged directly: the view stands for the full
    // interval.
    log.clear();
    Touch(kLTouchDown, {176, 108});
    EXPECT_EQ(scale.GetInteractionState(), kLScaleStateScrollerDrag);
    now += 0.5;
    // The same 40 points on the knob are a tenth of the full interval, so the page moves by 100
    // and forwards, where the strip moved it by 10 and backwards.
    Touch(kLTouchDrag, {216, 108});
    EXPECT_DOUBLE_EQ(scale.GetPageInterval().beg, 490.0);
    now += 0.5;
    Touch(kLTouchUp, {216, 108});
    // The listener attached to the scale before the overlay did, so it comes first for each
    // message.
    EXPECT_EQ(log, (Log{"other:SCUP", "overlay:SCUP", "other:SCUE", "overlay:SCUE"}));
    EXPECT_EQ(scale.GetInteractionState(), kLScaleStateIdle);

    // A flick on the knob skates: state 7 until the skate ends, then 0 and
    // the end of the change.
    log.clear();
    Touch(kLTouchDown, {216, 108});
    // The knob has moved to 196 to 236, with (216, 108) in its middle. Steps of 3 points in 20 ms
    // are 150 points a second, enough for a skate when released 10 ms later.
    for (int i = 1; i <= 4; ++i) {
        now += 0.02;
        Touch(kLTouchDrag, {216.0 + 3 * i, 108});
    }
    now += 0.01;
    Touch(kLTouchUp, {228, 108});
    EXPECT_EQ(scale.GetInteractionState(), kLScaleStateSkating);
    // The user's scroll is not over while the page still skates, so following stays blocked after
    // the finger has left.
    EXPECT_TRUE(scale.IsAutoFollowBlocked());
    EXPECT_EQ(Count("other:SCUE"), 0u);
    double const released = scale.GetPageInterval().beg;
    RunUntil(now + 3.0);
    EXPECT_EQ(scale.GetInteractionState(), kLScaleStateIdle);
    EXPECT_EQ(Count("other:SCUE"), 1u);
    EXPECT_GT(scale.GetPageInterval().beg, released) << "it skated on";
}

TEST_F(LSandwichTest, AnotherPanelScrollingHidesTheKnobsAtOnce)
{
    Wheel({0, 0}, {200, 150});
    now += 0.1;
    Wheel({0, 1}, {200, 150});
    ASSERT_TRUE(scroller.IsKnobVisible());
    scale.SetPagePosition(300);
    // The sender is neither the overlay nor its strip. In that case the knobs go without the delay
    // and the fade that follow the overlay's own scrolls.
    scale.NotifyScaleHasChanged(&listener, LMessage(kLScaleMessagePagePosition));
    EXPECT_FALSE(scroller.IsKnobVisible());
    EXPECT_EQ(scroller.GetKnobVisibility(), 0.0);
}

TEST_F(LSandwichTest, APageOfMoreThan95PercentShowsNoKnob)
{
    scale.SetPageInterval({0, 960});
    Wheel({0, 0}, {200, 150});
    now += 0.1;
    Wheel({0, 1}, {200, 150});
    // This shows that the wheel did move the page, so the missing knobs come from the page's share
    // of 96 % and not from a scroll that never happened.
    ASSERT_EQ(log.back(), "overlay:SCUP") << "it scrolled";
    EXPECT_EQ(scroller.GetFirstKnobRect(), kAGNullRect);
    EXPECT_EQ(scroller.GetSecondKnobRect(), kAGNullRect);
    AGLPixels const pixels = Draw();
    EXPECT_EQ(pixels.At(20, 108), kLAppearDefaultMainBackgroundColor) << "nothing drawn";

    scale.SetPageInterval({0, 950});
    // Another 0.1 s keeps this event in the same gesture. At 950 of 1000 the page is exactly at
    // the limit, which still allows a knob.
    now += 0.1;
    Wheel({0, 1}, {200, 150});
    EXPECT_NE(scroller.GetFirstKnobRect(), kAGNullRect) << "95 % still has a knob";
}

TEST_F(LSandwichTest, TheBottomStripScrollsHandsOverAndTellsATap)
{
    // Dragging the content's background left moves the page right.
    Touch(kLTouchDown, {200, 150});
    EXPECT_EQ(scale.GetInteractionState(), kLScaleStateScrollerDrag);
    EXPECT_TRUE(scale.IsAutoFollowBlocked());
    now += 0.5;
    // The drag of 100 to the left is a quarter of the 400-wide view and moves the page by 25. The
    // 2 points across the scale are too little to hand the touch over.
    Touch(kLTouchDrag, {100, 152});
    EXPECT_EQ(scale.GetPageInterval(), (AGInterval{25, 125})) << "a quarter of the view is a quarter page";
    EXPECT_TRUE(scroller.IsKnobVisible()) << "the strip speaks for the scroller";
    now += 0.5;
    Touch(kLTouchUp, {100, 152});
    EXPECT_EQ(scale.GetInteractionState(), kLScaleStateIdle);
    EXPECT_EQ(log, (Log{"other:SCUP", "overlay:SCUP", "other:SCUE", "overlay:SCUE"}));

    log.clear();
    now += 1.0;
    Touch(kLTouchDown, {300, 150});
    now += 0.1;
    Touch(kLTouchUp, {300, 150});
    // A touch without movement sends no scroll message. The change is closed first and the tap is
    // told after it, to every listener in turn.
    EXPECT_EQ(log, (Log{"other:SCUE", "overlay:SCUE", "other:SCUT", "overlay:SCUT"}));

    // A drag across the scale, and a long press, go to the content panel
    // (which does not catch touches itself: the strip lies under it).
    log.clear();
    now += 1.0;
    Touch(kLTouchDown, {300, 150});
    now += 0.05;
    // The movement is 2 along the scale and 30 across it. The content then receives a touch down
    // of its own in place of the drag, and the strip gives up its drag state.
    Touch(kLTouchDrag, {302, 120});
    EXPECT_EQ(content.TouchStates(), (std::vector<LTouchState>{kLTouchDown})) << "handed over";
    EXPECT_EQ(scale.GetInteractionState(), kLScaleStateIdle);
    now += 0.05;
    Touch(kLTouchUp, {302, 120});
    EXPECT_EQ(content.TouchStates(), (std::vector<LTouchState>{kLTouchDown, kLTouchUp}));
    // After the hand-over the up goes to the content only, so the strip may not add an end or a
    // tap.
    EXPECT_TRUE(log.empty()) << "the strip is done with that touch";

    content.touches.clear();
    now += 1.0;
    Touch(kLTouchDown, {300, 150});
    // The finger does not move; 0.6 s of frames is what lets the hold come.
    RunUntil(now + 0.6);
    EXPECT_EQ(content.TouchStates(), (std::vector<LTouchState>{kLTouchDown})) << "a hold hands over too";
    Touch(kLTouchUp, {300, 150});

    // A content panel deleted behind the scroller's back is never touched.
    auto* gone = new LTestPanel(renderer.Main(), AGRect{0, 0, 10, 10});
    // The scroller is not told that this panel is deleted. The drag across the scale below is the
    // one that would hand the touch to it, so the pointer has to be gone by then.
    scroller.SetContentPanel(gone);
    delete gone;
    now += 1.0;
    Touch(kLTouchDown, {300, 150});
    now += 0.05;
    Touch(kLTouchDrag, {302, 120});
    Touch(kLTouchUp, {302, 120});
}

TEST_F(LSandwichTest, AScaleSharedByARuleBarAScrollbarAndAnOverlay)
{
    // The rule bar, the overlay and the scrollbar take separate bands of the window, so the y of a
    // wheel event decides which one scrolls: 150 is the overlay and 280 the rule bar.
    Logged<LRulebar> rulebar(&log, "rulebar", renderer.Main(), &scale, AKString("Rulebar"));
    rulebar.SetBounds(AGRect{0, 260, 400, 300});
    Logged<LScrollbar> bar(&log, "scrollbar", renderer.Main(), &scale, AKString("Scrollbar"));
    bar.SetBounds(AGRect{0, 0, 132, 16});
    AGRect const knobBefore = bar.GetKnobRect();

    // The overlay scrolls first: its knobs show.
    Wheel({0, 0}, {200, 150});
    now += 0.1;
    Wheel({0, 1}, {200, 150});
    EXPECT_TRUE(scroller.IsKnobVisible());
    EXPECT_GT(bar.GetKnobRect().x1, knobBefore.x1) << "the scrollbar followed at once";
    // More than a second without a wheel event ends the overlay's gesture, so that its end message
    // is in the log before the log is cleared.
    RunUntil(now + 1.1);

    // Then the wheel on the rule bar: the others follow in the same call,
    // and the overlay, which did not scroll, hides its knobs.
    AGRect const knob = bar.GetKnobRect();
    log.clear();
    now += 1.0;
    Wheel({0, 0}, {200, 280});
    now += 0.1;
    Wheel({0, 1}, {200, 280});
    EXPECT_GT(bar.GetKnobRect().x1, knob.x1);
    // Nothing has been drawn in this test, so the rule bar may have no tiles at all. If it has
    // some, they have to be marked as scrolled.
    EXPECT_TRUE(rulebar.GetCache().IsScrolled() || !rulebar.GetCache().HasTiles());
    EXPECT_FALSE(scroller.IsKnobVisible());
    RunUntil(now + 1.1);

    // The common log is split into one list per widget. Looking for the name from position 0 only
    // tests whether the entry starts with it, and the part after the colon is the code.
    Log heard[4];
    char const* const names[4] = {"other:", "overlay:", "rulebar:", "scrollbar:"};
    for (std::string const& entry : log) {
        for (int i = 0; i < 4; ++i) {
            if (entry.rfind(names[i], 0) == 0)
                heard[i].push_back(entry.substr(entry.find(':') + 1));
        }
    }
    EXPECT_EQ(heard[0], (Log{"SCUP", "SCUE"}));
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(heard[i], heard[0]) << names[i];
    // The listener and the overlay come from the fixtures, the rule bar and the scrollbar from
    // this test in that order. The strip is on the scale too but keeps no log.
    EXPECT_EQ(log[0], "other:SCUP") << "in the order the panels attached";
    EXPECT_EQ(log[1], "overlay:SCUP");
    EXPECT_EQ(log[2], "rulebar:SCUP");
    EXPECT_EQ(log[3], "scrollbar:SCUP");
}

TEST_F(LSandwichTest, TheLookComesFromTheRecordAndTheBorderShowsOnlyWhenAsked)
{
    AKValue thick;
    thick.SetasFloat(20.0);
    // The record is changed before the first scroll, and the knob rectangles follow it: 20 thick
    // in place of the usual 12.
    scroller.SetAppearence(AKString(kLAppearKey_KnobThickness), thick);
    Wheel({0, 0}, {200, 150});
    now += 0.1;
    Wheel({0, 1}, {200, 150});
    EXPECT_EQ(scroller.GetFirstKnobRect().y2 - scroller.GetFirstKnobRect().y1, 20.0);
    EXPECT_EQ(scroller.GetFirstKnobRect().x2 - scroller.GetFirstKnobRect().x1, 40.0)
        << "at least twice the thickness long";

    // The overlay's lower edge at y = 100 runs between pixel rows 99 and 100, so both are probed
    // for a stray border.
    AGLPixels pixels = Draw();
    EXPECT_EQ(pixels.At(200, 99), kLAppearDefaultMainBackgroundColor) << "no border by default";
    EXPECT_EQ(pixels.At(200, 100), kLAppearDefaultMainBackgroundColor);
    AKValue red;
    red.SetasAKString(AKString("(255;0;0;255)"));
    AKValue size;
    size.SetasFloat(2.0);
    scroller.SetAppearence(AKString(kLAppearKey_BorderColor), red);
    scroller.SetAppearence(AKString(kLAppearKey_BorderSize), size);
    pixels = Draw();
    // A 1-wide line on the edge y = 100 lights one row of pixels beside it.
    AGColor const kRed = AGColor::FromRGBA(255, 0, 0, 255);
    // Counting over five rows accepts the line on either side of the edge but not a thicker one.
    // The record asks for a size of 2, and the frame is still a single row.
    unsigned int rows = 0;
    for (int y = 98; y <= 102; ++y)
        rows += pixels.At(200, y) == kRed ? 1 : 0;
    EXPECT_EQ(rows, 1u) << "framed, 1 wide";
    // The option wins over the colour and the size, which both stay set.
    scroller.SetOption(kLSandwichScrollerOptionNoBorder, true);
    pixels = Draw();
    EXPECT_EQ(pixels.At(200, 99), kLAppearDefaultMainBackgroundColor) << "option 0x2";
    EXPECT_EQ(pixels.At(200, 100), kLAppearDefaultMainBackgroundColor);
}
