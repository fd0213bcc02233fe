/*
 * Moves whole pixels between bitmaps of equal pixel size, and paints bitmaps onto Cairo targets.
 * The copy and the rotation work on raw memory: they announce the access to both bitmaps first,
 * stay within what both can hold, and report a write only after storing pixels. Drawing onto a
 * context goes through an image of the bitmap instead, taken from its cache or made for the call.
 * Unsuitable bitmaps give false, while an area clipped to nothing or a null port counts as
 * success.
 */
#include "graphics/cairo/AGBitmapTransform.h"

#include "graphics/cairo/AGBitmap.h"
#include "graphics/cairo/AGContext.h"
#include "graphics/cairo/internal/AGCairo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Halves go up, so 2.5 gives 3 and -2.5 gives -2. The clamp comes before the cast because
// converting a double outside the range of long is undefined, and NaN would pass through the
// clamp, so it is caught first.
long Rounded(double v)
{
    if (std::isnan(v))
        return 0;
    return static_cast<long>(std::clamp(std::floor(v + 0.5), -2147483648.0, 2147483647.0));
}

// The row must already lie inside the bitmap, as nothing is checked here.
unsigned char* Row(AGBitmapBase const& bitmap, long row)
{
    return reinterpret_cast<unsigned char*>(bitmap.GetPixels()) + size_t(row) * bitmap.GetBytesPerRow();
}

// T only fixes how many bytes move as one pixel. With n = 3 and m = 2, a source row 0 of a, b, c
// becomes destination column 0, read downwards as c, b, a.
template <class T>
void RotatePixels(AGBitmapBase& destination, AGBitmapBase const& source, unsigned int n, unsigned int m)
{
    for (unsigned int r = 0; r < m; ++r) {
        T const* from = reinterpret_cast<T const*>(Row(source, r));
        for (unsigned int k = 0; k < n; ++k)
            reinterpret_cast<T*>(Row(destination, k))[r] = from[n - 1 - k];
    }
}

}  // namespace

bool AGBitmapTransform::FastBlitToBitmap(AGBitmapBase& destination, AGBitmapBase const& source,
                                         AGPoint const& destinationPoint, AGPoint const& sourcePoint,
                                         AGSize const& size)
{
    if (!destination.HasPixels() || !source.HasPixels() || destination.GetBytesPerPixel() != source.GetBytesPerPixel())
        return false;
    long const dx = Rounded(destinationPoint.x), dy = Rounded(destinationPoint.y);
    long const sx = Rounded(sourcePoint.x), sy = Rounded(sourcePoint.y);
    long const w = Rounded(size.width), h = Rounded(size.height);
    // Compares the memory and not the objects, so two bitmap objects that start at the same pixels
    // also get the overlap handling below.
    bool const shared = destination.GetPixels() == source.GetPixels();

    source.LowWillAccessPixels();
    destination.LowWillAccessPixels();
    // Equal sizes and row lengths allow one copy of the whole block, row padding included. On
    // shared memory the pixels are already in place, and memcpy must not be given overlapping
    // blocks.
    if (dx == 0 && dy == 0 && sx == 0 && sy == 0 && w == long(destination.GetWidth()) &&
        h == long(destination.GetHeight()) && source.GetWidth() == destination.GetWidth() &&
        source.GetHeight() == destination.GetHeight() && source.GetRowLength() == destination.GetRowLength()) {
        if (!shared) {
            std::memcpy(destination.GetPixels(), source.GetPixels(),
                        size_t(destination.GetHeight()) * destination.GetBytesPerRow());
            destination.LowDidWritePixels();
        }
        return true;
    }
    unsigned int const bytesPerPixel = destination.GetBytesPerPixel();
    if (bytesPerPixel != 4 && bytesPerPixel != 2 && bytesPerPixel != 1)
        return false;

    // One offset from both points and one extent keep the two areas inside
    // their own bitmaps.
    long const offX = std::max({0L, -dx, -sx});
    long const offY = std::max({0L, -dy, -sy});
    long const endX = std::min({w, long(destination.GetWidth()) - dx, long(source.GetWidth()) - sx});
    // For example, dy = -3, sy = 2, h = 10, a destination height of 5 and a source height of 20
    // give offY = 3 and endY = min(10, 8, 18) = 8, so source rows 5 to 9 land in destination rows
    // 0 to 4.
    long const endY = std::min({h, long(destination.GetHeight()) - dy, long(source.GetHeight()) - sy});
    // A negative width or height also ends here, before the cast to size_t below could turn it
    // into a huge count.
    if (offX >= endX || offY >= endY)
        return true;
    size_t const rowBytes = size_t(endX - offX) * bytesPerPixel;
    long const rows = endY - offY;
    auto from = [&](long i) { return Row(source, sy + offY + i) + size_t(sx + offX) * bytesPerPixel; };
    auto to = [&](long i) { return Row(destination, dy + offY + i) + size_t(dx + offX) * bytesPerPixel; };
    // Within one memory, copy backwards when the source starts first, so
    // that no row is overwritten before it is read; memmove keeps each row.
    bool const backwards = shared && from(0) < to(0);
    for (long k = 0; k < rows; ++k) {
        // Moving three rows down by one copies row 2 to 3, then 1 to 2, then 0 to 1.
        long const i = backwards ? rows - 1 - k : k;
        std::memmove(to(i), from(i), rowBytes);
    }
    destination.LowDidWritePixels();
    return true;
}

