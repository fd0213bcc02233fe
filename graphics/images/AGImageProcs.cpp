/*
 * Both entry points wrap their procedure in a lambda of the same shape and hand it to one
 * template, which checks the size, makes the bitmap, sets the scale and builds the image. The
 * content rectangle and the user data stay in the lambdas, so the shared part knows nothing of
 * them.
 */
#include "graphics/images/AGImageProcs.h"

#include "graphics/cairo/AGBitmap.h"
#include "graphics/cairo/AGContext.h"
#include "graphics/geometry/AGAffineTransform.h"
#include "graphics/images/AGImage.h"

#include <cmath>

namespace {

// Calls draw(context, f, bounds) on a fresh transparent bitmap and returns
// the image of what it drew.
template <class Draw>
AGImage* Render(AGSize const& size, double scale, double displayScale, Draw draw)
{
    // The negated comparisons also turn away a width or height that is not a number.
    if (!(size.width > 0.0) || !(size.height > 0.0))
        return nullptr;
    double const f = scale * displayScale;
    // Halves round up: 33 points at f = 1.5 give 49.5, so 50 pixels.
    AGSize const pixels = {std::floor(f * size.width + 0.5), std::floor(f * size.height + 0.5)};
    AGBitmap bitmap(pixels, kAGBitmapOptionClear);
    AGContext context = bitmap.GetContextOfBitmap();
    // The scale is combined with the transform the context already has instead of replacing it.
    context.transform = AGAffineTransformConcat(AGAffineTransformMakeScale(f, f), context.transform);
    draw(context, f, AGRect{0.0, 0.0, size.width, size.height});
    return new AGImage(bitmap);
}

}  // namespace

AGImage* AGImageCreateWithProc(AGImageDrawProc proc, AGSize const& size, double scale, double displayScale,
                               void const* userData)
{
    return Render(size, scale, displayScale, [&](AGContext const& context, double f, AGRect const& bounds) {
        if (proc != nullptr)
            proc(context, f, bounds, userData);
    });
}

AGImage* AGImageScrolledCreateWithProc(AGImageScrolledDrawProc proc, AGSize const& size, AGRect const& contentRect,
                                       double scale, double displayScale, void const* userData)
{
    return Render(size, scale, displayScale, [&](AGContext const& context, double f, AGRect const& bounds) {
        if (proc != nullptr)
            proc(context, f, bounds, contentRect, userData);
    });
}
