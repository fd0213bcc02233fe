// Track time geometry and hit tests: panel positions and times both ways,
// the find kit, the fade curves and the shapes of the players over a
// track, zone markers, single-players to snap to, and the catch of
// players, spans, subs and the sequence's own span, over a real document.

#include "docview/tracks/CTrackGeometry.h"
#include "docview/tracks/CTrackIntvShape.h"
#include "docview/tracks/QVFoundPlayableArray.h"

#include "engine/objects/QVObjectPlayable.h"
#include "graphics/geometry/AGAffineTransform.h"
#include "graphics/rulebars/AGRulebarStyle.h"
#include "widgets/scales/LPanelScalable.h"
#include "widgets/scales/LSharedScale.h"

#include "tests/control/handler/GandlerFixtures.h"
#include "tests/widgets/support/LWidgetFixtures.h"
#include "tests/control/handler/GandlerEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <string>

using namespace CPanelSeqTrackHelpers;

namespace {

class TimePanel : public LPanelScalable
{
public:
    TimePanel(LPanel* parent, LSharedScale* x) : LPanelScalable(parent, x, nullptr, 3) {}
    void DrawPanelSelf(AGLContext const&) const override {}
    void ListenToSharedScale(LScalable*, LSharedScale*, LMessage const*) override {}
};

}  // namespace

TEST(CTrackGeometry, TimeAndPositionBothWaysAndTheFindKit)
{
    LFakeServices services;
    LTestRenderer renderer(1200, 400);
    LSharedScale scale(kLScaleHorizontal, kAGRulebarStyle_Raw, nullptr);
    ASSERT_TRUE(scale.SetFullInterval(AGInterval{0, 100000}));
    scale.SetPageInterval(AGInterval{500, 1500});  // 5 s to 15 s
    TimePanel panel(renderer.Main(), &scale);
    panel.SetBounds(AGRect{100, 0, 1100, 80});  // 1000 units: 1 unit = 0.01 s

    EXPECT_DOUBLE_EQ(ComputeTimeFromPanelLocalPos(&panel, AGPoint{0, 10}), 5.0);
    EXPECT_DOUBLE_EQ(ComputeTimeFromPanelLocalPos(&panel, AGPoint{250, 70}), 7.5);
    EXPECT_DOUBLE_EQ(ComputePanelLocalPosFromTime(&panel, 7.5), 250.0);
    EXPECT_DOUBLE_EQ(ComputeDeltaTimeFromPanelLocalPos(&panel, AGPoint{40, 5}), 0.4) << "the page offset is ignored";
    EXPECT_DOUBLE_EQ(ComputeDeltaTimeFromPanelLocalPos(&panel, AGPoint{-40, 0}), -0.4);

    AGAffineTransform inverse;
    double pixelScale = 0, perUnit = 0, perPixel = 0;
    GetFindKit(&panel, &inverse, &pixelScale, &perUnit, &perPixel);
    EXPECT_DOUBLE_EQ(pixelScale, 1.0);
    EXPECT_DOUBLE_EQ(perUnit, 0.01);
    EXPECT_DOUBLE_EQ(perPixel, 0.01);
    EXPECT_DOUBLE_EQ(AGAffineTransformApply(inverse, AGPoint{250, 0}).x, 750.0);

    // Zoomed twice on screen: a pixel is half a unit.
    panel.SetUserTransform(AGAffineTransform{2, 0, 0, 2, 0, 0});
    GetFindKit(&panel, nullptr, &pixelScale, &perUnit, &perPixel);
    EXPECT_DOUBLE_EQ(pixelScale, 2.0);
    EXPECT_DOUBLE_EQ(perUnit, 0.01);
    EXPECT_DOUBLE_EQ(perPixel, 0.005);

    // No width: nothing can be inverted; every answer is 0.
    panel.SetBounds(AGRect{100, 0, 100, 80});
    EXPECT_EQ(ComputeTimeFromPanelLocalPos(&panel, AGPoint{10, 10}), 0.0);
    EXPECT_EQ(ComputeDeltaTimeFromPanelLocalPos(&panel, AGPoint{10, 10}), 0.0);
    GetFindKit(&panel, &inverse, nullptr, &perUnit, &perPixel);
    EXPECT_EQ(inverse, kAGNullAffineTransform);
    EXPECT_EQ(perPixel, 0.0);
    EXPECT_EQ(ComputeTimeFromPanelLocalPos(nullptr, AGPoint{10, 10}), 0.0);

    EXPECT_DOUBLE_EQ(MapXToPixel(150, AGRect{0, 0, 200, 50}, AGRect{100, -1, 200, 1}), 100.0);
    EXPECT_DOUBLE_EQ(MapYToPixel(0, AGRect{0, 0, 200, 50}, AGRect{100, -1, 200, 1}), 25.0);
    EXPECT_EQ(MapXToPixel(150, AGRect{0, 0, 200, 50}, AGRect{100, -1, 100, 1}), 0.0) << "degenerate map";
}

