#pragma once

// AGPathGeneric: the system's own vector path, independent of any drawing
// back end. Sub-paths of moves, lines, quadratic and cubic curves and closes
// are kept as flat arrays of element types and points (one point each), with
// one part record per sub-path (the last one is the sub-path under
// construction), cached bounds and a cached flattened copy. Arcs, ellipses,
// rounded rectangles and splines become cubic curves when they are added.
//
// Every change of elements or points drops the caches. Elements of unknown
// types are refused and logged (-2989); curves of the wrong length are kept
// as given and make flattening fail for the whole path.

#include "foundation/geometry/AGRect.h"
#include "foundation/containers/ATArray.h"
#include "foundation/containers/ATNumberArray.h"
#include "foundation/text/AKString.h"
#include "graphics/geometry/AGGeometryArrays.h"
#include "graphics/paths/AGPathPartItem.h"

#include <memory>

typedef ATNumberArray<int32_t, int32_t, 32> AGPathTypeArray;
typedef ATArray<AGPathPartItem> AGPathPartArray;

class AGPathGeneric
{
public:
    AGPathGeneric() = default;
    AGPathGeneric(AGPathGeneric const& other);
    AGPathGeneric& operator=(AGPathGeneric const& other);
    ~AGPathGeneric() = default;

    // --- Building ---

    // A move.
    void StartSubPath(AGPoint p);
    // A move on an empty path; nothing to the last point; otherwise a line.
    void AddLine(AGPoint p);
    // Nothing on an empty path.
    void AddQuadBezier(AGPoint control, AGPoint end);
    void AddCubicBezier(AGPoint control1, AGPoint control2, AGPoint end);
    // Nothing on an empty path or after a close.
    void CloseSubPath();
    // A move to a, a line to b.
    void AddSegment(AGPoint a, AGPoint b);

    // The list builders join their first point (a move on an empty path,
    // else a line unless it is the last point), then add the rest.
    // Lines: 2 points or more.
    void AddLines(AGPoint const* points, unsigned int count, bool close);
    void AddLines(AGPointArray const& points, bool close);
    // Quadratic curves: 3 points or more, 1 + 2k expected.
    void AddQuadBeziers(AGPoint const* points, unsigned int count, bool close);
    void AddQuadBeziers(AGPointArray const& points, bool close);
    // Cubic curves: 4 points or more, 1 + 3k expected.
    void AddCubicBeziers(AGPoint const* points, unsigned int count, bool close);
    void AddCubicBeziers(AGPointArray const& points, bool close);
    // A smooth curve through the points (tension 0.5: Catmull-Rom); a tension
    // of 0.05 or less gives lines.
    void AddSplineCurves(AGPoint const* points, unsigned int count, double tension, bool close);
    void AddSplineCurves(AGPointArray const& points, double tension, bool close);

    // An elliptic arc from the start angle over the sweep (radians,
    // counter-clockwise), joined to the path; a sweep of a full turn or more
    // is one closed ellipse.
    void AddArc(AGPoint centre, AGSize radii, double startAngle, double sweep);
    void AddArc(AGPoint centre, double radius, double startAngle, double sweep);
    // The ellipse inscribed in the rectangle (an inverted one adds nothing).
    void AddArc(AGRect const& rect, double startAngle, double sweep);
    // A rounded corner from the last point towards `corner` and on towards
    // `end`, which is not added itself; a straight or turning-back corner, or
    // a radius of 0, gives a line to the corner.
    void AddArc(AGPoint corner, AGPoint end, double radius);

    // A closed rectangle from a move at (x1, y1), counter-clockwise when
    // normalised; `normalize` sorts the corners first.
    void AddRect(AGRect const& rect, bool normalize);
    void AddRects(AGRect const* rects, unsigned int count, bool normalize);
    void AddRects(AGRectArray const& rects, bool normalize);
    // Corner radius min(width, height) * min(roundness, 1) / 2; a roundness
    // of 0.02 or less gives a plain rectangle. Joined to the path like an arc.
    void AddRoundedRect(AGRect const& rect, double roundness, bool normalize);
    void AddEllipseInRect(AGRect const& rect, bool normalize);

    // Appends the other path's elements (transformed when a transform is
    // given). The first sub-path of the other continues the current one.
    void AddPath(AGPathGeneric const& path);
    void AddPath(AGPathGeneric const& path, AGAffineTransform const& t);

