/*
 * Stores a path as two parallel lists, one of element tags and one of points, and walks them in
 * step: each tag takes as many points as PointCount gives it. Rectangles, ellipses, arcs and
 * transformed copies are broken down into the basic move, line, curve and close calls, which
 * extend the lists and keep the current point and sub-path start up to date. Containment flattens
 * the curves into chords and counts edge crossings, while the bounding box looks at the stored
 * points alone.
 */
#include "graphics/cairo/AGNativePath.h"

#include "graphics/geometry/AGAffineTransform.h"
#include "graphics/geometry/AGAngle.h"
#include "graphics/geometry/AGBezier.h"

#include <algorithm>
#include <cmath>

namespace {

// The adaptive flattening's finest step: curves within 1/32 of a unit.
constexpr double kContainsPrecision = 16.0;
// An arc of up to about 1.01 quarter turns is one cubic piece.
constexpr double kQuarterSlack = 0.01;

}  // namespace

// This is the stride for every walk over fPoints, so it has to match the number of points each
// builder pushes. A wrong count would shift the points of all later elements.
unsigned int AGNativePath::PointCount(Element element)
{
    switch (element) {
    case kMove:
    case kLine:
        return 1;
    case kQuad:
        return 2;
    case kCubic:
        return 3;
    case kClose:
        break;
    }
    return 0;
}

void AGNativePath::MoveTo(AGPoint p)
{
    // A move right after a move only changes where the sub-path starts.
    if (!fElements.empty() && fElements.back() == kMove) {
        // The last point belongs to that trailing move, so overwriting it keeps both lists in
        // step.
        fPoints.back() = p;
    } else {
        fElements.push_back(kMove);
        fPoints.push_back(p);
    }
    fCurrent = fStart = p;
    // Stays set after a Close as well; only Clear resets it.
    fHasCurrent = true;
}

// A LineTo on an empty path thus stores a move and a line to the same point, and a curve starts at
// its first control point.
void AGNativePath::EnsureStarted(AGPoint p)
{
    if (!fHasCurrent)
        MoveTo(p);
}

void AGNativePath::LineTo(AGPoint p)
{
    EnsureStarted(p);
    fElements.push_back(kLine);
    fPoints.push_back(p);
    fCurrent = p;
}

void AGNativePath::QuadTo(AGPoint control, AGPoint end)
{
    EnsureStarted(control);
    fElements.push_back(kQuad);
    fPoints.push_back(control);
    fPoints.push_back(end);
    fCurrent = end;
}

void AGNativePath::CubicTo(AGPoint control1, AGPoint control2, AGPoint end)
{
    EnsureStarted(control1);
    fElements.push_back(kCubic);
    fPoints.push_back(control1);
    fPoints.push_back(control2);
    fPoints.push_back(end);
    fCurrent = end;
}

void AGNativePath::Close()
{
    if (!fHasCurrent)
        return;
    // No move is stored after the close. Elements that follow start from fStart, which is why
    // walkers reset their own current point when they meet a close.
    fElements.push_back(kClose);
    fCurrent = fStart;
}

void AGNativePath::JoinTo(AGPoint p)
{
    if (!fHasCurrent)
        MoveTo(p);
    else if (fCurrent != p)
        LineTo(p);
}

// The caller must already have put the current point at the start angle, since CubicTo takes it as
// the first piece's beginning. Negative sweeps need no special case: delta and k turn negative
// together and reverse the tangents.
void AGNativePath::AppendArcPieces(AGPoint centre, AGSize radii, double start, double sweep)
{
    sweep = std::clamp(sweep, -kAG2Pi, kAG2Pi);
    // The slack keeps rounding from adding a sliver: a sweep of 90.5 degrees gives ceil(1.0056 -
    // 0.01) = 1 piece, one of 180 gives 2. For tiny sweeps the ceiling is 0, and the max avoids
    // dividing by it.
    int const pieces = std::max(1, int(std::ceil(std::fabs(sweep) / (kAGPi / 2.0) - kQuarterSlack)));
    double const delta = sweep / pieces;
    // The control distance that puts the middle of each piece on the circle.
    double const k = 4.0 / 3.0 * std::tan(delta / 4.0);
    auto at = [&](double x, double y) { return AGPoint{centre.x + radii.width * x, centre.y + radii.height * y}; };
    for (int i = 0; i < pieces; ++i) {
        double const a0 = start + delta * i;
        // The last piece takes its end straight from start + sweep, so stepping errors do not
        // reach the arc's end.
        double const a1 = i + 1 == pieces ? start + sweep : start + delta * (i + 1);
        double const c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
        // On the unit circle the tangent at angle a is (-sin a, cos a). The controls lie k along
        // it, forward from the start and back from the end, and at() then stretches them to the
        // ellipse.
        CubicTo(at(c0 - k * s0, s0 + k * c0), at(c1 + k * s1, s1 - k * c1), at(c1, s1));
    }
}