TEST(CTrackHitTests, FoundPlayableArraySearches)
{
    auto entry = [](double beg, double end, double distance) {
        return QVFoundPlayable{nullptr, {beg, end}, 4, distance};
    };
    QVFoundPlayableArray none;
    EXPECT_EQ(none.FindMinDistOnSegms().kind, 0);
    EXPECT_EQ(none.FindMinSpanDur().kind, 0);
    EXPECT_EQ(none.FindMinDistOnSpans(100).kind, 0);

    QVFoundPlayableArray one;
    one.Push(entry(0, 50, 3));
    EXPECT_EQ(one.FindMinDistOnSpans(1).distance, 3) << "a single entry skips the length test";

    QVFoundPlayableArray many;
    many.Push(entry(0, 4, 2));     // short, far
    many.Push(entry(0, 4, 2));     // a tie: the first stays
    many.Push(entry(0, 10, 0.5));  // long, near
    many.Push(entry(0, 5, 1));     // within 1.5 x the shortest
    EXPECT_EQ(many.FindMinDistOnSegms().distance, 0.5);
    EXPECT_EQ(many.FindMinSpanDur().interval.end, 4);
    EXPECT_EQ(many.FindMinDistOnSpans(6).interval.end, 5);
    EXPECT_EQ(many.FindMinDistOnSpans(4).distance, 2);
    EXPECT_EQ(many.FindMinDistOnSpans(1).kind, 0) << "none short enough";
}

class CTrackHitTestsDoc : public ::testing::Test
{
protected:
    CTrackHitTestsDoc() : sequence(doc.sequences[0]), track(doc.tracks[0]) {}

    // Zones [0, 1), [1, 3) and [3, 3.05) of sounds that are not loaded.
    void FillZones()
    {
        QVTrackZoneArray zones;
        zones.Push(QVTrackZone::Make(701, 0.0, 1.0));
        zones.Push(QVTrackZone::Make(702, 0.0, 2.0));
        zones.Push(QVTrackZone::Make(703, 0.0, 0.05));
        track->InitWithTrackZones(zones);
        ASSERT_EQ(track->GetTrackZones().Count(), 3u);
    }

    // A player of the first sequence: single without subs, else a
    // multi-player with that many subs; at time with that span.
    QVObjectPlayable* Add(unsigned int subs, double time, double span, char const* name = "P")
    {
        QVTreeHandler* const h = doc.handler();
        QVObjectPlayable* player = nullptr;
        h->DoEasyStart(kQVCmd_SequenceNewEmpty, nullptr);
        EXPECT_EQ(h->DoEasyNewCursor(&player, AKString(name), subs, time, sequence, kAKLinkModeLastChildren), 0);
        h->DoEasyEnd();
        h->SynchronizeFLFastLinks();
        if (player != nullptr)
            player->LowSetUserTimeAndSpan(time, span, false);
        sequence->UpdateRTPlayableIntvs();
        return player;
    }

    void Refresh() { sequence->UpdateRTPlayableIntvs(); }

    struct Catch {
        int kind;
        QVObjectPlayable* playable;
        AKTimeIntv interval;
    };
    Catch Find(double time, double perPixel, double page = 100.0, unsigned int options = kCTrackFindSubs,
               AKNodeID preferred = kAKNullNodeID)
    {
        Catch c{0, nullptr, {-1, -1}};
        c.kind = FindPlayableAtTime(sequence, time, page, perPixel, options, preferred, &c.playable, &c.interval);
        return c;
    }

    GandlerDoc doc;
    QVObjectSequence* sequence;
    QVObjectTrack* track;
};

