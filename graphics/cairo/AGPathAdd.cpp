// Adding elements to a path. Every point is stored relative to the origin,
// which the first point given to an empty path sets (unless it was set).

#include "graphics/cairo/AGPath.h"

#include "graphics/geometry/AGAffineTransform.h"
#include "graphics/geometry/AGAngle.h"
#include "graphics/paths/AGPathGenericLow.h"

#include <algorithm>
#include <cmath>

namespace {

// Roundness at or below which a rounded rectangle is a plain one.
constexpr double kMinRoundness = 0.02;
// Tension at or below which a spline is a polyline.
constexpr double kMinTension = 0.05;

}  // namespace

// On a path without an origin this returns (0, 0): a first point (1000, 500) becomes the origin,
// and a following (1010, 500) is then stored as (10, 0).
AGPoint AGPath::Local(AGPoint const& p)
{
    UpdateOrigin(p);
    return ToLocal(p);
}

void AGPath::UpdateOrigin(AGPoint const& p)
{
    // An origin once set must stay, because the points already stored are relative to it;
    // replacing it alone would move the whole shape.
    if (HasOrigin())
        return;
    fOrigin = p;
    fFlags |= kFlagOriginSet;
}

// Leaves the cached bounds alone, so a caller has to finish with Changed().
void AGPath::ReachFirst(AGPoint const& p)
{
    AGPoint const first = Local(p);
    if (fNative.IsEmpty())
        fNative.MoveTo(first);
    else
        fNative.LineTo(first);
}

void AGPath::StartSubPath(AGPoint const& p)
{
    fNative.MoveTo(Local(p));
    Changed();
}

void AGPath::CloseSubPath()
{
    fNative.Close();
    Changed();
}

void AGPath::AddLine(AGPoint const& p)
{
    fNative.LineTo(Local(p));
    Changed();
}

void AGPath::AddQuadBezier(AGPoint const& control, AGPoint const& end)
{
    // The end point, not the control, becomes a missing origin. This has to happen before the call
    // below, since both arguments are computed from the origin.
    UpdateOrigin(end);
    fNative.QuadTo(ToLocal(control), ToLocal(end));
    Changed();
}

void AGPath::AddCubicBezier(AGPoint const& control1, AGPoint const& control2, AGPoint const& end)
{
    UpdateOrigin(end);
    fNative.CubicTo(ToLocal(control1), ToLocal(control2), ToLocal(end));
    Changed();
}

void AGPath::AddSegment(AGPoint const& p1, AGPoint const& p2)
{
    UpdateOrigin(p1);
    fNative.MoveTo(ToLocal(p1));
    fNative.LineTo(ToLocal(p2));
    Changed();
}

void AGPath::AddLines(AGPointArray const& points, bool closed)
{
    unsigned int const count = points.Count();
    if (count < 2)
        return;
    ReachFirst(points[0]);
    // The second move makes points[0] the start of a new sub-path. Without it, on a path that
    // already had elements, closing would run back to the start of the older sub-path instead of
    // to points[0].
    fNative.MoveTo(ToLocal(points[0]));
    for (unsigned int i = 1; i < count; ++i)
        fNative.LineTo(ToLocal(points[i]));
    if (closed)
        fNative.Close();
    Changed();
}

void AGPath::AddQuadBeziers(AGPointArray const& points, bool closed)
{
    unsigned int const count = points.Count();
    if (count < 3)
        return;
    ReachFirst(points[0]);
    // Each step ends a curve at j with its control at j - 1. Six points give j = 2 and 4, and the
    // point at index 5 is left over.
    for (unsigned int j = 2; j < count; j += 2)
        fNative.QuadTo(ToLocal(points[j - 1]), ToLocal(points[j]));
    // No new sub-path was started here, so on a path that already had elements the close returns
    // to where the current sub-path began, not to points[0].
    if (closed)
        fNative.Close();
    Changed();
}

void AGPath::AddCubicBeziers(AGPointArray const& points, bool closed)
{
    unsigned int const count = points.Count();
    if (count < 4)
        return;
    ReachFirst(points[0]);
    // Eight points give j = 3 and 6, which use indices 1 to 6 after the first point; index 7 is
    // ignored.
    for (unsigned int j = 3; j < count; j += 3)
        fNative.CubicTo(ToLocal(points[j - 2]), ToLocal(points[j - 1]), ToLocal(points[j]));
    if (closed)
        fNative.Close();
    Changed();
}

void AGPath::AddSplineCurves(AGPointArray const& points, double tension, bool closed)
{
    // Written as a negated comparison so that a tension that is not a number also takes the
    // polyline branch.
    if (!(tension > kMinTension)) {
        AddLines(points, closed);
        return;
    }
    unsigned int const count = points.Count();
    if (count < 2)
        return;
    // P0, then two controls and the next point per curve, the closing curve
    // included.
    AGPointArray curve;
    AGPathGenericLow::ComputeCubicBeziersForSpline(&curve, points.Data(), count, tension, closed);
    ReachFirst(curve[0]);
    // The list holds 1 + 3n entries for n curves. Four points left open give three curves and ten
    // entries, so i takes 1, 4 and 7.
    for (unsigned int i = 1; i + 2 < curve.Count(); i += 3)
        fNative.CubicTo(ToLocal(curve[i]), ToLocal(curve[i + 1]), ToLocal(curve[i + 2]));
    if (closed)
        fNative.Close();
    Changed();
}

void AGPath::AddArc(AGPoint const& p1, AGPoint const& p2, double radius)
{
    UpdateOrigin(p1);
    fNative.AddArcToPoint(ToLocal(p1), ToLocal(p2), radius);
    Changed();
}

