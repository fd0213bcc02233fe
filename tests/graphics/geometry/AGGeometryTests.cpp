// The free geometry functions and turned rectangles: placement transforms,
// point-in-polygon edges, nearest point and segment searches, segment
// crossings, factorisation and the outline point of a rectangle.

#include "graphics/geometry/AGAffineTransform.h"
#include "graphics/geometry/AGAngle.h"
#include "graphics/geometry/AGGeometry.h"
#include "graphics/geometry/AGRectRotated.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Default tolerance for results that pass through division, square roots or trigonometry, where
// exact comparison would fail on the last bits.
constexpr double kTight = 1e-9;

// Each axis is checked on its own, so the tolerance bounds the error per axis, not the distance
// between the points, and a failure names the axis that is off.
void ExpectPoint(AGPoint expected, AGPoint actual, double tolerance = kTight)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
}

void ExpectTransform(AGAffineTransform const& e, AGAffineTransform const& a)
{
    EXPECT_NEAR(e.a, a.a, kTight);
    EXPECT_NEAR(e.b, a.b, kTight);
    EXPECT_NEAR(e.c, a.c, kTight);
    EXPECT_NEAR(e.d, a.d, kTight);
    EXPECT_NEAR(e.tx, a.tx, kTight);
    EXPECT_NEAR(e.ty, a.ty, kTight);
}

