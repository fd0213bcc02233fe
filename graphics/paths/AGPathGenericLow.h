#pragma once

// The whole-path computations behind AGPathGeneric: curves for arcs and
// splines, flattening, hit tests, and the conversions to and from the
// drawing back end's paths (AGPath; built with the back end).

#include "foundation/geometry/AGRect.h"
#include "graphics/geometry/AGBezier.h"
#include "graphics/geometry/AGGeometryArrays.h"

class AGPath;
class AGPathGeneric;

namespace AGPathGenericLow {

// The arc as cubic curves: the start point, then two controls and an end
// point per piece of at most about a quarter turn (3n + 1 points). Nothing
// for a radius that is not positive or a sweep of 0. A sweep of a full turn
// or more is cut to one turn and sets the full-turn flag.
void ComputeCubicBeziersForArc(AGPointArray* out, bool* outFullTurn, AGPoint centre, AGSize radii, double startAngle,
                               double sweep);

// A smooth curve through the points: P0, then two controls and the next
// point per curve; closed adds a curve back to P0. Needs 2 points.
void ComputeCubicBeziersForSpline(AGPointArray* out, AGPoint const* points, unsigned int count, double tension,
                                  bool closed);

// The control point that leaves (sign 1) or reaches (sign -1) point i:
// P(i) + sign * (P(next) - P(previous)) * tension / 3.
AGPoint LowComputeOneSplinePoint(AGPoint const* points, unsigned int count, unsigned int i, double tension, bool closed,
                                 double sign);

// The path with its curves resampled into lines by the mode (0: adaptive at
// precision 2). False, with an empty output carrying no elements, for a
// malformed path (unpaired curve elements, unequal type and point counts).
bool ComputeFlattened(AGPathGeneric* out, AGPathGeneric const& path, AGBezierResampleMode mode);

// Containment in a flattened path; false for a path still holding curves.
bool ComputeIsPointInPath(AGPathGeneric const& path, AGPoint p, unsigned int fillMode);

// Nearness to the outline of a flattened path.
bool ComputeIsPointOnPath(AGPathGeneric const& path, AGPoint p, double tolerance, AGAffineTransform const* t);

// The generic path of the back-end path's elements, with its origin added
// back to every point and its resource name; a quadratic curve becomes two
// quadratic elements (control, end), a cubic curve three. A path without
// elements gives an empty, unnamed output. True.
bool BuildPathFromStandardPath(AGPathGeneric* out, AGPath const& path);
// The back-end path of the generic path, its origin the first point, with
// the path's name. False, with the output empty, for unequal type and
// point counts, an unpaired quadratic element, a cubic run shorter than
// three, or an unknown type. A path without elements gives an empty output.
bool ConvertPathToStandardPath(AGPath* out, AGPathGeneric const& path);

inline void DebugVerbose(AGPathGeneric const&) {}

}  // namespace AGPathGenericLow