TEST_F(CTrackHitTestsDoc, MarkersWithinFourPixelsTheBeginFirstAndClampedOutside)
{
    FillZones();
    double const px = 0.01;
    struct Case {
        char const* what;
        double time;
        bool edgesOnly;
        bool found;
        unsigned int marker;
        double markerTime;
    };
    Case const cases[] = {
        {"3 px after a boundary", 1.03, false, true, 1, 1.0},
        {"5 px after a boundary", 1.05, false, false, kCTrackNoMarker, 0.0},
        {"3 px before it: the end of the zone before", 0.97, false, true, 1, 1.0},
        {"a zone under 8 px: the begin wins", 3.02, false, true, 2, 3.0},
        {"before the first zone: its begin", -0.03, false, true, 0, 0.0},
        {"far before the first zone", -1.0, false, false, kCTrackNoMarker, 0.0},
        {"after the last zone: its end", 3.08, false, true, 3, 3.05},
        {"edges only skip inner boundaries", 1.0, true, false, kCTrackNoMarker, 0.0},
        {"edges only: the track's begin", 0.02, true, true, 0, 0.0},
        {"edges only: the track's end is the zone count", 3.07, true, true, 3, 3.05},
    };
    for (Case const& c : cases) {
        unsigned int marker = 77;
        double time = 77;
        EXPECT_EQ(FindMarkerAtTime(track, c.time, px, c.edgesOnly, &marker, &time), c.found) << c.what;
        EXPECT_EQ(marker, c.marker) << c.what;
        EXPECT_NEAR(time, c.markerTime, 1e-12) << c.what;
    }

    double t = 2.98;
    EXPECT_TRUE(FindSnappedTimeOnMarkers(track, &t, px, false));
    EXPECT_DOUBLE_EQ(t, 3.0);
    t = 2.5;
    EXPECT_FALSE(FindSnappedTimeOnMarkers(track, &t, px, false));
    EXPECT_EQ(t, 2.5);
    // An empty track has no markers at all.
    EXPECT_FALSE(FindMarkerAtTime(doc.tracks[1], 0.0, px, true, nullptr, nullptr));
    EXPECT_FALSE(FindMarkerAtTime(doc.tracks[1], 0.0, px, false, nullptr, nullptr));
}

TEST_F(CTrackHitTestsDoc, SingleAtEqualDistanceTheLaterWinsAndMovingOnesAreSkipped)
{
    QVObjectPlayable* const first = Add(0, 1.98, 0, "A");
    QVObjectPlayable* const second = Add(0, 2.02, 0, "B");
    Add(2, 2.0, 1.0, "Multi");  // multi-players never snap
    ASSERT_NE(second, nullptr);
    QVObjectPlayable* found = nullptr;
    double at = 0;
    ASSERT_TRUE(FindAtomicSimpleAtTime(sequence, 2.0, 0.01, false, &found, &at));
    EXPECT_EQ(found, second);
    EXPECT_NEAR(at, 2.02, 1e-12);

    second->SetUserPlay(1);
    ASSERT_TRUE(FindAtomicSimpleAtTime(sequence, 2.0, 0.01, false, &found, &at));
    EXPECT_EQ(found, first) << "a playing player is skipped";
    ASSERT_TRUE(FindAtomicSimpleAtTime(sequence, 2.0, 0.01, true, &found, &at));
    EXPECT_EQ(found, second);

    EXPECT_FALSE(FindAtomicSimpleAtTime(sequence, 2.1, 0.01, true, &found, &at)) << "8 px away";
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(at, 0.0);

    // Snapping a track time of that sequence takes only stationary players.
    double t = 2.015;
    EXPECT_TRUE(FindSnappedTimeOnAtomicSimples(track, &t, 0.01));
    EXPECT_NEAR(t, 1.98, 1e-12);
}

