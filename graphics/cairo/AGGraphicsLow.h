#pragma once

// The primitives through which the off-screen back end draws: paths are
// filled and stroked with the context's brush and pen (solid colours,
// two-colour 8 x 8 patterns kept in target pixels, linear and radial
// gradients, elliptical nibs), images are drawn, clip paths installed and
// pixels cleared. Also the two path queries that walk the elements: the
// tight bounding box and the outline hit test.

#include "foundation/geometry/AGRect.h"
#include "graphics/cairo/AGNativeTypes.h"

class AGContext;
class AGImage;
class AGPath;

namespace AGGraphicsLow {

// Fills (unless mode has bit 2) then strokes (unless mode has bit 1) the
// path through transform and then the context's transform. True when it
// got to a fill or a stroke.
bool AGContextDrawPath(AGContext const& context, AGPath const& path, AGAffineTransform const& transform,
                       AGDrawMode mode);

// The whole image with its lower-left corner at point, one pixel per
// unit, through transform and then the context's transform. A tint
// other than 1 blends it in soft light (below 1) or hard light (above).
bool AGContextDrawImage(AGContext const& context, AGImage const& image, AGPoint const& point,
                        AGAffineTransform const& transform, AGImageQuality quality);

// Fills the rectangle, rounded to whole pixels and clipped to the
// context's size, in target pixels with the colour made opaque; the
// context's transform, opacity, tint and clip are not used.
bool AGContextClearPixels(AGContext const& context, AGColor color, AGRect const& rect);

// The path's box plus its origin: tight around the curves' extremes, or
// (tight false) around every point, control points included. A path
// without elements gives the empty rectangle at its origin.
AGRect AGPathGetBoundingBox(AGPath const& path, bool tight);

// Whether p lies within tolerance of the path's outline (0 or less: on it
// exactly), measured after t: the outline and p - origin are both mapped
// through t. Curves are followed by 8 chords each.
bool AGPathIsPointOnPath(AGPath const& path, AGPoint const& p, double tolerance, AGAffineTransform const& t);

// Intersects the port's clip with the context's clip path.
void _LowAGContextInstallClipPath(AGContext const& context, AGNativePort* port);

// The backing scale of the main screen: 1.0 on this platform.
double AGGetMainScreenDisplayScale();

}  // namespace AGGraphicsLow
