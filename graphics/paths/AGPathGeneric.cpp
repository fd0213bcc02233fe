/*
 * A path is kept as two parallel arrays, element types and points, and a list of parts giving the
 * index where a sub-path starts and what it holds. The building methods come down to
 * LowStackElement, LowStackElements and LowStackSubPath, which push type and point together and
 * keep the last part open for what follows; LowStackCurrentPart ends it and opens the next. The
 * bounding box and the flattened copy are derived from the points, so whatever changes the points
 * must drop them through LowInvalidatePrecomputedDatas.
 */
#include "graphics/paths/AGPathGeneric.h"

#include "graphics/geometry/AGAffineTransform.h"
#include "graphics/geometry/AGGeometry.h"
#include "foundation/system/AKLog.h"

#include <algorithm>
#include <cmath>
#include <utility>

AGPathGeneric::AGPathGeneric(AGPathGeneric const& other)
    : fParts(other.fParts), fTypes(other.fTypes), fPoints(other.fPoints), fFlags(other.fFlags), fBounds(other.fBounds),
      fName(other.fName)
{
    // The flattened path is owned through a unique pointer, so the copy needs one of its own.
    if (other.fFlattened)
        fFlattened = std::make_unique<AGPathGeneric>(*other.fFlattened);
}

AGPathGeneric& AGPathGeneric::operator=(AGPathGeneric const& other)
{
    if (this != &other) {
        // The copy is complete before a member is replaced, so a failed allocation leaves this
        // path whole. It also makes it possible to assign from this path's own flattened copy,
        // which is destroyed on the way.
        AGPathGeneric copy(other);
        fParts = std::move(copy.fParts);
        fTypes = std::move(copy.fTypes);
        fPoints = std::move(copy.fPoints);
        fFlags = copy.fFlags;
        fBounds = copy.fBounds;
        fFlattened = std::move(copy.fFlattened);
        fName = std::move(copy.fName);
    }
    return *this;
}

// --- Low-level steps ---

void AGPathGeneric::LowInvalidatePrecomputedDatas()
{
    // Only the bounds bit goes; the has-curves flag describes the elements and stays.
    fFlags &= ~kAGPathFlagBoundsCached;
    fBounds = kAGNullRect;
    fFlattened.reset();
}

void AGPathGeneric::EnsurePart()
{
    // The steps below set flags on fParts.Last(), which needs at least one part to exist.
    if (fParts.IsEmpty())
        fParts.Push(AGPathPartItem{0, 0});
}

void AGPathGeneric::LowStackInitCapacity(unsigned int n)
{
    // Reserving is for a path about to be filled; one that already has elements is left alone.
    if (!fTypes.IsEmpty())
        return;
    n = std::max(n, 8u);
    fParts.Reserve(n / 2);
    fTypes.Reserve(n);
    fPoints.Reserve(n);
}

void AGPathGeneric::LowStackConsolidate()
{
    fParts.Shrink();
    fTypes.Shrink();
    fPoints.Shrink();
}

// Takes one element with one point, so a quadratic curve needs two calls and a cubic one three,
// with the end point last.
void AGPathGeneric::LowStackElement(AGPathElementType type, AGPoint p)
{
    LowInvalidatePrecomputedDatas();
    EnsurePart();
    switch (type) {
    case kAGPathMove:
        // Consecutive moves collapse into the last one.
        if (LastTypeIs(kAGPathMove)) {
            fPoints.Last() = p;
            return;
        }
        // The part before is ended first, so that the move becomes the first element of its own
        // part.
        LowStackCurrentPart();
        fTypes.Push(type);
        fPoints.Push(p);
        fParts.Last().flags |= kAGPathPartHasMove;
        return;
    case kAGPathLine:
        fTypes.Push(type);
        fPoints.Push(p);
        fParts.Last().flags |= kAGPathPartHasLines;
        return;
    case kAGPathQuadBezier:
    case kAGPathCubicBezier:
        fTypes.Push(type);
        fPoints.Push(p);
        fParts.Last().flags |= kAGPathPartHasCurves;
        fFlags |= kAGPathFlagHasCurves;
        return;
    case kAGPathCloseSubPath:
        // A close on an empty path or straight after another close has nothing to close and is
        // dropped.
        if (fTypes.IsEmpty() || LastTypeIs(kAGPathCloseSubPath))
            return;
        fTypes.Push(type);
        fPoints.Push(p);
        // Called after the push, because it looks for the close as the last element, puts the
        // sub-path's first point in place of p and opens the next part. After a lone move there is
        // no segment, and both the move and the close are removed.
        LowStackCurrentPart();
        return;
    default:
        AKLogError(kAGPathErrorBadElement, "In AGPathGeneric::LowStackElement() can't stack element of type %d", type);
        return;
    }
}