TEST_F(CTrackHitTestsDoc, SpansCatchByEdgesBodyOrAsAPointByTheirWidthOnScreen)
{
    QVObjectPlayable* const multi = Add(2, 15.0, 10.0);  // [10, 20]
    ASSERT_NE(multi, nullptr);
    // Its subs stay out of these catches.
    auto Spans = [this](double time, double perPixel, double page = 100.0) { return Find(time, perPixel, page, 0); };
    // 100 px wide: edges within 4 px, the body elsewhere.
    Catch c = Spans(10.2, 0.1);
    EXPECT_EQ(c.kind, kCTrackCatchBeginEdge);
    EXPECT_EQ(c.playable, multi);
    EXPECT_DOUBLE_EQ(c.interval.beg, 10.0);
    EXPECT_DOUBLE_EQ(c.interval.end, 20.0);
    EXPECT_EQ(Spans(19.7, 0.1).kind, kCTrackCatchEndEdge);
    EXPECT_EQ(Spans(15.0, 0.1).kind, kCTrackCatchBody);
    EXPECT_EQ(Spans(9.7, 0.1).kind, kCTrackCatchBeginEdge) << "3 px outside";
    EXPECT_EQ(Spans(9.5, 0.1).kind, kCTrackCatchNone) << "5 px outside";

    // Longer than 1.2 pages: only its edges catch.
    EXPECT_EQ(Spans(15.0, 0.1, 8.0).kind, kCTrackCatchNone);
    EXPECT_EQ(Spans(10.2, 0.1, 8.0).kind, kCTrackCatchBeginEdge);

    // Under 20 px there are no edge hits: the body is caught (on a page that
    // holds it) ...
    c = Spans(10.2, 0.6);
    EXPECT_EQ(c.kind, kCTrackCatchBody);
    EXPECT_EQ(c.playable, multi);
    EXPECT_EQ(Spans(10.2, 0.6, 5.0).kind, kCTrackCatchNone) << "a body longer than the page";
    // ... and at 8 px or less it is a point like a single-player, whatever the page.
    c = Spans(10.2, 1.5, 5.0);
    EXPECT_EQ(c.kind, kCTrackCatchBody);
    EXPECT_EQ(c.playable, multi);
}

TEST_F(CTrackHitTestsDoc, SubsInAShortWindowAreHeldBackAndEdgesBeatNearerBodies)
{
    QVObjectPlayable* const multi = Add(1, 10.0, 2.0);  // [9, 11]
    ASSERT_NE(multi, nullptr);
    ASSERT_EQ(multi->GetFLSubPlayables().Count(), 1u);
    QVObjectPlayable* const sub = multi->GetFLSubPlayables()[0];
    sub->LowSetUserTimeAndSpan(10.0, 0.0, false);
    Refresh();

    // A window of 20 px: the sub is not caught, its multi-player's body is.
    Catch c = Find(10.0, 0.1);
    EXPECT_EQ(c.kind, kCTrackCatchBody);
    EXPECT_EQ(c.playable, multi);
    // A window of 40 px: the sub is a point hit and beats the body.
    c = Find(10.0, 0.05);
    EXPECT_EQ(c.kind, kCTrackCatchBody);
    EXPECT_EQ(c.playable, sub);
    EXPECT_EQ(Find(10.0, 0.05, 100, 0).playable, multi) << "subs not catchable";
    sub->SetUserScrubMode(1);
    EXPECT_EQ(Find(10.0, 0.05).playable, multi) << "a moving sub";
    EXPECT_EQ(Find(10.0, 0.05, 100, kCTrackFindSubs | kCTrackFindMovingSubs).playable, sub);
    sub->SetUserScrubMode(0);
    multi->SetUserPlay(1);
    EXPECT_EQ(Find(10.0, 0.05).playable, multi) << "its multi-player moves";
    multi->SetUserPlay(0);

    // An edge hit of a long span beats a body whose centre is nearer.
    QVObjectPlayable* const wide = Add(1, 25.0, 10.0, "Wide");   // [20, 30]
    QVObjectPlayable* const small = Add(1, 20.3, 1.5, "Small");  // centred on the click
    ASSERT_NE(small, nullptr);
    c = Find(20.3, 0.1);
    EXPECT_EQ(c.kind, kCTrackCatchBeginEdge);
    EXPECT_EQ(c.playable, wide);
}

TEST_F(CTrackHitTestsDoc, TiesGoToTheLaterPlayerUnlessTheOtherIsPreferred)
{
    QVObjectPlayable* const left = Add(0, 9.9, 0, "L");
    QVObjectPlayable* const right = Add(0, 10.1, 0, "R");
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(Find(10.0, 0.05).playable, right);
    EXPECT_EQ(Find(10.0, 0.05, 100, kCTrackFindSubs, left->GetID()).playable, left);
    EXPECT_EQ(Find(10.0, 0.05, 100, kCTrackFindSubs, right->GetID()).playable, right);
}

