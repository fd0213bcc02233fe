#pragma once

// The placement that fits a source box into a target rectangle, shared by the
// paths and the drawing context.

#include "foundation/geometry/AGRect.h"

// Maps the box {bx1, by1, bx2, by2} onto the target as given (a reversed
// target mirrors). With keepAspect the box is scaled uniformly and centred
// in the target. A box without width or height gives the all-zero transform,
// which draws nothing visible.
AGAffineTransform AGComputeFitTransform(AGRect const& box, AGRect const& target, bool keepAspect);
