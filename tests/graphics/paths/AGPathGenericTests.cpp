// The generic path model: how each builder stacks its elements (collapsing
// moves, dropping lone moves, closing once), arcs and rounded shapes as
// cubic curves, sub-path queries, bounds, appending paths, fitting into a
// rectangle, and the refusal of unknown element types.

#include "graphics/paths/AGPathGeneric.h"

#include "graphics/geometry/AGAffineTransform.h"
#include "graphics/geometry/AGAngle.h"
#include "graphics/paths/AGPathGenericLow.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// Slack for coordinates that went through trigonometry or division; points that are merely stored
// are compared with EXPECT_EQ instead.
constexpr double kTight = 1e-9;

std::vector<int32_t> Types(AGPathGeneric const& path)
{
    return std::vector<int32_t>(path.GetTypes().begin(), path.GetTypes().end());
}

// Each coordinate is checked on its own, so the tolerance bounds the error in x and in y, not the
// distance between the points.
void ExpectPoint(AGPoint expected, AGPoint actual, double tolerance = kTight)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
}

// Short names keep the expected element lists readable as one string of steps, such as M, L, L, Z.
constexpr int32_t M = kAGPathMove, L = kAGPathLine, Q = kAGPathQuadBezier, C = kAGPathCubicBezier,
                  Z = kAGPathCloseSubPath;
constexpr uint32_t kMove = kAGPathPartHasMove, kLines = kAGPathPartHasLines, kCurves = kAGPathPartHasCurves,
                   kClosed = kAGPathPartClosed;

