/*
 * Keeps a bitmap together with the place of its corner, fOrigin, in a larger coordinate space.
 * Callers give rectangles in that space; the methods subtract fOrigin to reach bitmap pixels and
 * pass the work on to AGBitmap or AGBitmapTransform. Both constructors create a bitmap, if need be
 * one without pixels, so the other methods use it without a null check. Clearing, scrolling and
 * copying in drop the bitmap's cache before they touch the pixels.
 */
#include "graphics/cairo/AGOffScreen.h"

#include "graphics/cairo/AGBitmap.h"
#include "graphics/cairo/AGBitmapTransform.h"
#include "graphics/cairo/AGContext.h"
#include "graphics/geometry/AGAffineTransform.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounds the corners, not the size, so rectangles that share an edge still share it afterwards.
// From 1.4 to 3.6 becomes 1 to 4, which is 3 pixels for a width of 2.2.
AGRect Rounded(AGRect const& r)
{
    auto round = [](double v) { return std::floor(v + 0.5); };
    return AGRect{round(r.x1), round(r.y1), round(r.x2), round(r.y2)};
}

unsigned int Options(bool clear) { return clear ? kAGBitmapOptionClear : 0; }

// The overlap of two rectangles with sorted corners; empty when they do not meet.
bool Intersect(AGRect const& a, AGRect const& b, AGRect* out)
{
    *out = AGRect{std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
    // Rectangles that only touch along an edge do not count as meeting. The output is written even
    // when the result is false.
    return out->x1 < out->x2 && out->y1 < out->y2;
}

}  // namespace

AGOffScreen::AGOffScreen() : fBitmap(std::make_unique<AGBitmap>()) {}

AGOffScreen::AGOffScreen(AGRect const& rect, bool clear)
{
    AGRect const r = Rounded(rect);
    // A rectangle that rounds to no width or height gets a bitmap without pixels, and fOrigin
    // keeps its initial value.
    if (r.x2 - r.x1 > 0.0 && r.y2 - r.y1 > 0.0) {
        fBitmap = std::make_unique<AGBitmap>(AGSize{r.x2 - r.x1, r.y2 - r.y1}, Options(clear));
        fOrigin = AGPoint{r.x1, r.y1};
    } else {
        fBitmap = std::make_unique<AGBitmap>();
    }
}

AGOffScreen::~AGOffScreen() = default;

bool AGOffScreen::IsEmpty() const { return !fBitmap->HasPixels(); }

AGSize AGOffScreen::BitmapSize() const { return fBitmap->GetSize(); }

AGRect AGOffScreen::BitmapBounds() const
{
    return AGRect{fOrigin.x, fOrigin.y, fOrigin.x + fBitmap->GetWidth(), fOrigin.y + fBitmap->GetHeight()};
}

bool AGOffScreen::IsBitmapCacheUsed() const { return fBitmap->IsBitmapCacheUsed(); }

void AGOffScreen::SetBitmapCacheUsed(bool used) { fBitmap->SetBitmapCacheUsed(used); }

void AGOffScreen::InvalidateBitmapCache() { fBitmap->InvalidateBitmapCache(); }

// Returns true only when the bitmap was replaced, and its old pixels are then gone. If the rounded
// size is unchanged, only fOrigin moves: going from (0, 0, 100, 50) to (10, 0, 110, 50) keeps the
// pixels, ignores clear and returns false.
bool AGOffScreen::ResizeBitmap(AGRect const& rect, bool clear)
{
    AGRect const r = Rounded(rect);
    if (r == BitmapBounds())
        return false;
    fOrigin = AGPoint{r.x1, r.y1};
    AGSize const size = {r.x2 - r.x1, r.y2 - r.y1};
    if (size == BitmapSize())
        return false;
    // The setting lives in the bitmap, so it has to be read before the old one goes and handed to
    // the new one.
    bool const cacheUsed = fBitmap->IsBitmapCacheUsed();
    // Released first, so that the old and new pixels are not held in memory together.
    fBitmap.reset();
    fBitmap = std::make_unique<AGBitmap>(size, Options(clear));
    fBitmap->SetBitmapCacheUsed(cacheUsed);
    return true;
}

