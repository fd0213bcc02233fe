#pragma once

// Raw pixel moves between bitmaps, and bitmaps drawn onto contexts.
//
// Here rows count from the first row in memory (y = 0 is the top) and x
// from the left; points and sizes are rounded to whole pixels.

#include "foundation/geometry/AGRect.h"

class AGBitmapBase;
class AGContext;

class AGBitmapTransform
{
public:
    // Copies the size-sized area at sourcePoint to destinationPoint, clipped
    // to both bitmaps; overlapping areas of one memory copy as if through a
    // temporary buffer. False when either has no pixels or their pixel sizes
    // differ; true otherwise, also when nothing was copied.
    static bool FastBlitToBitmap(AGBitmapBase& destination, AGBitmapBase const& source, AGPoint const& destinationPoint,
                                 AGPoint const& sourcePoint, AGSize const& size);
    static bool FastBlitToSelf(AGBitmapBase& bitmap, AGPoint const& destinationPoint, AGPoint const& sourcePoint,
                               AGSize const& size);

    // Draws the whole bitmap on the context's target, one pixel per unit,
    // its lower-left corner at round(destinationPoint) - round(sourcePoint)
    // in the target's y-up pixels (the context's transform, opacity, tint
    // and clip do not apply; the size does not limit it). Uses and fills the
    // bitmap's snapshot cache. False only when the bitmap has no pixels.
    static bool FastBlitToContext(AGContext const& context, AGBitmapBase const& bitmap, AGPoint const& destinationPoint,
                                  AGPoint const& sourcePoint, AGSize const& size);

    // Destination row k, column r = source row r, column n - 1 - k: seen with
    // the first row at the top, the source turned a quarter counter-clockwise.
    // False when either has no pixels, both are one bitmap, or the pixel
    // sizes differ or are not 1, 2 or 4 bytes.
    static bool FastRotate90(AGBitmapBase& destination, AGBitmapBase const& source);
};
