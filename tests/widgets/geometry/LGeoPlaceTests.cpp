// Placement of slates and of the layer: transforms, interpolation, clamps,
// resizing about an edge, zooming about a pivot, zoom steps and the
// constraints, grid snapping included.

#include "graphics/geometry/AGAffineTransform.h"
#include "graphics/geometry/AGAngle.h"
#include "widgets/geometry/LGeoPlace.h"
#include "widgets/services/LWidgetServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Exercises the arithmetic that places slates in a layer and the layer in its view. Most checks go
// through the layer: a local point is carried over by the transform or the position function,
// before and after an operation, and the two results are compared within kEps. Exact comparison is
// kept for results that must come back unchanged or land on a step or bound. The grid tests share
// a step that is read once and then kept, so they install a GridStep first, which makes it be read
// anew.
constexpr double kEps = 1e-9;

double Degrees(double d) { return d * kAGPi / 180.0; }

void ExpectNear(AGPoint a, AGPoint b, char const* what)
{
    EXPECT_NEAR(a.x, b.x, kEps) << what;
    EXPECT_NEAR(a.y, b.y, kEps) << what;
}

// A fake preference for the grid step, installed for the test's span; the
// step is read again under it unless told otherwise.
class GridStep : public LWidgetServices
{
public:
    explicit GridStep(unsigned int step, bool forget = true) : fStep(step)
    {
        // Installed before the step is forgotten, so that the next read can only ask this object.
        LWidgetServices::Install(this);
        if (forget)
            LGeoPlaceForgetGridStep();
    }
    ~GridStep() override
    {
        // The kept step outlives this object. Without the second call a later test would still
        // snap with the step of this one.
        LWidgetServices::Install(nullptr);
        LGeoPlaceForgetGridStep();
    }
    unsigned int GetPrefBackgroundGridStep() const override { return fStep; }

private:
    unsigned int fStep;
};

// The anchor is the local centre, so this slate spans 200 x 100 in its own coordinates, enlarged
// 1.5 times and turned by 30 degrees.
LGeoPlace const kSlate = {{500.0, 300.0}, 1.5, Degrees(30.0), {100.0, 50.0}};

TEST(LGeoPlaceTest, TheTransformTakesTheAnchorToTheOriginScaledAndTurned)
{
    AGAffineTransform const t = LGeoPlaceGetAffineTransform(kSlate);
    ExpectNear(AGAffineTransformApply(t, kSlate.anchor), kSlate.origin, "anchor");
    // One unit along local x goes zoom units along the rotated x axis.
    AGPoint const p = AGAffineTransformApply(t, AGPoint{kSlate.anchor.x + 1.0, kSlate.anchor.y});
    // One local unit adds 1.5 cos 30 and 1.5 sin 30 degrees to the origin, which gives about
    // (501.299, 300.75).
    ExpectNear(p, AGPoint{500.0 + 1.5 * std::cos(Degrees(30.0)), 300.0 + 1.5 * std::sin(Degrees(30.0))}, "x axis");
    // The transform and the position function agree everywhere.
    AGPoint const corner{0.0, 100.0};
    ExpectNear(AGAffineTransformApply(t, corner), LGeoPlaceSlateGetGlobalPosInLayer(kSlate, corner, false), "corner");
}

TEST(LGeoPlaceTest, InterpolationTurnsTheShortWay)
{
    LGeoPlace a = kSlate;
    LGeoPlace b = kSlate;
    a.rotation = Degrees(350.0);
    b.rotation = Degrees(10.0);
    // 350 and 10 degrees are 20 apart through 0, so halfway is 0; plain averaging would give 180.
    EXPECT_NEAR(LGeoPlaceInterpolate(a, b, 0.5, true).rotation, 0.0, kEps);
    EXPECT_NEAR(LGeoPlaceInterpolate(b, a, 0.5, true).rotation, 0.0, kEps);
    // A quarter of those 20 degrees past 350 is expected as -5, not as 355: the interpolated
    // rotation is not brought back into one turn.
    EXPECT_NEAR(LGeoPlaceInterpolate(a, b, 0.25, true).rotation, Degrees(-5.0), kEps);
    EXPECT_NEAR(LGeoPlaceInterpolate(b, a, 0.25, true).rotation, Degrees(5.0), kEps);

    // Tolerant comparison unwraps the same way.
    LGeoPlace const tolerance = {{0.5, 0.5}, 0.01, Degrees(25.0), {0.5, 0.5}};
    // The raw angles differ by 340 degrees but the turn between them is 20, under the tolerance of
    // 25. With b at 40 degrees the turn is 50 and the comparison fails.
    EXPECT_TRUE(LGeoPlaceIsAlmostEqual(a, b, tolerance));
    b.rotation = Degrees(40.0);
    EXPECT_FALSE(LGeoPlaceIsAlmostEqual(a, b, tolerance));
}

