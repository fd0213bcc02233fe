// The back end's paths: the origin taken from the first point, bounds with
// the origin added back, transforms that move the origin, the joining of
// polylines and rectangles, appending other paths, curve chains, splines,
// arcs, the tight box and both hit tests.

#include "graphics/cairo/AGPath.h"
#include "graphics/geometry/AGAffineTransform.h"
#include "graphics/geometry/AGAngle.h"
#include "graphics/geometry/AGBezier.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using E = AGNativePath::Element;

// These points are relative to the origin, as the path holds them. Tests that expect absolute
// values here rely on the origin being {0, 0}.
std::vector<AGPoint> StoredPoints(AGPath const& path) { return path.NativePath().Points(); }
std::vector<E> Elements(AGPath const& path) { return path.NativePath().Elements(); }

::testing::AssertionResult PointNear(AGPoint actual, AGPoint expected, double tolerance = 1e-9)
{
    // Each axis is checked by itself, so the tolerance is a square around the expected point. A
    // NaN coordinate fails both comparisons and is reported as a mismatch.
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ") is not (" << expected.x << ", "
                                         << expected.y << ")";
}

// Every point of every element with the origin added, each curve sampled at
// eight places, the way the path is drawn.
std::vector<AGPoint> OutlineSamples(AGPath const& path)
{
    std::vector<AGPoint> samples;
    AGPoint const o = path.Origin();
    // The current point stays relative to the origin, like the points handed to the callback. The
    // origin is added once, at the end, to all samples together.
    AGPoint current = kAGNullPoint;
    path.NativePath().ForEach([&](E element, AGPoint const* q) {
        // The eight places are t = 1/8 to 1, so a curve's end is sampled but its start is not:
        // that is the previous element's last point. A move or line gives one sample, a curve
        // eight, and the tests below index the result on that basis.
        for (int i = 1; i <= 8; ++i) {
            double const t = i / 8.0;
            if (element == E::kQuad)
                samples.push_back(AGBezierQuadGetPoint(current, q[0], q[1], t));
            else if (element == E::kCubic)
                samples.push_back(AGBezierCubicGetPoint(current, q[0], q[1], q[2], t));
        }
        unsigned int const n = AGNativePath::PointCount(element);
        if (element == E::kMove || element == E::kLine)
            samples.push_back(q[0]);
        // An element without points leaves the current point alone. With n unsigned, q[n - 1]
        // would otherwise read far outside the array.
        if (n > 0)
            current = q[n - 1];
    });
    for (AGPoint& p : samples)
        p = AGPoint{p.x + o.x, p.y + o.y};
    return samples;
}

TEST(AGPathTests, TheFirstPointBecomesTheOrigin)
{
    AGPath path;
    path.AddLine({1000, 2000});
    path.AddLine({1010, 2000});
    EXPECT_TRUE(path.HasOrigin());
    EXPECT_EQ(path.Origin(), (AGPoint{1000, 2000}));
    // The first AddLine finds no current point, so it stores a move and a line of no length, both
    // at the origin. The second is stored as 1010 - 1000 = 10.
    EXPECT_EQ(StoredPoints(path), (std::vector<AGPoint>{{0, 0}, {0, 0}, {10, 0}}));  // move, line, line
    EXPECT_EQ(path.GetBoundingBox(), (AGRect{1000, 2000, 1010, 2000}));

    struct Case {
        char const* what;
        // The lambdas capture nothing, so they convert to plain function pointers and the table
        // can stay a simple array.
        void (*build)(AGPath&);
        AGPoint origin;
    };
    // A curve added to an empty path takes its origin from its end, not from a control point.
    // Normalising turns {9, 8, 2, 3} into {2, 3, 9, 8}, which is why the same rectangle gives two
    // different origins.
    Case const cases[] = {
        {"quadratic: its end",
         [](AGPath& p) {
             p.AddQuadBezier({5, 5}, {7, 8});
         },
         {7, 8}},
        {"cubic: its end",
         [](AGPath& p) {
             p.AddCubicBezier({1, 1}, {2, 2}, {3, 4});
         },
         {3, 4}},
        {"normalised rectangle: its lower corner",
         [](AGPath& p) {
             p.AddRect({9, 8, 2, 3}, true);
         },
         {2, 3}},
        {"rectangle as given",
         [](AGPath& p) {
             p.AddRect({9, 8, 2, 3}, false);
         },
         {9, 8}},
        {"segment",
         [](AGPath& p) {
             p.AddSegment({4, 5}, {6, 7});
         },
         {4, 5}},
        {"set first",
         [](AGPath& p) {
             // An origin set beforehand is kept: the line's point does not replace it, though it
             // is the first point added.
             p.UpdateOrigin({-1, -2});
             p.AddLine({5, 5});
         },
         {-1, -2}},
    };
    for (Case const& c : cases) {
        AGPath p;
        c.build(p);
        EXPECT_EQ(p.Origin(), c.origin) << c.what;
    }
}