// Puts the shift by -fOrigin ahead of the bitmap's own transform, so callers draw in the larger
// space: with the origin at (10, 20), the point (15, 20) enters that transform as (5, 0). Handing
// out the context does not drop the cache.
AGContext AGOffScreen::GetContextOfBitmap() const
{
    AGContext context = fBitmap->GetContextOfBitmap();
    context.transform =
        AGAffineTransformConcat(AGAffineTransformMakeTranslation(-fOrigin.x, -fOrigin.y), context.transform);
    return context;
}

void AGOffScreen::ClearPixels()
{
    InvalidateBitmapCache();
    fBitmap->ClearPixels();
}

void AGOffScreen::ClearPixels(AGColor color)
{
    InvalidateBitmapCache();
    fBitmap->ClearPixels(color);
}

void AGOffScreen::ClearPixelsRect(AGColor color, AGRect const& rect)
{
    InvalidateBitmapCache();
    fBitmap->ClearPixelsRect(
        color, AGRect{rect.x1 - fOrigin.x, rect.y1 - fOrigin.y, rect.x2 - fOrigin.x, rect.y2 - fOrigin.y});
}

// Moves the pixels within the bitmap while fOrigin stays, so the content shifts in the larger
// space as well.
bool AGOffScreen::ScrollBitmapBy(double dx, double dy)
{
    if (IsEmpty() || (dx == 0.0 && dy == 0.0))
        return false;
    InvalidateBitmapCache();
    return AGBitmapTransform::FastBlitToSelf(*fBitmap, kAGNullPoint, AGPoint{dx, dy}, BitmapSize());
}

bool AGOffScreen::CopyFromBitmap(AGOffScreen const* other)
{
    if (other == nullptr || IsEmpty() || other->IsEmpty())
        return false;
    InvalidateBitmapCache();
    // Lines both bitmaps up in the shared space: an origin of 30 copied into one of 10 lands at
    // pixel 20. The offset is negative when the other bitmap starts further left or higher up in
    // the coordinates.
    AGPoint const to = {other->fOrigin.x - fOrigin.x, other->fOrigin.y - fOrigin.y};
    return AGBitmapTransform::FastBlitToBitmap(*fBitmap, *other->fBitmap, to, kAGNullPoint, other->BitmapSize());
}

// The rectangle is cut to the other bitmap's bounds only, not to this one's. Requests that miss
// return before the cache is dropped.
bool AGOffScreen::CopyFromBitmap(AGOffScreen const* other, AGRect const& rect)
{
    if (other == nullptr || IsEmpty() || other->IsEmpty())
        return false;
    AGRect r;
    if (!(rect.x1 < rect.x2 && rect.y1 < rect.y2) || !Intersect(rect, other->BitmapBounds(), &r))
        return false;
    InvalidateBitmapCache();
    AGPoint const from = {r.x1 - other->fOrigin.x, r.y1 - other->fOrigin.y};
    AGPoint const to = {r.x1 - fOrigin.x, r.y1 - fOrigin.y};
    return AGBitmapTransform::FastBlitToBitmap(*fBitmap, *other->fBitmap, to, from, AGSize{r.x2 - r.x1, r.y2 - r.y1});
}

// Passing fOrigin as the target puts the bitmap at its own place in the context's coordinates.
bool AGOffScreen::DrawToContext(AGContext const& context) const
{
    if (IsEmpty())
        return false;
    return AGBitmapTransform::FastBlitToContext(context, *fBitmap, fOrigin, kAGNullPoint, BitmapSize());
}

bool AGOffScreen::DrawToContext(AGContext const& context, AGRect const& rect) const
{
    AGRect r;
    if (IsEmpty() || !Intersect(rect, BitmapBounds(), &r))
        return false;
    // The target stays in the larger space while the source counts in bitmap pixels. For a 20 by
    // 20 bitmap at (10, 10) and a rectangle (0, 0, 15, 15), the overlap starts at (10, 10), so 5
    // by 5 pixels are taken from (0, 0).
    AGPoint const at = {r.x1, r.y1};
    AGPoint const from = {r.x1 - fOrigin.x, r.y1 - fOrigin.y};
    return AGBitmapTransform::FastBlitToContext(context, *fBitmap, at, from, AGSize{r.x2 - r.x1, r.y2 - r.y1});
}
