#pragma once

// AGLImageCacheScrolled: content that scrolls (a strip much longer than what
// is shown, such as a waveform or a rule bar) cached as three page-sized
// textures: the page last drawn (tile 1) and its neighbours before (tile 0)
// and after it (tile 2). While the content scrolls by up to a page the view
// is composed from two neighbouring tiles in one framebuffer pass; past a
// page the tiles shift and one new page is rendered. A jump of more than two
// pages, a new pixel size or a new visible length (a zoom) starts again.
// The framebuffer and the texture of the composition are kept while the
// tiles are, so a view that stays between two tiles costs no new GL objects.
//
// Each tile is rendered by the procedure, which draws one content rectangle
// into the bounds {0, 0, width, height}. The view is drawn with its
// lower-left corner at the context's origin, whatever the rectangle's
// position: callers place the context. Textures belong to the GL context
// current when they were rendered.

#include "foundation/geometry/AGRect.h"
#include "graphics/gl/AGLImageProcs.h"
#include "graphics/images/AGImageCacheInfo.h"
#include "graphics/images/AGImageProcs.h"
#include "graphics/images/AGScrollAxis.h"

#include <array>
#include <memory>

class AGLBitmap;
class AGLContext;
class AGLImage;

class AGLImageCacheScrolled : public AGImageCacheInfo
{
public:
    // The tiles of the previous, current and next page.
    enum Tile { kTilePrevious = 0, kTileCurrent = 1, kTileNext = 2 };

    // Not scrolled, no page, no tiles.
    AGLImageCacheScrolled(AGLImageScrolledDrawProc proc, AGImageQuality quality, AGOrientation orientation);
    AGLImageCacheScrolled(AGImageScrolledDrawProc proc, AGImageQuality quality, AGOrientation orientation);
    ~AGLImageCacheScrolled() override;

    // Draws the part `visible` (in content coordinates) of the content over
    // |width| x |height| units at the context's origin. While the cache is
    // marked scrolled `visible` is compared with the page the tiles were
    // made for; otherwise the current tile is drawn as it is. True when
    // something was drawn.
    bool Draw(AGLContext const& context, AGRect const& rect, AGRect const& visible, void const* userData) const;
    // True: the content may have moved; the tiles stay and are compared with
    // the next visible rectangles. False: the content changed, the tiles go.
    void Invalidate(bool scrolled);

    bool IsScrolled() const { return fScrolled; }
    AGOrientation GetOrientation() const { return fAxis.orientation; }
    // The content rectangle of the current tile; null without tiles.
    AGRect GetPageRect() const { return fPageRect; }
    // The pixel size of every tile; null without tiles.
    AGSize GetPagePixelSize() const { return fPagePixels; }
    bool HasTiles() const { return fHasTiles; }
    // Null when the tile is missing.
    AGLImage const* GetTile(Tile tile) const { return fTiles[tile].get(); }

    // Clears the scrolled mark and the page, deletes every tile.
    void LowInvalidate() const override;

private:
    // Examines the tiles against the drawn size and the visible rectangle;
    // returns where the current page starts, in pages, relative to the
    // view's start (0 when the tiles were dropped or are used as they are).
    double UpdateTiles(AGSize const& size, AGSize const& pixels, AGRect const& visible, void const* userData) const;
    // Renders the page of the tile (the current page and its neighbours).
    void RenderTile(Tile tile, AGSize const& size, void const* userData) const;
    bool Compose(AGLContext const& context, int offset) const;

    AGLImageScrolledDrawProc fGLProc = nullptr;
    AGImageScrolledDrawProc fProc = nullptr;
    AGScrollAxis fAxis;
    mutable bool fScrolled = false;
    mutable AGRect fPageRect = kAGNullRect;
    mutable AGSize fPagePixels = kAGNullSize;
    mutable bool fHasTiles = false;
    mutable std::array<std::unique_ptr<AGLImage>, 3> fTiles;
    // The view composed from two tiles, and its texture.
    mutable std::unique_ptr<AGLBitmap> fComposer;
    mutable std::unique_ptr<AGLImage> fComposed;
};