void AGNativePath::AddArc(AGPoint centre, AGSize radii, double start, double sweep)
{
    double const rx = radii.width, ry = radii.height;
    // Tested before the join, so a bad value leaves the path exactly as it was.
    if (!std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(rx) || !std::isfinite(ry) ||
        !std::isfinite(start) || !std::isfinite(sweep))
        return;
    JoinTo(AGPoint{centre.x + rx * std::cos(start), centre.y + ry * std::sin(start)});
    // The join has already been made, so a zero sweep still draws the line to the start point.
    if (sweep == 0.0)
        return;
    if (rx == 0.0 || ry == 0.0) {
        // Clamped as in AppendArcPieces, so a flattened arc ends at the same angle as a full one.
        double const end = start + std::clamp(sweep, -kAG2Pi, kAG2Pi);
        LineTo(AGPoint{centre.x + rx * std::cos(end), centre.y + ry * std::sin(end)});
        return;
    }
    AppendArcPieces(centre, radii, start, sweep);
}

void AGNativePath::AddEllipseInRect(AGCoord x, AGCoord y, AGCoord width, AGCoord height)
{
    AGSize const radii = {width / 2.0, height / 2.0};
    AGPoint const centre = {x + radii.width, y + radii.height};
    if (!std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(radii.width) ||
        !std::isfinite(radii.height))
        return;
    // This is the point at angle 0, where the arc pieces begin. The sine of a full turn is not
    // exactly 0 in floating point, so Close is what brings the current point back precisely.
    MoveTo(AGPoint{centre.x + radii.width, centre.y});
    AppendArcPieces(centre, radii, 0.0, kAG2Pi);
    Close();
}

// Finds the circle's centre on the bisector of the corner at p1, then adds a line to the first
// tangent point and an arc to the second. From (0, 0) with p1 (10, 0), p2 (10, 10) and radius 2,
// theta is a quarter turn, the tangent points are (8, 0) and (10, 2), the centre is (8, 2) and the
// sweep is +pi/2.
void AGNativePath::AddArcToPoint(AGPoint p1, AGPoint p2, double radius)
{
    if (!fHasCurrent) {
        MoveTo(p1);
        return;
    }
    AGPoint const p0 = fCurrent;
    double const ax = p0.x - p1.x, ay = p0.y - p1.y;  // back along the first line
    double const bx = p2.x - p1.x, by = p2.y - p1.y;  // on along the second
    double const la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    // Divided by la * lb this is the sine of the corner angle, so the test below does not depend
    // on the lines' lengths. The negated comparisons also catch NaN.
    double const cross = ax * by - ay * bx;
    // Straight on or turning back: no corner to round.
    if (!(radius > 0.0) || !(la > 0.0) || !(lb > 0.0) || !(std::fabs(cross) > 1e-12 * la * lb) ||
        !std::isfinite(radius)) {
        LineTo(p1);
        return;
    }
    double const ux = ax / la, uy = ay / la, vx = bx / lb, vy = by / lb;
    // theta: the angle between the two lines at p1, in (0, pi).
    double const theta = std::atan2(std::fabs(ux * vy - uy * vx), ux * vx + uy * vy);
    // Not limited to the lines' lengths: with radius 20 in the example above, the first tangent
    // point is (-10, 0), behind the start.
    double const tangent = radius / std::tan(theta / 2.0);
    double const toCentre = radius / std::sin(theta / 2.0);
    // The sum of the two unit vectors points along the bisector. It cannot vanish, as opposite
    // directions were turned away above.
    double const wx = ux + vx, wy = uy + vy;
    double const lw = std::hypot(wx, wy);
    AGPoint const centre = {p1.x + wx / lw * toCentre, p1.y + wy / lw * toCentre};
    AGPoint const t1 = {p1.x + ux * tangent, p1.y + uy * tangent};
    AGPoint const t2 = {p1.x + vx * tangent, p1.y + vy * tangent};
    double const a1 = std::atan2(t1.y - centre.y, t1.x - centre.x);
    // A left turn (counter-clockwise) when the way back lies clockwise of the
    // way on.
    double const sweep = (cross < 0.0 ? 1.0 : -1.0) * (kAGPi - theta);
    JoinTo(t1);
    AddArc(centre, AGSize{radius, radius}, a1, sweep);
    // The arc ends on the tangent point, up to rounding: end exactly there.
    if (!fPoints.empty() && fElements.back() == kCubic)
        fPoints.back() = fCurrent = t2;
}

// Signs are kept: one negative dimension reverses the direction of travel, which matters for
// non-zero winding when paths overlap.
void AGNativePath::AddRect(AGCoord x, AGCoord y, AGCoord width, AGCoord height)
{
    MoveTo({x, y});
    LineTo({x + width, y});
    LineTo({x + width, y + height});
    LineTo({x, y + height});
    Close();
}

