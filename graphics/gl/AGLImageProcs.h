#pragma once

// Rendering a drawing procedure into a new texture image, the ground of the
// GL image caches. A procedure is written either against the GL context
// (drawn into a framebuffer object) or against the off-screen context
// (drawn into an off-screen bitmap and uploaded); either way it draws in
// units with y up from the bottom-left corner, and the image shows upright.

#include "foundation/geometry/AGRect.h"
#include "graphics/images/AGImageProcs.h"

class AGLContext;
class AGLImage;

typedef void (*AGLImageDrawProc)(AGLContext const& context, double scale, AGRect const& bounds, void const* userData);
typedef void (*AGLImageScrolledDrawProc)(AGLContext const& context, double scale, AGRect const& bounds,
                                         AGRect const& contentRect, void const* userData);

// A new image (the caller deletes it) of round(f * width) x round(f * height)
// pixels, f = scale x displayScale, or null for a size without width or
// height. The GL procedure gets a framebuffer context scaled by `scale`
// (the display scale counts in its pixels, not its transform) and `scale`;
// the off-screen procedure a context scaled by f and f. Bounds are {0, 0,
// width, height}. When no pixels can be had (a size that rounds to 0 or a
// GL failure, logged) the procedure is not run and the image is empty.
AGLImage* AGLImageCreateWithProc(AGLImageDrawProc proc, AGSize const& size, double scale, double displayScale,
                                 void const* userData);
AGLImage* AGLImageCreateWithProc(AGImageDrawProc proc, AGSize const& size, double scale, double displayScale,
                                 void const* userData);
// The same; the content rectangle is handed to the procedure unchanged.
AGLImage* AGLImageScrolledCreateWithProc(AGLImageScrolledDrawProc proc, AGSize const& size, AGRect const& contentRect,
                                         double scale, double displayScale, void const* userData);
AGLImage* AGLImageScrolledCreateWithProc(AGImageScrolledDrawProc proc, AGSize const& size, AGRect const& contentRect,
                                         double scale, double displayScale, void const* userData);
