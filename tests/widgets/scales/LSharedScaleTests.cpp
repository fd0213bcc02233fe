// Shared scales: page treatment, scrolling, zooming, attachment and
// notification order, and the wheel on a scalable panel through the
// renderer's entry point on the fake clock.

#include "widgets/scales/LPanelScalable.h"
#include "widgets/scales/LSharedScale.h"

#include "tests/widgets/support/LScaleFixtures.h"
#include "tests/widgets/support/LWidgetFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// A scalable panel that draws nothing and records the scale messages.
class LTestScalablePanel : public LPanelScalable
{
public:
    // The base constructor takes the parent, scales and options but no rectangle, so the bounds
    // are set afterwards in the body. The map transforms and wheel distances in these tests depend
    // on this size.
    LTestScalablePanel(LPanel* parent, LSharedScale* x, LSharedScale* y, unsigned int options, AGRect const& bounds)
        : LPanelScalable(parent, x, y, options)
    {
        SetBounds(bounds);
    }
    void DrawPanelSelf(AGLContext const&) const override {}
    // Appends the code and the sender at the same index of two parallel vectors, so a test can
    // check the order of messages and who caused them. The scale argument is dropped, so with two
    // scales attached the record does not tell which one sent a message.
    void ListenToSharedScale(LScalable* sender, LSharedScale*, LMessage const* message) override
    {
        heard.push_back(LCodeText(message->code));
        senders.push_back(sender);
    }
    std::vector<std::string> heard;
    std::vector<LScalable*> senders;
};

// Compares within 1e-9 because scrolling and zooming go through divisions and powers that need not
// land on exact doubles. Tests whose numbers come out exact compare intervals with EXPECT_EQ
// instead.
void ExpectPage(AGInterval const& actual, double beg, double end, char const* what = "")
{
    EXPECT_NEAR(actual.beg, beg, 1e-9) << what;
    EXPECT_NEAR(actual.end, end, 1e-9) << what;
}

// One row of the page table: the scale is brought to full, current and the two size limits, then
// request is set and expected must result. A limit of 0 means no limit, which is why most rows
// carry zeros there.
struct PageCase {
    char const* what;
    LScaleOrientation orientation;
    AGInterval full;
    double minimum;
    double maximum;
    AGInterval current;
    AGInterval request;
    AGInterval expected;
};

}  // namespace

TEST(LSharedScaleTest, PageTreatment)
{
    // The first two rows ask for 25 units in a full interval of 10. The length is kept and the
    // orientation picks the held edge: begin 0 gives {0, 25}, end 10 gives {-15, 10}. A request
    // under the minimum of 4 leaves {2, 6} alone if it shares its begin, end or centre; {7, 8}
    // shares none, so it grows by 2 either side of 7.5 to {5.5, 9.5}. A request over the maximum
    // goes to the start of the full interval, not to its own begin.
    PageCase const cases[] = {
        {"horizontal: held at the start", kLScaleHorizontal, {0, 10}, 0, 0, {0, 10}, {-5, 20}, {0, 25}},
        {"vertical: held at the end", kLScaleVertical, {0, 10}, 0, 0, {0, 10}, {-5, 20}, {-15, 10}},
        {"horizontal past the end", kLScaleHorizontal, {0, 100}, 0, 0, {0, 10}, {95, 105}, {90, 100}},
        {"vertical before the start", kLScaleVertical, {0, 100}, 0, 0, {0, 10}, {-5, 5}, {0, 10}},
        {"reversed request is sorted", kLScaleHorizontal, {0, 100}, 0, 0, {0, 10}, {30, 20}, {20, 30}},
        {"minimum keeps a page sharing the begin", kLScaleHorizontal, {0, 100}, 4, 0, {2, 6}, {2, 3}, {2, 6}},
        {"minimum keeps a page sharing the end", kLScaleHorizontal, {0, 100}, 4, 0, {2, 6}, {5, 6}, {2, 6}},
        {"minimum keeps a page sharing the centre", kLScaleHorizontal, {0, 100}, 4, 0, {2, 6}, {3.5, 4.5}, {2, 6}},
        {"minimum grows around the centre", kLScaleHorizontal, {0, 100}, 4, 0, {2, 6}, {7, 8}, {5.5, 9.5}},
        {"maximum puts the page at the start", kLScaleHorizontal, {0, 100}, 0, 5, {0, 5}, {20, 40}, {0, 5}},
    };
    for (PageCase const& c : cases) {
        SCOPED_TRACE(c.what);
        LSharedScale scale(c.orientation, kAGRulebarStyle_Raw, nullptr);
        // The full interval comes first because a page is treated against it. The limits come
        // after the page and treat it again, so the current page of a row must already satisfy its
        // own limits.
        scale.SetFullInterval(c.full);
        scale.SetPageInterval(c.current);
        scale.SetPageMinimumSize(c.minimum);
        scale.SetPageMaximumSize(c.maximum);
        // Stops the test if the setup itself moved the page, since the expected value of several
        // rows depends on the page present before the request.
        ASSERT_EQ(scale.GetPageInterval(), c.current);
        scale.SetPageInterval(c.request);
        EXPECT_EQ(scale.GetPageInterval().beg, c.expected.beg);
        EXPECT_EQ(scale.GetPageInterval().end, c.expected.end);
    }
}