// The bulk form for segments, which never start or end a part and so can share one flag update.
// Moves and closes have to go through LowStackElement.
void AGPathGeneric::LowStackElements(AGPathElementType type, AGPoint const* points, unsigned int pointCount,
                                     unsigned int first, int count)
{
    uint32_t partFlag = 0;
    if (type == kAGPathQuadBezier || type == kAGPathCubicBezier) {
        partFlag = kAGPathPartHasCurves;
    } else if (type == kAGPathLine) {
        partFlag = kAGPathPartHasLines;
    } else {
        AKLogError(kAGPathErrorBadElement, "In AGPathGeneric::LowStackElements() can't stack elements of type %d",
                   type);
        return;
    }
    if (points == nullptr || first >= pointCount)
        return;
    unsigned int const left = pointCount - first;
    // A negative count means all that is left: 5 points from index 1 give 4. A count that is too
    // large is cut to the same 4.
    unsigned int const n = count < 0 ? left : std::min(static_cast<unsigned int>(count), left);
    if (n == 0)
        return;
    LowInvalidatePrecomputedDatas();
    EnsurePart();
    fTypes.Reserve(fTypes.Count() + n);
    fPoints.Reserve(fPoints.Count() + n);
    for (unsigned int i = 0; i < n; ++i) {
        fTypes.Push(type);
        fPoints.Push(points[first + i]);
    }
    fParts.Last().flags |= partFlag;
    if (partFlag == kAGPathPartHasCurves)
        fFlags |= kAGPathFlagHasCurves;
}

// Ends the open part if it has segments, otherwise empties it for reuse, so that the last part
// starts at the end of the elements in both cases.
void AGPathGeneric::LowStackCurrentPart()
{
    unsigned int const n = fTypes.Count();
    if (n == 0)
        return;
    if (fParts.IsEmpty()) {
        fParts.Push(AGPathPartItem{0, 0});
        AKLogError(kAGPathErrorNoPart, "In AGPathGeneric::LowStackCurrentPart() parts-array is empty (fixed)");
    }
    AGPathPartItem& current = fParts.Last();
    unsigned int const s = current.first;
    if ((current.flags & kAGPathPartHasSegments) == 0) {
        // A sub-path without segments (a lone move) gives way to the next.
        if (s >= n)
            return;
        // With move, line, close at 0 to 2 and a lone move at 3, s is 3 and n is 4: the arrays go
        // back to 3 elements and the same part is used again.
        fTypes.SetCount(s);
        fPoints.SetCount(std::min(s, fPoints.Count()));
        current.flags = 0;
        return;
    }
    if (LastTypeIs(kAGPathCloseSubPath) && s < fPoints.Count()) {
        // The close element carries the point where the sub-path began, so the last point of the
        // path is again the place drawing goes on from.
        fPoints.Last() = fPoints[s];
        current.flags |= kAGPathPartClosed;
    }
    // The new part is empty until something is pushed: after move, line, close it is {3, 0}.
    fParts.Push(AGPathPartItem{n, 0});
}

