// Flattening a generic path into lines, and the hit tests made on the
// flattened form.

#include "graphics/paths/AGPathGeneric.h"

#include "graphics/geometry/AGAffineTransform.h"
#include "graphics/geometry/AGGeometry.h"
#include "graphics/paths/AGPathGenericLow.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Where an input element index lands in the output: the pair (index of the
// element after a curve, output points at that moment).
struct IndexShift {
    unsigned int input;
    unsigned int output;
};

// The shifts are in rising input order, so the last one at or before s wins; indexes before the
// first curve stay as they are.
unsigned int RemapIndex(unsigned int s, std::vector<IndexShift> const& shifts)
{
    unsigned int mapped = s;
    for (IndexShift const& shift : shifts) {
        if (shift.input > s)
            break;
        mapped = s - shift.input + shift.output;
    }
    return mapped;
}

// Takes the element types as one contiguous range from move to close, so the order of the enum
// matters here.
bool IsKnownType(int32_t type) { return type >= kAGPathMove && type <= kAGPathCloseSubPath; }

// The points of sub-path k (without its close), or false past the last one.
bool SubPath(AGPathGeneric const& path, unsigned int k, AGPoint const** points, unsigned int* count, uint32_t* flags)
{
    unsigned int first = 0;
    if (!path.GetElementPart(k, &first, count, flags, false))
        return false;
    AGPointArray const& all = path.GetPoints();
    // The start is checked first so that the unsigned subtraction cannot wrap. A part that does
    // not fit the arrays yields no points, yet the walk goes on to the next one.
    if (first >= all.Count() || *count > all.Count() - first)
        *count = 0;
    *points = *count != 0 ? all.Data() + first : nullptr;
    return true;
}

}  // namespace

// Copies moves, lines and closes one to one, replaces each curve by its resampled points, then
// moves the part records to the new indexes. `out` must not be `path` itself, since it is cleared
// before anything is read.
bool AGPathGenericLow::ComputeFlattened(AGPathGeneric* out, AGPathGeneric const& path, AGBezierResampleMode mode)
{
    out->Clear();
    if (path.IsEmpty()) {
        out->SetName(path.GetName());
        return true;
    }
    AGPathTypeArray const& inTypes = path.GetTypes();
    AGPointArray const& inPoints = path.GetPoints();
    unsigned int const n = inTypes.Count();
    if (n != inPoints.Count())
        return false;

    AGPathTypeArray types;
    AGPointArray points;
    types.Reserve(n);
    points.Reserve(n);
    std::vector<IndexShift> shifts;
    // A curve's elements hold its controls and end but not its start, so the last point passed is
    // carried along for the next curve.
    AGPoint current = kAGNullPoint;
    unsigned int i = 0;
    while (i < n) {
        int32_t const type = inTypes[i];
        if (type == kAGPathQuadBezier) {
            // A quadratic curve is two elements, control then end; a lone one makes the whole path
            // fail, with `out` still empty.
            if (i + 1 >= n || inTypes[i + 1] != kAGPathQuadBezier)
                return false;
            AGBezierQuadAppendResampled(&points, current, inPoints[i], inPoints[i + 1], mode, false);
            current = inPoints[i + 1];
            i += 2;
        } else if (type == kAGPathCubicBezier) {
            if (i + 2 >= n || inTypes[i + 1] != kAGPathCubicBezier || inTypes[i + 2] != kAGPathCubicBezier)
                return false;
            AGBezierCubicAppendResampled(&points, current, inPoints[i], inPoints[i + 1], inPoints[i + 2], mode, false);
            current = inPoints[i + 2];
            i += 3;
        } else if (IsKnownType(type)) {
            types.Push(type);
            points.Push(inPoints[i]);
            current = inPoints[i];
            ++i;
            continue;
        } else {
            return false;
        }
        // The curve's points are lines.
        while (types.Count() < points.Count())
            types.Push(kAGPathLine);
        // i is already past the curve here. For a move, one cubic and a line, a cubic resampled to
        // 8 points records {4, 9}: the line, element 4 before, becomes element 9.
        shifts.push_back(IndexShift{i, points.Count()});
    }

    AGPathPartArray parts = path.GetParts();
    for (AGPathPartItem& part : parts) {
        part.first = RemapIndex(part.first, shifts);
        // The hit tests refuse any part still marked as holding curves, so the mark has to change
        // along with the elements.
        if (part.flags & kAGPathPartHasCurves)
            part.flags = (part.flags & ~kAGPathPartHasCurves) | kAGPathPartHasLines;
    }
    out->LowSetContents(std::move(parts), std::move(types), std::move(points), 0);
    out->SetName(path.GetName());
    return true;
}