TEST(LSharedScaleTest, SettersReportChangesAndReTreatThePage)
{
    LSharedScale scale(kLScaleHorizontal, kAGRulebarStyle_Raw, nullptr);
    EXPECT_FALSE(scale.IsValid());
    // The ends are sorted before they are stored and compared, so the later call with {0, 100}
    // counts as no change.
    EXPECT_TRUE(scale.SetFullInterval({100, 0}));
    EXPECT_EQ(scale.GetFullInterval(), (AGInterval{0, 100}));
    EXPECT_FALSE(scale.SetFullInterval({0, 100}));
    EXPECT_TRUE(scale.SetPageInterval({40, 60}));
    EXPECT_FALSE(scale.SetPageInterval({40, 60}));
    EXPECT_TRUE(scale.IsValid());
    EXPECT_TRUE(scale.IsScrollable());

    EXPECT_FALSE(scale.SetPageMinimumSize(-3)) << "a negative size is 0, as it was";
    // The page {40, 60} has its centre at 50 and grows by 15 on either side to {35, 65}.
    EXPECT_TRUE(scale.SetPageMinimumSize(30));
    EXPECT_EQ(scale.GetPageInterval(), (AGInterval{35, 65})) << "the present page grows to the minimum";
    // The minimum was just set to 30, yet the present page of 30 is over the new maximum and is
    // cut to 10. With contradicting limits the outcome depends on which one the present page
    // breaks.
    EXPECT_TRUE(scale.SetPageMaximumSize(10));
    EXPECT_EQ(scale.GetPageInterval(), (AGInterval{0, 10})) << "too long: placed at the start";
    // The page of 10 is now under the minimum. Growing around its centre 5 would give {-5, 15},
    // and keeping that inside the full interval gives {0, 20}, longer than the maximum of 10.
    EXPECT_TRUE(scale.SetPageMinimumSize(20));
    EXPECT_EQ(scale.GetPageInterval(), (AGInterval{0, 20})) << "too short: the minimum wins over the maximum";
    // Without a minimum the maximum of 10 applies again, so merely lifting one limit can shorten
    // the page.
    scale.SetPageMinimumSize(0);
    EXPECT_EQ(scale.GetPageInterval(), (AGInterval{0, 10}));

    EXPECT_TRUE(scale.SetFullInterval({50, 200}));
    EXPECT_EQ(scale.GetPageInterval(), (AGInterval{50, 60})) << "a new full interval moves the page inside";

    EXPECT_FALSE(scale.SetZoomInvariantPos(-1)) << "clamped to 0, as it was";
    EXPECT_TRUE(scale.SetZoomInvariantPos(7));
    EXPECT_EQ(scale.GetZoomInvariantPos(), 1.0);

    // The maximum of 10 has to be lifted first, or the page of 37.5 set next would be too long and
    // be moved to the start.
    scale.SetPageMaximumSize(0);
    // Normalized ends are fractions of the full interval {50, 200}: 50 + 0.5 × 150 = 125 and 50 +
    // 0.75 × 150 = 162.5.
    EXPECT_TRUE(scale.SetNormalizedPageInterval({0.5, 0.75}));
    EXPECT_EQ(scale.GetPageInterval(), (AGInterval{125, 162.5}));
    EXPECT_EQ(scale.NormalizedPageInterval(), (AGInterval{0.5, 0.75}));
    // Setting the position keeps the length of 37.5, while setting the size below keeps the begin
    // at 100.
    EXPECT_TRUE(scale.SetPagePosition(100));
    EXPECT_EQ(scale.GetPageInterval(), (AGInterval{100, 137.5}));
    EXPECT_TRUE(scale.SetPageSize(20));
    EXPECT_EQ(scale.GetPageInterval(), (AGInterval{100, 120}));
}