TEST(AGPathTests, BoundsIncludeControlPointsAndFollowChanges)
{
    AGPath path;
    EXPECT_EQ(path.GetBoundingBox(), kAGNullRect);
    path.StartSubPath({10, 10});
    path.AddCubicBezier({10, 30}, {20, -5}, {20, 10});
    // The y range comes from the two controls, at 30 and -5. Both ends of the curve lie at y = 10.
    EXPECT_EQ(path.GetBoundingBox(), (AGRect{10, -5, 20, 30}));
    path.AddLine({40, 12});  // the cached box is dropped
    EXPECT_EQ(path.GetBoundingBox(), (AGRect{10, -5, 40, 30}));

    // A translation moves the origin only; a scale maps the stored points.
    AGPath moved(path);
    moved.ApplyTransform(AGAffineTransformMakeTranslation(5, 1));
    EXPECT_EQ(StoredPoints(moved), StoredPoints(path));
    EXPECT_EQ(moved.GetBoundingBox(), (AGRect{15, -4, 45, 31}));
    moved.ApplyTransform(AGAffineTransformMakeScale(2, 1));
    // The translation took the origin from {10, 10} to {15, 11}, and the scale doubles its x to
    // 30. The box follows in the same way: x from 15 and 45 to 30 and 90, with y unchanged.
    EXPECT_EQ(moved.Origin(), (AGPoint{30, 11}));
    EXPECT_EQ(moved.GetBoundingBox(), (AGRect{30, -4, 90, 31}));

    moved.PutInBounds({0, 0, 10, 10}, false);
    AGRect const box = moved.GetBoundingBox();
    // The box was 60 by 35, so fitting it into 10 by 10 takes factors that binary fractions cannot
    // hold exactly. Hence a small tolerance instead of equality.
    EXPECT_NEAR(box.x1, 0, 1e-12);
    EXPECT_NEAR(box.y2, 10, 1e-12);
    moved.Clear();
    EXPECT_TRUE(moved.IsEmpty());
    // Clearing drops the origin along with the points, so a path used again does not keep its old
    // place.
    EXPECT_FALSE(moved.HasOrigin());
}

TEST(AGPathTests, PolylinesJoinTheCurrentPointThenStandAlone)
{
    AGPath path;
    // One point makes no line, so the path stays empty and does not even get a move.
    path.AddLines(AGPointArray{{1, 1}}, false);
    EXPECT_TRUE(path.IsEmpty());
    path.StartSubPath({0, 0});
    path.AddLines(AGPointArray{{2, 0}, {2, 2}}, true);
    // The first line joins {0, 0} to {2, 0}. The second move then starts a sub-path at {2, 0}, so
    // the close returns there and not to {0, 0}.
    EXPECT_EQ(path.NativePath().Elements(), (std::vector<E>{E::kMove, E::kLine, E::kMove, E::kLine, E::kClose}));

    AGPath rects;
    rects.AddRects(AGRectArray{{5, 5, 1, 1}, {10, 10, 12, 12}}, true);
    // The first rectangle is normalised from {5, 5, 1, 1} to {1, 1, 5, 5}, so its lower corner
    // gives the origin. Each rectangle adds five elements, a move, three lines and a close, hence
    // the ten below.
    EXPECT_EQ(rects.Origin(), (AGPoint{1, 1}));
    EXPECT_EQ(rects.GetBoundingBox(), (AGRect{1, 1, 12, 12}));
    EXPECT_EQ(rects.NativePath().Elements().size(), 10u);
}