TEST(LGeoPlaceTest, InterpolationMovesOriginAndAnchorLinearlyAndZoomAsAsked)
{
    LGeoPlace const a = {{0.0, 100.0}, 1.0, 0.0, {10.0, 20.0}};
    LGeoPlace const b = {{100.0, 300.0}, 4.0, 1.0, {30.0, 60.0}};
    LGeoPlace const geometric = LGeoPlaceInterpolate(a, b, 0.5, false);
    // The last argument false steps the zoom by ratio, so halfway from 1 to 4 is the square root
    // of 1 x 4, or 2. With true it is the mean, 2.5.
    EXPECT_NEAR(geometric.zoom, 2.0, kEps);
    ExpectNear(geometric.origin, AGPoint{50.0, 200.0}, "origin");
    ExpectNear(geometric.anchor, AGPoint{20.0, 40.0}, "anchor");
    EXPECT_NEAR(geometric.rotation, 0.5, kEps);
    EXPECT_NEAR(LGeoPlaceInterpolate(a, b, 0.5, true).zoom, 2.5, kEps);
    // At 0 the first place must come back exactly, with no rounding left over from the geometric
    // step.
    EXPECT_EQ(LGeoPlaceInterpolate(a, b, 0.0, false), a);
    EXPECT_NEAR(LGeoPlaceInterpolate(a, b, 1.0, false).zoom, 4.0, kEps);

    // A zoom of 0 cannot be stepped geometrically: it goes linearly, finite.
    LGeoPlace zero = a;
    zero.zoom = 0.0;
    double const z = LGeoPlaceInterpolate(zero, b, 0.5, false).zoom;
    EXPECT_TRUE(std::isfinite(z));
    // The ratio 4 / 0 has no finite value, so the mean (0 + 4) / 2 = 2 is expected although a
    // geometric step was asked for.
    EXPECT_NEAR(z, 2.0, kEps);
}

TEST(LGeoPlaceTest, ZoomsSnapToTheirSteps)
{
    struct Case {
        double zoom;
        int direction;
        double step;
    };
    // Direction 0 takes the nearest step, and 1.25, halfway between 1 and 1.5, goes up. A sign
    // restricts the search to one side: 1.4 with -1 falls to 1 although 1.5 is nearer. The
    // outermost steps hold at the ends, so 9 gives 4, and 0.1 sent downwards still gives 0.25.
    Case const cases[] = {
        {1.2, 0, 1.0},    {1.25, 0, 1.5},   {1.0, +2, 1.5},   {1.0, -2, 0.75}, {0.1, -2, 0.25},
        {9.0, 0, 4.0},    {1.005, -1, 1.0}, {1.0, 0, 1.0},    {1.1, +1, 1.5},  {1.4, -1, 1.0},
        {0.995, +1, 1.0}, {4.0, +2, 4.0},   {0.25, -2, 0.25}, {2.6, 0, 3.0},   {0.0, 0, 0.25},
    };
    for (Case const& c : cases)
        EXPECT_EQ(LGeoPlaceScaleGetConstrained(c.zoom, c.direction), c.step) << c.zoom << " " << c.direction;
}

TEST(LGeoPlaceTest, RotationsNormaliseIntoOneTurn)
{
    struct Case {
        double rotation;
        double normalised;
    };
    // Both ends of the range occur: 0 stays 0 while minus one full turn becomes 2 pi. Code using
    // the result cannot count on it being below 2 pi.
    Case const cases[] = {
        {0.0, 0.0}, {1.0, 1.0}, {kAG2Pi + 1.0, 1.0}, {-1.0, kAG2Pi - 1.0}, {-kAG2Pi, kAG2Pi},
    };
    for (Case const& c : cases)
        EXPECT_NEAR(LGeoPlaceNormalizeRotation(c.rotation), c.normalised, kEps) << c.rotation;
    EXPECT_EQ(LGeoPlaceNormalizeRotation(-kAG2Pi), kAG2Pi) << "exactly 2 pi, not 0";
}

