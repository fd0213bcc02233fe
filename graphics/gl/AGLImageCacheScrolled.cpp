/*
 * Draws a scrolling view from up to three cached page textures. Draw measures the view in pixels,
 * lets UpdateTiles check and shift the tiles, starts again with one tile if they were dropped, and
 * hands Compose a whole-pixel offset. The page rectangle, pixel size and tile flag are mutable
 * state that belongs together: Draw sets them together and LowInvalidate clears them together.
 * RenderTile places tiles relative to the page rectangle, so the rectangle must be right before a
 * tile is rendered.
 */
#include "graphics/gl/AGLImageCacheScrolled.h"

#include "graphics/geometry/AGAffineTransform.h"
#include "graphics/gl/AGLBitmap.h"
#include "graphics/gl/AGLContext.h"
#include "graphics/gl/AGLGraphicsLow.h"
#include "graphics/gl/AGLImage.h"

#include <cmath>

namespace {

// Rounds to the nearest whole pixel, halves up: 33.3 units at 1.5 pixels per unit are 49.95, which
// gives 50.
double Pixels(double units, double f) { return std::floor(units * f + 0.5); }

}  // namespace

AGLImageCacheScrolled::AGLImageCacheScrolled(AGLImageScrolledDrawProc proc, AGImageQuality quality,
                                             AGOrientation orientation)
    : AGImageCacheInfo(quality), fGLProc(proc), fAxis{orientation}
{}

AGLImageCacheScrolled::AGLImageCacheScrolled(AGImageScrolledDrawProc proc, AGImageQuality quality,
                                             AGOrientation orientation)
    : AGImageCacheInfo(quality), fProc(proc), fAxis{orientation}
{}

AGLImageCacheScrolled::~AGLImageCacheScrolled() { LowInvalidate(); }

void AGLImageCacheScrolled::Invalidate(bool scrolled)
{
    if (scrolled)
        fScrolled = true;
    else
        LowInvalidate();
}

void AGLImageCacheScrolled::LowInvalidate() const
{
    fScrolled = false;
    fPageRect = kAGNullRect;
    if (fHasTiles) {
        for (std::unique_ptr<AGLImage>& tile : fTiles)
            tile.reset();
        fHasTiles = false;
        fPagePixels = kAGNullSize;
    }
    fComposed.reset();
    fComposer.reset();
}

void AGLImageCacheScrolled::RenderTile(Tile tile, AGSize const& size, void const* userData) const
{
    // Tile 0 lies a page before the current page, tile 1 on it, tile 2 a page after: for a page
    // from 100 to 150 they start at 50, 100 and 150.
    AGRect const content = fAxis.Moved(fPageRect, (double(tile) - 1.0) * fAxis.Length(fPageRect));
    AGLImage* image = nullptr;
    if (size.width > 0.0 && size.height > 0.0) {
        if (fGLProc != nullptr)
            image =
                AGLImageScrolledCreateWithProc(fGLProc, size, content, GetRenderScale(), GetDisplayScale(), userData);
        else if (fProc != nullptr)
            image = AGLImageScrolledCreateWithProc(fProc, size, content, GetRenderScale(), GetDisplayScale(), userData);
    }
    fTiles[tile].reset(image);
}

double AGLImageCacheScrolled::UpdateTiles(AGSize const& size, AGSize const& pixels, AGRect const& visible,
                                          void const* userData) const
{
    // Tested before the scrolled mark, so that a resized view is noticed even when nothing was
    // marked as scrolled.
    if (pixels != fPagePixels) {
        LowInvalidate();
        return 0.0;
    }
    if (!fScrolled)
        return 0.0;
    double pages = 0.0;
    if (!fAxis.PagesOff(fPageRect, visible, &pages)) {
        LowInvalidate();
        return 0.0;
    }
    double const page = fAxis.Length(fPageRect);
    // At -1.3 the page starts 1.3 pages before the view. The tiles turn, the rectangle moves on by
    // one page and pages becomes -0.3, so the view lies between the new current tile and the next
    // one. The rectangle moves first because RenderTile measures from it.
    if (pages < -1.0) {
        // The view moved past the next page's start: the next page becomes
        // the current one.
        AGScrollTilesTurn(fTiles, true);
        fPageRect = fAxis.Moved(fPageRect, page);
        pages += 1.0;
        RenderTile(kTileNext, size, userData);
    } else if (pages > 1.0) {
        AGScrollTilesTurn(fTiles, false);
        fPageRect = fAxis.Moved(fPageRect, -page);
        pages -= 1.0;
        RenderTile(kTilePrevious, size, userData);
    } else if (pages < 0.0 && fTiles[kTileNext] == nullptr) {
        RenderTile(kTileNext, size, userData);
    } else if (pages > 0.0 && fTiles[kTilePrevious] == nullptr) {
        RenderTile(kTilePrevious, size, userData);
    }
    // A turn can bring an empty slot into the middle if that neighbour was never rendered; it is
    // filled here, from the rectangle already moved.
    if (fTiles[kTileCurrent] == nullptr)
        RenderTile(kTileCurrent, size, userData);
    return pages;
}