TEST(LSharedScaleTest, ZoomCoefficients)
{
    LSharedScale scale(kLScaleHorizontal, kAGRulebarStyle_Raw, nullptr);
    EXPECT_EQ(scale.ZoomCoeff(), 0.0) << "empty page";
    EXPECT_FALSE(scale.SetZoomCoeff(2)) << "an invalid scale does nothing";
    scale.SetFullInterval({0, 100});
    scale.SetPageInterval({0, 100});
    // The coefficient is the full length over the page length, so 100 / 25 = 4. A size of 0 yields
    // 0 instead of a division by zero.
    EXPECT_EQ(scale.GetZoomCoeffForPageSize(0), 0.0);
    EXPECT_EQ(scale.GetZoomCoeffForPageSize(25), 4.0);

    // The invariant position is the fraction of the page that stays put while zooming. This stored
    // value serves the calls that pass none of their own.
    scale.SetZoomInvariantPos(0.5);
    EXPECT_TRUE(scale.SetZoomCoeff(2));
    EXPECT_EQ(scale.GetPageInterval(), (AGInterval{25, 75})) << "length 50 around the page's centre";
    EXPECT_EQ(scale.ZoomCoeff(), 2.0);
    // The coefficient is measured against the full interval, not the present page: 100 / 4 = 25,
    // where dividing the present length of 50 would give 12.5. The explicit 0.0 takes the place of
    // the stored 0.5.
    EXPECT_TRUE(scale.SetZoomCoeff(4, 0.0));
    EXPECT_EQ(scale.GetPageInterval(), (AGInterval{25, 50})) << "the page's begin stays";
    EXPECT_FALSE(scale.SetPageSizeByZooming(0));
    EXPECT_FALSE(scale.SetPageSizeByZooming(-1));
    // Here the factor divides the present page length, 25 / 0.5 = 50, so a factor below 1
    // lengthens the page.
    EXPECT_TRUE(scale.SetPageSizeByZooming(0.5, 1.0));
    EXPECT_EQ(scale.GetPageInterval(), (AGInterval{0, 50})) << "the end stays at 50";
    // With a reference page, both the length and the fixed point come from it: 200 / 2 = 100,
    // starting at its begin 0. The present page {0, 50} plays no part.
    EXPECT_TRUE(scale.SetPageSizeByZooming(2, 0.0, AGInterval{0, 200}));
    EXPECT_EQ(scale.GetPageInterval(), (AGInterval{0, 100})) << "the reference's length / 2";
}

TEST(LSharedScaleTest, Scrolling)
{
    AGRect const view{0, 0, 200, 20};
    LSharedScale scale(kLScaleHorizontal, kAGRulebarStyle_Raw, nullptr);
    EXPECT_FALSE(scale.SetPagePositionByScrolling(view, {10, 0}, true)) << "invalid scale";
    scale.SetFullInterval({0, 100});
    scale.SetPageInterval({20, 30});

    // Direct scrolling maps the view to the full interval: 20 / 200 × 100 = 10 units, in the
    // direction of the movement.
    EXPECT_TRUE(scale.SetPagePositionByScrolling(view, {20, 0}, true));
    ExpectPage(scale.GetPageInterval(), 30, 40, "direct: the view stands for the full interval");
    // Content scrolling maps the view to the page and reverses the sign: 100 / 200 × 10 = 5 units
    // back from {30, 40}.
    EXPECT_TRUE(scale.SetPagePositionByScrolling(view, {100, 0}, false));
    ExpectPage(scale.GetPageInterval(), 25, 35, "content: half a view moves half a page back");
    // The shift of 10 is added to the reference {0, 10}, not to the present {25, 35}. A drag can
    // thus pass its total offset each time without adding up the steps.
    EXPECT_TRUE(scale.SetPagePositionByScrolling(view, {20, 0}, true, AGInterval{0, 10}));
    ExpectPage(scale.GetPageInterval(), 10, 20, "shift from the reference page");
    // The shift would be 500 units. The page stops at the end of the full interval and keeps its
    // length of 10.
    EXPECT_TRUE(scale.SetPagePositionByScrolling(view, {1000, 0}, true));
    ExpectPage(scale.GetPageInterval(), 90, 100, "clamped at the end");
    EXPECT_FALSE(scale.SetPagePositionByScrolling(view, {0, 50}, true)) << "the other axis";
    EXPECT_FALSE(scale.SetPagePositionByScrolling(AGRect{0, 0, 0, 20}, {10, 0}, true)) << "no extent";

    LSharedScale vertical(kLScaleVertical, kAGRulebarStyle_Raw, nullptr);
    vertical.SetFullInterval({0, 100});
    vertical.SetPageInterval({0, 100});
    // The page grows to 150, which exceeds the full length of 100. A vertical scale then holds the
    // end at 100, so the begin falls to -50.
    vertical.SetPageMinimumSize(150);
    ExpectPage(vertical.GetPageInterval(), -50, 100);
    EXPECT_FALSE(vertical.SetPagePositionByScrolling(view, {0, 5}, false))
        << "a page longer than the full interval stays at the end";
}