TEST(LGeoPlaceTest, ClampsOfSlatesAndLayer)
{
    // The large y values tell the two clamps apart. The slate's cuts the origin from 200000 to
    // 100000 and keeps the anchor's 150000; the layer's does the reverse.
    LGeoPlace const wild = {{-5.0, 200000.0}, 9.0, -kAG2Pi, {-3.0, 150000.0}};
    LGeoPlace const slate = LGeoPlaceSlateClamp(wild);
    EXPECT_EQ(slate.origin, (AGPoint{0.0, 100000.0}));
    EXPECT_EQ(slate.zoom, 4.0);
    EXPECT_EQ(slate.rotation, kAG2Pi);
    EXPECT_EQ(slate.anchor, (AGPoint{0.0, 150000.0})) << "a slate's anchor has no upper bound";

    LGeoPlace const layer = LGeoPlaceLayerClamp(wild);
    EXPECT_EQ(layer.origin, (AGPoint{0.0, 200000.0})) << "the view's centre has no upper bound";
    EXPECT_EQ(layer.zoom, 4.0);
    EXPECT_EQ(layer.anchor, (AGPoint{0.0, 100000.0}));

    LGeoPlace small = wild;
    small.zoom = 0.01;
    EXPECT_EQ(LGeoPlaceSlateClamp(small).zoom, 0.25);
    EXPECT_EQ(LGeoPlaceLayerClamp(small).zoom, 0.25);
}

TEST(LGeoPlaceTest, LocalPointsAndTheOriginsThatPlaceThem)
{
    // Out of the slate: clamped to its extent [0, 2 x anchor] when asked.
    AGPoint const outside{-50.0, 500.0};
    // The extent here is 200 x 100, so (-50, 500) is pulled to the corner (0, 100).
    ExpectNear(LGeoPlaceSlateGetGlobalPosInLayer(kSlate, outside, true),
               LGeoPlaceSlateGetGlobalPosInLayer(kSlate, AGPoint{0.0, 100.0}, false), "clamped");

    AGPoint const local{30.0, 70.0};
    AGPoint const target{1234.0, 987.0};
    LGeoPlace moved = kSlate;
    // This is the inverse of the position function: given a local point and where it should land,
    // it returns the origin that brings it there under the slate's zoom and rotation. Feeding the
    // origin back checks the pair against each other.
    moved.origin = LGeoPlaceSlateGetOriginInLayer(kSlate, local, target, false);
    ExpectNear(LGeoPlaceSlateGetGlobalPosInLayer(moved, local, false), target, "moved");
}

TEST(LGeoPlaceTest, ResizingKeepsTheAskedEdgeEvenWhenRotated)
{
    AGSize const size{300.0, 40.0};
    struct Case {
        int fixedX;
        int fixedY;
        AGPoint oldKept;  // local point of the old slate
        AGPoint newKept;  // the same place of the resized slate
    };
    // On each axis -1 keeps the low edge, 0 the middle and +1 the high edge. The rows give the
    // kept spot in both local frames: for +1, 0 it goes from x 200 to 300 and from y 50 to 20.
    Case const cases[] = {
        {-1, 0, {0.0, 50.0}, {0.0, 20.0}},       // left edge's middle
        {+1, 0, {200.0, 50.0}, {300.0, 20.0}},   // right edge's middle
        {0, -1, {100.0, 0.0}, {150.0, 0.0}},     // bottom edge's middle
        {0, +1, {100.0, 100.0}, {150.0, 40.0}},  // top edge's middle
        {-1, +1, {0.0, 100.0}, {0.0, 40.0}},     // top-left corner
        {0, 0, {100.0, 50.0}, {150.0, 20.0}},    // centre
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fixedX << " " << c.fixedY);
        LGeoPlace const resized = LGeoPlaceSlateApplySize(kSlate, size, c.fixedX, c.fixedY);
        // The size is in local units, so the anchor is half of 300 x 40 whatever the zoom of 1.5.
        EXPECT_EQ(resized.anchor, (AGPoint{150.0, 20.0}));
        EXPECT_EQ(resized.zoom, kSlate.zoom);
        EXPECT_EQ(resized.rotation, kSlate.rotation);
        ExpectNear(LGeoPlaceSlateGetGlobalPosInLayer(resized, c.newKept, false),
                   LGeoPlaceSlateGetGlobalPosInLayer(kSlate, c.oldKept, false), "kept");
    }
    // A negative width is refused as a whole: the slate comes back as it was, the valid height of
    // 10 included.
    EXPECT_EQ(LGeoPlaceSlateApplySize(kSlate, AGSize{-1.0, 10.0}, -1, -1), kSlate);
}

