#pragma once

// Rendering a drawing procedure into a new image, the ground of the image
// caches.

#include "foundation/geometry/AGRect.h"

class AGContext;
class AGImage;

// The procedure draws in points into a context whose transform already
// scales by f, the pixels per point; bounds are {0, 0, width, height} in
// points, y growing upwards from the image's bottom-left corner.
typedef void (*AGImageDrawProc)(AGContext const& context, double pixelsPerPoint, AGRect const& bounds,
                                void const* userData);
typedef void (*AGImageScrolledDrawProc)(AGContext const& context, double pixelsPerPoint, AGRect const& bounds,
                                        AGRect const& contentRect, void const* userData);

// A new image of round(f * width) x round(f * height) pixels, f = scale x
// displayScale, holding what the procedure drew on a transparent ground; the
// caller deletes it. Null for a size without width or height. When the
// pixels cannot be had the procedure still runs, draws nothing, and the
// image is empty.
AGImage* AGImageCreateWithProc(AGImageDrawProc proc, AGSize const& size, double scale, double displayScale,
                               void const* userData);
// The same; the content rectangle is handed to the procedure unchanged.
AGImage* AGImageScrolledCreateWithProc(AGImageScrolledDrawProc proc, AGSize const& size, AGRect const& contentRect,
                                       double scale, double displayScale, void const* userData);
