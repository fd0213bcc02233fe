#pragma once

// AGPath: the path of the off-screen back end. A native path plus an origin:
// the first point given to an empty path becomes the origin (unless one was
// set already) and the native path stores every point relative to it, which
// keeps far-away shapes precise. Drawing and bounds add the origin back;
// transforms move the origin and map the stored points without translation.
//
// Both bounding boxes (with control points, and tight around the curves)
// are cached until the next change.

#include "foundation/geometry/AGRect.h"
#include "foundation/text/AKString.h"
#include "foundation/text/AKUniString.h"
#include "graphics/brushes/AGBrush.h"
#include "graphics/cairo/AGNativePath.h"
#include "graphics/geometry/AGGeometryArrays.h"
#include "graphics/text/AGTextAlignment.h"

#include <cstdint>

class AGFont;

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
    // Tight around the curves' extremes; all zero for an empty path.
    AGRect GetFlattenedBoundingBox() const;
    void Precompute() const { GetBoundingBox(); }

    // --- Hit tests (false for an empty path) ---

    // Fill mode 0: even-odd; any other: non-zero winding.
    bool IsPointInPath(AGPoint const& p, AGBrushFillMode fillMode) const;
    // Within tolerance of the outline (0 or less: only on it), distances
    // measured after the transform (the identity when null): callers pass
    // the transform into their pixel space so that the tolerance is in
    // pixels. Curves are followed by 8 chords each.
    bool IsPointOnPath(AGPoint const& p, double tolerance, AGAffineTransform const* t) const;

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
    // Chains of curves from the first point (joined as above, staying in
    // the current sub-path): quadratic (control, end) pairs from 3 points, a
    // last odd point ignored; cubic (control, control, end) triples from 4
    // points, extra points ignored.
    void AddQuadBeziers(AGPointArray const& points, bool closed);
    void AddCubicBeziers(AGPointArray const& points, bool closed);
    // A cardinal spline through the points, a cubic curve between each two
    // (and back to the first when closed). Each point's controls lie
    // tension / 3 x (next - previous) away from it. A tension of 0.05 or
    // less gives the polyline.
    void AddSplineCurves(AGPointArray const& points, double tension, bool closed);

    // --- Arcs (radians, counter-clockwise; clockwise for a negative sweep) ---

    // Rounds the corner at p1 between the line from the current point to p1
    // and the line from p1 to p2 with a circular arc of that radius.
    void AddArc(AGPoint const& p1, AGPoint const& p2, double radius);
    void AddArc(AGPoint const& centre, double radius, double start, double sweep);
    // The arc of the ellipse with those radii around the centre, joined to
    // the current point by a line; its start point sets the origin.
    void AddArc(AGPoint const& centre, AGSize const& radii, double start, double sweep);
    // The same on the ellipse inscribed in the rectangle.
    void AddArc(AGRect const& rect, double start, double sweep);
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

    // --- Text as glyph outlines (no underline; see graphics/text/AGGlyphOutlineSink.h) ---

    // The outlines of the text, its first baseline starting at the point
    // (which becomes the origin when none is set) and each next line a line
    // height lower. False, adding nothing, for an empty text or an invalid
    // font. Engine (Mac Roman) text is converted to UTF-16 first.
    bool AddText(AKString const& text, AGFont const& font, AGPoint const& point, AGTextAlignment alignment);
    bool AddUText(AKUniChars const& text, AGFont const& font, AGPoint const& point, AGTextAlignment alignment);

private:
    static constexpr uint32_t kFlagOriginSet = 0x1;
    static constexpr uint32_t kFlagBoundsCached = 0x2;
    static constexpr uint32_t kFlagTightBoundsCached = 0x4;

    void Changed() { fFlags &= ~(kFlagBoundsCached | kFlagTightBoundsCached); }
    // Sets the origin when unset and returns p relative to it.
    AGPoint Local(AGPoint const& p);
    AGPoint ToLocal(AGPoint const& p) const { return AGPoint{p.x - fOrigin.x, p.y - fOrigin.y}; }
    // Reaches a list's first point: a move on an empty path, else a line
    // from the current point. Sets the origin from it when unset.
    void ReachFirst(AGPoint const& p);

    AGNativePath fNative;
    mutable uint32_t fFlags = 0;
    AGPoint fOrigin = kAGNullPoint;
    mutable AGRect fBounds = kAGNullRect;
    mutable AGRect fTightBounds = kAGNullRect;
    AKString fResourceName;
};

// Sorts the corners so that x1 <= x2 and y1 <= y2.
AGRect AGRectNormalised(AGRect const& rect);
