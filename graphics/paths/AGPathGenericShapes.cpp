// Arcs, rounded corners, rounded rectangles, ellipses and splines, all added
// as cubic curves.

#include "graphics/paths/AGPathGeneric.h"

#include "graphics/geometry/AGAngle.h"
#include "graphics/paths/AGPathGenericLow.h"

#include <algorithm>
#include <cmath>

namespace {

// A sweep of up to about 1.01 quarter turns stays one piece.
constexpr double kQuarterSlack = 0.01;
// Corners straighter or sharper than this (1 degree) get no arc.
constexpr double kCornerEpsilon = kAGPi / 180.0;
// Roundness at or below which a rounded rectangle is a plain one.
constexpr double kMinRoundness = 0.02;
// Tension at or below which a spline is made of lines.
constexpr double kMinTension = 0.05;

// Without `normalize` an inverted rectangle stays inverted, and its negative sizes reach the
// callers' radius computations.
AGRect Sorted(AGRect const& r, bool normalize)
{
    if (!normalize)
        return r;
    return AGRect{std::min(r.x1, r.x2), std::min(r.y1, r.y2), std::max(r.x1, r.x2), std::max(r.y1, r.y2)};
}

}  // namespace

// Splits the sweep into equal pieces and gives each one cubic whose controls lie on the tangents
// at its two ends. On refused input the output is left empty, which callers use as the sign to add
// nothing.
void AGPathGenericLow::ComputeCubicBeziersForArc(AGPointArray* out, bool* outFullTurn, AGPoint centre, AGSize radii,
                                                 double startAngle, double sweep)
{
    out->Clear();
    if (outFullTurn != nullptr)
        *outFullTurn = false;
    // Not-a-number sizes and angles fail these tests too.
    if (!(radii.width > 0.0) || !(radii.height > 0.0) || !(sweep != 0.0) || std::isnan(sweep) ||
        !std::isfinite(startAngle))
        return;
    // The cut also brings an infinite sweep down to one turn before the pieces are counted.
    if (sweep >= kAG2Pi || sweep <= -kAG2Pi) {
        sweep = sweep > 0.0 ? kAG2Pi : -kAG2Pi;
        if (outFullTurn != nullptr)
            *outFullTurn = true;
    }
    // A full turn gives ceil(4 - 0.01) = 4 pieces, and the slack keeps rounding from making a
    // fifth. A tiny sweep would round to 0 pieces, hence the minimum of 1, which also protects the
    // division below.
    unsigned int const pieces =
        static_cast<unsigned int>(std::max(1.0, std::ceil(std::fabs(sweep) / (kAGPi / 2.0) - kQuarterSlack)));
    double const delta = sweep / pieces;
    double const tanHalf = std::tan(delta / 2.0);
    // Length of the control arms as a share of the radius: for a quarter turn, (sqrt(7) - 1) / 3,
    // about 0.549. A negative sweep makes it negative, which turns the arms round for a clockwise
    // arc.
    double const k = std::sin(delta) * (std::sqrt(4.0 + 3.0 * tanHalf * tanHalf) - 1.0) / 3.0;
    double const rx = radii.width;
    double const ry = radii.height;

    out->Reserve(3 * pieces + 1);
    double a0 = startAngle;
    for (unsigned int i = 0; i < pieces; ++i) {
        double const a1 = a0 + delta;
        double const c0 = std::cos(a0), s0 = std::sin(a0);
        double const c1 = std::cos(a1), s1 = std::sin(a1);
        // Each piece pushes its start and two controls; its end is the start pushed by the next
        // piece, or the point pushed after the loop. A quarter turn gives 4 points, a full turn
        // 13.
        out->Push(AGPoint{centre.x + rx * c0, centre.y + ry * s0});
        out->Push(AGPoint{centre.x + rx * (c0 - k * s0), centre.y + ry * (s0 + k * c0)});
        out->Push(AGPoint{centre.x + rx * (c1 + k * s1), centre.y + ry * (s1 - k * c1)});
        a0 = a1;
    }
    out->Push(AGPoint{centre.x + rx * std::cos(a0), centre.y + ry * std::sin(a0)});
}