bool AGLImageCacheScrolled::Draw(AGLContext const& context, AGRect const& rect, AGRect const& visible,
                                 void const* userData) const
{
    AGSize const size = {std::fabs(rect.x2 - rect.x1), std::fabs(rect.y2 - rect.y1)};
    double const f = GetPixelsPerPoint();
    AGSize const pixels = {Pixels(size.width, f), Pixels(size.height, f)};
    double pages = 0.0;
    if (fHasTiles)
        pages = UpdateTiles(size, pixels, visible, userData);
    // Also reached when UpdateTiles has just dropped the tiles, so a jump or a resize still draws
    // within the same call.
    if (!fHasTiles && pixels.width > 0.0 && pixels.height > 0.0) {
        fPageRect = visible;
        fPagePixels = pixels;
        fHasTiles = true;
        RenderTile(kTileCurrent, size, userData);
        pages = 0.0;
    }
    if (!fHasTiles)
        return false;
    double const along = fAxis.IsVertical() ? pixels.height : pixels.width;
    return Compose(context, int(std::floor(pages * along + 0.5)));
}

bool AGLImageCacheScrolled::Compose(AGLContext const& context, int offset) const
{
    double const f = GetPixelsPerPoint();
    AGAffineTransform const toUnits =
        f == 1.0 ? kAGAffineTransformIdentity : AGAffineTransformMakeScale(1.0 / f, 1.0 / f);
    if (offset == 0) {
        AGLImage const* current = fTiles[kTileCurrent].get();
        return current != nullptr &&
               AGLGraphicsLow::AGLContextDrawImage(context, *current, kAGNullPoint, toUnits, GetImageQuality(), true);
    }

    // The view composed in a framebuffer of one tile's pixels. A framebuffer
    // context measures in its own pixels, so the tiles go in one texture
    // pixel per unit, unblended onto its transparent ground.
    unsigned const width = unsigned(fPagePixels.width), height = unsigned(fPagePixels.height);
    if (fComposer != nullptr && fComposer->GetWidth() == width && fComposer->GetHeight() == height) {
        // Tiles are copied in unblended and a missing one is skipped, so without clearing, the
        // last composition would show through the gap.
        fComposer->ClearPixels();
    } else {
        fComposed.reset();
        fComposer = std::make_unique<AGLBitmap>(width, height);
    }
    AGLBitmap const& composed = *fComposer;
    // Dropping the bitmap makes the next call try a new one instead of finding this one by its
    // size.
    if (composed.GetFrameID() == kAGLNullFrameID) {
        fComposer.reset();
        return false;
    }
    AGLContext const pixelContext = composed.GetContextOfBitmap();
    int const length = int(fAxis.IsVertical() ? fPagePixels.height : fPagePixels.width);
    auto place = [&](Tile tile, int at) {
        AGLImage const* image = fTiles[tile].get();
        if (image == nullptr)
            return;
        AGPoint const point = fAxis.IsVertical() ? AGPoint{0.0, double(at)} : AGPoint{double(at), 0.0};
        AGLGraphicsLow::AGLContextDrawImage(pixelContext, *image, point, kAGAffineTransformIdentity,
                                            kAGImageQualityHigh, false);
    };
    // With a length of 400, an offset of -100 puts the current tile at -100 and the next at 300;
    // an offset of 100 puts the previous at -300 and the current at 100.
    if (offset > 0)
        place(kTilePrevious, offset - length);
    place(kTileCurrent, offset);
    if (offset < 0)
        place(kTileNext, offset + length);
    if (fComposed == nullptr)
        fComposed = std::make_unique<AGLImage>();
    if (!fComposed->RefreshFromBitmap(composed))
        return false;
    return AGLGraphicsLow::AGLContextDrawImage(context, *fComposed, kAGNullPoint, toUnits, GetImageQuality(), true);
}