TEST(LGeoPlaceTest, ZoomingTheLayerKeepsThePivotInPlace)
{
    LGeoPlace const layer = {{400.0, 300.0}, 1.0, Degrees(20.0), {50000.0, 50000.0}};
    AGPoint const pivot{50100.0, 49900.0};
    AGPoint const before = AGAffineTransformApply(LGeoPlaceGetAffineTransform(layer), pivot);
    // The origin, the view's centre, stays put and the anchor moves instead. The pivot lies (100,
    // -100) from the anchor; at twice the zoom that distance must halve, which puts the new anchor
    // at (50050, 49950).
    LGeoPlace const zoomed = LGeoPlaceLayerApplyScale(layer, pivot, 2.0);
    EXPECT_EQ(zoomed.zoom, 2.0);
    EXPECT_EQ(zoomed.origin, layer.origin);
    ExpectNear(AGAffineTransformApply(LGeoPlaceGetAffineTransform(zoomed), pivot), before, "pivot");

    // Clamped to 4: the factor 8 acts as 4.
    EXPECT_EQ(LGeoPlaceLayerApplyScale(layer, pivot, 8.0).zoom, 4.0);

    // A factor that clamps back to the present zoom leaves the place alone.
    LGeoPlace top = layer;
    top.zoom = 4.0;
    EXPECT_EQ(LGeoPlaceLayerApplyScale(top, pivot, 1.5), top);
    EXPECT_EQ(LGeoPlaceLayerApplyScale(layer, pivot, 1.0), layer);
}

TEST(LGeoPlaceTest, LayerConstraints)
{
    LGeoPlace const layer = {{400.0, 300.0}, 1.2, Degrees(50.0), {500.0, 600.0}};
    double const eighth = kRotaMulRound;
    struct Case {
        char const* what;
        LGeoConstraint constraint;
        int direction;
        double zoom;
        double rotation;
    };
    // The first number is the grid, which does not affect the layer. In the other two, 1 snaps to
    // steps and 2 fixes zoom 1 and rotation 0. Both 1.2 and 50 degrees lie between two steps and
    // nearer the lower one, so nearest and down agree.
    Case const cases[] = {
        {"free", {0, 0, 0}, 0, 1.2, Degrees(50.0)},
        {"grid byte alone", {1, 0, 0}, 0, 1.2, Degrees(50.0)},
        {"steps, nearest", {0, 1, 1}, 0, 1.0, 2 * eighth},
        {"steps, up", {0, 1, 1}, +1, 1.5, 3 * eighth},
        {"steps, down", {0, 1, 1}, -1, 1.0, 2 * eighth},
        {"fixed", {0, 2, 2}, 0, 1.0, 0.0},
        {"smallest", {0, 3, 5}, 0, 0.25, 0.0},
    };
    for (Case const& c : cases) {
        LGeoPlace const r = LGeoPlaceLayerGetConstrained(layer, c.constraint, c.direction);
        EXPECT_EQ(r.zoom, c.zoom) << c.what;
        EXPECT_NEAR(r.rotation, c.rotation, kEps) << c.what;
        EXPECT_EQ(r.origin, layer.origin) << c.what;
        EXPECT_EQ(r.anchor, layer.anchor) << c.what;
    }
}