// For neighbours (0, 0) and (6, 3) around (3, 0) and a tension of 0.5, the leaving control is (4,
// 0.5) and the reaching one (2, -0.5). They mirror each other across the point, which makes the
// joint smooth. Needs a count of at least 1 and i below it.
AGPoint AGPathGenericLow::LowComputeOneSplinePoint(AGPoint const* points, unsigned int count, unsigned int i,
                                                   double tension, bool closed, double sign)
{
    unsigned int const m = count - 1;
    // Wraps round for i = 0, but is replaced below before it is used. At the ends of an open
    // spline the point stands in for its missing neighbour.
    unsigned int previous = i - 1;
    unsigned int next = i + 1;
    if (i == 0)
        previous = closed ? m : 0;
    if (i == m)
        next = closed ? 0 : m;
    double const f = sign * tension / 3.0;
    return AGPoint{points[i].x + (points[next].x - points[previous].x) * f,
                   points[i].y + (points[next].y - points[previous].y) * f};
}

void AGPathGenericLow::ComputeCubicBeziersForSpline(AGPointArray* out, AGPoint const* points, unsigned int count,
                                                    double tension, bool closed)
{
    out->Clear();
    if (points == nullptr || count < 2)
        return;
    // Three points give 2 curves and 7 output points when open, 3 curves and 10 points when
    // closed.
    unsigned int const curves = closed ? count : count - 1;
    out->Reserve(1 + 3 * curves);
    out->Push(points[0]);
    for (unsigned int j = 0; j < curves; ++j) {
        unsigned int const k = (j + 1) % count;
        out->Push(LowComputeOneSplinePoint(points, count, j, tension, closed, 1.0));
        out->Push(LowComputeOneSplinePoint(points, count, k, tension, closed, -1.0));
        out->Push(points[k]);
    }
}

void AGPathGeneric::AddSplineCurves(AGPoint const* points, unsigned int count, double tension, bool close)
{
    if (points == nullptr || count < 2)
        return;
    // Written as a negation so that a not-a-number tension gives lines too.
    if (!(tension > kMinTension)) {
        AddLines(points, count, close);
        return;
    }
    AGPointArray curve;
    AGPathGenericLow::ComputeCubicBeziersForSpline(&curve, points, count, tension, close);
    // The join adds curve[0], so the curve elements are taken from index 1; starting at 0 would
    // shift every control and end by one.
    JoinFirstPoint(curve[0]);
    LowStackElements(kAGPathCubicBezier, curve.Data(), curve.Count(), 1, -1);
    if (close)
        CloseSubPath();
}

void AGPathGeneric::AddSplineCurves(AGPointArray const& points, double tension, bool close)
{
    AddSplineCurves(AGArrayData(points), points.Count(), tension, close);
}

void AGPathGeneric::AddArc(AGPoint centre, AGSize radii, double startAngle, double sweep)
{
    AGPointArray curve;
    bool fullTurn = false;
    AGPathGenericLow::ComputeCubicBeziersForArc(&curve, &fullTurn, centre, radii, startAngle, sweep);
    // Refused sizes or angles leave no curve, and the path is then untouched, without even a
    // joining line.
    if (curve.Count() < 2)
        return;
    JoinFirstPoint(curve[0]);
    LowStackElements(kAGPathCubicBezier, curve.Data(), curve.Count(), 1, -1);
    if (fullTurn)
        CloseSubPath();
}

void AGPathGeneric::AddArc(AGPoint centre, double radius, double startAngle, double sweep)
{
    AddArc(centre, AGSize{radius, radius}, startAngle, sweep);
}

void AGPathGeneric::AddArc(AGRect const& rect, double startAngle, double sweep)
{
    AGPoint const centre = {(rect.x1 + rect.x2) / 2.0, (rect.y1 + rect.y2) / 2.0};
    AddArc(centre, AGSize{(rect.x2 - rect.x1) / 2.0, (rect.y2 - rect.y1) / 2.0}, startAngle, sweep);
}