void AGPathGeneric::LowStackSubPath(AGPathGeneric const& other, AGAffineTransform const* t)
{
    // A path cannot be added to itself; the call does nothing.
    if (&other == this || other.fParts.IsEmpty() || other.fTypes.IsEmpty())
        return;
    bool const wasEmpty = fTypes.IsEmpty();
    LowInvalidatePrecomputedDatas();
    EnsurePart();
    // When the other path starts with a move, its first part gets a part of its own here.
    // Otherwise its first elements carry on the part that is open, and only the flags are merged.
    if (other.fTypes[0] == kAGPathMove)
        LowStackCurrentPart();

    unsigned int const offset = fTypes.Count();
    fParts.Last().flags |= other.fParts[0].flags;
    // Part 0 was merged above, and the others shift by the elements already here: with an offset
    // of 3, a part starting at 4 now starts at 7.
    for (unsigned int k = 1; k < other.fParts.Count(); ++k)
        fParts.Push(AGPathPartItem{other.fParts[k].first + offset, other.fParts[k].flags});
    fTypes.Append(other.fTypes);
    unsigned int const firstPoint = fPoints.Count();
    fPoints.Append(other.fPoints);
    // Only the points just appended are transformed, not those the path had before.
    if (t != nullptr)
        AGGeometry::ApplyTransformToPoints(fPoints.Data() + firstPoint, other.fPoints.Count(), *t);

    // This may bring in the other path's bounds-cached bit. It holds only if the path was empty
    // and nothing was transformed, when the box is copied too; in the other cases the invalidation
    // below takes the bit away again.
    fFlags |= other.fFlags;
    if (wasEmpty && t == nullptr && (other.fFlags & kAGPathFlagBoundsCached))
        fBounds = other.fBounds;
    else
        LowInvalidatePrecomputedDatas();
}

// The arrays are taken over without a check, so they must already agree: a point for each type,
// and part starts that lie within them. The name is kept.
void AGPathGeneric::LowSetContents(AGPathPartArray&& parts, AGPathTypeArray&& types, AGPointArray&& points,
                                   uint32_t flags)
{
    LowInvalidatePrecomputedDatas();
    fParts = std::move(parts);
    fTypes = std::move(types);
    fPoints = std::move(points);
    // The box was reset above, so a cached bit in the given flags would vouch for a null
    // rectangle.
    fFlags = flags & ~kAGPathFlagBoundsCached;
}

// --- Building ---

void AGPathGeneric::JoinFirstPoint(AGPoint p)
{
    // On an empty path the point becomes the start; otherwise a line leads to it, unless the path
    // is already there, which avoids a segment of no length. AddLine is the same step, so its
    // first call on an empty path only moves.
    if (IsEmpty())
        LowStackElement(kAGPathMove, p);
    else if (!LastPointIs(p))
        LowStackElement(kAGPathLine, p);
}

void AGPathGeneric::StartSubPath(AGPoint p) { LowStackElement(kAGPathMove, p); }

void AGPathGeneric::AddLine(AGPoint p) { JoinFirstPoint(p); }

void AGPathGeneric::AddQuadBezier(AGPoint control, AGPoint end)
{
    // A curve starts from the last point, so without one it is ignored.
    if (IsEmpty())
        return;
    LowStackElement(kAGPathQuadBezier, control);
    LowStackElement(kAGPathQuadBezier, end);
}

void AGPathGeneric::AddCubicBezier(AGPoint control1, AGPoint control2, AGPoint end)
{
    if (IsEmpty())
        return;
    LowStackElement(kAGPathCubicBezier, control1);
    LowStackElement(kAGPathCubicBezier, control2);
    LowStackElement(kAGPathCubicBezier, end);
}

void AGPathGeneric::CloseSubPath()
{
    if (IsEmpty())
        return;
    // The point only fills the slot; LowStackCurrentPart replaces it with the start of the
    // sub-path.
    LowStackElement(kAGPathCloseSubPath, fPoints.Last());
}

void AGPathGeneric::AddSegment(AGPoint a, AGPoint b)
{
    // The move makes this a sub-path of its own even when a is the current point, unlike AddLine.
    LowStackElement(kAGPathMove, a);
    LowStackElement(kAGPathLine, b);
}