    // --- Whole path ---

    bool IsEmpty() const { return fTypes.IsEmpty(); }
    // No elements, no parts, no flags, zero bounds, no name.
    void Clear();
    void Assign(AGPathGeneric const& other) { *this = other; }
    void ApplyTransform(AGAffineTransform const& t);
    // Maps the path onto the rectangle, keeping its aspect when asked. A
    // path whose bounds have no width or no height is left as it is.
    void PutInBounds(AGRect const& rect, bool keepAspect);
    // The box of every point (control points included) but a trailing lone
    // move; all zero for an empty path. Cached.
    AGRect GetBoundingBox() const;

    // Sub-path i: its first element, element count (without the close
    // unless `withClose`) and flags. False, with zeros, past the last
    // sub-path with segments: callers walk i = 0, 1, ... until false.
    bool GetElementPart(unsigned int i, unsigned int* outFirst, unsigned int* outCount, uint32_t* outFlags,
                        bool withClose) const;

    void DebugVerbose() const {}

    // --- Flattening and hit tests ---

    // True when the path holds no curve.
    bool IsFlattened() const { return (fFlags & kAGPathFlagHasCurves) == 0; }
    // The path itself when flattened, else its cached flattened copy (empty
    // when the path is malformed).
    AGPathGeneric const& GetAsFlattened() const;
    // The bounds of the curves themselves rather than of their controls.
    AGRect GetFlattenedBoundingBox() const { return GetAsFlattened().GetBoundingBox(); }
    // Replaces the contents by the flattened form.
    void TransformToFlattened();
    // Fill mode 1: non-zero winding; 0 (or any other): even-odd.
    bool IsPointInPath(AGPoint p, unsigned int fillMode) const;
    // Within `tolerance` of a segment (0 or less: any distance), distances
    // measured after the transform when one is given.
    bool IsPointOnPath(AGPoint p, double tolerance, AGAffineTransform const* t) const;

    // --- Contents ---

    AGPathPartArray const& GetParts() const { return fParts; }
    AGPathTypeArray const& GetTypes() const { return fTypes; }
    AGPointArray const& GetPoints() const { return fPoints; }
    unsigned int CountElements() const { return fTypes.Count(); }
    uint32_t GetFlags() const { return fFlags; }
    AKString const& GetName() const { return fName; }
    void SetName(AKString const& name) { fName = name; }

    // --- Low-level steps, for the readers and converters ---

    // Room for n elements (8 at least), only while the path is empty.
    void LowStackInitCapacity(unsigned int n);
    // Appends one element by the rules of its type (see the .cpp).
    void LowStackElement(AGPathElementType type, AGPoint p);
    // Appends `count` points from `first` as elements of one type (lines,
    // quadratic or cubic); a count of -1 takes the rest.
    void LowStackElements(AGPathElementType type, AGPoint const* points, unsigned int pointCount, unsigned int first,
                          int count);
    // Ends the current sub-path: drops it when it has no segment, else
    // starts a new part (closing it first when its last element is a close).
    void LowStackCurrentPart();
    void LowStackSubPath(AGPathGeneric const& path, AGAffineTransform const* t);
    // Releases spare capacity.
    void LowStackConsolidate();
    void LowInvalidatePrecomputedDatas();

    // Replaces every array at once (the flattener's output).
    void LowSetContents(AGPathPartArray&& parts, AGPathTypeArray&& types, AGPointArray&& points, uint32_t flags);

private:
    // A move on an empty path, else a line unless p is the last point.
    void JoinFirstPoint(AGPoint p);
    bool LastPointIs(AGPoint p) const { return !fPoints.IsEmpty() && fPoints.Last() == p; }
    bool LastTypeIs(AGPathElementType type) const { return !fTypes.IsEmpty() && fTypes.Last() == type; }
    void EnsurePart();

    AGPathPartArray fParts;
    AGPathTypeArray fTypes;
    AGPointArray fPoints;
    // The bounds are cached by the const queries, so their flag is too.
    mutable uint32_t fFlags = 0;
    mutable AGRect fBounds = kAGNullRect;
    mutable std::unique_ptr<AGPathGeneric> fFlattened;
    AKString fName;
};