// Finds the centre of the circle touching both sides of the corner on their bisector, then lets
// the centre form of AddArc draw the line to the first touching point and the arc. From (10, 0)
// round (0, 0) towards (0, 10) with radius 2, the centre is (2, 2) and the arc runs from (2, 0) to
// (0, 2).
void AGPathGeneric::AddArc(AGPoint corner, AGPoint end, double radius)
{
    if (!(radius > 0.0) || IsEmpty()) {
        AddLine(corner);
        return;
    }
    AGPoint const p0 = fPoints.Last();
    double const inX = p0.x - corner.x, inY = p0.y - corner.y;
    double const outX = end.x - corner.x, outY = end.y - corner.y;
    // Without a direction on either side there is no corner to round.
    if ((inX == 0.0 && inY == 0.0) || (outX == 0.0 && outY == 0.0)) {
        AddLine(corner);
        return;
    }
    double const theta1 = AGAngleOfVector(inX, inY);
    double const theta2 = AGAngleOfVector(outX, outY);
    double const delta = theta2 - theta1;
    double const eps = kCornerEpsilon;
    double const beta = (theta1 + theta2) / 2.0;
    // Infinite when both directions are equal, but such a corner falls to the last branch, which
    // does not read it.
    double const distance = std::fabs(radius / std::sin(delta / 2.0));
    AGPoint const offset = {distance * std::cos(beta), distance * std::sin(beta)};

    AGPoint centre;
    double start = 0.0;
    double sweep = 0.0;
    if (delta > eps - kAG2Pi && delta < -kAGPi - eps) {
        // With the angles more than half a turn apart, their mean points away from the inside of
        // the corner, so the offset is subtracted. For 350 and 10 degrees the mean is 180 while
        // the bisector lies at 0.
        centre = AGPoint{corner.x - offset.x, corner.y - offset.y};
        start = theta1 - kAGPi / 2.0;
        sweep = delta + kAGPi;
    } else if (delta > eps - kAGPi && delta < -eps) {
        // The end direction lies clockwise of the start direction, so the arc turns
        // counter-clockwise, by half a turn less the corner's angle. The next branch is its mirror
        // image.
        centre = AGPoint{corner.x + offset.x, corner.y + offset.y};
        start = theta1 + kAGPi / 2.0;
        sweep = delta + kAGPi;
    } else if (delta > eps && delta < kAGPi - eps) {
        centre = AGPoint{corner.x + offset.x, corner.y + offset.y};
        start = theta1 - kAGPi / 2.0;
        sweep = delta - kAGPi;
    } else if (delta > kAGPi + eps && delta < kAG2Pi - eps) {
        centre = AGPoint{corner.x - offset.x, corner.y - offset.y};
        start = theta1 + kAGPi / 2.0;
        sweep = delta - kAGPi;
    } else {
        // Straight on, or turning back.
        AddLine(corner);
        return;
    }
    AddArc(centre, AGSize{radius, radius}, start, sweep);
}

void AGPathGeneric::AddRoundedRect(AGRect const& rect, double roundness, bool normalize)
{
    if (!(roundness > kMinRoundness)) {
        AddRect(rect, normalize);
        return;
    }
    AGRect const r = Sorted(rect, normalize);
    // A 100 by 40 rectangle with roundness 0.5 gets a radius of 40 * 0.5 / 2 = 10; roundness 1
    // gives 20, which makes the short sides half circles.
    double const radius = std::min(r.x2 - r.x1, r.y2 - r.y1) * std::min(roundness, 1.0) / 2.0;
    AGSize const radii = {radius, radius};
    // The order of the four corners matters: each arc is joined by a line from the end of the one
    // before, and these lines are the straight sides. On an empty path the close draws the last
    // side, at x1.
    AddArc(AGPoint{r.x1 + radius, r.y1 + radius}, radii, kAGPi, kAGPi / 2.0);
    AddArc(AGPoint{r.x2 - radius, r.y1 + radius}, radii, 3.0 * kAGPi / 2.0, kAGPi / 2.0);
    AddArc(AGPoint{r.x2 - radius, r.y2 - radius}, radii, 0.0, kAGPi / 2.0);
    AddArc(AGPoint{r.x1 + radius, r.y2 - radius}, radii, kAGPi / 2.0, kAGPi / 2.0);
    CloseSubPath();
}

void AGPathGeneric::AddEllipseInRect(AGRect const& rect, bool normalize)
{
    AGRect const r = Sorted(rect, normalize);
    AGPointArray curve;
    AGPathGenericLow::ComputeCubicBeziersForArc(&curve, nullptr, AGPoint{(r.x1 + r.x2) / 2.0, (r.y1 + r.y2) / 2.0},
                                                AGSize{(r.x2 - r.x1) / 2.0, (r.y2 - r.y1) / 2.0}, 0.0, kAG2Pi);
    if (curve.IsEmpty())
        return;
    // Starts with a move where AddArc would join, so the ellipse is a sub-path of its own,
    // beginning at the middle of the x2 side. A rectangle without width or height has returned
    // above, before any move is added.
    LowStackElement(kAGPathMove, curve[0]);
    LowStackElements(kAGPathCubicBezier, curve.Data(), curve.Count(), 1, -1);
    CloseSubPath();
}
