// Flattening generic paths (remapped parts, failures on malformed paths),
// containment under both fill rules, and nearness to the outline, including
// flat outlines and distances measured after a transform.

#include "graphics/paths/AGPathGeneric.h"

#include "graphics/geometry/AGAffineTransform.h"
#include "graphics/paths/AGPathGenericLow.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Copies the types into a vector, which gtest can compare with a braced list and print element by
// element on a mismatch.
std::vector<int32_t> Types(AGPathGeneric const& path)
{
    return std::vector<int32_t>(path.GetTypes().begin(), path.GetTypes().end());
}

// Gives one closed sub-path of five elements, a move, three lines and a close, so whatever is
// added next begins at index 5.
AGPathGeneric Square(double x1, double y1, double x2, double y2)
{
    AGPathGeneric path;
    path.AddRect(AGRect{x1, y1, x2, y2}, false);
    return path;
}

TEST(AGPathFlatten, CurvesBecomeLinesAndPartsFollow)
{
    AGPathGeneric curve;
    curve.StartSubPath(AGPoint{0, 0});
    curve.AddCubicBezier(AGPoint{0, 10}, AGPoint{10, 10}, AGPoint{10, 0});
    curve.SetName("Arch.path");
    EXPECT_FALSE(curve.IsFlattened());
    AGPathGeneric const& flat = curve.GetAsFlattened();
    EXPECT_TRUE(flat.IsFlattened());
    // The source has four elements, the move and three for the cubic, so more than four means that
    // at least four lines replaced the one curve.
    ASSERT_GT(flat.CountElements(), 4u);
    EXPECT_EQ(flat.GetTypes().Count(), flat.GetPoints().Count());
    EXPECT_EQ(kAGPathMove, flat.GetTypes()[0]);
    for (unsigned int i = 1; i < flat.CountElements(); ++i)
        EXPECT_EQ(kAGPathLine, flat.GetTypes()[i]) << i;
    ASSERT_EQ(1u, flat.GetParts().Count());
    // Flattening rewrites the part flags too: the arch had a move and curves, its polyline has a
    // move and lines.
    EXPECT_EQ(kAGPathPartHasMove | kAGPathPartHasLines, flat.GetParts()[0].flags);
    EXPECT_EQ((AGPoint{10, 0}), flat.GetPoints().Last());
    EXPECT_EQ("Arch.path", flat.GetName().StdString());
    EXPECT_EQ(&flat, &curve.GetAsFlattened());  // cached

    // A closed square, then a sub-path with a curve, then another square:
    // the parts land where their elements went.
    AGPathGeneric mixed = Square(0, 0, 1, 1);
    mixed.StartSubPath(AGPoint{5, 5});
    mixed.AddQuadBezier(AGPoint{6, 7}, AGPoint{7, 5});
    mixed.AddRect(AGRect{10, 10, 11, 11}, false);
    AGPathGeneric const& mixedFlat = mixed.GetAsFlattened();
    // Five elements belong to the first square; the other six are the move of the curved sub-path
    // and the five of the last square. What remains is the number of lines the curve became.
    unsigned int const curvePoints = mixedFlat.CountElements() - 5 - 6;
    // The fourth part is the empty one left after the last close. If the curve became 4 lines, the
    // parts would start at 0, 5, 10 and 15, where the unflattened path has 0, 5, 8 and 13.
    ASSERT_EQ(4u, mixedFlat.GetParts().Count());
    EXPECT_EQ(0u, mixedFlat.GetParts()[0].first);
    EXPECT_EQ(5u, mixedFlat.GetParts()[1].first);
    EXPECT_EQ(kAGPathPartHasMove | kAGPathPartHasLines, mixedFlat.GetParts()[1].flags);
    EXPECT_EQ(6u + curvePoints, mixedFlat.GetParts()[2].first);
    EXPECT_EQ(11u + curvePoints, mixedFlat.GetParts()[3].first);
    EXPECT_EQ((AGPoint{10, 10}), mixedFlat.GetPoints()[mixedFlat.GetParts()[2].first]);

    // A regular mode gives its fixed count; flattening in place keeps the name.
    AGPathGeneric regular;
    ASSERT_TRUE(AGPathGenericLow::ComputeFlattened(&regular, curve, 1));
    EXPECT_EQ((std::vector<int32_t>{kAGPathMove, kAGPathLine, kAGPathLine, kAGPathLine, kAGPathLine}), Types(regular));
    // flat refers to the cached polyline held by curve, so its count is read before curve is
    // changed in place, and the reference is not used after that.
    unsigned int const flatCount = flat.CountElements();
    curve.TransformToFlattened();
    EXPECT_TRUE(curve.IsFlattened());
    EXPECT_EQ(flatCount, curve.CountElements());
    EXPECT_EQ("Arch.path", curve.GetName().StdString());
}

