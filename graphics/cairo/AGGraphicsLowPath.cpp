// The path queries that walk the elements: the tight bounding box and the
// outline hit test.

#include "graphics/cairo/AGGraphicsLow.h"

#include "graphics/cairo/AGPath.h"
#include "graphics/geometry/AGAffineTransform.h"
#include "graphics/geometry/AGBezier.h"
#include "graphics/geometry/AGGeometry.h"

#include <algorithm>

namespace {

// The running extremes start at the single-precision 1e30, as wide as any
// coordinate a path is drawn with.
constexpr double kFar = double(1e30f);
// Each curve is tested as this many chords.
constexpr int kChords = 8;

// Follows the elements with a current point and the sub-path's start, and
// hands every straight piece of the outline to the finder.
class _LowCGPathFinder
{
public:
    // The target must already be mapped through t, and limit is a squared distance. The path's own
    // points are mapped later, piece by piece.
    _LowCGPathFinder(AGPoint target, double limit, AGAffineTransform const& t) : fTarget(target), fLimit(limit), fT(t)
    {}

    // Each case moves fCurrent only after its pieces are measured, because the curve lambdas read
    // fCurrent as the curve's start. A move measures nothing, so the gap between two sub-paths is
    // never hit.
    void Walk(AGNativePath const& path)
    {
        path.ForEach([this](AGNativePath::Element element, AGPoint const* q) {
            switch (element) {
            case AGNativePath::kMove:
                fStart = fCurrent = q[0];
                break;
            case AGNativePath::kLine:
                SignalSegment(fCurrent, q[0]);
                fCurrent = q[0];
                break;
            case AGNativePath::kQuad:
                Chords([&](double u) { return AGBezierQuadGetPoint(fCurrent, q[0], q[1], u); });
                fCurrent = q[1];
                break;
            case AGNativePath::kCubic:
                Chords([&](double u) { return AGBezierCubicGetPoint(fCurrent, q[0], q[1], q[2], u); });
                fCurrent = q[2];
                break;
            case AGNativePath::kClose:
                SignalSegment(fCurrent, fStart);
                fCurrent = fStart;
                break;
            }
        });
    }

    // A distance equal to the limit counts as a hit. A path of moves alone measures no piece,
    // leaving fBest at kFar.
    bool Found() const { return fBest <= fLimit; }

private:
    // Samples the curve in path coordinates at u = 1/8, 2/8 and so on. The last step is exactly 1,
    // so the final chord reaches the curve's end and joins the next element without a gap.
    template <class PointAt>
    void Chords(PointAt pointAt)
    {
        AGPoint from = fCurrent;
        for (int i = 1; i <= kChords; ++i) {
            AGPoint const to = pointAt(double(i) / kChords);
            SignalSegment(from, to);
            from = to;
        }
    }

    // Once a piece is near enough the rest is not measured.
    void SignalSegment(AGPoint a, AGPoint b)
    {
        if (!(fBest > fLimit))
            return;
        double const d2 =
            AGGeometry::GetDistanceToSegment2(fTarget, AGAffineTransformApply(fT, a), AGAffineTransformApply(fT, b));
        // std::min keeps its first argument when the second is NaN, so a piece with an unusable
        // distance leaves the best one alone.
        fBest = std::min(fBest, d2);
    }

    AGPoint fTarget;
    double fLimit;
    AGAffineTransform fT;
    // The smallest squared distance so far, compared with fLimit without taking a root.
    double fBest = kFar;
    AGPoint fCurrent = kAGNullPoint;
    AGPoint fStart = kAGNullPoint;
};

}  // namespace

// Works in the path's own coordinates and adds the origin to the result. An empty path gives a box
// of no size at the origin.
AGRect AGGraphicsLow::AGPathGetBoundingBox(AGPath const& path, bool tight)
{
    AGPoint const o = path.Origin();
    AGNativePath const& native = path.NativePath();
    if (native.IsEmpty())
        return AGRect{o.x, o.y, o.x, o.y};
    // The loose box also covers control points, so it can exceed the curve. For a quadratic from
    // (0, 0) by (5, 10) to (10, 0) it is 10 high, while the tight one is 5.
    if (!tight) {
        AGRect const box = native.GetBoundingBox();
        return AGRect{box.x1 + o.x, box.y1 + o.y, box.x2 + o.x, box.y2 + o.y};
    }
    // The box starts inside out, so the first included point sets all four sides.
    AGPoint lo = {kFar, kFar}, hi = {-kFar, -kFar};
    auto include = [&](AGPoint p) {
        lo = AGPoint{std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = AGPoint{std::max(hi.x, p.x), std::max(hi.y, p.y)};
    };
    AGPoint current = kAGNullPoint, start = kAGNullPoint;
    native.ForEach([&](AGNativePath::Element element, AGPoint const* q) {
        AGPoint curveMin, curveMax;
        switch (element) {
        case AGNativePath::kMove:
            include(q[0]);
            current = start = q[0];
            break;
        case AGNativePath::kLine:
            include(q[0]);
            current = q[0];
            break;
        case AGNativePath::kQuad:
            // Only the two corners filled in here enter the box; the curve's end point is not
            // included separately.
            AGBezierQuadGetMinimax(current, q[0], q[1], &curveMin, &curveMax);
            include(curveMin);
            include(curveMax);
            current = q[1];
            break;
        case AGNativePath::kCubic:
            AGBezierCubicGetMinimax(current, q[0], q[1], q[2], &curveMin, &curveMax);
            include(curveMin);
            include(curveMax);
            current = q[2];
            break;
        case AGNativePath::kClose:
            // No point to include, as the start came in with its move, but a curve that follows
            // without a new move begins here.
            current = start;
            break;
        }
    });
    return AGRect{lo.x + o.x, lo.y + o.y, hi.x + o.x, hi.y + o.y};
}

// Both p and the outline go through t, so the tolerance applies to distances after the transform.
// If t doubles lengths and the tolerance is 3, a point 1 unit from a line measures 4 against a
// limit of 9 and hits; at 2 units it measures 16 and misses.
bool AGGraphicsLow::AGPathIsPointOnPath(AGPath const& path, AGPoint const& p, double tolerance,
                                        AGAffineTransform const& t)
{
    AGNativePath const& native = path.NativePath();
    if (native.IsEmpty())
        return false;
    AGPoint const o = path.Origin();
    AGPoint const target = AGAffineTransformApply(t, AGPoint{p.x - o.x, p.y - o.y});
    // A zero, negative or NaN tolerance becomes 0, which leaves only points exactly on the
    // measured pieces.
    double const limit = tolerance > 0.0 ? tolerance * tolerance : 0.0;
    _LowCGPathFinder finder(target, limit, t);
    finder.Walk(native);
    return finder.Found();
}
