// Bezier curves: points, exact boxes, regular and adaptive resampling with
// their clamps, and the adaptive polyline's continuity at the depth limit.

#include "graphics/geometry/AGBezier.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A quadratic along the x axis whose x is 4t: the parameters of resampled
// points can be read off their x.
AGPoint const kP0 = {0, 0};
AGPoint const kMid = {2, 0};
AGPoint const kP1 = {4, 0};

double MaxGap(AGPointArray const& points, AGPoint start)
{
    double gap = 0;
    AGPoint last = start;
    for (AGPoint const& p : points) {
        gap = std::fmax(gap, std::hypot(p.x - last.x, p.y - last.y));
        last = p;
    }
    return gap;
}

TEST(AGBezier, RegularResamplingCountsAndClamp)
{
    struct Case {
        unsigned int count;
        bool start;
        std::vector<double> ts;  // expected parameters
    };
    Case const cases[] = {
        {0, true, {}},
        {1, true, {}},
        {2, false, {1}},
        {5, false, {0.25, 0.5, 0.75, 1}},
        {5, true, {0, 0.25, 0.5, 0.75, 1}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << (c.start ? " with start" : ""));
        AGPointArray quad = AGBezierQuadGetResampledRegular(kP0, kMid, kP1, c.count, c.start);
        AGPointArray cubic = AGBezierCubicGetResampledRegular(AGPoint{0, 0}, AGPoint{1, 1}, AGPoint{3, 1},
                                                              AGPoint{4, 0}, c.count, c.start);
        ASSERT_EQ(c.ts.size(), quad.Count());
        ASSERT_EQ(c.ts.size(), cubic.Count());
        for (size_t i = 0; i < c.ts.size(); ++i)
            EXPECT_DOUBLE_EQ(4 * c.ts[i], quad[i].x);
    }
    // 5000 behaves as 1024, and the end point comes last, exactly.
    AGPointArray many = AGBezierQuadGetResampledRegular(kP0, kMid, kP1, 5000, true);
    EXPECT_EQ(1024u, many.Count());
    EXPECT_EQ(kP1, many.Last());
    EXPECT_DOUBLE_EQ(4.0 / 1023, many[1].x);
    // Appending keeps what the array held.
    AGPointArray kept = {{9, 9}};
    AGBezierQuadAppendResampledRegular(&kept, kP0, kMid, kP1, 3, false);
    EXPECT_EQ((AGPointArray{{9, 9}, {2, 0}, {4, 0}}), kept);
}

TEST(AGBezier, ModesChooseTheMethod)
{
    AGPoint const c1 = {0, 10}, c2 = {10, 10}, p1 = {10, 0};
    struct Case {
        unsigned int mode;
        unsigned int regularCount;  // 0: adaptive
        double precision;
    };
    Case const cases[] = {{1, 5, 0}, {2, 9, 0}, {3, 17, 0}, {4, 0, 1}, {6, 0, 4}, {0, 0, 2}, {5, 0, 2}, {7, 0, 2}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.mode);
        AGPointArray const expected = c.regularCount
                                          ? AGBezierCubicGetResampledRegular(kP0, c1, c2, p1, c.regularCount, false)
                                          : AGBezierCubicGetResampledAdaptive(kP0, c1, c2, p1, c.precision, false);
        EXPECT_EQ(expected, AGBezierCubicGetResampled(kP0, c1, c2, p1, c.mode, false));
        AGPointArray const expectedQuad = c.regularCount
                                              ? AGBezierQuadGetResampledRegular(kP0, c1, p1, c.regularCount, true)
                                              : AGBezierQuadGetResampledAdaptive(kP0, c1, p1, c.precision, true);
        EXPECT_EQ(expectedQuad, AGBezierQuadGetResampled(kP0, c1, p1, c.mode, true));
    }
}

TEST(AGBezier, AdaptivePrecisionIsClamped)
{
    AGPoint const c = {5, 40}, p1 = {10, 0};
    EXPECT_EQ(AGBezierQuadGetResampledAdaptive(kP0, c, p1, 0.25, false),
              AGBezierQuadGetResampledAdaptive(kP0, c, p1, 0.1, false));
    EXPECT_EQ(AGBezierQuadGetResampledAdaptive(kP0, c, p1, 16, false),
              AGBezierQuadGetResampledAdaptive(kP0, c, p1, 100, false));
    // A larger precision gives more points.
    EXPECT_LT(AGBezierQuadGetResampledAdaptive(kP0, c, p1, 1, false).Count(),
              AGBezierQuadGetResampledAdaptive(kP0, c, p1, 4, false).Count());
}