TEST(LSharedScaleTest, AttachingAndDetaching)
{
    // Declared before the scalables that keep a pointer to it, so it outlives them. The scales
    // also precede a and are destroyed after it.
    std::vector<std::string> log;
    LSharedScale x(kLScaleHorizontal, kAGRulebarStyle_Raw, nullptr);
    LSharedScale x2(kLScaleHorizontal, kAGRulebarStyle_Raw, nullptr);
    LSharedScale y(kLScaleVertical, kAGRulebarStyle_Raw, nullptr);
    LRecordingScalable a(&log, "a", &x);
    EXPECT_EQ(a.GetScaleX(), &x);
    EXPECT_EQ(a.GetScale(), &x);
    EXPECT_FALSE(a.AttachScaleX(&x)) << "already attached";
    EXPECT_FALSE(a.AttachScaleX(&y)) << "wrong orientation";
    EXPECT_FALSE(a.AttachScaleY(&x)) << "wrong orientation";
    // AttachScale picks the axis from the orientation of the scale, so a vertical one lands on Y
    // and leaves X attached.
    EXPECT_TRUE(a.AttachScale(&y));
    EXPECT_EQ(a.GetScale(), nullptr) << "both attached: no unique scale";
    // Attaching over an existing scale replaces it: the scalable is taken off the list of x and
    // put on that of x2, with no detach needed beforehand.
    EXPECT_TRUE(a.AttachScaleX(&x2));
    EXPECT_EQ(x.GetScalables().Count(), 0u) << "left the old scale";
    EXPECT_EQ(x2.GetScalables().Count(), 1u);
    EXPECT_TRUE(a.DetachScaleX());
    EXPECT_FALSE(a.DetachScaleX());
    EXPECT_EQ(a.GetScale(), &y);
    // Only y is left at this point, so DetachScale has one scale to drop and returns true.
    EXPECT_TRUE(a.DetachScale());
    EXPECT_EQ(y.GetScalables().Count(), 0u);
    EXPECT_FALSE(a.DetachScale());
    EXPECT_FALSE(a.AttachScale(nullptr));

    // Read-outs of a detached scalable.
    EXPECT_EQ(a.ScaleFullInterval(), kAGNullInterval);
    EXPECT_EQ(a.ScalePagePosition(), 0.0);
    EXPECT_EQ(a.ScaleXPageSize(), 0.0);
    EXPECT_FALSE(a.ScaleYIsScrollable());
    EXPECT_EQ(a.ScaleNormalizedPageInterval(), kAGNullInterval);

    {
        // Allocated by hand so that the test decides the order of destruction and can run it both
        // ways, scale first and panel first.
        auto* b = new LRecordingScalable(&log, "b", &y);
        auto* c = new LRecordingScalable(&log, "c");
        c->AttachScaleX(&x);
        c->AttachScaleY(&y);
        LSharedScale* doomed = new LSharedScale(kLScaleVertical, kAGRulebarStyle_Raw, nullptr);
        // Moves b from y to the new scale, which leaves c as the single entry in the list of y.
        b->AttachScaleY(doomed);
        EXPECT_EQ(y.GetScalables().Count(), 1u);
        delete doomed;
        EXPECT_EQ(b->GetScaleY(), nullptr) << "a scale going detaches its panels";
        delete c;
        EXPECT_EQ(x.GetScalables().Count(), 0u) << "a panel going leaves its scales";
        EXPECT_EQ(y.GetScalables().Count(), 0u);
        delete b;
    }
}

