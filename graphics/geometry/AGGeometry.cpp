/*
 * Works out distances, crossings, containment, bounds, nearest elements and placement transforms
 * on points and rectangles the caller owns. Array overloads that go through AGArrayData hand an
 * empty array on as a null pointer with count 0, which the pointer forms meet with a check or a
 * loop that never runs. Both nearest searches compare squared distances, map their input through
 * Mapped and leave the limit, the square root and the out-parameters to GiveNearest. The polygon
 * overlap test is built from the point-in-polygon and segment-crossing tests.
 */
#include "graphics/geometry/AGGeometry.h"

#include "graphics/geometry/AGAffineTransform.h"
#include "graphics/geometry/AGAngle.h"

#include <cmath>

namespace {

double Dot(AGPoint u, AGPoint v) { return u.x * v.x + u.y * v.y; }

AGPoint Sub(AGPoint u, AGPoint v) { return AGPoint{u.x - v.x, u.y - v.y}; }

AGPoint Mapped(AGAffineTransform const* t, AGPoint p) { return t != nullptr ? AGAffineTransformApply(*t, p) : p; }

// The found flag, index and distance of a search by squared distance.
bool GiveNearest(bool haveBest, int bestIndex, double bestDistance2, double maxDistance, int* outIndex,
                 double* outDistance)
{
    // With no candidate, bestDistance2 is still the 1e30 start value and its root means nothing;
    // haveBest keeps it from being reported, even when there is no limit.
    double const distance = std::sqrt(bestDistance2);
    // The limit is inclusive: a squared distance of 25 is found with a limit of 5, not with 4.9,
    // and always with 0.
    bool const found = haveBest && (maxDistance <= 0.0 || distance <= maxDistance);
    if (outIndex != nullptr)
        *outIndex = found ? bestIndex : -1;
    if (outDistance != nullptr)
        *outDistance = found ? distance : AGGeometry::kNotFoundDistance;
    return found;
}

AGRect BoxOf(AGPoint const& p) { return AGRect{p.x, p.y, p.x, p.y}; }

AGRect BoxOf(AGRect const& r) { return r; }

// The smallest rectangle holding every point or rectangle; the null
// rectangle for none.
template <class Item>
AGRect BoundingBoxOf(Item const* items, unsigned int count)
{
    if (items == nullptr || count == 0)
        return kAGNullRect;
    // Starting from the first item instead of zeros keeps the origin out of the box: points at x =
    // 5 and x = 8 give 5 to 8, not 0 to 8.
    AGRect box = BoxOf(items[0]);
    for (unsigned int i = 1; i < count; ++i) {
        AGRect const b = BoxOf(items[i]);
        box.x1 = std::fmin(box.x1, b.x1);
        box.y1 = std::fmin(box.y1, b.y1);
        box.x2 = std::fmax(box.x2, b.x2);
        box.y2 = std::fmax(box.y2, b.y2);
    }
    return box;
}

}  // namespace