TEST(AGBezier, AdaptiveResamplingOfStraightCurves)
{
    // A straight quadratic with its control at the chord's middle: its
    // midpoint, then its end.
    EXPECT_EQ((AGPointArray{{2, 0}, {4, 0}}), AGBezierQuadGetResampledAdaptive(kP0, kMid, kP1, 2, false));
    EXPECT_EQ((AGPointArray{{0, 0}, {2, 0}, {4, 0}}), AGBezierQuadGetResampledAdaptive(kP0, kMid, kP1, 2, true));

    // A cubic is never flat as a whole; with its controls on its ends it is
    // a straight line flattened by the midpoint test: points along the axis,
    // in order, the quarter points among them.
    AGPointArray const line = AGBezierCubicGetResampledAdaptive(kP0, kP0, kP1, kP1, 2, false);
    ASSERT_GE(line.Count(), 3u);
    EXPECT_EQ(kP1, line.Last());
    double lastX = 0;
    for (AGPoint const& p : line) {
        EXPECT_EQ(0.0, p.y);
        EXPECT_GT(p.x, lastX);
        lastX = p.x;
    }
    AGPoint const c1 = {1, 0}, c2 = {3, 0};
    AGPointArray const quarters = AGBezierCubicGetResampledAdaptive(kP0, c1, c2, kP1, 2, false);
    EXPECT_EQ((AGPointArray{AGBezierCubicGetPoint(kP0, c1, c2, kP1, 0.25),
                            AGBezierCubicGetPoint(kP0, c1, c2, kP1, 0.75), kP1}),
              quarters);
}

TEST(AGBezier, AdaptivePolylineHasNoGapAtTheDepthLimit)
{
    // Far too big to flatten within the depth limit at the finest precision:
    // every piece at the limit still gives its midpoint, so the polyline
    // follows the curve in steps of about 1/512 of it.
    AGPoint const p0 = {0, 0}, c1 = {0, 1e5}, c2 = {1e5, 1e5}, p1 = {1e5, 0};
    AGPointArray const cubic = AGBezierCubicGetResampledAdaptive(p0, c1, c2, p1, 16, false);
    EXPECT_EQ(513u, cubic.Count());
    EXPECT_LT(MaxGap(cubic, p0), 1000.0);
    AGPointArray const quad = AGBezierQuadGetResampledAdaptive(p0, AGPoint{5e4, 2e5}, p1, 16, false);
    EXPECT_EQ(513u, quad.Count());
    EXPECT_LT(MaxGap(quad, p0), 1000.0);
    for (AGPoint const& p : quad)
        EXPECT_NEAR(p.y, AGBezierQuadGetPoint(p0, AGPoint{5e4, 2e5}, p1, p.x / 1e5).y, 1e-6);
}

TEST(AGBezier, PointsAndBoxes)
{
    EXPECT_EQ((AGPoint{1, 1}), AGBezierQuadGetPoint(AGPoint{0, 0}, AGPoint{1, 2}, AGPoint{2, 0}, 0.5));
    EXPECT_EQ((AGPoint{0.5, 0.75}),
              AGBezierCubicGetPoint(AGPoint{0, 0}, AGPoint{0, 1}, AGPoint{1, 1}, AGPoint{1, 0}, 0.5));

    struct Case {
        char const* what;
        AGPoint p0, c, p1;
        AGPoint min, max;
    };
    Case const quads[] = {
        {"symmetric arch tops at 1", {0, 0}, {1, 2}, {2, 0}, {0, 0}, {2, 1}},
        {"control beyond the end", {0, 0}, {4, 1}, {2, 0}, {0, 0}, {8.0 / 3, 0.5}},
        {"straight", {0, 0}, {1, 1}, {2, 2}, {0, 0}, {2, 2}},
    };
    for (Case const& c : quads) {
        SCOPED_TRACE(c.what);
        AGPoint lo, hi;
        AGBezierQuadGetMinimax(c.p0, c.c, c.p1, &lo, &hi);
        EXPECT_NEAR(c.min.x, lo.x, 1e-12);
        EXPECT_NEAR(c.min.y, lo.y, 1e-12);
        EXPECT_NEAR(c.max.x, hi.x, 1e-12);
        EXPECT_NEAR(c.max.y, hi.y, 1e-12);
    }
    AGPoint lo, hi;
    AGBezierCubicGetMinimax(AGPoint{0, 0}, AGPoint{0, 1}, AGPoint{1, 1}, AGPoint{1, 0}, &lo, &hi);
    EXPECT_EQ((AGPoint{0, 0}), lo);
    EXPECT_DOUBLE_EQ(0.75, hi.y);
    // An S-curve reaches beyond both ends on both sides.
    AGBezierCubicGetMinimax(AGPoint{0, 0}, AGPoint{4, 3}, AGPoint{-3, -3}, AGPoint{1, 0}, &lo, &hi);
    EXPECT_LT(lo.y, 0.0);
    EXPECT_GT(hi.y, 0.0);
    EXPECT_LT(lo.x, 0.0);
    EXPECT_GT(hi.x, 1.0);
    AGBezierCubicGetMinimax(AGPoint{0, 0}, AGPoint{4, 3}, AGPoint{-3, -3}, AGPoint{1, 0}, nullptr, &hi);
}

}  // namespace