TEST(LSharedScaleTest, NotificationOrderAndZoomToFit)
{
    std::vector<std::string> log;
    LRecordingDelegate delegate;
    LSharedScale scale(kLScaleHorizontal, kAGRulebarStyle_Raw, &delegate);
    // Attachment order is notification order, so the sequence of these three declarations decides
    // the expected logs below.
    LRecordingScalable a(&log, "a", &scale);
    LRecordingScalable b(&log, "b", &scale);
    LRecordingScalable c(&log, "c", &scale);
    scale.SetFullInterval({0, 100});
    scale.SetPageInterval({0, 100});

    // The return value tells whether the page changed, not whether anyone was told. The first
    // message reaches all three scalables before the second one starts.
    EXPECT_FALSE(scale.DoZoomToFit(&a, true)) << "nothing changed";
    EXPECT_EQ(log, (std::vector<std::string>{"a:SCUS", "b:SCUS", "c:SCUS", "a:SCUE", "b:SCUE", "c:SCUE"}))
        << "both messages even when the page already was the full interval";
    // The delegate hears each message once, however many scalables are attached, and its from is
    // null even though a was named as the sender.
    ASSERT_EQ(delegate.messages.size(), 2u);
    EXPECT_EQ(delegate.messages[0].code, kLScaleMessagePageSize);
    EXPECT_EQ(delegate.messages[0].from, nullptr);
    EXPECT_EQ(delegate.messages[1].code, kLScaleMessageEnded);

    log.clear();
    // The log stays empty across this call too, since the plain setter notifies nobody.
    scale.SetPageInterval({10, 20});
    EXPECT_TRUE(scale.DoZoomToFit(&a, false));
    EXPECT_TRUE(log.empty()) << "no notification asked";
    EXPECT_EQ(scale.GetPageInterval(), (AGInterval{0, 100}));

    // A listener that detaches itself: the list's length is read anew.
    b.onListen = [&] { b.DetachScale(); };
    scale.NotifyScaleHasChanged(&a, LMessage(kLScaleMessageFull));
    EXPECT_EQ(log, (std::vector<std::string>{"a:SCUF", "b:SCUF"}))
        << "c moved into b's place and is passed over this time";
    log.clear();
    scale.NotifyScaleHasChanged(&a, LMessage(kLScaleMessageFull));
    EXPECT_EQ(log, (std::vector<std::string>{"a:SCUF", "c:SCUF"}));
}

TEST(LSharedScaleTest, InteractionStatesBlockingTheAutoFollow)
{
    LSharedScale scale(kLScaleHorizontal, kAGRulebarStyle_Raw, nullptr);
    // The states are given as plain numbers, so renumbering the constants shows up here. Blocking
    // does not follow the order of the values: 3 and 4 lie between blocking states.
    struct {
        int state;
        bool blocked;
    } const cases[] = {{0, false}, {1, true}, {2, true}, {3, false}, {4, false}, {5, true}, {7, true}};
    for (auto const& c : cases) {
        scale.SetInteractionState(c.state);
        EXPECT_EQ(scale.IsAutoFollowBlocked(), c.blocked) << "state " << c.state;
    }
}