TEST_F(CTrackHitTestsDoc, MissesPointsAndTheSequenceEdges)
{
    // Nothing under the time: nothing, or a point of the sequence.
    Catch c = Find(5.0, 0.01);
    EXPECT_EQ(c.kind, kCTrackCatchNone);
    EXPECT_EQ(c.playable, nullptr);
    EXPECT_EQ(c.interval, kAKNullTimeIntv);
    c = Find(5.0, 0.01, 100, kCTrackFindSubs | kCTrackFindPointOnMiss);
    EXPECT_EQ(c.kind, kCTrackCatchPoint);
    EXPECT_EQ(c.playable, sequence);
    EXPECT_EQ(c.interval, (AKTimeIntv{5.0, 5.0}));

    // Sequence edges with a span of 0: a point anywhere.
    for (double t : {0.0, 3.0, 1000.0}) {
        c = Find(t, 0.01, 100, kCTrackFindSubs | kCTrackFindSequenceEdges);
        EXPECT_EQ(c.kind, kCTrackCatchPoint) << t;
        EXPECT_EQ(c.interval, (AKTimeIntv{t, t})) << t;
    }

    // A time selection [10, 20]: re-spanned from its nearer end within 80 px.
    ASSERT_TRUE(sequence->LowSetUserTimeAndSpan(15.0, 10.0, false));
    Refresh();
    struct Case {
        double time;
        int kind;
        AKTimeIntv interval;
    };
    for (Case const& k :
         {Case{9.5, kCTrackCatchBeginEdge, {9.5, 20.0}}, Case{10.7, kCTrackCatchBeginEdge, {10.7, 20.0}},
          Case{20.5, kCTrackCatchEndEdge, {10.0, 20.5}}, Case{15.0, kCTrackCatchNone, {0, 0}},
          Case{30.0, kCTrackCatchPoint, {30.0, 30.0}}}) {
        c = Find(k.time, 0.01, 100, kCTrackFindSubs | kCTrackFindSequenceEdges);
        EXPECT_EQ(c.kind, k.kind) << k.time;
        EXPECT_NEAR(c.interval.beg, k.interval.beg, 1e-12) << k.time;
        EXPECT_NEAR(c.interval.end, k.interval.end, 1e-12) << k.time;
    }
    // Without sequence edges the selection's edges and body catch as spans.
    c = Find(10.05, 0.01);
    EXPECT_EQ(c.kind, kCTrackCatchBeginEdge);
    EXPECT_EQ(c.playable, sequence);
    EXPECT_EQ(Find(15.0, 0.01).kind, kCTrackCatchBody);
}

TEST(CTrackGeometryDraw, FadeCurvesRampsCentredOnTheEdgesAndCutAtTheMapEnds)
{
    double const* const curve = GetSinusCurve();
    EXPECT_DOUBLE_EQ(curve[0], 0.0);
    EXPECT_DOUBLE_EQ(curve[20], 0.5);
    EXPECT_NEAR(curve[39], 0.9985, 1e-4);

    AGRect const map{0, 0, 2000, 1};  // 0 s to 20 s
    AGPointArray points;
    // Fade 0: the flat top alone, from the begin to the end.
    ComputeFadioCurvePoints(map, AKTimeIntv{5, 10}, 0.0, &points);
    ASSERT_EQ(points.Count(), 2u);
    EXPECT_EQ(points[0].x, 500);
    EXPECT_EQ(points[1].x, 1000);
    EXPECT_EQ(points[0].y, 1);
    EXPECT_EQ(points[1].y, 1);

    // Fade 1: each ramp as long as the interval, centred on its edge.
    ComputeFadioCurvePoints(map, AKTimeIntv{5, 10}, 1.0, &points);
    ASSERT_EQ(points.Count(), 2 * kFadioCurveSteps + 2);
    EXPECT_DOUBLE_EQ(points[0].x, 250);
    EXPECT_DOUBLE_EQ(points[0].y, 0);
    EXPECT_DOUBLE_EQ(points[kFadioCurveSteps].x, 750) << "the flat top starts at the ramp's end";
    EXPECT_DOUBLE_EQ(points[kFadioCurveSteps + 2].x, 750) << "the falling ramp starts there too";
    EXPECT_DOUBLE_EQ(points[kFadioCurveSteps + 2].y, 1);
    EXPECT_NEAR(points[points.Count() - 1].x, 1250 - 500.0 / kFadioCurveSteps, 1e-9);
    EXPECT_NEAR(points[points.Count() - 1].y, 1 - curve[39], 1e-12);

    // A map that starts inside the rising ramp: the first point is cut onto
    // the map's left end, on the curve's segment.
    AGRect const late{400, 0, 2000, 1};
    ComputeFadioCurvePoints(late, AKTimeIntv{5, 10}, 1.0, &points);
    ASSERT_GT(points.Count(), 2u);
    EXPECT_DOUBLE_EQ(points[0].x, 400);
    EXPECT_GT(points[0].y, 0.0);
    EXPECT_LT(points[0].y, points[1].y);

    // Nothing when the curve lies outside the map.
    ComputeFadioCurvePoints(AGRect{3000, 0, 4000, 1}, AKTimeIntv{5, 10}, 0.5, &points);
    EXPECT_TRUE(points.IsEmpty());

    AGPointArray segment;
    segment.Push(AGPoint{0, 0});
    segment.Push(AGPoint{10, 10});
    LowCutCurveAtLimit(&segment, 0, true, 10) /* not strictly inside */;
    EXPECT_EQ(segment[1].x, 10);
    LowCutCurveAtLimit(&segment, 0, true, 4);
    EXPECT_EQ(segment[1], (AGPoint{4, 4}));
}