namespace AGGeometry {

double GetDistanceToSegment(AGPoint p, AGPoint a, AGPoint b) { return std::sqrt(GetDistanceToSegment2(p, a, b)); }

// The signs of two dot products tell whether p lies before a, past b or beside the segment. For a
// = (0, 0) and b = (4, 0), p = (7, 4) gives pb = (-3, -4) and a dot product of -12, so the end b
// is nearest and the result is 25.
double GetDistanceToSegment2(AGPoint p, AGPoint a, AGPoint b)
{
    AGPoint const ab = Sub(b, a);
    AGPoint const ap = Sub(p, a);
    double const length2 = Dot(ab, ab);
    // A segment whose ends coincide is its one point (the projection below
    // would divide 0 by 0).
    if (length2 == 0.0 || Dot(ap, ab) < 0.0)
        return Dot(ap, ap);
    AGPoint const pb = Sub(b, p);
    if (Dot(pb, ab) < 0.0)
        return Dot(pb, pb);
    // The cross product is the length of ab times the perpendicular distance, so its square over
    // length2 needs no root. With a = (0, 0), b = (4, 0) and p = (1, 3) it is 12, and 144 / 16 =
    // 9.
    double const cross = ap.y * ab.x - ap.x * ab.y;
    return cross * cross / length2;
}

// Solves p1 + t * r = p3 + u * s, where t runs along p1-p2 and u along p3-p4; the segments meet
// when both are within 0 to 1. For (0, 0)-(4, 4) and (0, 4)-(4, 0), den is -32, t and u are both
// 0.5, and the crossing is (2, 2).
bool GetIntersectionOfSegments(AGPoint p1, AGPoint p2, AGPoint p3, AGPoint p4, AGPoint* crossing)
{
    AGPoint const r = Sub(p2, p1);
    AGPoint const s = Sub(p4, p3);
    double const den = r.x * s.y - r.y * s.x;
    bool meet = false;
    double t = 0.0;
    // A zero den means parallel directions or a segment of no length; skipping the division leaves
    // meet false.
    if (den != 0.0) {
        double const u = (r.x * (p1.y - p3.y) - r.y * (p1.x - p3.x)) / den;
        t = (s.x * (p1.y - p3.y) - s.y * (p1.x - p3.x)) / den;
        meet = u >= 0.0 && u <= 1.0 && t >= 0.0 && t <= 1.0;
    }
    // Written on a miss too, so the caller's point never keeps a stale value.
    if (crossing != nullptr)
        *crossing = meet ? AGPoint{p1.x + t * r.x, p1.y + t * r.y} : kAGNullPoint;
    return meet;
}

void ApplyTransformToPoints(AGPoint* points, unsigned int count, AGAffineTransform const& t)
{
    for (unsigned int i = 0; i < count; ++i)
        points[i] = AGAffineTransformApply(t, points[i]);
}

void ApplyTransformToPoints(AGPointArray* points, AGAffineTransform const& t)
{
    ApplyTransformToPoints(AGArrayData(*points), points->Count(), t);
}

void ApplyTransformToRects(AGRect* rects, unsigned int count, AGAffineTransform const& t)
{
    for (unsigned int i = 0; i < count; ++i) {
        // Both corners are read before the rectangle is overwritten. A scale of -1 on x turns x1 =
        // 1, x2 = 3 into x1 = -1, x2 = -3, so a caller that needs x1 <= x2 has to reorder them.
        AGPoint const p1 = AGAffineTransformApply(t, AGPoint{rects[i].x1, rects[i].y1});
        AGPoint const p2 = AGAffineTransformApply(t, AGPoint{rects[i].x2, rects[i].y2});
        rects[i] = AGRect{p1.x, p1.y, p2.x, p2.y};
    }
}

void ApplyTransformToRects(AGRectArray* rects, AGAffineTransform const& t)
{
    ApplyTransformToRects(AGArrayData(*rects), rects->Count(), t);
}

AGRect GetBoundingBox(AGPoint const* points, unsigned int count) { return BoundingBoxOf(points, count); }

AGRect GetBoundingBox(AGPointArray const& points) { return GetBoundingBox(AGArrayData(points), points.Count()); }

AGRect GetBoundingBox(AGRect const* rects, unsigned int count) { return BoundingBoxOf(rects, count); }

AGRect GetBoundingBox(AGRectArray const& rects) { return GetBoundingBox(AGArrayData(rects), rects.Count()); }

// Thins the list in one pass, comparing each point with the last kept one, not with its direct
// neighbour, so many tiny steps still add up to a kept point. The first point always stays; the
// last has no such privilege and can be dropped.
bool ResamplePoints(AGPoint* points, unsigned int* count, double minDistance, AGAffineTransform const* t)
{
    if (points == nullptr || count == nullptr || *count < 3)
        return false;
    // The test is per axis, not by length: with minDistance 10 the threshold is 7.07, so an offset
    // of (7, 7) is dropped although it is 9.9 long, while (8, 0) is kept.
    double const threshold = 0.707 * minDistance;
    AGAffineTransform const linear = t != nullptr ? *t : kAGAffineTransformIdentity;
    // Serves as the next write position, with the last kept point just before it. It never passes
    // i, so no point is overwritten before it has been read.
    unsigned int kept = 1;
    for (unsigned int i = 1; i < *count; ++i) {
        // The transform only affects the measuring; the points that are kept stay in their own
        // coordinates.
        AGPoint const offset = AGAffineTransformApplyToVector(linear, Sub(points[i], points[kept - 1]));
        if (std::fabs(offset.x) > threshold || std::fabs(offset.y) > threshold)
            points[kept++] = points[i];
    }
    // Has to be worked out before the old count is overwritten.
    bool const changed = kept != *count;
    *count = kept;
    return changed;
}

bool ResamplePoints(AGPointArray* points, double minDistance, AGAffineTransform const* t)
{
    // The count goes in as the length and comes back as the number kept. When the pointer form
    // refuses the list it stays as it was, so SetCount then changes nothing.
    unsigned int count = points->Count();
    bool const changed = ResamplePoints(AGArrayData(*points), &count, minDistance, t);
    points->SetCount(count);
    return changed;
}

// Flips the answer for each edge that crosses the ray from p. In the square (0, 0), (4, 0), (4,
// 4), (0, 4) with p = (1, 1), only the right edge counts: dy = 4, ry = 1, c = 12. The left edge
// spans the same height, but its c is 4 where a downward edge needs a negative one.
bool IsPointInsidePolygon(AGPoint const* polygon, unsigned int count, AGPoint p)
{
    if (polygon == nullptr || count < 3)
        return false;
    bool inside = false;
    // With a last point repeating the first, the edges already close the
    // polygon; otherwise the closing edge comes first.
    unsigned int first = 0;
    AGPoint a = polygon[count - 1];
    if (polygon[0] == polygon[count - 1]) {
        a = polygon[0];
        first = 1;
    }
    for (unsigned int i = first; i < count; ++i) {
        AGPoint const b = polygon[i];
        double const dy = b.y - a.y;
        double const ry = p.y - a.y;
        // The sign of c, taken together with that of dy, tells on which side of the edge p lies,
        // without dividing by dy. A horizontal edge has dy = 0 and fails both range tests below,
        // so it needs no case of its own.
        double const c = (b.x - a.x) * ry - (p.x - a.x) * dy;
        // Upward and downward edges both include their lower end and leave out their upper one. A
        // ray through a vertex where the outline carries on upward therefore flips once, not
        // twice.
        if ((0.0 <= ry && ry < dy && c > 0.0) || (dy <= ry && ry < 0.0 && c < 0.0))
            inside = !inside;
        a = b;
    }
    return inside;
}

bool IsPointInsidePolygon(AGPointArray const& polygon, AGPoint p)
{
    return IsPointInsidePolygon(AGArrayData(polygon), polygon.Count(), p);
}

bool FindNearestPoint(AGPoint const* points, unsigned int count, AGPoint q, double maxDistance,
                      AGAffineTransform const* t, int* outIndex, double* outDistance)
{
    // The query is mapped like the points, so the distances and maxDistance are in transformed
    // units: under a scale of 2, points 3 apart are 6 apart and miss a limit of 5.
    AGPoint const query = Mapped(t, q);
    bool haveBest = false;
    int bestIndex = -1;
    double best = kNotFoundDistance;
    // The null test sits in the loop condition so that a null list still reaches GiveNearest,
    // which fills in the not-found results.
    for (unsigned int i = 0; points != nullptr && i < count; ++i) {
        AGPoint const d = Sub(Mapped(t, points[i]), query);
        double const distance2 = Dot(d, d);
        // Being strict, the comparison lets the earlier of two equal distances stand.
        if (distance2 < best) {
            best = distance2;
            bestIndex = static_cast<int>(i);
            haveBest = true;
        }
    }
    return GiveNearest(haveBest, bestIndex, best, maxDistance, outIndex, outDistance);
}

bool FindNearestPoint(AGPointArray const& points, AGPoint q, double maxDistance, AGAffineTransform const* t,
                      int* outIndex, double* outDistance)
{
    return FindNearestPoint(AGArrayData(points), points.Count(), q, maxDistance, t, outIndex, outDistance);
}

bool FindNearestSegment(AGPoint const* points, unsigned int count, bool closed, AGPoint q, double maxDistance,
                        AGAffineTransform const* t, int* outIndex, double* outDistance)
{
    bool haveBest = false;
    int bestIndex = -1;
    double best = kNotFoundDistance;
    if (points != nullptr && count >= 2) {
        AGPoint const query = Mapped(t, q);
        // A closed polyline starts with its closing edge, which ends at point 0.
        unsigned int end = closed ? 0 : 1;
        // For 4 points a closed polyline tests the edges 3-0, 0-1, 1-2 and 2-3 under the indices 0
        // to 3; an open one starts at 0-1 and gives 1 to 3.
        AGPoint a = Mapped(t, points[closed ? count - 1 : 0]);
        for (; end < count; ++end) {
            AGPoint const b = Mapped(t, points[end]);
            double const distance2 = GetDistanceToSegment2(query, a, b);
            if (distance2 < best) {
                best = distance2;
                bestIndex = static_cast<int>(end);
                haveBest = true;
            }
            // Carrying the mapped end over as the next start saves mapping it again.
            a = b;
        }
    }
    return GiveNearest(haveBest, bestIndex, best, maxDistance, outIndex, outDistance);
}

bool FindNearestSegment(AGPointArray const& points, bool closed, AGPoint q, double maxDistance,
                        AGAffineTransform const* t, int* outIndex, double* outDistance)
{
    return FindNearestSegment(AGArrayData(points), points.Count(), closed, q, maxDistance, t, outIndex, outDistance);
}

// The corners run around the outline, so each one and the next form an edge; the polygon and edge
// tests rely on this order.
void GetRectTrapezoid(AGRect const& rect, AGPoint corners[4])
{
    corners[0] = AGPoint{rect.x1, rect.y1};
    corners[1] = AGPoint{rect.x2, rect.y1};
    corners[2] = AGPoint{rect.x2, rect.y2};
    corners[3] = AGPoint{rect.x1, rect.y2};
}

void GetRectTrapezoid(AGRect const& rect, AGPointArray* corners)
{
    corners->SetCount(4);
    GetRectTrapezoid(rect, corners->Data());
}

void GetRectTrapezoids(AGRect const* rects, unsigned int count, AGPointArray* corners)
{
    // Cleared before the null check, so null input leaves an empty array and not the previous
    // corners.
    corners->Clear();
    if (rects == nullptr)
        return;
    // Sized before Data() is taken, as the corners are written straight through the pointer.
    // Rectangle i fills the slots 4i to 4i + 3, so rectangle 2 takes 8 to 11.
    corners->SetCount(4 * count);
    for (unsigned int i = 0; i < count; ++i)
        GetRectTrapezoid(rects[i], corners->Data() + 4 * i);
}

void GetRectTrapezoids(AGRectArray const& rects, AGPointArray* corners)
{
    GetRectTrapezoids(AGArrayData(rects), rects.Count(), corners);
}

void GenerateRegularPolygon(AGPoint* out, unsigned int n, AGPoint centre, double radius, double startAngle)
{
    for (unsigned int k = 0; k < n; ++k) {
        // Each angle is computed from k and not by adding a step, so rounding errors do not build
        // up around the polygon. With n = 4 the vertices are a quarter turn apart.
        double const angle = startAngle + k * kAG2Pi / n;
        out[k] = AGPoint{centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
    }
}

void GenerateRegularPolygon(AGPointArray* out, unsigned int n, AGPoint centre, double radius, double startAngle)
{
    out->SetCount(n);
    GenerateRegularPolygon(AGArrayData(*out), n, centre, radius, startAngle);
}

// Three tests are needed. A polygon wholly inside the other crosses no edge, so vertices are
// checked in both directions; two bars crossing like a plus have no vertex in each other, so the
// edges are checked as well.
bool IsPolygonSect(AGPoint const* a, unsigned int countA, AGPoint const* b, unsigned int countB)
{
    if (a == nullptr || b == nullptr || countA < 3 || countB < 3)
        return false;
    for (unsigned int i = 0; i < countA; ++i) {
        if (IsPointInsidePolygon(b, countB, a[i]))
            return true;
    }
    for (unsigned int i = 0; i < countB; ++i) {
        if (IsPointInsidePolygon(a, countA, b[i]))
            return true;
    }
    for (unsigned int i = 0; i < countA; ++i) {
        AGPoint const a1 = a[i];
        // The modulo supplies the closing edge. If the last point repeats the first, that edge has
        // no length and meets nothing.
        AGPoint const a2 = a[(i + 1) % countA];
        for (unsigned int j = 0; j < countB; ++j) {
            if (GetIntersectionOfSegments(a1, a2, b[j], b[(j + 1) % countB]))
                return true;
        }
    }
    return false;
}

bool IsPolygonSect(AGPointArray const& a, AGPointArray const& b)
{
    return IsPolygonSect(AGArrayData(a), a.Count(), AGArrayData(b), b.Count());
}

// Builds the transform step by step: source corner to the origin, shrink, align or stretch, then
// move to the target. Source (0, 0, 200, 100) in target (10, 10, 110, 110) with only the vertical
// centre bit gives r = 0.5, a size of 100 by 50, a shift of 25 in y, and the result (10, 35, 110,
// 85).
AGAffineTransform GetPlacementAFT(AGRect const& source, AGRect const& target, AGPlacement placement)
{
    double sw = source.x2 - source.x1;
    double sh = source.y2 - source.y1;
    // Written as a negated comparison so that NaN sizes are turned away along with zero and
    // negative ones; sw and sh are divisors below.
    if (!(sw > 0.0) || !(sh > 0.0))
        return kAGAffineTransformIdentity;
    double const tw = target.x2 - target.x1;
    double const th = target.y2 - target.y1;

    AGAffineTransform t = AGAffineTransformMakeTranslation(-source.x1, -source.y1);
    // The smaller ratio makes both sides fit. sw and sh then follow the shrink, because the gaps
    // and stretch factors below are measured from the reduced size.
    double const r = std::fmin(tw / sw, th / sh);
    if (r < 1.0) {
        t = AGAffineTransformConcat(t, AGAffineTransformMakeScale(r, r));
        sw *= r;
        sh *= r;
    }

    // When several bits are set, stretch wins over right and right over centre; with none the
    // source stays at the target's x1 side. The vertical bits work the same way, with top towards
    // larger y.
    if (placement & kAGPlacementHStretch)
        t = AGAffineTransformConcat(t, AGAffineTransformMakeScale(tw / sw, 1.0));
    else if (placement & kAGPlacementRight)
        t = AGAffineTransformConcat(t, AGAffineTransformMakeTranslation(tw - sw, 0.0));
    else if (placement & kAGPlacementHCenter)
        t = AGAffineTransformConcat(t, AGAffineTransformMakeTranslation((tw - sw) / 2.0, 0.0));

    if (placement & kAGPlacementVStretch)
        t = AGAffineTransformConcat(t, AGAffineTransformMakeScale(1.0, th / sh));
    else if (placement & kAGPlacementTop)
        t = AGAffineTransformConcat(t, AGAffineTransformMakeTranslation(0.0, th - sh));
    else if (placement & kAGPlacementVCenter)
        t = AGAffineTransformConcat(t, AGAffineTransformMakeTranslation(0.0, (th - sh) / 2.0));

    // Comes last because the scales above work about the origin and would otherwise scale the
    // target offset too.
    return AGAffineTransformConcat(t, AGAffineTransformMakeTranslation(target.x1, target.y1));
}

}  // namespace AGGeometry