TEST(LGeoPlaceTest, SlatesSnapTheirLeftAndTopEdgesToTheGrid)
{
    GridStep grid(25);
    LGeoPlace const slate = {{512.0, 288.0}, 1.2, Degrees(10.0), {100.0, 40.0}};
    // The edges are measured with the zoom that the constraint leaves, 1 and not 1.2. Snapped at
    // 1.2, the origin's x would become 400 + 120 = 520, and the left edge would then stand at 420,
    // off the grid.
    LGeoPlace const r = LGeoPlaceSlateGetConstrained(slate, LGeoConstraint{1, 1, 1});
    EXPECT_EQ(r.zoom, 1.0);
    EXPECT_NEAR(r.rotation, 0.0, kEps);
    // Left edge 512 - 100 = 412 -> 400; top edge 288 + 40 = 328 -> 325.
    EXPECT_NEAR(r.origin.x - r.anchor.x * r.zoom, 400.0, kEps);
    EXPECT_NEAR(r.origin.y + r.anchor.y * r.zoom, 325.0, kEps);

    // Half a step rounds up.
    LGeoPlace const half = {{112.5, 100.0}, 1.0, 0.0, {100.0, 0.0}};
    // The left edge, 112.5 - 100 = 12.5, is half of 25 and goes up to 25, hence the origin at 125.
    EXPECT_EQ(LGeoPlaceSlateGetConstrained(half, LGeoConstraint{1, 0, 0}).origin.x, 125.0);

    // The step once read is kept while the preference changes.
    GridStep changed(40, false);
    EXPECT_EQ(LGeoPlaceGetGridStep(), 25u);
    EXPECT_EQ(LGeoPlaceSlateGetConstrained(half, LGeoConstraint{1, 0, 0}).origin.x, 125.0);
}

TEST(LGeoPlaceTest, AGridStepOfZeroMeansNoGridAndPlacesStayFinite)
{
    // Rounding to multiples of 0 would divide by 0 and spoil the origin with NaN or infinity, so a
    // step of 0 has to skip the snapping altogether.
    GridStep grid(0);
    LGeoPlace const slate = {{512.3, 288.7}, 1.0, 0.0, {100.0, 40.0}};
    LGeoPlace const r = LGeoPlaceSlateGetConstrained(slate, LGeoConstraint{1, 0, 0});
    EXPECT_EQ(r, slate);
    LGeoPlace const stepped = LGeoPlaceSlateGetConstrained(slate, LGeoConstraint{1, 1, 0});
    EXPECT_TRUE(std::isfinite(stepped.origin.x) && std::isfinite(stepped.origin.y));
    EXPECT_EQ(stepped.origin, slate.origin);
}

TEST(LGeoPlaceTest, AnUnconstrainedSlateIsLeftAlone)
{
    // A step of 25 is in force, so it is the zero grid byte, not the lack of a grid, that keeps
    // the slate where it is.
    GridStep grid(25);
    EXPECT_EQ(LGeoPlaceSlateGetConstrained(kSlate, LGeoConstraint{0, 0, 0}), kSlate);
}

TEST(LGeoPlaceTest, ASlateFittedToTheViewSpansItsWidthUnderItsTop)
{
    LGeoPlace const layer = {{400.0, 300.0}, 1.0, 0.0, {5000.0, 7000.0}};
    AGSize const view{800.0, 600.0};
    for (bool larger : {false, true}) {
        SCOPED_TRACE(larger);
        LGeoPlace const fit = LGeoPlaceSlateGetConstrainedToFit(kSlate, layer, view, larger);
        // Asking for the larger fit raises the zoom to 1.5. To span the same 800 the slate must
        // then be narrower in local units: 800 / 1.5 is about 533.3, against 800 at zoom 1.
        double const d = larger ? 1.5 : 1.0;
        EXPECT_EQ(fit.zoom, d);
        EXPECT_EQ(fit.rotation, 0.0);
        EXPECT_EQ(fit.anchor.y, kSlate.anchor.y);
        // Seen through the layer: from the view's left to its right, top on top.
        AGAffineTransform const toView =
            AGAffineTransformConcat(LGeoPlaceGetAffineTransform(fit), LGeoPlaceGetAffineTransform(layer));
        // Twice the anchor is the slate's extent and y grows upwards, so y = 100 is its top edge,
        // which must meet the view's top at 600.
        ExpectNear(AGAffineTransformApply(toView, AGPoint{0.0, 2.0 * fit.anchor.y}), AGPoint{0.0, 600.0}, "top left");
        ExpectNear(AGAffineTransformApply(toView, AGPoint{2.0 * fit.anchor.x, 2.0 * fit.anchor.y}),
                   AGPoint{800.0, 600.0}, "top right");
    }
}

}  // namespace