void AGPathGeneric::AddLines(AGPoint const* points, unsigned int count, bool close)
{
    if (points == nullptr || count < 2)
        return;
    JoinFirstPoint(points[0]);
    // Point 0 was handled by JoinFirstPoint, so the run starts at index 1.
    LowStackElements(kAGPathLine, points, count, 1, -1);
    if (close)
        CloseSubPath();
}

void AGPathGeneric::AddLines(AGPointArray const& points, bool close)
{
    AddLines(AGArrayData(points), points.Count(), close);
}

void AGPathGeneric::AddQuadBeziers(AGPoint const* points, unsigned int count, bool close)
{
    // One curve takes a start, a control and an end point; the end serves as the next start, so
    // five points make two curves.
    if (points == nullptr || count < 3)
        return;
    JoinFirstPoint(points[0]);
    LowStackElements(kAGPathQuadBezier, points, count, 1, -1);
    if (close)
        CloseSubPath();
}

void AGPathGeneric::AddQuadBeziers(AGPointArray const& points, bool close)
{
    AddQuadBeziers(AGArrayData(points), points.Count(), close);
}

void AGPathGeneric::AddCubicBeziers(AGPoint const* points, unsigned int count, bool close)
{
    // The least is a start, two controls and an end; seven points make two curves.
    if (points == nullptr || count < 4)
        return;
    JoinFirstPoint(points[0]);
    LowStackElements(kAGPathCubicBezier, points, count, 1, -1);
    if (close)
        CloseSubPath();
}

void AGPathGeneric::AddCubicBeziers(AGPointArray const& points, bool close)
{
    AddCubicBeziers(AGArrayData(points), points.Count(), close);
}

void AGPathGeneric::AddRect(AGRect const& rect, bool normalize)
{
    AGRect r = rect;
    // Without this a rectangle with swapped corners keeps them, and its outline runs the other way
    // round if only one axis is swapped.
    if (normalize)
        r = AGRect{std::min(rect.x1, rect.x2), std::min(rect.y1, rect.y2), std::max(rect.x1, rect.x2),
                   std::max(rect.y1, rect.y2)};
    LowStackElement(kAGPathMove, AGPoint{r.x1, r.y1});
    LowStackElement(kAGPathLine, AGPoint{r.x2, r.y1});
    LowStackElement(kAGPathLine, AGPoint{r.x2, r.y2});
    LowStackElement(kAGPathLine, AGPoint{r.x1, r.y2});
    // The close ends the part, so what is added next falls into a new one.
    LowStackElement(kAGPathCloseSubPath, AGPoint{r.x1, r.y1});
}

void AGPathGeneric::AddRects(AGRect const* rects, unsigned int count, bool normalize)
{
    for (unsigned int i = 0; rects != nullptr && i < count; ++i)
        AddRect(rects[i], normalize);
}

void AGPathGeneric::AddRects(AGRectArray const& rects, bool normalize)
{
    AddRects(AGArrayData(rects), rects.Count(), normalize);
}

void AGPathGeneric::AddPath(AGPathGeneric const& path) { LowStackSubPath(path, nullptr); }

void AGPathGeneric::AddPath(AGPathGeneric const& path, AGAffineTransform const& t) { LowStackSubPath(path, &t); }

// --- Whole path ---

void AGPathGeneric::Clear()
{
    fFlattened.reset();
    fParts.Clear();
    fTypes.Clear();
    fPoints.Clear();
    fFlags = 0;
    fBounds = kAGNullRect;
    // The name goes too, so a caller that reuses the path must set it after clearing.
    fName.Clear();
}

void AGPathGeneric::ApplyTransform(AGAffineTransform const& t)
{
    // Parts and types stay as they are, since an affine transform moves points without changing
    // the kind of a segment.
    LowInvalidatePrecomputedDatas();
    AGGeometry::ApplyTransformToPoints(&fPoints, t);
}