TEST(AGPathTests, RoundedRectanglesAndEllipsesStayInTheirRectangle)
{
    AGPath plain;
    plain.AddRoundedRect({0, 0, 40, 10}, 0.01, true);
    EXPECT_EQ(plain.NativePath().Elements().size(), 5u);  // a plain rectangle

    AGPath round;
    // A rounding of 2.0 is more than the shape can take. The radius stops at 5, half the shorter
    // side, so the two short sides become half circles.
    round.AddRoundedRect({0, 0, 40, 10}, 2.0, true);
    EXPECT_EQ(round.GetBoundingBox(), (AGRect{0, 0, 40, 10}));
    // Radius 5: the straight part of the top edge runs from x = 35 to 5.
    std::vector<AGPoint> const points = StoredPoints(round);
    // Stored and absolute points agree here, so the origin is the rectangle's corner {0, 0} and
    // not the first point drawn.
    EXPECT_EQ(points[0], (AGPoint{40, 5}));  // the middle of the right edge
    // Points are looked up by value because only their presence matters, not their index. The
    // small tolerance allows for rounding in the computed arc points.
    auto has = [&points](AGPoint p) {
        for (AGPoint q : points) {
            if (std::fabs(q.x - p.x) < 1e-9 && std::fabs(q.y - p.y) < 1e-9)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(has({35, 10}));
    EXPECT_TRUE(has({5, 10}));
    EXPECT_TRUE(has({0, 5}));
    EXPECT_TRUE(has({35, 0}));

    AGPath ellipse;
    ellipse.AddEllipseInRect({10, 20, 30, 30}, true);
    AGRect const box = ellipse.GetBoundingBox();
    EXPECT_NEAR(box.x1, 10, 1e-9);
    EXPECT_NEAR(box.x2, 30, 1e-9);
    // The quarter arcs' controls lie on the tangents at the axis points.
    EXPECT_NEAR(box.y1, 20, 1e-9);
    EXPECT_NEAR(box.y2, 30, 1e-9);
    EXPECT_EQ(ellipse.NativePath().Elements().back(), AGNativePath::kClose);
}

TEST(AGPathTests, AppendedPathsKeepTheirPlace)
{
    AGPath other;
    other.AddRect({100, 100, 110, 105}, true);

    AGPath empty;
    empty.AddPath(other);
    // An empty path takes over the other's origin, so the stored points can be compared directly
    // and must not change.
    EXPECT_EQ(empty.Origin(), other.Origin());
    EXPECT_EQ(StoredPoints(empty), StoredPoints(other));

    AGPath path;
    path.AddSegment({0, 0}, {1, 1});
    path.AddPath(other);
    // This path keeps its own origin {0, 0}, so the appended points have to be shifted by the
    // other's origin, {100, 100}. Copied as stored, the rectangle would land at {0, 0, 10, 5}.
    EXPECT_EQ(path.GetBoundingBox(), (AGRect{0, 0, 110, 105}));
    path.AddPath(other, AGAffineTransformMakeScale(0.5, 0.5));
    // The half-size copy covers {50, 50, 55, 52.5}, which is already inside the box, so nothing
    // changes here. Its exact place is checked on a path of its own below.
    EXPECT_EQ(path.GetBoundingBox(), (AGRect{0, 0, 110, 105}));
    AGPath scaled;
    scaled.AddPath(other, AGAffineTransformMakeScale(0.5, 0.5));
    EXPECT_EQ(scaled.Origin(), (AGPoint{50, 50}));
    EXPECT_EQ(scaled.GetBoundingBox(), (AGRect{50, 50, 55, 52.5}));
    path.AddPath(AGPath());
    EXPECT_EQ(path.GetBoundingBox(), (AGRect{0, 0, 110, 105}));
}

TEST(AGPathTests, CurveChainsAndSplines)
{
    AGPointArray const four = {{0, 0}, {5, 10}, {10, 0}, {20, 20}};
    AGPath quads;
    // A quadratic chain takes one starting point and then two for each curve, so four points make
    // one curve with one left over.
    quads.AddQuadBeziers(four, false);
    EXPECT_EQ(Elements(quads), (std::vector<E>{E::kMove, E::kQuad}));  // the fourth point is ignored
    EXPECT_EQ(StoredPoints(quads), (std::vector<AGPoint>{{0, 0}, {5, 10}, {10, 0}}));

    AGPath cubics;
    cubics.StartSubPath({-10, 0});
    // A cubic chain needs one point and then three for each curve, so {9, 9} is left over. Unlike
    // AddLines, no second move is added, so the close goes back to {-10, 0}.
    cubics.AddCubicBeziers(AGPointArray{{0, 0}, {1, 1}, {2, 1}, {3, 0}, {9, 9}}, true);
    // Reached by a line from the current point, in the same sub-path.
    EXPECT_EQ(Elements(cubics), (std::vector<E>{E::kMove, E::kLine, E::kCubic, E::kClose}));

    struct Short {
        char const* what;
        void (*add)(AGPath&, AGPointArray const&);
        AGPointArray points;
    };
    // Each list is one point short of the least its call needs: three for quadratics, four for
    // cubics, two for splines and polylines. The check has to come before the origin is taken, or
    // a rejected call would fix the origin for whatever is added next.
    Short const tooShort[] = {
        {"two quadratic points",
         [](AGPath& p, AGPointArray const& a) { p.AddQuadBeziers(a, false); },
         {{0, 0}, {1, 1}}},
        {"three cubic points",
         [](AGPath& p, AGPointArray const& a) { p.AddCubicBeziers(a, false); },
         {{0, 0}, {1, 1}, {2, 2}}},
        {"one spline point", [](AGPath& p, AGPointArray const& a) { p.AddSplineCurves(a, 0.5, false); }, {{3, 3}}},
        {"one polyline point", [](AGPath& p, AGPointArray const& a) { p.AddLines(a, true); }, {{3, 3}}},
    };
    for (Short const& c : tooShort) {
        AGPath p;
        c.add(p, c.points);
        EXPECT_TRUE(p.IsEmpty()) << c.what;
        EXPECT_FALSE(p.HasOrigin()) << c.what;
    }

    // The first point is {0, 0}, so for all three splines below stored points equal absolute ones.
    // At the low tension of 0.05 the pieces come out as straight lines.
    AGPointArray const three = {{0, 0}, {10, 20}, {30, 0}};
    AGPath lines;
    lines.AddSplineCurves(three, 0.05, false);
    EXPECT_EQ(Elements(lines), (std::vector<E>{E::kMove, E::kLine, E::kLine}));

    // Tension 1.5: each control is half the neighbours' difference away.
    AGPath open;
    open.AddSplineCurves(three, 1.5, false);
    ASSERT_EQ(Elements(open), (std::vector<E>{E::kMove, E::kCubic, E::kCubic}));
    // After the move at index 0 each cubic takes three places: two controls, then its end. So p[2]
    // is the control arriving at the middle point, {10, 20} - {30, 0} * 0.5 = {-5, 20}. At the
    // open ends the missing neighbour is replaced by the end point itself.
    std::vector<AGPoint> const p = StoredPoints(open);
    EXPECT_TRUE(PointNear(p[1], {5, 10}));   // p0 + (p1 - p0) * 0.5
    EXPECT_TRUE(PointNear(p[2], {-5, 20}));  // p1 - (p2 - p0) * 0.5
    EXPECT_TRUE(PointNear(p[3], {10, 20}));
    EXPECT_TRUE(PointNear(p[5], {20, 10}));  // p2 - (p2 - p1) * 0.5
    EXPECT_TRUE(PointNear(p[6], {30, 0}));

    AGPath closed;
    closed.AddSplineCurves(three, 1.5, true);
    ASSERT_EQ(Elements(closed), (std::vector<E>{E::kMove, E::kCubic, E::kCubic, E::kCubic, E::kClose}));
    // Closing adds a third cubic from the last point to the first, so q[9] is its end. The first
    // control is now {0, 0} + ({10, 20} - {30, 0}) * 0.5 = {-10, 10}.
    std::vector<AGPoint> const q = StoredPoints(closed);
    EXPECT_TRUE(PointNear(q[1], {-10, 10}));  // p0 + (p1 - p2) * 0.5: the last point comes before the first
    EXPECT_TRUE(PointNear(q[9], {0, 0}));     // back to the first point
}

// A point of the ellipse with radii (rx, ry) around c, to within tolerance.
bool OnEllipse(AGPoint p, AGPoint c, double rx, double ry, double tolerance)
{
    // Dividing by the radii maps the ellipse to a unit circle, so the tolerance is a share of the
    // radius and not a distance: 1e-3 allows 0.01 at radius 10. Neither radius may be zero.
    double const u = (p.x - c.x) / rx, v = (p.y - c.y) / ry;
    return std::fabs(std::sqrt(u * u + v * v) - 1.0) <= tolerance;
}

TEST(AGPathTests, ArcsFollowTheirCircleOrEllipse)
{
    // The upper half of the ellipse inscribed in {0, 0, 20, 10}.
    AGPath half;
    // Angle 0 is the right end of the ellipse and growing angles run upwards over the top, so half
    // a turn goes from {20, 5} through {10, 10} to {0, 5}.
    half.AddArc(AGRect{0, 0, 20, 10}, 0.0, kAGPi);
    EXPECT_EQ(half.Origin(), (AGPoint{20, 5}));
    std::vector<AGPoint> const top = OutlineSamples(half);
    EXPECT_TRUE(PointNear(top.front(), {20, 5}));
    EXPECT_TRUE(PointNear(top.back(), {0, 5}, 1e-12));
    for (AGPoint const& p : top) {
        // Cubics only approximate an ellipse, by roughly 0.03% of the radius for a quarter turn.
        // The samples in between therefore get 1e-3, while the ends are held to much tighter
        // limits.
        EXPECT_TRUE(OnEllipse(p, {10, 5}, 10, 5, 1e-3)) << p.x << ", " << p.y << " of " << top.size();
        EXPECT_GE(p.y, 5 - 1e-12);
    }
    EXPECT_NEAR(half.GetFlattenedBoundingBox().y2, 10, 1e-9);

    struct Case {
        char const* what;
        AGPoint centre;
        AGSize radii;
        double start, sweep;
        AGPoint from, to;
    };
    // A sweep of three half turns is cut to one full turn and so ends where it began, at {5, 0}.
    // Uncut it would end at {-5, 0}. A negative width puts angle 0 on the left, at x = 0 - 10.
    Case const cases[] = {
        {"quarter circle", {0, 0}, {10, 10}, 0.0, kAGPi / 2, {10, 0}, {0, 10}},
        {"clockwise", {0, 0}, {10, 10}, 0.0, -kAGPi / 2, {10, 0}, {0, -10}},
        {"ellipse, three quarters", {100, 50}, {40, 10}, kAGPi / 2, 1.5 * kAGPi, {100, 60}, {140, 50}},
        {"more than a turn is one turn", {0, 0}, {5, 5}, 0.0, 3 * kAGPi, {5, 0}, {5, 0}},
        {"mirrored by a negative radius", {0, 0}, {-10, 10}, 0.0, kAGPi / 2, {-10, 0}, {0, 10}},
    };
    for (Case const& c : cases) {
        AGPath path;
        path.AddArc(c.centre, c.radii, c.start, c.sweep);
        std::vector<AGPoint> const samples = OutlineSamples(path);
        EXPECT_EQ(path.Origin(), c.from) << c.what;
        EXPECT_TRUE(PointNear(samples.front(), c.from, 1e-9)) << c.what;
        EXPECT_TRUE(PointNear(samples.back(), c.to, 1e-9)) << c.what;
        for (AGPoint const& p : samples)
            EXPECT_TRUE(OnEllipse(p, c.centre, std::fabs(c.radii.width), std::fabs(c.radii.height), 1e-3)) << c.what;
    }

    // With a current point the arc is joined to it by a line.
    AGPath joined;
    joined.StartSubPath({0, 0});
    // The arc starts at angle pi, at {15, 0}, and runs clockwise over {20, 5} to {25, 0}. The line
    // covers the gap from {0, 0} to {15, 0}, and the half turn takes two cubics.
    joined.AddArc(AGPoint{20, 0}, 5.0, kAGPi, -kAGPi);
    EXPECT_EQ(Elements(joined), (std::vector<E>{E::kMove, E::kLine, E::kCubic, E::kCubic}));
    EXPECT_TRUE(PointNear(OutlineSamples(joined).back(), {25, 0}));
}

TEST(AGPathTests, TangentArcsRoundTheCorner)
{
    AGPath path;
    path.StartSubPath({0, 0});
    path.AddArc(AGPoint{10, 0}, AGPoint{10, 10}, 2.0);
    path.AddLine({10, 10});
    std::vector<AGPoint> const samples = OutlineSamples(path);
    // A line to the first tangent point, a quarter circle around (8, 2) to
    // the second, then on up the second line.
    ASSERT_EQ(Elements(path), (std::vector<E>{E::kMove, E::kLine, E::kCubic, E::kLine}));
    // At a right angle the tangent points lie one radius from the corner: 10 - 2 = 8 along the
    // first line, and 2 up the second. Index 4 is the cubic's end, after the move, the line and
    // two controls.
    EXPECT_TRUE(PointNear(StoredPoints(path)[1], {8, 0}, 1e-12));
    EXPECT_TRUE(PointNear(StoredPoints(path)[4], {10, 2}, 1e-12));
    // Samples 0 and 1 are the move and the line's end, and the last is the final line's end.
    // Indices 2 to 9 are the eight samples of the arc.
    for (size_t i = 2; i + 1 < samples.size(); ++i)
        EXPECT_TRUE(OnEllipse(samples[i], {8, 2}, 2, 2, 1e-3));

    // Turning right rounds the other way; the corner's shape is the same.
    AGPath right;
    right.StartSubPath({0, 0});
    right.AddArc(AGPoint{10, 0}, AGPoint{10, -10}, 2.0);
    EXPECT_TRUE(PointNear(OutlineSamples(right).back(), {10, -2}, 1e-12));
    // Sample 5 is the curve at t = 4/8, the middle of the arc.
    EXPECT_TRUE(OnEllipse(OutlineSamples(right)[5], {8, -2}, 2, 2, 1e-3));

    struct Case {
        char const* what;
        AGPoint corner, end;
        double radius;
    };
    // None of these has a corner that a circle could round: the radius is zero, the two lines lie
    // on one straight line, or the second has no direction. The path then runs to the corner and
    // stops there, without going on to the end point.
    Case const straight[] = {
        {"no radius", {10, 0}, {10, 10}, 0.0},
        {"straight on", {10, 0}, {20, 0}, 2.0},
        {"turning back", {10, 0}, {5, 0}, 2.0},
        {"end on the corner", {10, 0}, {10, 0}, 2.0},
    };
    for (Case const& c : straight) {
        AGPath p;
        p.StartSubPath({0, 0});
        p.AddArc(c.corner, c.end, c.radius);
        EXPECT_EQ(Elements(p), (std::vector<E>{E::kMove, E::kLine})) << c.what;
        EXPECT_EQ(StoredPoints(p).back(), c.corner) << c.what;
    }
    AGPath alone;
    alone.AddArc(AGPoint{3, 4}, AGPoint{10, 10}, 2.0);
    EXPECT_EQ(alone.Origin(), (AGPoint{3, 4}));
    // With no current point there is no first line to round off, so the corner becomes the start
    // of the path and the end point is left out.
    EXPECT_EQ(Elements(alone), (std::vector<E>{E::kMove}));
}

TEST(AGPathTests, TightBoxesHugTheCurves)
{
    AGPath path;
    path.StartSubPath({1000, 0});
    path.AddCubicBezier({1000, 40}, {1030, 40}, {1030, 0});  // controls well above the curve's top (30)
    AGRect const loose = path.GetBoundingBox();
    AGRect const tight = path.GetFlattenedBoundingBox();
    EXPECT_EQ(loose, (AGRect{1000, 0, 1030, 40}));
    // At t = 1/2 the two controls weigh 3/8 each, so the top is 0.75 * 40 = 30. In x the curve
    // never leaves the span of its end points, so those sides can be compared exactly.
    EXPECT_NEAR(tight.y2, 30, 1e-9);
    EXPECT_EQ(tight.x1, 1000);
    EXPECT_EQ(tight.x2, 1030);
    EXPECT_EQ(tight.y1, 0);

    // Cached until the next change; the close adds no point.
    path.AddQuadBezier({1040, -20}, {1020, -5});
    path.CloseSubPath();
    // The quadratic starts at {1030, 0}, which gives y = 35t² - 40t. At t = 4/7 that is -80/7, the
    // same as -560/49. A box left over from before the change would still have its bottom at 0.
    EXPECT_NEAR(path.GetFlattenedBoundingBox().y1, -560.0 / 49.0, 1e-9);  // the quadratic's bottom, at t = 4/7
    // Measured from 1030, x is 20t - 30t², which is largest at t = 1/3 with 10/3. The loose box
    // below reaches the control at 1040 instead.
    EXPECT_NEAR(path.GetFlattenedBoundingBox().x2, 1030 + 10.0 / 3.0, 1e-9);
    EXPECT_EQ(path.GetBoundingBox(), (AGRect{1000, -20, 1040, 40}));

    EXPECT_EQ(AGPath().GetFlattenedBoundingBox(), kAGNullRect);
}

TEST(AGPathTests, ContainmentUnderBothRules)
{
    // Two squares drawn the same way round overlap in {5, 5, 10, 10}; a
    // circle (curves) far from the origin; a reversed square inside another.
    AGPath squares;
    squares.AddRect({0, 0, 10, 10}, true);
    squares.AddRect({5, 5, 15, 15}, true);
    AGPath circle;
    circle.AddEllipseInRect({5000, 5000, 5100, 5100}, true);
    AGPath ring;
    ring.AddRect({0, 0, 30, 30}, true);
    // The corners are kept as given, with x running from 20 down to 10, which turns the direction
    // round. The windings then cancel to zero and the middle is a hole under both rules.
    // Normalised, it would count 2 and be filled under non-zero.
    ring.AddRect({20, 10, 10, 20}, false);  // the other way round

    struct Case {
        char const* what;
        AGPath const* path;
        AGPoint p;
        bool evenOdd, nonZero;
    };
    // In the overlap the winding is 2: even, so outside for even-odd, but not zero. Left and
    // bottom edges belong to a shape, right and top edges do not, so neighbours sharing an edge
    // never both claim a point on it. On the circle's diagonal, 35.4 * sqrt(2) is about 50.06,
    // just beyond the radius of 50, and 35.3 gives about 49.92.
    Case const cases[] = {
        {"overlap", &squares, {7, 7}, false, true},
        {"first square only", &squares, {2, 2}, true, true},
        {"outside both", &squares, {12, 2}, false, false},
        {"left edge", &squares, {0, 3}, true, true},
        {"right edge", &squares, {15, 12}, false, false},
        {"bottom edge", &squares, {3, 0}, true, true},
        {"top edge", &squares, {12, 15}, false, false},
        {"circle centre", &circle, {5050, 5050}, true, true},
        {"just inside the curve", &circle, {5050 + 49.9, 5050}, true, true},
        {"just outside the curve", &circle, {5050 + 35.4, 5050 + 35.4}, false, false},
        {"inside the diagonal", &circle, {5050 + 35.3, 5050 + 35.3}, true, true},
        {"hole of the ring", &ring, {15, 15}, false, false},
        {"body of the ring", &ring, {25, 5}, true, true},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(c.path->IsPointInPath(c.p, kAGBrushFillModeEvenOdd), c.evenOdd) << c.what;
        EXPECT_EQ(c.path->IsPointInPath(c.p, kAGBrushFillModeNonZero), c.nonZero) << c.what;
    }
    // An open sub-path is closed by a straight line for the test.
    AGPath triangle;
    // The side from {0, 10} back to {0, 0} is never drawn. {2, 2} is inside only if that side
    // counts, while {6, 6} lies beyond the slanting side, where x + y = 10.
    triangle.AddLines(AGPointArray{{0, 0}, {10, 0}, {0, 10}}, false);
    EXPECT_TRUE(triangle.IsPointInPath({2, 2}, kAGBrushFillModeNonZero));
    EXPECT_FALSE(triangle.IsPointInPath({6, 6}, kAGBrushFillModeNonZero));
    EXPECT_FALSE(AGPath().IsPointInPath({0, 0}, kAGBrushFillModeNonZero));
}

TEST(AGPathTests, PointsOnTheOutline)
{
    AGPath segment;
    segment.AddSegment({1000, 2000}, {1010, 2000});
    AGPath closed;
    closed.AddRect({0, 0, 10, 10}, true);
    AGPath circle;
    circle.AddEllipseInRect({-10, -10, 10, 10}, true);
    // With a transform, the distance is measured after it is applied. At scale 4, a point 0.5
    // above the edge is 2 pixels away and misses a tolerance of 1.9, while 0.4 gives 1.6 and hits.
    AGAffineTransform const pixels = AGAffineTransformMakeScale(4, 4);

    struct Case {
        char const* what;
        AGPath const* path;
        AGPoint p;
        double tolerance;
        AGAffineTransform const* t;
        bool on;
    };
    // A distance equal to the tolerance counts as on the path. Past the end of a segment the
    // distance is taken to its end point, so {1012, 2000} is 2 away. For the point between chords,
    // a chord spanning pi/16 of this circle passes 10 * (1 - cos(pi/32)), about 0.048, inside the
    // curve, which 0.06 just covers.
    Case const cases[] = {
        {"3 away, tolerance 3", &segment, {1005, 2003}, 3.0, nullptr, true},
        {"3 away, tolerance 2.9", &segment, {1005, 2003}, 2.9, nullptr, false},
        {"beyond the end", &segment, {1012, 2000}, 1.9, nullptr, false},
        {"on it, tolerance 0", &segment, {1003.5, 2000}, 0.0, nullptr, true},
        {"near it, tolerance 0", &segment, {1003.5, 2000.001}, 0.0, nullptr, false},
        {"closing edge counts", &closed, {0, 5}, 0.0, nullptr, true},
        {"inside is not on", &closed, {5, 5}, 1.0, nullptr, false},
        {"on the curve", &circle, {0, 10}, 0.01, nullptr, true},
        {"between two chords", &circle, {10 * std::cos(kAGPi / 32), 10 * std::sin(kAGPi / 32)}, 0.06, nullptr, true},
        {"tolerance in pixels", &closed, {5, 10.5}, 1.9, &pixels, false},
        {"tolerance in pixels, nearer", &closed, {5, 10.4}, 1.9, &pixels, true},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.path->IsPointOnPath(c.p, c.tolerance, c.t), c.on) << c.what;
    // An empty path has nothing to be near to, so even a tolerance of 100 finds no hit.
    EXPECT_FALSE(AGPath().IsPointOnPath({0, 0}, 100, nullptr));
}

}  // namespace