// Looks along a horizontal ray from p towards smaller x and counts the edges it crosses, rising
// and falling ones apart. The counts run over all sub-paths together, which is what lets an inner
// outline cut a hole.
bool AGPathGenericLow::ComputeIsPointInPath(AGPathGeneric const& path, AGPoint p, unsigned int fillMode)
{
    unsigned int const n = path.CountElements();
    if (n < 3 || n != path.GetPoints().Count() || !path.IsFlattened())
        return false;
    unsigned int up = 0;
    unsigned int down = 0;
    AGPoint const* points = nullptr;
    unsigned int count = 0;
    uint32_t flags = 0;
    for (unsigned int k = 0; SubPath(path, k, &points, &count, &flags); ++k) {
        if (flags & kAGPathPartHasCurves)
            return false;
        if (count <= 2)
            continue;
        // The sub-path is a closed polygon: its closing edge is added unless
        // the last point already is the first.
        bool const closing = points[count - 1] != points[0];
        // Four distinct corners give 4 edges, the last wrapping to point 0; with the first corner
        // repeated at the end, 5 points also give 4.
        unsigned int const edges = closing ? count : count - 1;
        for (unsigned int e = 0; e < edges; ++e) {
            AGPoint const c = points[e];
            AGPoint const d = points[(e + 1) % count];
            // Each edge owns its lower end but not its upper one, so a vertex between two rising
            // edges counts once: at p.y = 5, an edge from 0 to 5 is skipped and one from 5 to 10
            // counts. Horizontal edges are skipped too, which keeps the division below from
            // dividing by zero.
            if (!((c.y <= p.y && p.y < d.y) || (d.y <= p.y && p.y < c.y)))
                continue;
            double const x = c.x + (p.y - c.y) * (d.x - c.x) / (d.y - c.y);
            if (x <= p.x) {
                if (c.y < d.y)
                    ++up;
                else
                    ++down;
            }
        }
    }
    // Inside two nested squares of the same direction the ray crosses two edges the same way: the
    // winding is 2, so inside, while even-odd sees an even count, so outside.
    if (fillMode == 1)
        return up != down;
    return (up + down) % 2 == 1;
}

bool AGPathGenericLow::ComputeIsPointOnPath(AGPathGeneric const& path, AGPoint p, double tolerance,
                                            AGAffineTransform const* t)
{
    unsigned int const n = path.CountElements();
    if (n < 2 || n != path.GetPoints().Count() || !path.IsFlattened())
        return false;
    AGPoint const* points = nullptr;
    unsigned int count = 0;
    uint32_t flags = 0;
    for (unsigned int k = 0; SubPath(path, k, &points, &count, &flags); ++k) {
        if (flags & kAGPathPartHasCurves)
            return false;
        // The close element was left out of the count, so the closing edge is known from this flag
        // alone.
        bool const closed = (flags & kAGPathPartClosed) != 0;
        if (AGGeometry::FindNearestSegment(points, count, closed, p, tolerance, t, nullptr, nullptr))
            return true;
    }
    return false;
}

// --- The path's own operations ---

AGPathGeneric const& AGPathGeneric::GetAsFlattened() const
{
    if (IsFlattened())
        return *this;
    if (!fFlattened) {
        fFlattened = std::make_unique<AGPathGeneric>();
        // The result is not tested because a failure leaves the copy empty, and that empty copy is
        // cached like any other. The reference returned stays valid until the path changes and
        // drops its cache.
        AGPathGenericLow::ComputeFlattened(fFlattened.get(), *this, 0);
    }
    return *fFlattened;
}

void AGPathGeneric::TransformToFlattened()
{
    if (IsFlattened())
        return;
    // The flattened form belongs to this path's own cache, so it is copied out before the path is
    // overwritten. A malformed path ends up empty.
    AGPathGeneric flat = GetAsFlattened();
    *this = std::move(flat);
}

bool AGPathGeneric::IsPointInPath(AGPoint p, unsigned int fillMode) const
{
    // A cheap rejection before any flattening. The box includes the control points and a Bezier
    // curve stays within the hull of its controls, so no point inside a curved outline is lost.
    AGRect const b = GetBoundingBox();
    if (p.x < b.x1 || p.x > b.x2 || p.y < b.y1 || p.y > b.y2)
        return false;
    return AGPathGenericLow::ComputeIsPointInPath(GetAsFlattened(), p, fillMode);
}

bool AGPathGeneric::IsPointOnPath(AGPoint p, double tolerance, AGAffineTransform const* t) const
{
    // The pre-check is made where the distances are measured: after the
    // transform. The box grows by 5 % of its size and by the tolerance, so
    // that a point within the tolerance of a flat outline (a horizontal
    // line has a box without height) still reaches the test.
    AGRect box = GetBoundingBox();
    AGPoint q = p;
    if (t != nullptr) {
        // A rotated box is no longer upright, so its four corners are transformed and boxed again.
        AGPoint corners[4];
        AGGeometry::GetRectTrapezoid(box, corners);
        AGGeometry::ApplyTransformToPoints(corners, 4, *t);
        box = AGGeometry::GetBoundingBox(corners, 4);
        q = AGAffineTransformApply(*t, p);
    }
    double const margin = tolerance > 0.0 ? tolerance : 0.0;
    // For a line from (0, 0) to (100, 0) and a tolerance of 2, the box grows by 7 in x and by 2 in
    // y.
    double const growX = 0.05 * (box.x2 - box.x1) + margin;
    double const growY = 0.05 * (box.y2 - box.y1) + margin;
    if (q.x < box.x1 - growX || q.x > box.x2 + growX || q.y < box.y1 - growY || q.y > box.y2 + growY)
        return false;
    // Passes p, not q: the test receives the transform as well, and a point already transformed
    // would be transformed twice.
    return AGPathGenericLow::ComputeIsPointOnPath(GetAsFlattened(), p, tolerance, t);
}