AGRect AGPathGeneric::GetBoundingBox() const
{
    // The box is worked out on first demand and kept until the points change, for an empty path
    // too. It spans the control points as well, so it can be larger than the curves themselves.
    if (fFlags & kAGPathFlagBoundsCached)
        return fBounds;
    fBounds = kAGNullRect;
    if (!fParts.IsEmpty() && !fTypes.IsEmpty()) {
        // A trailing lone move is not part of the drawing.
        AGPathPartItem const& current = fParts.Last();
        // With a lone move at index 5 the open part starts at 5, so only points 0 to 4 count.
        unsigned int end = (current.flags & kAGPathPartHasSegments) ? fPoints.Count() : current.first;
        end = std::min(end, fPoints.Count());
        fBounds = AGGeometry::GetBoundingBox(AGArrayData(fPoints), end);
    }
    fFlags |= kAGPathFlagBoundsCached;
    return fBounds;
}

bool AGPathGeneric::GetElementPart(unsigned int i, unsigned int* outFirst, unsigned int* outCount, uint32_t* outFlags,
                                   bool withClose) const
{
    unsigned int first = 0;
    unsigned int count = 0;
    uint32_t flags = 0;
    bool found = false;
    unsigned int const parts = fParts.Count();
    unsigned int const n = fTypes.Count();
    if (i < parts) {
        AGPathPartItem const& part = fParts[i];
        bool const last = i + 1 == parts;
        // The open last part is reported only once it has segments; before that it is empty or a
        // lone move, and the result is false with zero outputs.
        if (!last || (part.flags & kAGPathPartHasSegments)) {
            // A part ends where the next one starts, the last one at the end of the elements.
            unsigned int const end = std::min(last ? n : fParts[i + 1].first, n);
            first = part.first;
            count = end > first ? end - first : 0;
            flags = part.flags;
            // Move, line, line, close counts 4 elements, or 3 when the close is not wanted.
            if ((flags & kAGPathPartClosed) && !withClose && count > 0)
                --count;
            found = true;
        }
    }
    if (outFirst != nullptr)
        *outFirst = first;
    if (outCount != nullptr)
        *outCount = count;
    if (outFlags != nullptr)
        *outFlags = flags;
    return found;
}

void AGPathGeneric::PutInBounds(AGRect const& rect, bool keepAspect)
{
    if (IsEmpty())
        return;
    // Held by value, since the cached box is reset before the points are mapped.
    AGRect const b = GetBoundingBox();
    double const bw = b.x2 - b.x1;
    double const bh = b.y2 - b.y1;
    // A path flat in one direction has no scale to work out and would divide by zero below, so it
    // stays where it is.
    if (bw == 0.0 || bh == 0.0)
        return;
    AGRect t = rect;
    if (keepAspect) {
        double const tw = t.x2 - t.x1;
        double const th = t.y2 - t.y1;
        double const m = tw != 0.0 ? th / tw : 0.0;
        double const a = bh / bw;
        // The sign carries a flip of the target over to the side that is recomputed, so a target
        // with swapped edges still mirrors the path.
        double const sign = m < 0.0 ? -1.0 : 1.0;
        if (std::fabs(m) < std::fabs(a)) {
            // The target is wider than the path: narrow it around its middle.
            double const middle = (t.x1 + t.x2) / 2.0;
            // A path of 100 x 50 in a target of 200 x 50 at the origin has m = 0.25 and a = 0.5:
            // half is 25 / 0.5 = 50, so x runs from 50 to 150.
            double const half = (th / 2.0) * sign / a;
            t.x1 = middle - half;
            t.x2 = middle + half;
        } else {
            double const middle = (t.y1 + t.y2) / 2.0;
            // A path of 100 x 100 in a target of 100 x 300 has m = 3 and a = 1: half is 50 around
            // the middle 150, so y runs from 100 to 200.
            double const half = (tw / 2.0) * sign * a;
            t.y1 = middle - half;
            t.y2 = middle + half;
        }
    }
    double const sx = (t.x2 - t.x1) / bw;
    double const sy = (t.y2 - t.y1) / bh;
    // Must come after the box was read and before the points change; the next request for the box
    // measures the new ones.
    LowInvalidatePrecomputedDatas();
    for (AGPoint& p : fPoints)
        p = AGPoint{t.x1 + (p.x - b.x1) * sx, t.y1 + (p.y - b.y1) * sy};
}