// Each case builds a fresh path and compares the whole type list and part list, so an extra or
// missing element fails as surely as a wrong one.
TEST(AGPathGeneric, BuildersStackTheirElements)
{
    struct Case {
        char const* what;
        std::function<void(AGPathGeneric&)> build;
        std::vector<int32_t> types;
        // An item is the index of the part's first element and its flags. After a close comes an
        // empty item with flags 0 at the next index, which the next sub-path takes over.
        std::vector<AGPathPartItem> parts;
    };
    // Some of the builders below capture this array by reference; they run inside this test, while
    // it is still alive.
    AGPoint const square[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Case const cases[] = {
        {"two moves leave one",
         [](AGPathGeneric& p) {
             p.StartSubPath(AGPoint{1, 1});
             p.StartSubPath(AGPoint{2, 3});
         },
         {M},
         {{0, kMove}}},
        {"closing twice closes once",
         [&](AGPathGeneric& p) {
             // Three of the four points give M, L, L at 0 to 2, and the first close lands at 3.
             // The second close finds only the empty part at 4 and adds nothing.
             p.AddLines(square, 3, false);
             p.CloseSubPath();
             p.CloseSubPath();
         },
         {M, L, L, Z},
         {{0, kMove | kLines | kClosed}, {4, 0}}},
        {"a lone move gives way to a rectangle",
         [](AGPathGeneric& p) {
             // The rectangle brings its own move, which takes the place of this one. If both
             // stayed, the list would have six elements and the first part would start with a
             // useless move.
             p.StartSubPath(AGPoint{5, 5});
             p.AddRect(AGRect{0, 0, 2, 1}, false);
         },
         {M, L, L, L, Z},
         {{0, kMove | kLines | kClosed}, {5, 0}}},
        {"a lone move then a new sub-path",
         [](AGPathGeneric& p) {
             p.AddSegment(AGPoint{0, 0}, AGPoint{1, 0});
             p.StartSubPath(AGPoint{5, 5});
             // The sub-path holds only its move, so there is nothing to close. The segment that
             // follows then replaces that move at index 2 with its own.
             p.CloseSubPath();
             p.AddSegment(AGPoint{2, 0}, AGPoint{3, 0});
         },
         {M, L, M, L},
         {{0, kMove | kLines}, {2, kMove | kLines}}},
        {"a line to the current point adds nothing",
         [](AGPathGeneric& p) {
             // On an empty path the first line only sets the start, as a move to (1, 2). The
             // second ends where the path already is, so the single line comes from the third
             // call.
             p.AddLine(AGPoint{1, 2});
             p.AddLine(AGPoint{1, 2});
             p.AddLine(AGPoint{3, 2});
         },
         {M, L},
         {{0, kMove | kLines}}},
        {"curves need a current point",
         [](AGPathGeneric& p) {
             // With no current point, both curves and the close are ignored and leave no trace.
             // The same two curves after the move give two and three elements.
             p.AddQuadBezier(AGPoint{1, 1}, AGPoint{2, 0});
             p.AddCubicBezier(AGPoint{1, 1}, AGPoint{2, 1}, AGPoint{3, 0});
             p.CloseSubPath();
             p.StartSubPath(AGPoint{0, 0});
             p.AddQuadBezier(AGPoint{1, 1}, AGPoint{2, 0});
             p.AddCubicBezier(AGPoint{1, 1}, AGPoint{2, 1}, AGPoint{3, 0});
         },
         {M, Q, Q, C, C, C},
         {{0, kMove | kCurves}}},
        {"an arc of three half turns is one closed ellipse",
         [](AGPathGeneric& p) {
             // The sweep is capped at one full turn: a move, four quarter curves of three elements
             // each and a close make 14 elements, so the empty part starts at 14.
             p.AddArc(AGPoint{0, 0}, 1.0, 0.0, 3 * kAGPi);
         },
         {M, C, C, C, C, C, C, C, C, C, C, C, C, Z},
         {{0, kMove | kCurves | kClosed}, {14, 0}}},
        {"a hair over a quarter turn is one curve",
         [](AGPathGeneric& p) {
             // Half a percent over a quarter turn does not earn a second curve, so there are three
             // curve elements and not six.
             p.AddArc(AGPoint{0, 0}, AGSize{2, 1}, 0.0, kAGPi / 2 * 1.005);
         },
         {M, C, C, C},
         {{0, kMove | kCurves}}},
        {"an arc joins the path with a line",
         [](AGPathGeneric& p) {
             p.StartSubPath(AGPoint{5, 5});
             // The arc starts at (1, 0), away from the current point (5, 5), so a line leads there
             // first. The half turn then takes two curves of three elements.
             p.AddArc(AGPoint{0, 0}, 1.0, 0.0, -kAGPi);
         },
         {M, L, C, C, C, C, C, C},
         {{0, kMove | kLines | kCurves}}},
        {"arcs without extent add nothing",
         [](AGPathGeneric& p) {
             // No radius here and no sweep in the next call; neither leaves even a starting move
             // behind.
             p.AddArc(AGPoint{0, 0}, 0.0, 0.0, kAGPi);
             p.AddArc(AGPoint{0, 0}, 1.0, 0.0, 0.0);
             p.AddArc(AGRect{2, 2, 0, 0}, 0.0, kAGPi);
             p.AddEllipseInRect(AGRect{2, 2, 0, 0}, false);
         },
         {},
         {}},
        {"a corner along a straight line is a line to the corner",
         [](AGPathGeneric& p) {
             p.StartSubPath(AGPoint{0, 0});
             // The way from (0, 0) over (5, 0) to (10, 0) does not bend, so no arc fits and a
             // plain line goes to (5, 0). The next call turns straight back at (0, 0) and also
             // becomes a line. The third has its corner at the current point, so no direction
             // leads in and nothing is added.
             p.AddArc(AGPoint{5, 0}, AGPoint{10, 0}, 2.0);
             p.AddArc(AGPoint{0, 0}, AGPoint{8, 0}, 2.0);  // turning back
             p.AddArc(AGPoint{0, 0}, AGPoint{0, 4}, 2.0);  // no way in
         },
         {M, L, L},
         {{0, kMove | kLines}}},
        {"a closed ellipse starts with a move",
         [](AGPathGeneric& p) {
             p.AddSegment(AGPoint{0, 0}, AGPoint{1, 0});
             // The ellipse does not join the segment with a line as an open arc would. Its own
             // move is at index 2, twelve curve elements and a close follow, and the empty part
             // starts at 16.
             p.AddEllipseInRect(AGRect{4, 2, 0, 0}, true);
         },
         {M, L, M, C, C, C, C, C, C, C, C, C, C, C, C, Z},
         {{0, kMove | kLines}, {2, kMove | kCurves | kClosed}, {16, 0}}},
        {"a rounded rectangle is four arcs and a close",
         [](AGPathGeneric& p) {
             // Three lines link the four corners, and the close stands for the last side. At this
             // roundness the corners use up the full height of 4, so the right side has no length,
             // yet it keeps its line element.
             p.AddRoundedRect(AGRect{0, 0, 10, 4}, 1.0, false);
         },
         {M, C, C, C, L, C, C, C, L, C, C, C, L, C, C, C, Z},
         {{0, kMove | kLines | kCurves | kClosed}, {17, 0}}},
        {"a barely rounded rectangle is a rectangle",
         [](AGPathGeneric& p) {
             p.AddRoundedRect(AGRect{0, 0, 10, 4}, 0.02, false);
         },
         {M, L, L, L, Z},
         {{0, kMove | kLines | kClosed}, {5, 0}}},
        {"lists need enough points",
         [&](AGPathGeneric& p) {
             // One point makes no line or spline, two make no quadratic and three no cubic. None
             // of these calls may leave a move or a close behind, so the last one, with four
             // points, still begins at index 0.
             p.AddLines(square, 1, true);
             p.AddQuadBeziers(square, 2, true);
             p.AddCubicBeziers(square, 3, true);
             p.AddSplineCurves(square, 1, 0.5, true);
             p.AddCubicBeziers(square, 4, true);
         },
         {M, C, C, C, Z},
         {{0, kMove | kCurves | kClosed}, {5, 0}}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        AGPathGeneric path;
        c.build(path);
        EXPECT_EQ(c.types, Types(path));
        // Types and points run in parallel, so even a close must have a point of its own.
        EXPECT_EQ(path.GetTypes().Count(), path.GetPoints().Count());
        EXPECT_EQ(std::vector<AGPathPartItem>(c.parts),
                  std::vector<AGPathPartItem>(path.GetParts().begin(), path.GetParts().end()));
    }
}

TEST(AGPathGeneric, PointsOfMovesClosesArcsAndCorners)
{
    AGPathGeneric moves;
    moves.StartSubPath(AGPoint{1, 1});
    moves.StartSubPath(AGPoint{2, 3});
    EXPECT_EQ((AGPoint{2, 3}), moves.GetPoints()[0]);
    EXPECT_EQ(kAGNullRect, moves.GetBoundingBox());  // a lone move has no extent

    AGPathGeneric closed;
    closed.AddSegment(AGPoint{1, 2}, AGPoint{5, 2});
    closed.AddLine(AGPoint{5, 6});
    closed.CloseSubPath();
    EXPECT_EQ((AGPoint{1, 2}), closed.GetPoints().Last());  // a close sits on the sub-path's start

    // A full ellipse through its four axis points.
    AGPathGeneric ellipse;
    // Three half turns are capped at one full turn, so the points are those of a plain ellipse
    // with radii 3 and 2 about (1, 1).
    ellipse.AddArc(AGPoint{1, 1}, AGSize{3, 2}, 0.0, 3 * kAGPi);
    AGPoint const ends[] = {{4, 1}, {1, 3}, {-2, 1}, {1, -1}, {4, 1}};
    // A curve adds two control points and an end point, so the ends of the quarters lie at 0, 3,
    // 6, 9 and 12.
    for (int i = 0; i < 5; ++i)
        ExpectPoint(ends[i], ellipse.GetPoints()[3 * i]);

    // The rounded rectangle of roundness 1 on 10 x 4 has corner radius 2.
    AGPathGeneric rounded;
    rounded.AddRoundedRect(AGRect{0, 0, 10, 4}, 1.0, false);
    AGPointArray const& r = rounded.GetPoints();
    // The outline starts on the left side above the first corner. Its arc ends at index 3, the
    // line along y = 0 at index 4, and the second arc, after two control points, at index 7.
    ExpectPoint(AGPoint{0, 2}, r[0]);
    ExpectPoint(AGPoint{2, 0}, r[3]);
    ExpectPoint(AGPoint{8, 0}, r[4]);
    ExpectPoint(AGPoint{10, 2}, r[7]);
    ExpectPoint(AGPoint{0, 2}, r.Last());
    // The corner arcs end on the sides of the rectangle, so the polyline reaches those sides
    // exactly even where its chords cut inside the curves. That is why so small a tolerance holds.
    AGRect const box = rounded.GetFlattenedBoundingBox();
    EXPECT_NEAR(0, box.x1, 1e-9);
    EXPECT_NEAR(10, box.x2, 1e-9);
    EXPECT_NEAR(4, box.y2, 1e-9);

    // A corner from (0, 0) over (10, 0) towards (10, 10) rounded by 2: a line
    // to (8, 0), then a quarter arc about (8, 2) ending at (10, 2).
    struct Corner {
        AGPoint corner, end;
        AGPoint lineTo, arcEnd;
    };
    // The arc touches each leg at radius / tan(half the angle between the legs) from the corner.
    // At a right angle that is 2 / tan(45 degrees) = 2. In the last case the legs enclose 45
    // degrees, so it is 2 / tan(pi / 8), about 4.83: the line ends near (5.17, 0) and the arc near
    // (6.59, 3.41).
    Corner const corners[] = {
        {{10, 0}, {10, 10}, {8, 0}, {10, 2}},    // turning left
        {{10, 0}, {10, -10}, {8, 0}, {10, -2}},  // turning right
        {{10, 0},
         {0, 10},
         {10 - 2 / std::tan(kAGPi / 8), 0},
         {10 - std::sqrt(2.0) * (2 / std::tan(kAGPi / 8)) / 2, std::sqrt(2.0) * (2 / std::tan(kAGPi / 8)) / 2}},
    };
    for (Corner const& c : corners) {
        SCOPED_TRACE(testing::Message() << c.end.x << "," << c.end.y);
        AGPathGeneric path;
        // The current point gives the direction into the corner, so it has to be set before the
        // arc is added.
        path.StartSubPath(AGPoint{0, 0});
        path.AddArc(c.corner, c.end, 2.0);
        ASSERT_EQ(L, Types(path)[1]);
        ExpectPoint(c.lineTo, path.GetPoints()[1], 1e-9);
        ExpectPoint(c.arcEnd, path.GetPoints().Last(), 1e-9);
    }
}

TEST(AGPathGeneric, SplinesPassThroughTheirPoints)
{
    AGPointArray const points = {{0, 0}, {2, 3}, {5, 1}, {6, 4}};
    AGPathGeneric open;
    open.AddSplineCurves(points, 0.5, false);
    // Four points span three curves: one move and 3 * 3 curve elements. The given points are then
    // every third stored point.
    ASSERT_EQ(10u, open.CountElements());
    for (unsigned int i = 0; i < 4; ++i)
        EXPECT_EQ(points[i], open.GetPoints()[3 * i]);
    // Catmull-Rom controls: P1 + (P2 - P0) / 6 leaves P1.
    ExpectPoint(AGPoint{2 + 5.0 / 6, 3 + 1.0 / 6}, open.GetPoints()[4]);
    // The open ends take themselves as their outer neighbour.
    ExpectPoint(AGPoint{2.0 / 6, 3.0 / 6}, open.GetPoints()[1]);

    AGPathGeneric closed;
    closed.AddSplineCurves(points, 0.5, true);
    // Closing adds a fourth curve from the last point back to the first, so there are 1 + 4 * 3
    // elements and the close.
    EXPECT_EQ(14u, closed.CountElements());
    EXPECT_EQ(Z, Types(closed).back());
    // On a closed spline the neighbour before the first point is the last one, (6, 4), so the
    // control point is (0, 0) + ((2, 3) - (6, 4)) / 6.
    ExpectPoint(AGPoint{(2 - 6) / 6.0, (3 - 4) / 6.0}, closed.GetPoints()[1]);

    AGPathGeneric slack;
    // With the factor this low the spline is reduced to straight lines through its four points,
    // without any control points.
    slack.AddSplineCurves(points, 0.05, false);
    EXPECT_EQ((std::vector<int32_t>{M, L, L, L}), Types(slack));
}

TEST(AGPathGeneric, SubPathQueries)
{
    AGPathGeneric path;
    // The rectangle takes elements 0 to 4, the segment 5 and 6, and the lone move 7.
    path.AddRect(AGRect{0, 0, 1, 1}, false);
    path.AddSegment(AGPoint{5, 5}, AGPoint{6, 5});
    path.StartSubPath(AGPoint{9, 9});  // lone move: not a sub-path yet
    struct Case {
        unsigned int index;
        bool withClose;
        bool found;
        unsigned int first, count;
        uint32_t flags;
    };
    // Leaving out the close shortens the count from 5 to 4 but keeps the closed flag, so a caller
    // can still tell that the sub-path was closed. An open sub-path has no close to take off.
    Case const cases[] = {
        {0, true, true, 0, 5, kMove | kLines | kClosed},
        {0, false, true, 0, 4, kMove | kLines | kClosed},
        {1, false, true, 5, 2, kMove | kLines},
        {2, false, false, 0, 0, 0},
        {7, true, false, 0, 0, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.index);
        // The outputs start at 99 so that the cases without a sub-path prove they are set to 0 and
        // not just left alone.
        unsigned int first = 99, count = 99;
        uint32_t flags = 99;
        EXPECT_EQ(c.found, path.GetElementPart(c.index, &first, &count, &flags, c.withClose));
        EXPECT_EQ(c.first, first);
        EXPECT_EQ(c.count, count);
        EXPECT_EQ(c.flags, flags);
    }
    // The trailing lone move is left out of the bounds; once it leads
    // somewhere it counts.
    EXPECT_EQ((AGRect{0, 0, 6, 5}), path.GetBoundingBox());
    EXPECT_TRUE(path.GetFlags() & kAGPathFlagBoundsCached);
    // Adding an element must drop the cached box. Otherwise the next query would still answer with
    // (0, 0, 6, 5), without the move at (9, 9) and the new line.
    path.AddLine(AGPoint{9, 10});
    EXPECT_FALSE(path.GetFlags() & kAGPathFlagBoundsCached);
    EXPECT_EQ((AGRect{0, 0, 9, 10}), path.GetBoundingBox());
    // The same index was not found while the move stood alone. The null outputs show that a caller
    // may ask only whether the sub-path exists.
    EXPECT_TRUE(path.GetElementPart(2, nullptr, nullptr, nullptr, true));

    // Control points count in the plain bounds, not in the flattened ones.
    AGPathGeneric arch;
    arch.StartSubPath(AGPoint{0, 0});
    arch.AddQuadBezier(AGPoint{1, 2}, AGPoint{2, 0});
    EXPECT_EQ((AGRect{0, 0, 2, 2}), arch.GetBoundingBox());
    // The polyline stays within a quarter unit of the curve, which tops at 1.
    EXPECT_NEAR(1.0, arch.GetFlattenedBoundingBox().y2, 0.25);
    // A polyline with its corners on the arch can fall short of the top but not rise above it.
    EXPECT_LE(arch.GetFlattenedBoundingBox().y2, 1.0);
}

TEST(AGPathGeneric, AppendingPaths)
{
    AGPathGeneric square;
    square.AddRect(AGRect{0, 0, 2, 2}, false);
    // Asking for the bounds caches them in square before it is appended, so there is a box for the
    // empty path to take over.
    AGRect const squareBounds = square.GetBoundingBox();

    AGPathGeneric path;
    path.AddPath(AGPathGeneric());
    EXPECT_TRUE(path.IsEmpty());
    EXPECT_TRUE(path.GetParts().IsEmpty());
    path.AddPath(square);
    EXPECT_EQ(squareBounds, path.GetBoundingBox());
    EXPECT_TRUE(path.GetFlags() & kAGPathFlagBoundsCached);  // taken over
    EXPECT_EQ(Types(square), Types(path));
    // Appending a path to itself would read from the same arrays it is growing; the call leaves
    // all five elements as they were.
    path.AddPath(path);  // itself: nothing
    EXPECT_EQ(5u, path.CountElements());

    // Appended with a transform, the other path's parts follow ours.
    path.AddPath(square, AGAffineTransformMakeTranslation(10, 0));
    EXPECT_EQ((std::vector<int32_t>{M, L, L, L, Z, M, L, L, L, Z}), Types(path));
    // The appended part takes the place of the empty one at index 5, and the empty part of square
    // moves from 5 to 10.
    EXPECT_EQ((AGPathPartItem{5, kMove | kLines | kClosed}), path.GetParts()[1]);
    EXPECT_EQ((AGPathPartItem{10, 0}), path.GetParts()[2]);
    // The box cached before the append covered only 0 to 2 in x; now it must also take in the
    // moved square at 10 to 12.
    EXPECT_EQ((AGRect{0, 0, 12, 2}), path.GetBoundingBox());

    // A path without a leading move continues the current sub-path.
    AGPathGeneric open;
    open.AddSegment(AGPoint{0, 0}, AGPoint{1, 0});
    AGPathGeneric tail;
    // Stacked at the low level because AddLine on an empty path would put a move first, and the
    // tail has to begin without one.
    tail.LowStackElement(kAGPathLine, AGPoint{1, 1});
    tail.LowStackElement(kAGPathQuadBezier, AGPoint{2, 1});
    tail.LowStackElement(kAGPathQuadBezier, AGPoint{2, 2});
    open.AddPath(tail);
    EXPECT_EQ((std::vector<int32_t>{M, L, L, Q, Q}), Types(open));
    ASSERT_EQ(1u, open.GetParts().Count());
    // The flags of the tail are merged into the part it continues. Without the curves flag the
    // joined path would pass for already flattened.
    EXPECT_EQ(kMove | kLines | kCurves, open.GetParts()[0].flags);
    EXPECT_FALSE(open.IsFlattened());
}

TEST(AGPathGeneric, FittingCopyingAndClearing)
{
    AGPathGeneric path;
    path.AddRect(AGRect{0, 0, 4, 2}, false);
    path.SetName("Box.path");
    AGPathGeneric stretched(path);
    stretched.PutInBounds(AGRect{10, 10, 20, 30}, false);
    EXPECT_EQ((AGRect{10, 10, 20, 30}), stretched.GetBoundingBox());
    AGPathGeneric fitted(path);
    // The smaller of the two scales, 10 / 4 and 20 / 2, is used for both directions, giving 10 x
    // 5. Centring leaves (20 - 5) / 2 = 7.5 above and below, hence y from 17.5 to 22.5.
    fitted.PutInBounds(AGRect{10, 10, 20, 30}, true);  // 2:1 inside a 10 x 20 target
    EXPECT_EQ((AGRect{10, 17.5, 20, 22.5}), fitted.GetBoundingBox());
    AGPathGeneric narrowed(path);
    // Here the height is the limit: 10 / 2 = 5 is less than 40 / 4 = 10. The result is 20 wide and
    // is centred with 10 left on either side.
    narrowed.PutInBounds(AGRect{0, 0, 40, 10}, true);
    EXPECT_EQ((AGRect{10, 0, 30, 10}), narrowed.GetBoundingBox());
    AGPathGeneric flat;
    flat.AddSegment(AGPoint{0, 0}, AGPoint{4, 0});
    flat.PutInBounds(AGRect{10, 10, 20, 30}, false);
    EXPECT_EQ((AGPoint{4, 0}), flat.GetPoints()[1]);  // no height: unchanged

    // Copies are deep, the flattened cache included.
    AGPathGeneric curved;
    curved.StartSubPath(AGPoint{0, 0});
    curved.AddCubicBezier(AGPoint{0, 5}, AGPoint{5, 5}, AGPoint{5, 0});
    curved.SetName("Arch.path");
    // Flattening first fills the cache, so the copy made next has a polyline to take along.
    std::vector<int32_t> const flattened = Types(curved.GetAsFlattened());
    AGPathGeneric copy(curved);
    curved.ApplyTransform(AGAffineTransformMakeScale(2, 2));
    EXPECT_EQ(flattened, Types(copy.GetAsFlattened()));
    EXPECT_EQ((AGPoint{5, 0}), copy.GetPoints().Last());
    EXPECT_EQ((AGPoint{10, 0}), curved.GetPoints().Last());
    // The polyline cached before scaling ended at (5, 0); the transform has to reach it or throw
    // it away.
    EXPECT_EQ((AGPoint{10, 0}), curved.GetAsFlattened().GetPoints().Last());

    copy.Clear();
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_TRUE(copy.GetParts().IsEmpty());
    EXPECT_EQ(0u, copy.GetFlags());
    EXPECT_TRUE(copy.GetName().IsEmpty());
}

TEST(AGPathGeneric, UnknownElementTypesAreRefusedAndLogged)
{
    // The capture has to exist before the refused calls, since their log lines are counted below.
    LogCapture log;
    AGPathGeneric path;
    path.StartSubPath(AGPoint{0, 0});
    path.LowStackElement(9, AGPoint{1, 1});
    path.LowStackElement(kAGPathStop, AGPoint{1, 1});
    AGPoint const points[] = {{1, 1}, {2, 2}};
    // A close is a known type but is not accepted as a run of elements, and neither of the two
    // points is stacked.
    path.LowStackElements(kAGPathCloseSubPath, points, 2, 0, -1);
    EXPECT_EQ((std::vector<int32_t>{M}), Types(path));
    std::vector<std::string> const lines = log.Lines();
    ASSERT_EQ(3u, lines.size());
    EXPECT_NE(std::string::npos, lines[0].find("-2989"));
    EXPECT_NE(std::string::npos, lines[0].find("can't stack element of type 9"));
    EXPECT_NE(std::string::npos, lines[2].find("can't stack elements of type 5"));

    // Element runs take what is left after the first index.
    path.LowStackElements(kAGPathLine, points, 2, 1, 5);
    path.LowStackElements(kAGPathLine, points, 2, 2, -1);
    // The first run asks for five elements from index 1 of two points and gets the one that is
    // left. The second starts at index 2, past the last point, and gets none.
    EXPECT_EQ((std::vector<int32_t>{M, L}), Types(path));
    EXPECT_EQ((AGPoint{2, 2}), path.GetPoints().Last());
}

TEST(AGPathGeneric, ArcComputationCapsAFullTurn)
{
    AGPointArray points;
    bool fullTurn = false;
    // The sweep is capped, not wrapped: -7 * pi wrapped into one turn would leave a half turn. The
    // sign survives, so the four quarters run clockwise, with 1 + 4 * 3 = 13 points.
    AGPathGenericLow::ComputeCubicBeziersForArc(&points, &fullTurn, AGPoint{0, 0}, AGSize{1, 1}, 0, -7 * kAGPi);
    EXPECT_TRUE(fullTurn);
    ASSERT_EQ(13u, points.Count());
    ExpectPoint(AGPoint{0, -1}, points[3]);  // clockwise
    // A quarter-turn piece strays from the circle by about 0.2 % of the radius.
    AGPoint const mid = AGBezierCubicGetPoint(points[0], points[1], points[2], points[3], 0.5);
    EXPECT_NEAR(1.0, std::hypot(mid.x, mid.y), 3e-3);
    // Two percent over a quarter turn does need a second curve, unlike the half percent in the
    // builder test. The 7 points replace the 13 from the call before.
    AGPathGenericLow::ComputeCubicBeziersForArc(&points, &fullTurn, AGPoint{0, 0}, AGSize{1, 1}, 0, kAGPi / 2 * 1.02);
    EXPECT_FALSE(fullTurn);
    EXPECT_EQ(7u, points.Count());
    // A negative radius yields no curve, and the points of the earlier call are cleared as well.
    AGPathGenericLow::ComputeCubicBeziersForArc(&points, &fullTurn, AGPoint{0, 0}, AGSize{1, -1}, 0, 1);
    EXPECT_TRUE(points.IsEmpty());
}

}  // namespace