void AGPath::AddArc(AGPoint const& centre, double radius, double start, double sweep)
{
    AddArc(centre, AGSize{radius, radius}, start, sweep);
}

void AGPath::AddArc(AGPoint const& centre, AGSize const& radii, double start, double sweep)
{
    AGPoint const from = {centre.x + std::cos(start) * radii.width, centre.y + std::sin(start) * radii.height};
    // A start angle, centre or radius that is not finite shows up in the start point, so only the
    // sweep needs a check of its own. Returning before UpdateOrigin leaves a path without an
    // origin still without one.
    if (!std::isfinite(from.x) || !std::isfinite(from.y) || !std::isfinite(sweep))
        return;
    UpdateOrigin(from);
    // Only the centre is made relative: the origin is a plain shift, which changes neither radii
    // nor angles.
    fNative.AddArc(ToLocal(centre), radii, start, sweep);
    Changed();
}

void AGPath::AddArc(AGRect const& rect, double start, double sweep)
{
    AGPoint const centre = {(rect.x1 + rect.x2) / 2.0, (rect.y1 + rect.y2) / 2.0};
    // The corners are not sorted, so a reversed rectangle passes on negative radii, which mirror
    // the arc.
    AddArc(centre, AGSize{(rect.x2 - rect.x1) / 2.0, (rect.y2 - rect.y1) / 2.0}, start, sweep);
}

void AGPath::AddRect(AGRect const& rect, bool normalise)
{
    AGRect const r = normalise ? AGRectNormalised(rect) : rect;
    AGPoint const corner = Local(AGPoint{r.x1, r.y1});
    // Width and height are differences and need no shift. Without normalising they can be
    // negative, which is what reverses the direction.
    fNative.AddRect(corner.x, corner.y, r.x2 - r.x1, r.y2 - r.y1);
    Changed();
}

void AGPath::AddRects(AGRectArray const& rects, bool normalise)
{
    for (AGRect const& rect : rects)
        AddRect(rect, normalise);
}

void AGPath::AddRoundedRect(AGRect const& rect, double roundness, bool normalise)
{
    // A roundness that is not a number also ends up here as a plain rectangle.
    if (!(roundness > kMinRoundness)) {
        AddRect(rect, normalise);
        return;
    }
    AGRect const r = normalise ? AGRectNormalised(rect) : rect;
    AGPoint const a = Local(AGPoint{r.x1, r.y1});
    double const w = r.x2 - r.x1;
    double const h = r.y2 - r.y1;
    // For 100 by 40 a roundness of 0.5 gives a radius of 10. From 1 upwards it is 20, half the
    // shorter side, so the two arcs at each short end meet; the cap keeps them from overlapping.
    double const radius = std::min(std::fabs(w), std::fabs(h)) * std::min(roundness, 1.0) * 0.5;
    // A reversed side mirrors the corners' arcs with it, so that a reversed
    // rectangle runs the other way round as a plain one does.
    double const rx = w < 0.0 ? -radius : radius;
    double const ry = h < 0.0 ? -radius : radius;
    double const x1 = a.x, y1 = a.y, x2 = a.x + w, y2 = a.y + h;
    double const half = kAGPi / 2.0;
    AGSize const radii = {rx, ry};

    // Starting in mid-edge lets the four quarter arcs follow at 0, 90, 180 and 270 degrees, with
    // the straight sides coming from the line that joins each arc to the current point. The last
    // arc ends on the right edge at y1 + ry, and the close draws the rest of that edge.
    fNative.MoveTo(AGPoint{x2, (y1 + y2) / 2.0});
    fNative.AddArc(AGPoint{x2 - rx, y2 - ry}, radii, 0.0, half);
    fNative.AddArc(AGPoint{x1 + rx, y2 - ry}, radii, half, half);
    fNative.AddArc(AGPoint{x1 + rx, y1 + ry}, radii, kAGPi, half);
    fNative.AddArc(AGPoint{x2 - rx, y1 + ry}, radii, 3.0 * half, half);
    fNative.Close();
    Changed();
}

void AGPath::AddEllipseInRect(AGRect const& rect, bool normalise)
{
    AGRect const r = normalise ? AGRectNormalised(rect) : rect;
    AGPoint const corner = Local(AGPoint{r.x1, r.y1});
    fNative.AddEllipseInRect(corner.x, corner.y, r.x2 - r.x1, r.y2 - r.y1);
    Changed();
}

void AGPath::AddPath(AGPath const& other)
{
    if (other.IsEmpty())
        return;
    UpdateOrigin(other.fOrigin);
    // Converts from the other path's origin to this one's: with origins (30, 15) there and (10,
    // 10) here, the stored points move by (20, 5). If the origin was just taken over, the shift is
    // zero.
    AGAffineTransform const shift = {1.0, 0.0, 0.0, 1.0, other.fOrigin.x - fOrigin.x, other.fOrigin.y - fOrigin.y};
    fNative.AppendTransformed(other.fNative, shift);
    Changed();
}

void AGPath::AddPath(AGPath const& other, AGAffineTransform const& t)
{
    if (other.IsEmpty())
        return;
    AGPoint const moved = AGAffineTransformApply(t, other.fOrigin);
    UpdateOrigin(moved);
    // The translation of t is already in the moved origin, so only the distance between the
    // origins remains. With a scale of 2, other origin 10, stored 3 and an origin of 4 here, the
    // moved origin is 20 and the new stored value 2 * 3 + 16 = 22; absolute 26, twice 13.
    AGAffineTransform const m = {t.a, t.b, t.c, t.d, moved.x - fOrigin.x, moved.y - fOrigin.y};
    fNative.AppendTransformed(other.fNative, m);
    Changed();
}
