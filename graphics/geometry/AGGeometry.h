#pragma once

// Free geometry functions over points, segments, polygons and rectangles.
// Every function over a point list has a pointer-and-count form and an array
// form that forwards to it. Nothing here keeps state; only the array forms
// allocate.

#include "foundation/geometry/AGRect.h"
#include "graphics/geometry/AGGeometryArrays.h"

namespace AGGeometry {

// Returned as the distance of a search that found nothing.
constexpr double kNotFoundDistance = 1e30;

// Distance from p to the segment a-b, and its square. A segment whose ends
// coincide is its one point.
double GetDistanceToSegment(AGPoint p, AGPoint a, AGPoint b);
double GetDistanceToSegment2(AGPoint p, AGPoint a, AGPoint b);

// Whether the segments p1-p2 and p3-p4 meet, ends included; parallel and
// degenerate segments never do (even collinear overlapping ones). The
// crossing point, or (0, 0), goes to `crossing` when given.
bool GetIntersectionOfSegments(AGPoint p1, AGPoint p2, AGPoint p3, AGPoint p4, AGPoint* crossing = nullptr);

// Whether two normalised rectangles share some area: rectangles that only
// touch do not.
inline bool AreRectsOverlapping(AGRect const& a, AGRect const& b)
{
    return a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2;
}

// In place. Rectangles have their two corners transformed independently: no
// re-normalising, no bounding box.
void ApplyTransformToPoints(AGPoint* points, unsigned int count, AGAffineTransform const& t);
void ApplyTransformToPoints(AGPointArray* points, AGAffineTransform const& t);
void ApplyTransformToRects(AGRect* rects, unsigned int count, AGAffineTransform const& t);
void ApplyTransformToRects(AGRectArray* rects, AGAffineTransform const& t);

// The smallest rectangle holding the points; for rectangles (normalised) the
// smallest corner and the largest corner. An empty list gives all zeros.
AGRect GetBoundingBox(AGPoint const* points, unsigned int count);
AGRect GetBoundingBox(AGPointArray const& points);
AGRect GetBoundingBox(AGRect const* rects, unsigned int count);
AGRect GetBoundingBox(AGRectArray const& rects);

// Drops each point whose offset from the last kept one, through the
// transform's linear part, is within 0.707 * minDistance on both axes. Needs
// at least 3 points. The kept points move down in place; `count` becomes
// their number. Returns whether it changed.
bool ResamplePoints(AGPoint* points, unsigned int* count, double minDistance, AGAffineTransform const* t = nullptr);
bool ResamplePoints(AGPointArray* points, double minDistance, AGAffineTransform const* t = nullptr);

// Even-odd rule with a ray towards +x: a point on a left or bottom edge is
// inside, one on a right or top edge is not. Needs 3 points; a last point
// repeating the first adds no edge.
bool IsPointInsidePolygon(AGPoint const* polygon, unsigned int count, AGPoint p);
bool IsPointInsidePolygon(AGPointArray const& polygon, AGPoint p);

// The nearest point to q (points and q mapped through the transform when
// given); among equal distances the first wins. Found when a maximum of 0
// or less is given, or the distance is within it. The index (-1 when not
// found) and distance (kNotFoundDistance when not found) go to the
// out-parameters that are given.
bool FindNearestPoint(AGPoint const* points, unsigned int count, AGPoint q, double maxDistance,
                      AGAffineTransform const* t, int* outIndex, double* outDistance);
bool FindNearestPoint(AGPointArray const& points, AGPoint q, double maxDistance, AGAffineTransform const* t,
                      int* outIndex, double* outDistance);

// The nearest segment of a polyline, by the same rules. A closed polyline is
// tested from its closing edge on. The index is that of the edge's end point.
bool FindNearestSegment(AGPoint const* points, unsigned int count, bool closed, AGPoint q, double maxDistance,
                        AGAffineTransform const* t, int* outIndex, double* outDistance);
bool FindNearestSegment(AGPointArray const& points, bool closed, AGPoint q, double maxDistance,
                        AGAffineTransform const* t, int* outIndex, double* outDistance);

// The corners (x1, y1), (x2, y1), (x2, y2), (x1, y2).
void GetRectTrapezoid(AGRect const& rect, AGPoint corners[4]);
void GetRectTrapezoid(AGRect const& rect, AGPointArray* corners);
// Four corners per rectangle, in order, into one array.
void GetRectTrapezoids(AGRect const* rects, unsigned int count, AGPointArray* corners);
void GetRectTrapezoids(AGRectArray const& rects, AGPointArray* corners);

// n vertices counter-clockwise from the start angle.
void GenerateRegularPolygon(AGPoint* out, unsigned int n, AGPoint centre, double radius, double startAngle);
void GenerateRegularPolygon(AGPointArray* out, unsigned int n, AGPoint centre, double radius, double startAngle);

// Whether two polygons (3 points or more each) overlap or touch.
bool IsPolygonSect(AGPoint const* a, unsigned int countA, AGPoint const* b, unsigned int countB);
bool IsPolygonSect(AGPointArray const& a, AGPointArray const& b);

// The transform that places `source` in `target`: shrunk to fit (never
// enlarged), then aligned or stretched on each axis by the placement bits.
// A source without width or height gives the identity.
AGAffineTransform GetPlacementAFT(AGRect const& source, AGRect const& target, AGPlacement placement);

}  // namespace AGGeometry