TEST(AGPathFlatten, MalformedPathsFlattenToNothing)
{
    struct Case {
        char const* what;
        std::vector<int32_t> types;
    };
    // A quadratic takes two elements in a row and a cubic three. The first three lists break such
    // a run; the fourth has whole runs up to the type 9.
    Case const cases[] = {
        {"unpaired quadratic", {kAGPathMove, kAGPathQuadBezier}},
        {"quadratic then line", {kAGPathMove, kAGPathQuadBezier, kAGPathLine}},
        {"short cubic", {kAGPathMove, kAGPathCubicBezier, kAGPathCubicBezier, kAGPathLine}},
        {"unknown type", {kAGPathMove, kAGPathQuadBezier, kAGPathQuadBezier, 9}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        AGPathTypeArray types;
        AGPointArray points;
        for (int32_t t : c.types) {
            types.Push(t);
            points.Push(AGPoint{static_cast<double>(points.Count()), 1});
        }
        AGPathGeneric path;
        // The contents are set directly because AddQuadBezier and AddCubicBezier stack whole
        // curves and LowStackElement turns down a type of 9.
        path.LowSetContents(AGPathPartArray{{0, kAGPathPartHasMove | kAGPathPartHasCurves}}, std::move(types),
                            std::move(points), kAGPathFlagHasCurves);
        AGPathGeneric out;
        EXPECT_FALSE(AGPathGenericLow::ComputeFlattened(&out, path, 0));
        EXPECT_TRUE(out.IsEmpty());
        // GetAsFlattened returns a reference and cannot report a failure, so a malformed path
        // shows up as an empty polyline.
        EXPECT_TRUE(path.GetAsFlattened().IsEmpty());
        EXPECT_FALSE(path.IsPointInPath(AGPoint{1, 1}, 0));
        // (1, 1) is one of the stored points, so the false comes from the failed flattening and
        // not from the distance.
        EXPECT_FALSE(path.IsPointOnPath(AGPoint{1, 1}, 5, nullptr));
    }
    AGPathGeneric mismatched;
    // Two types but one point. With no curves in the list or the flags, the differing counts are
    // the only ground for refusal, and the point asked about is the stored one.
    mismatched.LowSetContents(AGPathPartArray{{0, kAGPathPartHasMove | kAGPathPartHasLines}},
                              AGPathTypeArray{kAGPathMove, kAGPathLine}, AGPointArray{{0, 0}}, 0);
    AGPathGeneric out;
    EXPECT_FALSE(AGPathGenericLow::ComputeFlattened(&out, mismatched, 0));
    EXPECT_FALSE(AGPathGenericLow::ComputeIsPointOnPath(mismatched, AGPoint{0, 0}, 1, nullptr));
}

TEST(AGPathFlatten, ContainmentUnderBothRules)
{
    // Two squares drawn the same way round overlap in (2..3, 2..3).
    AGPathGeneric same = Square(0, 0, 3, 3);
    same.AddPath(Square(2, 2, 5, 5));
    // The second one drawn the other way round.
    AGPathGeneric opposite = Square(0, 0, 3, 3);
    // This goes up the left side first, against the direction of Square. In the overlap the two
    // windings cancel to 0, while in the other path they add up to 2 in size. Both outlines
    // surround the point in either path, so even-odd sees two and calls it outside.
    opposite.AddLines(AGPointArray{{2, 2}, {2, 5}, {5, 5}, {5, 2}}, true);
    struct Case {
        char const* what;
        AGPathGeneric const* path;
        AGPoint p;
        bool evenOdd, nonZero;
    };
    // Points on a left or bottom edge are in, points on a right or top edge are out, so two
    // squares side by side would not both claim the edge they share. (4, 1) lies within the joint
    // bounds of 0 to 5 but in neither square, so the box alone cannot settle it.
    Case const cases[] = {
        {"overlap, same direction", &same, {2.5, 2.5}, false, true},
        {"overlap, opposite direction", &opposite, {2.5, 2.5}, false, false},
        {"first square only", &same, {1, 1}, true, true},
        {"second square only", &opposite, {4, 4}, true, true},
        {"left edge", &same, {0, 1}, true, true},
        {"bottom edge", &same, {1, 0}, true, true},
        {"right edge of the outer square", &same, {5, 4}, false, false},
        {"top edge of the outer square", &same, {4, 5}, false, false},
        {"outside the bounds", &same, {-1, 1}, false, false},
        {"inside the bounds, outside both", &same, {4, 1}, false, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // The second argument picks the rule: 0 is even-odd, 1 is non-zero.
        EXPECT_EQ(c.evenOdd, c.path->IsPointInPath(c.p, 0));
        EXPECT_EQ(c.nonZero, c.path->IsPointInPath(c.p, 1));
    }

    // Curves are tested on their polyline; a path still holding curves is
    // refused by the containment test itself.
    AGPathGeneric disc;
    disc.AddEllipseInRect(AGRect{0, 0, 10, 10}, false);
    EXPECT_TRUE(disc.IsPointInPath(AGPoint{5, 5}, 1));
    // (1.6, 1.6) is about 4.81 from the centre, just within the radius of 5. (0.5, 0.5) is about
    // 6.36 away, outside the circle though still in its box.
    EXPECT_TRUE(disc.IsPointInPath(AGPoint{1.6, 1.6}, 0));
    EXPECT_FALSE(disc.IsPointInPath(AGPoint{0.5, 0.5}, 0));
    EXPECT_FALSE(AGPathGenericLow::ComputeIsPointInPath(disc, AGPoint{5, 5}, 1));
    // An unclosed outline is filled as if closed.
    AGPathGeneric open;
    open.AddLines(AGPointArray{{0, 0}, {4, 0}, {4, 4}}, false);
    // The implied edge runs from (4, 4) back to (0, 0). (3, 1) lies below it and inside, (1, 3)
    // above it and outside.
    EXPECT_TRUE(open.IsPointInPath(AGPoint{3, 1}, 0));
    EXPECT_FALSE(open.IsPointInPath(AGPoint{1, 3}, 0));
}

TEST(AGPathFlatten, NearnessToTheOutline)
{
    AGPathGeneric line;
    line.AddSegment(AGPoint{0, 0}, AGPoint{10, 0});
    AGPathGeneric openSquare;
    openSquare.AddLines(AGPointArray{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false);
    AGPathGeneric closedSquare = Square(0, 0, 10, 10);
    AGAffineTransform const tenth = AGAffineTransformMakeScale(0.1, 0.1);
    AGPathGeneric longLine;
    longLine.AddSegment(AGPoint{0, 0}, AGPoint{100, 0});
    struct Case {
        char const* what;
        AGPathGeneric const* path;
        AGPoint p;
        double tolerance;
        AGAffineTransform const* t;
        bool on;
    };
    // (-1, 5) is 1 away from the closed square's left side. The open square lacks that side, and
    // its nearest points are the corners (0, 0) and (0, 10), about 5.1 away. Scaling takes (50, 5)
    // to (5, 0.5) and (50, 40) to (5, 4), while the tolerance stays 3.
    Case const cases[] = {
        // A horizontal line has bounds without height: the box grows by the
        // tolerance too, or nothing off the line's y would ever be on it.
        {"2 from a horizontal line, tolerance 3", &line, {5, 2}, 3, nullptr, true},
        {"4 from a horizontal line, tolerance 3", &line, {5, 4}, 3, nullptr, false},
        {"beyond the end within the tolerance", &line, {12.5, 0}, 3, nullptr, true},
        {"on the line", &line, {5, 0}, 0.1, nullptr, true},
        {"far, any distance, outside the box", &line, {5, 50}, 0, nullptr, false},
        {"near the closing edge, closed", &closedSquare, {-1, 5}, 2, nullptr, true},
        {"near the closing edge, open", &openSquare, {-1, 5}, 2, nullptr, false},
        {"near an edge of the open square", &openSquare, {11, 5}, 2, nullptr, true},
        {"inside, away from the edges", &closedSquare, {5, 5}, 2, nullptr, false},
        // Distances are measured after the transform, the box check too.
        {"5 units off, half a unit after scaling", &longLine, {50, 5}, 3, &tenth, true},
        {"40 units off, 4 after scaling", &longLine, {50, 40}, 3, &tenth, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.on, c.path->IsPointOnPath(c.p, c.tolerance, c.t));
    }

    AGPathGeneric arc;
    arc.AddArc(AGPoint{0, 0}, 10.0, 0.0, 3.14159265358979323846);
    // The half circle tops at (0, 10), so this point is 0.2 outside it; the tolerance of 0.5
    // leaves room for a polyline that cuts inside the curve.
    EXPECT_TRUE(arc.IsPointOnPath(AGPoint{0, 10.2}, 0.5, nullptr));
    EXPECT_FALSE(arc.IsPointOnPath(AGPoint{0, 5}, 0.5, nullptr));
}

}  // namespace