bool AGBitmapTransform::FastBlitToSelf(AGBitmapBase& bitmap, AGPoint const& destinationPoint,
                                       AGPoint const& sourcePoint, AGSize const& size)
{
    return FastBlitToBitmap(bitmap, bitmap, destinationPoint, sourcePoint, size);
}

bool AGBitmapTransform::FastBlitToContext(AGContext const& context, AGBitmapBase const& bitmap,
                                          AGPoint const& destinationPoint, AGPoint const& sourcePoint, AGSize const&)
{
    if (!bitmap.HasPixels())
        return false;
    cairo_t* cr = context.port;
    if (cr == nullptr)
        return true;
    AGNativeImage* image = bitmap.GetCachedImage();
    bool const cached = image != nullptr;
    if (!cached)
        image = bitmap.CreateSnapshotImage();
    if (image == nullptr)
        return true;
    // Each point is rounded before the subtraction: 1.4 and 0.6 give 1 - 1 = 0, where rounding
    // their difference of 0.8 would give 1.
    double const x = double(Rounded(destinationPoint.x) - Rounded(sourcePoint.x));
    double const y = double(Rounded(destinationPoint.y) - Rounded(sourcePoint.y));
    AGCairo::PaintImageAt(cr, image, x, y, nullptr);
    // A snapshot made for this call is released here unless the bitmap kept it for its cache; an
    // image that came from the cache is never released here.
    if (!cached && !bitmap.LowKeepCachedImage(image))
        cairo_surface_destroy(image);
    return true;
}

bool AGBitmapTransform::FastRotate90(AGBitmapBase& destination, AGBitmapBase const& source)
{
    // One bitmap cannot be both sides, because the loop would overwrite source pixels it has yet
    // to read.
    if (!destination.HasPixels() || !source.HasPixels() || &destination == &source ||
        destination.GetBytesPerPixel() != source.GetBytesPerPixel())
        return false;
    // The quarter turn swaps the axes, so the destination's height is matched with the source's
    // width. If they differ, the leftmost n columns and first m rows of the source are used.
    unsigned int const n = std::min(destination.GetHeight(), source.GetWidth());
    unsigned int const m = std::min(destination.GetWidth(), source.GetHeight());
    source.LowWillAccessPixels();
    destination.LowWillAccessPixels();
    switch (source.GetBytesPerPixel()) {
    case 4:
        RotatePixels<uint32_t>(destination, source, n, m);
        break;
    case 2:
        RotatePixels<uint16_t>(destination, source, n, m);
        break;
    case 1:
        RotatePixels<uint8_t>(destination, source, n, m);
        break;
    default:
        return false;
    }
    destination.LowDidWritePixels();
    return true;
}