TEST_F(CTrackHitTestsDoc, ShapesOfThePlayersOverATrack)
{
    QVObjectPlayable* const single = Add(0, 3.0, 0, "S");
    QVObjectPlayable* const multi = Add(1, 10.0, 4.0, "M");  // [8, 12]
    ASSERT_NE(multi, nullptr);
    QVObjectPlayable* const sub = multi->GetFLSubPlayables()[0];
    ASSERT_TRUE(sequence->LowSetUserTimeAndSpan(2.0, 2.0, false));  // [1, 3]
    single->SetUserPlay(1);
    Refresh();

    AGRect const pixels{0, 0, 1000, 50};
    AGRect const map{0, -1, 2000, 1};  // 0 s to 20 s: 50 px a second
    std::vector<CTrackIntvShape> shapes;
    CollectAttachedPlayableShapes(sequence, pixels, map, true, kAKNullNodeID, &shapes);
    // The sequence's span, the single's line, the multi's span, its sub's
    // line, then the selection outline.
    ASSERT_EQ(shapes.size(), 5u);
    EXPECT_EQ(shapes[0].kind, CTrackIntvShape::kSpan);
    EXPECT_EQ(shapes[0].color, kSeqSelectionColor);
    EXPECT_EQ(shapes[0].rect, (AGRect{50, 0, 150, 50}));
    EXPECT_EQ(shapes[1].kind, CTrackIntvShape::kLine);
    EXPECT_EQ(shapes[1].rect.x1, 150);
    EXPECT_EQ(shapes[1].width, 2.0);
    EXPECT_EQ(shapes[1].color.GetAlpha(), 0xC8u) << "playing";
    EXPECT_EQ(shapes[2].kind, CTrackIntvShape::kSpan);
    EXPECT_EQ(shapes[2].color.GetAlpha(), 0x20u) << "a stopped multi-player";
    EXPECT_EQ(shapes[2].rect, (AGRect{400, 0, 600, 50}));
    EXPECT_EQ(shapes[3].kind, CTrackIntvShape::kLine);
    EXPECT_EQ(shapes[3].color, AGColor(0x48FFFFFFu)) << "a stopped sub: 0xB4 x 0.4";
    EXPECT_EQ(shapes[4].kind, CTrackIntvShape::kSelection);
    EXPECT_EQ(shapes[4].rect, (AGRect{49, 0, 151, 50}));

    // The fade of the multi-player in focus is drawn over its sub's window.
    multi->SetUserFadio(0.5);
    sub->SetUserFadio(1.0);
    CollectAttachedPlayableShapes(sequence, pixels, map, false, multi->GetID(), &shapes);
    ASSERT_EQ(shapes.size(), 5u);
    EXPECT_EQ(shapes[4].kind, CTrackIntvShape::kFadio);
    EXPECT_NEAR(shapes[4].points[0].x, 400 - 50, 1e-9) << "a ramp of 2 s centred on 8 s";
    EXPECT_EQ(shapes[4].points[0].y, 0);

    // Scrolled away: the spans are clipped, nothing outside is kept.
    CollectAttachedPlayableShapes(sequence, pixels, AGRect{1000, -1, 3000, 1}, true, kAKNullNodeID, &shapes);
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0].rect, (AGRect{0, 0, 100, 50}));
    EXPECT_EQ(shapes[1].kind, CTrackIntvShape::kLine);
}
