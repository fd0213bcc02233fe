#pragma once

// AGImageCacheScrolled: content that scrolls (a strip much longer than what
// is shown), cached as three page tiles around the page last drawn: the
// previous page, the current one and the next. When the content scrolls by
// up to a page the visible part is composed from two neighbouring tiles;
// past a page the tiles shift and one new page is rendered; a jump of more
// than two pages, a new tile size or a new page width starts again.
//
// Tiles are page-sized images rendered by the procedure, which draws one
// content rectangle into the bounds {0, 0, width, height}. The content is
// drawn at the context's origin whatever the rectangle's position: callers
// place the context.

#include "foundation/geometry/AGRect.h"
#include "graphics/images/AGImageCacheInfo.h"
#include "graphics/images/AGImageProcs.h"
#include "graphics/images/AGScrollAxis.h"

#include <memory>
#include <vector>

class AGContext;
class AGImage;

class AGImageCacheScrolled : public AGImageCacheInfo
{
public:
    // The tiles of the previous, current and next page.
    enum Tile { kTilePrevious = 0, kTileCurrent = 1, kTileNext = 2 };

    // Not scrolled, page rectangle and tile size zero, no tiles.
    AGImageCacheScrolled(AGImageScrolledDrawProc proc, AGImageQuality quality, AGOrientation orientation);
    ~AGImageCacheScrolled() override;

    // Draws the part of the content that contentRect names, |width| x
    // |height| points of the rectangle, at the context's origin. While the
    // cache is marked scrolled contentRect is compared with the page the
    // tiles were made for; otherwise the current tile is drawn as it is.
    // False when nothing was drawn.
    bool Draw(AGContext const& context, AGRect const& rect, AGRect const& contentRect, void const* userData) const;
    // True: the content scrolled, the tiles stay and are compared with the
    // next content rectangles. False: the content changed, the tiles go.
    void Invalidate(bool scrolled);

    bool IsScrolled() const { return fScrolled; }
    // The content rectangle of the current tile.
    AGRect GetPageRect() const { return fPageRect; }
    // Pixels of each tile.
    AGSize GetTileSize() const { return fTileSize; }
    bool HasTiles() const { return !fTiles.empty(); }
    // Null when the tile is missing.
    AGImage const* GetTile(Tile tile) const;

    // Clears the scrolled mark and the page, deletes every tile.
    void LowInvalidate() const override;

private:
    // The page rectangle moved by pages along the scrolling axis.
    AGRect MovedPage(double pages) const;
    void RenderTile(Tile tile, AGSize const& size, void const* userData) const;
    bool Compose(AGContext const& context, double offset) const;

    AGImageScrolledDrawProc fProc;
    AGScrollAxis fAxis;
    mutable bool fScrolled = false;
    mutable AGRect fPageRect = kAGNullRect;
    mutable AGSize fTileSize = {0.0, 0.0};
    // Empty, or the three tiles in Tile order.
    mutable std::vector<std::unique_ptr<AGImage>> fTiles;
};
