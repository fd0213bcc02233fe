/*
 * Draws scrolling content from three page-sized tiles and renders a tile only when the view
 * reaches it. Draw first decides whether the tiles still fit, then turns them by a page if the
 * content went past one, fills the missing tiles it needs and passes a pixel offset to Compose.
 * fPageRect is the reference for all of this: the offset is measured from it and each tile's
 * content is derived from it, so it must move together with the tiles.
 */
#include "graphics/images/AGImageCacheScrolled.h"

#include "graphics/cairo/AGBitmap.h"
#include "graphics/cairo/AGContext.h"
#include "graphics/cairo/AGGraphicsLow.h"
#include "graphics/geometry/AGAffineTransform.h"
#include "graphics/images/AGImage.h"

#include <cmath>

namespace {

double Rounded(double v) { return std::floor(v + 0.5); }

}  // namespace

AGImageCacheScrolled::AGImageCacheScrolled(AGImageScrolledDrawProc proc, AGImageQuality quality,
                                           AGOrientation orientation)
    : AGImageCacheInfo(quality), fProc(proc), fAxis{orientation}
{}

AGImageCacheScrolled::~AGImageCacheScrolled() { LowInvalidate(); }

void AGImageCacheScrolled::Invalidate(bool scrolled)
{
    if (scrolled)
        fScrolled = true;
    else
        LowInvalidate();
}

void AGImageCacheScrolled::LowInvalidate() const
{
    // Clearing the mark means that tiles made after a drop are not compared with the content
    // rectangle until Invalidate(true) is called again.
    fScrolled = false;
    fPageRect = kAGNullRect;
    fTiles.clear();
    fTileSize = AGSize{0.0, 0.0};
}

AGImage const* AGImageCacheScrolled::GetTile(Tile tile) const { return fTiles.empty() ? nullptr : fTiles[tile].get(); }

AGRect AGImageCacheScrolled::MovedPage(double pages) const
{
    return fAxis.Moved(fPageRect, pages * fAxis.Length(fPageRect));
}

void AGImageCacheScrolled::RenderTile(Tile tile, AGSize const& size, void const* userData) const
{
    // The tile's index less one is its distance from the page: previous -1, current 0, next +1.
    AGRect const content = MovedPage(double(tile) - 1.0);
    fTiles[tile].reset(
        AGImageScrolledCreateWithProc(fProc, size, content, GetRenderScale(), GetDisplayScale(), userData));
}

bool AGImageCacheScrolled::Draw(AGContext const& context, AGRect const& rect, AGRect const& contentRect,
                                void const* userData) const
{
    AGSize const size = {std::fabs(rect.x2 - rect.x1), std::fabs(rect.y2 - rect.y1)};
    double const f = GetPixelsPerPoint();
    AGSize const pixels = {Rounded(f * size.width), Rounded(f * size.height)};
    // The content's offset from the page, in pages (negative: it moved
    // towards larger coordinates).
    double pages = 0.0;

    if (!fTiles.empty()) {
        if (pixels != fTileSize) {
            LowInvalidate();
        } else if (fScrolled && !fAxis.PagesOff(fPageRect, contentRect, &pages)) {
            // The content is too far from the page for the tiles to help; the branch that starts
            // afresh below then takes contentRect as the new page.
            LowInvalidate();
        }
    }

    if (!fTiles.empty()) {
        if (pages < -1.0) {
            // More than a page on: the next page becomes the current one.
            fPageRect = MovedPage(1.0);
            // The page has already moved, since RenderTile derives the new tile's content from it.
            // The turn comes before the rendering, which replaces the tile in the next slot. An
            // offset of -1.3 becomes -0.3.
            AGScrollTilesTurn(fTiles, true);
            pages += 1.0;
            RenderTile(kTileNext, size, userData);
        } else if (pages > 1.0) {
            fPageRect = MovedPage(-1.0);
            AGScrollTilesTurn(fTiles, false);
            pages -= 1.0;
            RenderTile(kTilePrevious, size, userData);
        }
        if (pages < 0.0 && fTiles[kTileNext] == nullptr)
            RenderTile(kTileNext, size, userData);
        if (pages > 0.0 && fTiles[kTilePrevious] == nullptr)
            RenderTile(kTilePrevious, size, userData);
        // A neighbour that was never rendered can become the current tile in a turn, as when the
        // first scroll is 1.5 pages, so it is rendered here.
        if (fTiles[kTileCurrent] == nullptr)
            RenderTile(kTileCurrent, size, userData);
    } else if (pixels.width > 0.0 && pixels.height > 0.0) {
        fPageRect = contentRect;
        fTileSize = pixels;
        fTiles.resize(3);
        RenderTile(kTileCurrent, size, userData);
        pages = 0.0;
    }
    // Still empty when a side rounds to no pixels, such as 0.4 points at 1 pixel per point.
    if (fTiles.empty())
        return false;
    // Whole pixels let the tiles be copied without resampling: -0.3 pages of 200 pixels is -60.
    return Compose(context, Rounded(pages * (fAxis.IsVertical() ? pixels.height : pixels.width)));
}

bool AGImageCacheScrolled::Compose(AGContext const& context, double offset) const
{
    double const f = GetPixelsPerPoint();
    AGAffineTransform const toPoints =
        f == 1.0 ? kAGAffineTransformIdentity : AGAffineTransformMakeScale(1.0 / f, 1.0 / f);
    if (offset == 0.0) {
        AGImage const* current = fTiles[kTileCurrent].get();
        return current != nullptr &&
               AGGraphicsLow::AGContextDrawImage(context, *current, kAGNullPoint, toPoints, GetImageQuality());
    }

    // The composing bitmap starts transparent: where a tile is missing or
    // transparent, nothing is drawn.
    AGBitmap composed(fTileSize, kAGBitmapOptionClear);
    if (!composed.HasPixels())
        return false;
    AGContext const pixelContext = composed.GetContextOfBitmap();
    double const length = fAxis.IsVertical() ? fTileSize.height : fTileSize.width;
    auto place = [&](Tile tile, double at) {
        AGImage const* image = fTiles[tile].get();
        if (image == nullptr)
            return;
        AGPoint const point = fAxis.IsVertical() ? AGPoint{0.0, at} : AGPoint{at, 0.0};
        AGGraphicsLow::AGContextDrawImage(pixelContext, *image, point, kAGAffineTransformIdentity, kAGImageQualityHigh);
    };
    // With tiles 200 long, an offset of 60 puts the previous tile at -140 and the current one at
    // 60; an offset of -60 puts the current one at -60 and the next at 140.
    if (offset > 0.0)
        place(kTilePrevious, offset - length);
    place(kTileCurrent, offset);
    if (offset < 0.0)
        place(kTileNext, offset + length);
    AGImage const image(composed);
    return AGGraphicsLow::AGContextDrawImage(context, image, kAGNullPoint, toPoints, GetImageQuality());
}