// The scale is the smaller of the two target/source ratios but at most 1, so a small source keeps
// its size. Placement then sets the position, and stretching replaces the scale of its own axis
// only.
TEST(AGGeometry, PlacementTransformFitsWithoutEnlarging)
{
    struct Case {
        char const* what;
        AGRect source;
        AGRect target;
        AGPlacement placement;
        AGAffineTransform expected;
    };
    AGRect const target = {10, 20, 110, 70};  // 100 x 50
    // The translation also undoes the source's own origin: {2, 3, 12, 8} at scale 1 gives 10 - 2 =
    // 8 and 20 - 3 = 17. Centring a 10 x 10 source gives 10 + (100 - 10) / 2 = 55 and 20 + (50 -
    // 10) / 2 = 40. In the last case the common scale is min(100 / 400, 50 / 100) = 0.25, which x
    // keeps, while the stretched y axis takes 50 / 100 = 0.5. A source without width or height has
    // no ratio and gives the identity.
    Case const cases[] = {
        {"source without width", {5, 5, 5, 30}, target, kAGPlacementTop, kAGAffineTransformIdentity},
        {"source without height", {5, 5, 30, 5}, target, 0, kAGAffineTransformIdentity},
        {"smaller, placement 0: bottom-left on bottom-left", {2, 3, 12, 8}, target, 0, {1, 0, 0, 1, 8, 17}},
        {"twice the size: halved", {0, 0, 200, 100}, target, 0, {0.5, 0, 0, 0.5, 10, 20}},
        {"right and top", {0, 0, 10, 10}, target, kAGPlacementRight | kAGPlacementTop, {1, 0, 0, 1, 100, 60}},
        {"centred", {0, 0, 10, 10}, target, kAGPlacementHCenter | kAGPlacementVCenter, {1, 0, 0, 1, 55, 40}},
        {"stretch wins over right",
         {0, 0, 10, 10},
         target,
         kAGPlacementHStretch | kAGPlacementRight,
         {10, 0, 0, 1, 10, 20}},
        {"top wins over centre", {0, 0, 10, 10}, target, kAGPlacementTop | kAGPlacementVCenter, {1, 0, 0, 1, 10, 60}},
        {"vertical stretch after shrinking", {0, 0, 400, 100}, target, kAGPlacementVStretch, {0.25, 0, 0, 0.5, 10, 20}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectTransform(c.expected, AGGeometry::GetPlacementAFT(c.source, c.target, c.placement));
    }
}

// The left and bottom edges count as inside, the right and top ones as outside. For squares laid
// side by side, a point on a shared edge therefore belongs to exactly one of them.
TEST(AGGeometry, PointInsideSquareByItsEdges)
{
    std::vector<AGPoint> const open = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    std::vector<AGPoint> const repeated = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    struct Case {
        char const* what;
        AGPoint p;
        bool inside;
    };
    Case const cases[] = {
        {"left edge", {0, 0.5}, true},   {"bottom edge", {0.5, 0}, true}, {"right edge", {1, 0.5}, false},
        {"top edge", {0.5, 1}, false},   {"middle", {0.5, 0.5}, true},    {"left of it", {-0.1, 0.5}, false},
        {"above it", {0.5, 1.1}, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.inside, AGGeometry::IsPointInsidePolygon(open.data(), 4, c.p));
        // A closing repeat of the first point changes nothing.
        EXPECT_EQ(c.inside, AGGeometry::IsPointInsidePolygon(repeated.data(), 5, c.p));
    }
    // Fewer than three points enclose no area, so the answer is false whatever the point.
    EXPECT_FALSE(AGGeometry::IsPointInsidePolygon(open.data(), 2, AGPoint{0.5, 0.1}));
}

TEST(AGGeometry, NearestPointAndSegmentSearches)
{
    AGPointArray const points = {{0, 0}, {2, 0}, {1, 5}};
    // 99 is no index that a search here can return, so the first check shows that the search wrote
    // its result.
    int index = 99;
    double distance = 0;
    // (1, 0) is 1 from both (0, 0) and (2, 0): the first wins.
    EXPECT_TRUE(AGGeometry::FindNearestPoint(points, AGPoint{1, 0}, 0.0, nullptr, &index, &distance));
    EXPECT_EQ(0, index);
    EXPECT_DOUBLE_EQ(1.0, distance);
    // The maximum is inclusive: a point at distance 1 is found with a maximum of 1.0 and lost with
    // 0.5. The 0.0 passed before sets no limit, since it found the same point.
    EXPECT_TRUE(AGGeometry::FindNearestPoint(points, AGPoint{1, 0}, 1.0, nullptr, &index, &distance));
    // Beyond the maximum: not found, -1 and 1e30.
    EXPECT_FALSE(AGGeometry::FindNearestPoint(points, AGPoint{1, 0}, 0.5, nullptr, &index, &distance));
    EXPECT_EQ(-1, index);
    EXPECT_EQ(1e30, distance);
    // With no points there is nothing to find even without a limit, and the index is reported as
    // -1 just as for a point out of reach.
    EXPECT_FALSE(AGGeometry::FindNearestPoint(AGPointArray(), AGPoint{1, 0}, 0.0, nullptr, &index, &distance));
    EXPECT_EQ(-1, index);

    // Distances are measured after the transform.
    AGAffineTransform const doubled = AGAffineTransformMakeScale(2, 2);
    // The query is transformed as well as the points: (1, 5) becomes (2, 10) and (1, 5.5) becomes
    // (2, 11), so the distance is 1 rather than the untransformed 0.5.
    EXPECT_TRUE(AGGeometry::FindNearestPoint(points, AGPoint{1, 5.5}, 0.0, &doubled, &index, &distance));
    EXPECT_EQ(2, index);
    EXPECT_DOUBLE_EQ(1.0, distance);

    // Segments report the index of the edge's end; a closed polyline starts
    // with its closing edge (ending at point 0).
    std::vector<AGPoint> const square = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    struct Case {
        AGPoint q;
        bool closed;
        int index;
        double distance;
    };
    // (-1, 2) is nearest to the edge from (0, 4) back to (0, 0), which exists only when the
    // polyline is closed and reports index 0. (-1, 4) is searched in the open polyline, so the
    // nearest edge is (4, 4) to (0, 4), ending at point 3, and the distance is measured to its end
    // (0, 4).
    Case const cases[] = {
        {{-1, 2}, true, 0, 1.0}, {{-1, 4}, false, 3, 1.0}, {{2, -1}, false, 1, 1.0},
        {{5, 2}, true, 2, 1.0},  {{2, 5}, false, 3, 1.0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.q.x << "," << c.q.y << (c.closed ? " closed" : " open"));
        EXPECT_TRUE(AGGeometry::FindNearestSegment(square.data(), 4, c.closed, c.q, 0.0, nullptr, &index, &distance));
        EXPECT_EQ(c.index, index);
        EXPECT_NEAR(c.distance, distance, kTight);
    }
    // A single point makes no edge, so the search fails even though the query lies exactly on that
    // point.
    EXPECT_FALSE(
        AGGeometry::FindNearestSegment(square.data(), 1, false, AGPoint{0, 0}, 0.0, nullptr, &index, &distance));
    EXPECT_EQ(-1, index);
}

TEST(AGGeometry, DistanceToSegmentIncludingAPointSegment)
{
    struct Case {
        char const* what;
        AGPoint p, a, b;
        double distance2;
    };
    // The nearest place on the line is clamped to the segment. (1, 2) projects onto its middle,
    // giving 2 * 2 = 4. (-3, 4) projects before the start and is measured to (0, 0), giving 9 + 16
    // = 25; (5, 4) is measured to (2, 0) with the same result.
    Case const cases[] = {
        {"beside the middle", {1, 2}, {0, 0}, {2, 0}, 4},
        {"before the start", {-3, 4}, {0, 0}, {2, 0}, 25},
        {"after the end", {5, 4}, {0, 0}, {2, 0}, 25},
        // Both ends at one place: the distance to that point, not 0 / 0.
        {"zero-length segment", {4, 5}, {1, 1}, {1, 1}, 25},
        {"on the zero-length segment", {1, 1}, {1, 1}, {1, 1}, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // The first function returns the square of the distance and the second its root, so both
        // must agree on the clamping and on the zero-length case.
        EXPECT_DOUBLE_EQ(c.distance2, AGGeometry::GetDistanceToSegment2(c.p, c.a, c.b));
        EXPECT_DOUBLE_EQ(std::sqrt(c.distance2), AGGeometry::GetDistanceToSegment(c.p, c.a, c.b));
    }
}

// Touching ends count as a crossing, but segments need one definite meeting point. Collinear ones
// that overlap share many, so they are reported as not meeting, and a segment of zero length never
// meets here even when it lies on the other.
TEST(AGGeometry, SegmentCrossings)
{
    struct Case {
        char const* what;
        AGPoint p1, p2, p3, p4;
        bool meet;
        AGPoint at;
    };
    // In the "apart" case the lines are not parallel: they would cross at (-1, 0), which lies
    // before the start of the first segment. The bounds of the segments have to be tested, not
    // just their directions.
    Case const cases[] = {
        {"crossing", {0, 0}, {2, 2}, {0, 2}, {2, 0}, true, {1, 1}},
        {"collinear and overlapping", {0, 0}, {2, 0}, {1, 0}, {3, 0}, false, {0, 0}},
        {"sharing one end", {0, 0}, {1, 1}, {1, 1}, {2, 0}, true, {1, 1}},
        {"apart", {0, 0}, {1, 0}, {0, 1}, {1, 2}, false, {0, 0}},
        {"a point segment", {0, 0}, {0, 0}, {-1, 0}, {1, 0}, false, {0, 0}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from (7, 7) shows that the point is written on failure too: the cases that do
        // not meet expect (0, 0).
        AGPoint at = {7, 7};
        EXPECT_EQ(c.meet, AGGeometry::GetIntersectionOfSegments(c.p1, c.p2, c.p3, c.p4, &at));
        ExpectPoint(c.at, at);
    }
}

TEST(AGGeometry, PolygonsBoxesAndResampling)
{
    AGPointArray hexagon;
    // The arguments are the corner count, centre, radius and start angle. Corner 0 is at (1 + 2,
    // 1); corner 1 is 60 degrees further, at (1 + 2 * 0.5, 1 + 2 * 0.866), that is (2, 1 +
    // sqrt(3)).
    AGGeometry::GenerateRegularPolygon(&hexagon, 6, AGPoint{1, 1}, 2, 0);
    ASSERT_EQ(6u, hexagon.Count());
    ExpectPoint(AGPoint{3, 1}, hexagon[0]);
    ExpectPoint(AGPoint{2, 1 + std::sqrt(3.0)}, hexagon[1]);  // counter-clockwise
    // The array still holds the six corners here. A count of 0 must empty it, so the function
    // replaces what the array held instead of appending.
    AGGeometry::GenerateRegularPolygon(&hexagon, 0, AGPoint{1, 1}, 2, 0);
    EXPECT_TRUE(hexagon.IsEmpty());

    AGPointArray const a = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    AGPointArray const inside = {{0.5, 0.5}, {1, 0.5}, {1, 1}};
    AGPointArray const crossing = {{-1, 0.9}, {3, 0.9}, {3, 1.1}, {-1, 1.1}};  // no vertex inside the other
    AGPointArray const apart = {{5, 5}, {6, 5}, {6, 6}};
    // One polygon wholly within the other has no crossing edges, so the corners must be tested,
    // and in both directions since either argument may be the inner one. The crossing bar is the
    // opposite case: only its edges reveal the overlap.
    EXPECT_TRUE(AGGeometry::IsPolygonSect(a, inside));
    EXPECT_TRUE(AGGeometry::IsPolygonSect(inside, a));
    EXPECT_TRUE(AGGeometry::IsPolygonSect(a, crossing));
    EXPECT_FALSE(AGGeometry::IsPolygonSect(a, apart));
    // Both points lie inside the square, yet two points are no polygon and the answer is false.
    EXPECT_FALSE(AGGeometry::IsPolygonSect(a, AGPointArray{{0.5, 0.5}, {1, 1}}));

    // The box takes its limits from different points: -1 and 3 on x, 0 and 2 on y. No points at
    // all give the null rectangle, and a list of rectangles gives the box around all of them.
    EXPECT_EQ((AGRect{-1, 0, 3, 2}), AGGeometry::GetBoundingBox(AGPointArray{{0, 2}, {3, 0}, {-1, 1}}));
    EXPECT_EQ(kAGNullRect, AGGeometry::GetBoundingBox(AGPointArray()));
    EXPECT_EQ((AGRect{0, -1, 5, 3}), AGGeometry::GetBoundingBox(AGRectArray{{0, 0, 1, 3}, {2, -1, 5, 1}}));

    AGRectArray rects = {{0, 0, 1, 2}};
    AGGeometry::ApplyTransformToRects(&rects, AGAffineTransformMakeScale(-1, 1));
    EXPECT_EQ((AGRect{0, 0, -1, 2}), rects[0]);  // corners mapped, not re-normalised
    AGPointArray corners;
    // Each rectangle appends four corners in list order, so the second one fills indices 4 to 7.
    // The third corner of a rectangle is (x2, y2) and the fourth is (x1, y2).
    AGGeometry::GetRectTrapezoids(AGRectArray{{0, 0, 1, 2}, {5, 5, 6, 6}}, &corners);
    ASSERT_EQ(8u, corners.Count());
    EXPECT_EQ((AGPoint{1, 2}), corners[2]);
    EXPECT_EQ((AGPoint{5, 6}), corners[7]);

    // Points within 0.707 * distance of the last kept one on both axes go.
    AGPointArray track = {{0, 0}, {0.5, 0.5}, {1, 0}, {1.2, 0.1}, {3, 0}};
    // (0.5, 0.5) is within 0.707 of (0, 0) on both axes and goes. (1, 0) is far enough on x alone
    // and stays, and becomes the reference that drops (1.2, 0.1). The result is true only when
    // points were removed, so a second pass over the thinned track returns false.
    EXPECT_TRUE(AGGeometry::ResamplePoints(&track, 1.0));
    EXPECT_EQ((AGPointArray{{0, 0}, {1, 0}, {3, 0}}), track);
    EXPECT_FALSE(AGGeometry::ResamplePoints(&track, 1.0));
    // Two points are left alone even when they coincide, so a track keeps both its start and its
    // end.
    AGPointArray two = {{0, 0}, {0, 0}};
    EXPECT_FALSE(AGGeometry::ResamplePoints(&two, 1.0));
    EXPECT_EQ(2u, two.Count());
}

TEST(AGGeometry, FactorisationGivesScaleRotationShearAndTranslation)
{
    // Concatenation applies its first argument first: scale, then rotation, then translation.
    // Because the translation comes last it is neither scaled nor turned, and can be read back as
    // exactly (5, 6).
    AGAffineTransform const t = AGAffineTransformConcat(
        AGAffineTransformMakeScale(2, 3),
        AGAffineTransformConcat(AGAffineTransformMakeRotation(2.0), AGAffineTransformMakeTranslation(5, 6)));
    // None of the expected results is 9, so an output that is not written shows up.
    AGPoint shear = {9, 9}, translation = {9, 9};
    AGSize scale = {9, 9};
    double rotation = 9;
    AGAffineTransformFactorize(t, &shear, &scale, &rotation, &translation);
    EXPECT_NEAR(2.0, scale.width, kTight);
    EXPECT_NEAR(3.0, scale.height, kTight);
    EXPECT_NEAR(2.0, rotation, kTight);
    EXPECT_NEAR(0.0, shear.x, kTight);
    ExpectPoint(AGPoint{5, 6}, translation);

    // The determinant is 1 * -1 - 0 * 0.5 = -1. The mirroring is put into the height of the scale,
    // while the width stays positive and the rotation follows the x axis.
    AGAffineTransformFactorize(AGAffineTransform{1, 0, 0.5, -1, 0, 0}, &shear, &scale, &rotation, nullptr);
    EXPECT_NEAR(-1.0, scale.height, kTight);  // mirrored
    EXPECT_NEAR(0.5, shear.x, kTight);
    // Outputs that are not wanted may be null. The rotation is reported as a positive angle, so a
    // turn by -90 degrees comes back as 270.
    AGAffineTransformFactorize(AGAffineTransformMakeRotation(-kAGPi / 2), nullptr, nullptr, &rotation, nullptr);
    EXPECT_NEAR(3 * kAGPi / 2, rotation, kTight);
    // A transform without x extent has no meaningful shear.
    AGAffineTransformFactorize(AGAffineTransform{0, 0, 1, 1, 0, 0}, &shear, &scale, &rotation, nullptr);
    EXPECT_EQ(0.0, shear.x);
    EXPECT_EQ(0.0, scale.width);
}

// The point is where a ray from the centre, here (2, 1), leaves the rectangle. The angle is the
// true direction of the ray, not a share of the outline.
TEST(AGRectRotated, PointOnOutlineAtAngle)
{
    AGRect const r = {0, 0, 4, 2};
    struct Case {
        double angle;
        AGPoint expected;
    };
    // At 45 degrees the ray climbs 1 and reaches the top before the side, at (2 + 1, 1 + 1) = (3,
    // 2). The direction atan2(1, 2) matches half the height over half the width, so it hits the
    // corner (4, 2), where the choice between side and top changes.
    Case const cases[] = {
        {0, {4, 1}},         {kAGPi / 2, {2, 2}},  {kAGPi, {0, 1}},     {3 * kAGPi / 2, {2, 0}},
        {kAGPi / 4, {3, 2}}, {-kAGPi / 4, {3, 0}}, {2 * kAGPi, {4, 1}}, {std::atan2(1, 2), {4, 2}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.angle);
        ExpectPoint(c.expected, AGRectRotatedGetPointOnRectAtAngle(r, c.angle));
    }
    // An inverted rectangle is normalised first.
    ExpectPoint(AGPoint{4, 1}, AGRectRotatedGetPointOnRectAtAngle(AGRect{4, 2, 0, 0}, 0));
}

TEST(AGRectRotated, TurnedBoxesCornersAndOverlap)
{
    AGRect const r = {0, 0, 4, 2};
    // These comparisons are exact: no turn, or a whole turn, must return the rectangle itself
    // without rounding from sine and cosine.
    EXPECT_EQ(r, AGRectRotatedGetBoundsBox(r, 0));
    EXPECT_EQ(r, AGRectRotatedGetBoundsBox(r, -2 * kAGPi));
    // Turning is about the centre (2, 1), which stays in place while the 4 x 2 size becomes 2 x 4.
    // The box therefore spans 1 to 3 on x and -1 to 3 on y.
    AGRect const quarter = AGRectRotatedGetBoundsBox(r, kAGPi / 2);
    EXPECT_NEAR(1, quarter.x1, kTight);
    EXPECT_NEAR(-1, quarter.y1, kTight);
    EXPECT_NEAR(3, quarter.x2, kTight);
    EXPECT_NEAR(3, quarter.y2, kTight);
    AGPoint corners[4];
    // Corners keep their numbering while they turn: corner 0 starts at (0, 0) and after half a
    // turn lies at (4, 2), where corner 2 was.
    AGRectRotatedGetTrapezoid(r, kAGPi, corners);
    ExpectPoint(AGPoint{4, 2}, corners[0]);
    ExpectPoint(AGPoint{0, 0}, corners[2]);

    // Turning the moved rectangle about its centre lands where turning the
    // original about the pivot would.
    AGPoint const pivot = {0, 0};
    // Only the centre is turned about the pivot: (2, 1) goes to (-1, 2), and the unturned 4 x 2
    // rectangle is placed around it. Turning that by the same angle brings corner 2 to (-2, 4),
    // the place of (4, 2) after a quarter turn about the origin.
    AGRect const moved = AGRectRotatedRecenter(r, pivot, kAGPi / 2);
    AGRectRotatedGetTrapezoid(moved, kAGPi / 2, corners);
    ExpectPoint(AGPoint{0, 0}, corners[0]);
    ExpectPoint(AGPoint{-2, 4}, corners[2]);
    EXPECT_EQ(r, AGRectRotatedRecenter(r, pivot, 0));

    struct Case {
        char const* what;
        AGRect a;
        double angleA;
        AGRect b;
        double angleB;
        bool overlap;
    };
    // The diamonds have a half diagonal of about 0.707. The one centred at x = 2.7 reaches left to
    // 1.993 and enters the square, though unturned it starts at 2.2; the one centred at 3 stops at
    // 2.293. The crossing bars have no corner inside each other, so testing corners alone would
    // miss them. Merely sharing an edge is no overlap.
    Case const cases[] = {
        {"sharing an edge, unturned", {0, 0, 1, 1}, 0, {1, 0, 2, 1}, 0, false},
        {"overlapping, unturned", {0, 0, 1, 1}, 0, {0.5, 0.5, 2, 2}, 0, true},
        {"a diamond reaching in", {0, 0, 2, 2}, 0, {2.2, 0.5, 3.2, 1.5}, kAGPi / 4, true},
        {"a diamond staying out", {0, 0, 2, 2}, 0, {2.5, 0.5, 3.5, 1.5}, kAGPi / 4, false},
        {"crossing bars", {0, 1, 4, 2}, kAGPi / 2, {0, 1, 4, 2}, 0, true},
        {"turned but far", {0, 0, 1, 1}, 1.0, {5, 5, 6, 6}, 2.0, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Overlap is symmetric, so both argument orders must agree, whichever rectangle is the
        // turned one.
        EXPECT_EQ(c.overlap, AGRectRotatedIsSect(c.a, c.angleA, c.b, c.angleB));
        EXPECT_EQ(c.overlap, AGRectRotatedIsSect(c.b, c.angleB, c.a, c.angleA));
    }
}

TEST(AGAngle, NormalisationStaysInItsRange)
{
    struct Case {
        double angle, twoPi, pi;
    };
    // The results start at 0 and stay below the period: -2 pi gives 0, and -pi gives pi for a
    // period of 2 pi but 0 for a period of pi. NaN and infinity give 0, so that a bad angle does
    // not spread into later arithmetic; a NaN result would fail the comparison.
    Case const cases[] = {
        {-kAGPi / 2, 3 * kAGPi / 2, kAGPi / 2},
        {5 * kAGPi / 2, kAGPi / 2, kAGPi / 2},
        {-2 * kAGPi, 0, 0},
        {-kAGPi, kAGPi, 0},
        {NAN, 0, 0},
        {INFINITY, 0, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.angle);
        EXPECT_NEAR(c.twoPi, AGAngleNormalize2Pi(c.angle), kTight);
        EXPECT_NEAR(c.pi, AGAngleNormalize(c.angle, kAGPi), kTight);
    }
}

}  // namespace
