// The back end's paths: the origin taken from the first point, bounds with
// the origin added back, transforms that move the origin, the joining of
// polylines and rectangles, and appending other paths.

#include "graphics/cairo/AGPath.h"
#include "graphics/geometry/AGAffineTransform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

std::vector<AGPoint> StoredPoints(AGPath const& path) { return path.NativePath().Points(); }

TEST(AGPathTests, TheFirstPointBecomesTheOrigin)
{
    AGPath path;
    path.AddLine({1000, 2000});
    path.AddLine({1010, 2000});
    EXPECT_TRUE(path.HasOrigin());
    EXPECT_EQ(path.Origin(), (AGPoint{1000, 2000}));
    EXPECT_EQ(StoredPoints(path), (std::vector<AGPoint>{{0, 0}, {0, 0}, {10, 0}}));  // move, line, line
    EXPECT_EQ(path.GetBoundingBox(), (AGRect{1000, 2000, 1010, 2000}));

    struct Case {
        char const* what;
        void (*build)(AGPath&);
        AGPoint origin;
    };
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
    EXPECT_EQ(path.GetBoundingBox(), (AGRect{10, -5, 20, 30}));
    path.AddLine({40, 12});  // the cached box is dropped
    EXPECT_EQ(path.GetBoundingBox(), (AGRect{10, -5, 40, 30}));

    // A translation moves the origin only; a scale maps the stored points.
    AGPath moved(path);
    moved.ApplyTransform(AGAffineTransformMakeTranslation(5, 1));
    EXPECT_EQ(StoredPoints(moved), StoredPoints(path));
    EXPECT_EQ(moved.GetBoundingBox(), (AGRect{15, -4, 45, 31}));
    moved.ApplyTransform(AGAffineTransformMakeScale(2, 1));
    EXPECT_EQ(moved.Origin(), (AGPoint{30, 11}));
    EXPECT_EQ(moved.GetBoundingBox(), (AGRect{30, -4, 90, 31}));

    moved.PutInBounds({0, 0, 10, 10}, false);
    AGRect const box = moved.GetBoundingBox();
    EXPECT_NEAR(box.x1, 0, 1e-12);
    EXPECT_NEAR(box.y2, 10, 1e-12);
    moved.Clear();
    EXPECT_TRUE(moved.IsEmpty());
    EXPECT_FALSE(moved.HasOrigin());
}

TEST(AGPathTests, PolylinesJoinTheCurrentPointThenStandAlone)
{
    AGPath path;
    path.AddLines(AGPointArray{{1, 1}}, false);
    EXPECT_TRUE(path.IsEmpty());
    path.StartSubPath({0, 0});
    path.AddLines(AGPointArray{{2, 0}, {2, 2}}, true);
    using E = AGNativePath::Element;
    EXPECT_EQ(path.NativePath().Elements(), (std::vector<E>{E::kMove, E::kLine, E::kMove, E::kLine, E::kClose}));

    AGPath rects;
    rects.AddRects(AGRectArray{{5, 5, 1, 1}, {10, 10, 12, 12}}, true);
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
    round.AddRoundedRect({0, 0, 40, 10}, 2.0, true);
    EXPECT_EQ(round.GetBoundingBox(), (AGRect{0, 0, 40, 10}));
    // Radius 5: the straight part of the top edge runs from x = 35 to 5.
    std::vector<AGPoint> const points = StoredPoints(round);
    EXPECT_EQ(points[0], (AGPoint{40, 5}));  // the middle of the right edge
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
    EXPECT_EQ(empty.Origin(), other.Origin());
    EXPECT_EQ(StoredPoints(empty), StoredPoints(other));

    AGPath path;
    path.AddSegment({0, 0}, {1, 1});
    path.AddPath(other);
    EXPECT_EQ(path.GetBoundingBox(), (AGRect{0, 0, 110, 105}));
    path.AddPath(other, AGAffineTransformMakeScale(0.5, 0.5));
    EXPECT_EQ(path.GetBoundingBox(), (AGRect{0, 0, 110, 105}));
    AGPath scaled;
    scaled.AddPath(other, AGAffineTransformMakeScale(0.5, 0.5));
    EXPECT_EQ(scaled.Origin(), (AGPoint{50, 50}));
    EXPECT_EQ(scaled.GetBoundingBox(), (AGRect{50, 50, 55, 52.5}));
    path.AddPath(AGPath());
    EXPECT_EQ(path.GetBoundingBox(), (AGRect{0, 0, 110, 105}));
}

}  // namespace