TEST(LPanelScalableTest, MapTransformAndMapBounds)
{
    LFakeServices services;
    LTestRenderer renderer;
    LSharedScale x(kLScaleHorizontal, kAGRulebarStyle_Raw, nullptr);
    LSharedScale y(kLScaleVertical, kAGRulebarStyle_Raw, nullptr);
    // The panel is 200 by 50 and sits away from the origin, so an offset of 10 leaking into the
    // transform or the map bounds would show.
    LTestScalablePanel panel(renderer.Main(), &x, nullptr, 0, AGRect{10, 10, 210, 60});
    x.SetFullInterval({0, 1000});
    x.SetPageInterval({100, 500});
    // In X the scale is 200 / (500 - 100) = 0.5 and the translation -100 × 0.5 = -50, which puts
    // the begin of the page at the left edge.
    AGAffineTransform t = panel.GetMapToCtxAFT();
    EXPECT_EQ(t, (AGAffineTransform{0.5, 0, 0, 1, -50, 0})) << "the page over the width; no Y scale: identity";
    EXPECT_EQ(panel.GetPageMapBounds(), (AGRect{100, 0, 500, 50}));
    EXPECT_EQ(panel.GetFullMapBounds(), (AGRect{0, 0, 1000, 50}));

    panel.AttachScaleY(&y);
    // Sets the full intervals of both attached scales in one call and returns false when neither
    // changes.
    EXPECT_TRUE(panel.SetFullMapBounds(AGRect{0, 0, 1000, 10}));
    EXPECT_FALSE(panel.SetFullMapBounds(AGRect{0, 0, 1000, 10}));
    EXPECT_TRUE(panel.SetPageMapBounds(AGRect{100, 5, 500, 10}));
    // The rectangle gives the size, 200 by 50. In Y the page {5, 10} spans 5 units, so the scale
    // is 50 / 5 = 10 and the translation -5 × 10 = -50.
    t = panel.GetMapToCtxAFT(AGRect{50, 50, 250, 100});
    EXPECT_EQ(t, (AGAffineTransform{0.5, 0, 0, 10, -50, -50})) << "the rectangle's origin is not used";
    EXPECT_TRUE(panel.heard.empty()) << "setters send nothing";
}

namespace {

class LPanelScalableWheelTest : public ::testing::Test
{
protected:
    // Both pages are 100 long and lie well inside the full interval, so the short scrolls and
    // zooms of these tests are not clamped at an end.
    LPanelScalableWheelTest()
    {
        x.SetFullInterval({0, 1000});
        x.SetPageInterval({400, 500});
        y.SetFullInterval({0, 1000});
        y.SetPageInterval({400, 500});
    }
    // The pointer is fixed at {100, 50}, the middle of the 200 by 100 panels in these tests. A
    // zoom around it therefore keeps the centre of the page.
    void Wheel(AGPoint delta, double t, LKeyModifier mods = 0)
    {
        renderer.DoWheelEvent(delta, false, mods, {100, 50}, t);
    }
    // No wheel event marks the end of a gesture. It comes from scheduled work, which this runs at
    // the given time.
    void EndGesture(double t) { renderer.DoScheduleAll(t, 0); }

    LFakeServices services;
    LTestRenderer renderer;
    LRecordingDelegate delegate;
    LSharedScale x{kLScaleHorizontal, kAGRulebarStyle_Raw, &delegate};
    LSharedScale y{kLScaleVertical, kAGRulebarStyle_Raw, nullptr};
};

}  // namespace

TEST_F(LPanelScalableWheelTest, ScrollingWithAcceleration)
{
    LTestScalablePanel panel(renderer.Main(), &x, nullptr, kLPanelScalableOptionWheelScroll, AGRect{0, 0, 200, 100});
    // The first notch of a gesture scrolls at once, by 40 points: the best x
    // of a wheel turned down is +1, and the content follows the wheel, so
    // the page moves left by a fifth of itself.
    Wheel({0, -1}, 1.0);
    EXPECT_EQ(x.GetInteractionState(), kLScaleStateWheelScroll);
    ExpectPage(x.GetPageInterval(), 380, 480, "a lone notch scrolls");
    EXPECT_TRUE(x.IsAutoFollowBlocked());

    // Half a second later: factor 2^0.5 on a step of 40 points.
    Wheel({0, -1}, 1.5);
    // About 56.57 points, which over a width of 200 and a page of 100 units moves the page by
    // about 28.28, from 380 to 351.72.
    double const step = std::pow(2.0, 0.5) * 40.0;
    EXPECT_NEAR(x.GetPageInterval().beg, 380 - step / 200 * 100, 1e-9);
    EXPECT_EQ(panel.heard, (std::vector<std::string>{"SCUP", "SCUP"}));
    EXPECT_EQ(panel.senders[0], &panel);

    // Quick events accelerate, up to 64 at most.
    double t = 1.5;
    for (int i = 0; i < 40; ++i) {
        t += 0.45;
        // The tiny delta keeps the page away from the start of the scale: even at a factor of 64
        // one event moves it by 0.001 × 40 × 64 / 200 × 100 = 1.28 units.
        Wheel({0, -0.001}, t);
        EXPECT_LE(panel.GetWheelAcceleration(), kLPanelScalableMaxWheelAcceleration);
    }
    EXPECT_EQ(panel.GetWheelAcceleration(), kLPanelScalableMaxWheelAcceleration);
    // The gap of 0.6 seconds is longer than the 0.45 of the loop, so the factor drops from 64 to
    // 2^0.6, about 1.52.
    Wheel({0, -0.001}, t + 0.6);
    EXPECT_NEAR(panel.GetWheelAcceleration(), std::pow(2.0, 0.6), 1e-9) << "a pause starts again from 1";

    panel.heard.clear();
    EndGesture(t + 2.0);
    EXPECT_EQ(panel.heard, (std::vector<std::string>{"SCUE"}));
    EXPECT_EQ(x.GetInteractionState(), kLScaleStateIdle);
    EXPECT_EQ(delegate.messages.back().code, kLScaleMessageEnded);
}

