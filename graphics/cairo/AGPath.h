#pragma once

// AGPath: the path of the off-screen back end. A native path plus an origin:
// the first point given to an empty path becomes the origin (unless one was
// set already) and the native path stores every point relative to it, which
// keeps far-away shapes precise. Drawing and bounds add the origin back;
// transforms move the origin and map the stored points without translation.
//
// The bounding box is cached until the next change.

#include "foundation/geometry/AGTypes.h"
#include "foundation/text/AKString.h"
#include "graphics/cairo/AGNativePath.h"
#include "graphics/geometry/AGGeometryArrays.h"

#include <cstdint>

class AGPath
{
public:
    AGPath() = default;
    AGPath(AGPath const& other) = default;
    // A copy of a native path whose points are already relative to origin
    // (an empty path when null); the origin counts as set.
    AGPath(AGNativePath const* path, AGPoint const& origin);
    AGPath& operator=(AGPath const& other) = default;
    ~AGPath() = default;

    bool IsEmpty() const { return fNative.IsEmpty(); }
    // No elements, no origin, no caches, no name.
    void Clear();
    void Assign(AGPath const& other) { *this = other; }

    // Moves the origin through t and maps the stored points through t's
    // linear part. Nothing for an empty path.
    void ApplyTransform(AGAffineTransform const& t);
    // Fits the bounding box into rect (see AGComputeFitTransform).
    void PutInBounds(AGRect const& rect, bool keepAspect);

    // For a caller that edits the elements directly (origin-relative).
    AGNativePath* NativePathToModify();
    AGNativePath const& NativePath() const { return fNative; }
    AGPoint const& Origin() const { return fOrigin; }
    bool HasOrigin() const { return (fFlags & kFlagOriginSet) != 0; }

    // Every point, control points included, plus the origin; all zero for
    // an empty path.
    AGRect GetBoundingBox() const;
    void Precompute() const { GetBoundingBox(); }

    // The name of the resource the path was read from; kept with copies.
    AKString const& RsrcName() const { return fResourceName; }
    void SetRsrcName(AKString const& name) { fResourceName = name; }

    // --- Adding elements ---

    void StartSubPath(AGPoint const& p);
    // Sets the origin when it is unset; adds nothing.
    void UpdateOrigin(AGPoint const& p);
    void CloseSubPath();
    void AddLine(AGPoint const& p);
    void AddQuadBezier(AGPoint const& control, AGPoint const& end);
    void AddCubicBezier(AGPoint const& control1, AGPoint const& control2, AGPoint const& end);
    // A move to p1 and a line to p2.
    void AddSegment(AGPoint const& p1, AGPoint const& p2);
    // Fewer than 2 points add nothing. The first point is joined (a move on
    // an empty path, else a line), then the points form a sub-path of their
    // own.
    void AddLines(AGPointArray const& points, bool closed);
    // A closed rectangle from (x1, y1) along x first; normalise sorts the
    // corners (a reversed rectangle otherwise runs the other way round).
    void AddRect(AGRect const& rect, bool normalise);
    void AddRects(AGRectArray const& rects, bool normalise);
    // Corner radius min(w, h) * min(roundness, 1) / 2; a roundness of 0.02
    // or less gives a plain rectangle. The outline starts at the middle of
    // the right edge and runs counter-clockwise.
    void AddRoundedRect(AGRect const& rect, double roundness, bool normalise);
    // The ellipse inscribed in the rectangle, from the middle of its right
    // edge, counter-clockwise, closed.
    void AddEllipseInRect(AGRect const& rect, bool normalise);
    // The other path's elements; without an origin of its own this path
    // takes the other's.
    void AddPath(AGPath const& other);
    // The same through t.
    void AddPath(AGPath const& other, AGAffineTransform const& t);

private:
    static constexpr uint32_t kFlagOriginSet = 0x1;
    static constexpr uint32_t kFlagBoundsCached = 0x2;
    static constexpr uint32_t kFlagTightBoundsCached = 0x4;

    void Changed() { fFlags &= ~(kFlagBoundsCached | kFlagTightBoundsCached); }
    // Sets the origin when unset and returns p relative to it.
    AGPoint Local(AGPoint const& p);
    AGPoint ToLocal(AGPoint const& p) const { return AGPoint{p.x - fOrigin.x, p.y - fOrigin.y}; }
    // A circular arc as cubic curves, joined by a line to the current point.
    void AddLocalArc(AGPoint centre, double radius, double start, double sweep);

    AGNativePath fNative;
    mutable uint32_t fFlags = 0;
    AGPoint fOrigin = kAGNullPoint;
    mutable AGRect fBounds = kAGNullRect;
    AKString fResourceName;
};

// Sorts the corners so that x1 <= x2 and y1 <= y2.
AGRect AGRectNormalised(AGRect const& rect);