// Replays the elements through the builders instead of joining the lists. This keeps fCurrent and
// fStart right and lets a leading move replace a trailing one here.
void AGNativePath::AppendTransformed(AGNativePath const& other, AGAffineTransform const& t)
{
    // The other path may be this one: walk a copy of its lists.
    std::vector<Element> const elements = other.fElements;
    std::vector<AGPoint> const points = other.fPoints;
    size_t at = 0;
    for (Element element : elements) {
        AGPoint p[3];
        unsigned int n = PointCount(element);
        for (unsigned int i = 0; i < n; ++i)
            p[i] = AGAffineTransformApply(t, points[at + i]);
        at += n;
        switch (element) {
        case kMove:
            MoveTo(p[0]);
            break;
        case kLine:
            LineTo(p[0]);
            break;
        case kQuad:
            QuadTo(p[0], p[1]);
            break;
        case kCubic:
            CubicTo(p[0], p[1], p[2]);
            break;
        case kClose:
            Close();
            break;
        }
    }
}

AGNativePath AGNativePath::CopyTransformed(AGAffineTransform const& t) const
{
    AGNativePath copy;
    copy.AppendTransformed(*this, t);
    return copy;
}

void AGNativePath::Clear()
{
    fElements.clear();
    fPoints.clear();
    fCurrent = fStart = kAGNullPoint;
    fHasCurrent = false;
}

void AGNativePath::Apply(void* info, Applier applier) const
{
    if (applier == nullptr)
        return;
    // The points are handed out as pointers into fPoints, so the applier must not add to this path
    // during the walk.
    ForEach([&](Element element, AGPoint const* points) { applier(info, element, points); });
}

// Counts the edges crossed on the way left from p, upward and downward ones apart. In a square
// from (0, 0) to (10, 10), the point (0, 5) meets only the left edge and is inside; (10, 5) meets
// both sides, one up and one down, and is outside under either rule.
bool AGNativePath::ContainsPoint(AGPoint p, bool evenOdd) const
{
    int up = 0, down = 0;
    // Counts the edge c -> d when it crosses the horizontal through p at or
    // left of p, its y range taken half-open.
    auto edge = [&](AGPoint c, AGPoint d) {
        // With half-open ranges a vertex shared by two rising edges counts once. Horizontal edges
        // never pass, so the division below cannot be by zero.
        if (!((c.y <= p.y && p.y < d.y) || (d.y <= p.y && p.y < c.y)))
            return;
        double const x = c.x + (p.y - c.y) * (d.x - c.x) / (d.y - c.y);
        if (x <= p.x)
            (c.y < d.y ? up : down) += 1;
    };
    AGPointArray chords;
    AGPoint start = kAGNullPoint, current = kAGNullPoint;
    // Leaves current on the last chord point and empties the list, so the next curve does not
    // count these chords again.
    auto chordsTo = [&]() {
        for (AGPoint const& q : chords) {
            edge(current, q);
            current = q;
        }
        chords.Clear();
    };
    ForEach([&](Element element, AGPoint const* q) {
        switch (element) {
        case kMove:
            // Closes the sub-path before this one, as filling does. For the first move, or after a
            // close, both points are equal and nothing is counted.
            edge(current, start);
            start = current = q[0];
            break;
        case kLine:
            edge(current, q[0]);
            current = q[0];
            break;
        case kQuad:
            AGBezierQuadAppendResampledAdaptive(&chords, current, q[0], q[1], kContainsPrecision, false);
            chordsTo();
            break;
        case kCubic:
            AGBezierCubicAppendResampledAdaptive(&chords, current, q[0], q[1], q[2], kContainsPrecision, false);
            chordsTo();
            break;
        case kClose:
            edge(current, start);
            current = start;
            break;
        }
    });
    // The last sub-path has no move after it to close it.
    edge(current, start);
    // Inside two nested loops of the same direction the counts are 2 and 0: even-odd says outside,
    // non-zero says inside.
    return evenOdd ? ((up + down) % 2) != 0 : up != down;
}

AGRect AGNativePath::GetBoundingBox() const
{
    if (fPoints.empty())
        return kAGNullRect;
    // Seeded from a real point, so a path far from zero does not get a box stretched to the
    // origin.
    AGRect box = {fPoints[0].x, fPoints[0].y, fPoints[0].x, fPoints[0].y};
    for (AGPoint const& p : fPoints) {
        box.x1 = std::min(box.x1, p.x);
        box.y1 = std::min(box.y1, p.y);
        box.x2 = std::max(box.x2, p.x);
        box.y2 = std::max(box.y2, p.y);
    }
    return box;
}