TEST_F(LPanelScalableWheelTest, OptionWheelZoomsOnlyWithTheZoomOption)
{
    LTestScalablePanel panel(renderer.Main(), &x, nullptr, kLPanelScalableOptionWheelScroll, AGRect{0, 0, 200, 100});
    // A zero delta opens the gesture without moving the page or sending a message, which is why
    // one SCUP is expected after two events.
    Wheel({0, 0}, 1.0, 0x2);
    Wheel({0, 1}, 1.1, 0x2);
    EXPECT_EQ(panel.heard, (std::vector<std::string>{"SCUP"})) << "without 0x200 the Option wheel scrolls";
    EXPECT_EQ(x.GetPageInterval().end - x.GetPageInterval().beg, 100.0);
    EndGesture(3.0);

    panel.SetOptions(kLPanelScalableOptionWheelScroll | kLPanelScalableOptionWheelZoom);
    // The scroll above moved the page, so it is put back to make the zoom results start from a
    // centre of 450.
    x.SetPageInterval({400, 500});
    panel.heard.clear();
    Wheel({0, 0}, 4.0, 0x2);
    EXPECT_EQ(x.GetInteractionState(), kLScaleStateWheelZoom);
    EXPECT_FALSE(x.IsAutoFollowBlocked()) << "zooming does not block the follow";
    Wheel({0, 1}, 4.1, 0x2);  // k = 2 around x = 100 of 200: the page's centre stays
    ExpectPage(x.GetPageInterval(), 425, 475);
    // A delta of 1 gave k = 2, and -2 gives the reciprocal of 3, so the length becomes 50 × 3 =
    // 150 around the same centre of 450.
    Wheel({0, -5}, 4.2, 0x2);  // clamped to -2: k = 1/3
    ExpectPage(x.GetPageInterval(), 375, 525);
    // The modifiers are compared as a whole, and a change takes effect within the running gesture:
    // the third message is a scroll although the gesture began as a zoom.
    Wheel({0, 1}, 4.3, 0x2 | 0x1);  // Shift too: not exactly Option, so it scrolls
    EXPECT_EQ(panel.heard, (std::vector<std::string>{"SCUS", "SCUS", "SCUP"}));
    EndGesture(6.0);
    EXPECT_EQ(panel.heard.back(), "SCUE");
}

TEST_F(LPanelScalableWheelTest, BothScalesScrollIntoTheArea)
{
    LTestScalablePanel panel(renderer.Main(), &x, &y, kLPanelScalableOptionWheelScroll, AGRect{0, 0, 200, 100});
    Wheel({0, 0}, 1.0);
    Wheel({1, 1}, 1.0);
    // (x, -y) × 40: x moves left by 40/200 of a page, y up by 40/100.
    ExpectPage(x.GetPageInterval(), 380, 480);
    // A positive wheel y raises the page here while a positive x lowers the other one, because y
    // is negated before the content shift reverses both. One event sends one message per scale.
    ExpectPage(y.GetPageInterval(), 440, 540);
    EXPECT_EQ(panel.heard, (std::vector<std::string>{"SCUP", "SCUP"}));

    // Neither scale valid: nothing at all.
    LSharedScale empty(kLScaleHorizontal, kAGRulebarStyle_Raw, nullptr);
    // Placed to the right of the first panel, so the event at {300, 50} falls on this one and not
    // on the panel with valid scales.
    LTestScalablePanel idle(renderer.Main(), &empty, nullptr, kLPanelScalableOptionWheelScroll,
                            AGRect{200, 0, 400, 100});
    renderer.DoWheelEvent({0, 1}, false, 0, {300, 50}, 2.0);
    EXPECT_EQ(empty.GetInteractionState(), kLScaleStateIdle);
}
