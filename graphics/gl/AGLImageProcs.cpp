/*
 * Turns a drawing procedure into a texture image. The four public functions only wrap the
 * procedure in a lambda that fixes its arguments; RenderGL and RenderOffScreen do the work: size
 * the bitmap, set up its context, call the lambda once and copy the result into a new image. Both
 * return null for a size without area, but an empty image when the bitmap cannot be had.
 */
#include "graphics/gl/AGLImageProcs.h"

#include "graphics/cairo/AGBitmap.h"
#include "graphics/cairo/AGContext.h"
#include "graphics/geometry/AGAffineTransform.h"
#include "graphics/gl/AGLBitmap.h"
#include "graphics/gl/AGLContext.h"
#include "graphics/gl/AGLImage.h"

#include <cmath>

namespace {

bool HasArea(AGSize const& size) { return size.width > 0.0 && size.height > 0.0; }

unsigned int Pixels(double units, double f)
{
    double const v = std::floor(units * f + 0.5);
    // Converting a negative double to unsigned is undefined, so anything not above 0 becomes 0. A
    // small size can get there too: 0.2 units at f = 2 are 0.4 pixels, rounded to 0.
    return v > 0.0 ? static_cast<unsigned int>(v) : 0u;
}

// Calls draw(context) with a framebuffer context scaled by `scale` and
// returns the image of what it drew.
template <class Draw>
AGLImage* RenderGL(AGSize const& size, double scale, double displayScale, Draw draw)
{
    if (!HasArea(size))
        return nullptr;
    double const f = scale * displayScale;
    AGLBitmap const bitmap(Pixels(size.width, f), Pixels(size.height, f));
    if (bitmap.GetFrameID() == kAGLNullFrameID) {
        // A context without a framebuffer would draw into the window.
        return new AGLImage;
    }
    AGLContext context = bitmap.GetContextOfBitmap();
    // Only `scale` enters the transform. With scale 2 and display scale 2, 100 units get 400
    // pixels, while the procedure is told 2.
    context.transform = AGAffineTransformConcat(AGAffineTransformMakeScale(scale, scale), context.transform);
    draw(context);
    return new AGLImage(bitmap);
}

// Calls draw(context, f) with an off-screen context that draws the content
// upright for GL: the first memory row holds the content's bottom row, which
// the texture shows at the bottom.
template <class Draw>
AGLImage* RenderOffScreen(AGSize const& size, double scale, double displayScale, Draw draw)
{
    if (!HasArea(size))
        return nullptr;
    double const f = scale * displayScale;
    AGBitmap const bitmap(Pixels(size.width, f), Pixels(size.height, f),
                          kAGBitmapOptionLittleEndian | kAGBitmapOptionClear);
    if (!bitmap.HasPixels())
        return new AGLImage;
    AGContext context = bitmap.GetContextOfBitmap();
    // Maps y to height - f * y: for 50 units at f = 2 the bitmap is 100 pixels high, so y = 0 goes
    // to 100 and y = 50 to 0, before the context's own transform applies. The height is the
    // bitmap's, already rounded.
    AGAffineTransform const flip = {f, 0.0, 0.0, -f, 0.0, double(bitmap.GetHeight())};
    context.transform = AGAffineTransformConcat(flip, context.transform);
    draw(context, f);
    return new AGLImage(bitmap);
}

}  // namespace

AGLImage* AGLImageCreateWithProc(AGLImageDrawProc proc, AGSize const& size, double scale, double displayScale,
                                 void const* userData)
{
    // The lambda captures by reference, which holds because RenderGL calls it before returning. A
    // null procedure still yields an image of the full pixel size, with nothing drawn.
    return RenderGL(size, scale, displayScale, [&](AGLContext const& context) {
        if (proc != nullptr)
            proc(context, scale, AGRect{0.0, 0.0, size.width, size.height}, userData);
    });
}

AGLImage* AGLImageCreateWithProc(AGImageDrawProc proc, AGSize const& size, double scale, double displayScale,
                                 void const* userData)
{
    // Here the procedure is told f, since this context's transform carries the display scale as
    // well.
    return RenderOffScreen(size, scale, displayScale, [&](AGContext const& context, double f) {
        if (proc != nullptr)
            proc(context, f, AGRect{0.0, 0.0, size.width, size.height}, userData);
    });
}

AGLImage* AGLImageScrolledCreateWithProc(AGLImageScrolledDrawProc proc, AGSize const& size, AGRect const& contentRect,
                                         double scale, double displayScale, void const* userData)
{
    return RenderGL(size, scale, displayScale, [&](AGLContext const& context) {
        if (proc != nullptr)
            proc(context, scale, AGRect{0.0, 0.0, size.width, size.height}, contentRect, userData);
    });
}

AGLImage* AGLImageScrolledCreateWithProc(AGImageScrolledDrawProc proc, AGSize const& size, AGRect const& contentRect,
                                         double scale, double displayScale, void const* userData)
{
    return RenderOffScreen(size, scale, displayScale, [&](AGContext const& context, double f) {
        if (proc != nullptr)
            proc(context, f, AGRect{0.0, 0.0, size.width, size.height}, contentRect, userData);
    });
}
