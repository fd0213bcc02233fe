#pragma once

// AGScrollAxis: the page arithmetic of content that scrolls along one axis
// and is cached as three page-sized tiles, the page last drawn and its
// neighbours before and after it. Both drawing back ends' scrolled caches
// keep their tiles by it.

#include "foundation/geometry/AGRect.h"
#include "graphics/images/AGImageCacheInfo.h"

#include <utility>

struct AGScrollAxis {
    AGOrientation orientation;

    bool IsVertical() const { return orientation != kAGOrientationHorizontal; }
    // The rectangle's size along the axis, and where it starts on it.
    double Length(AGRect const& r) const { return IsVertical() ? r.y2 - r.y1 : r.x2 - r.x1; }
    double Start(AGRect const& r) const { return IsVertical() ? r.y1 : r.x1; }
    // The rectangle moved along the axis.
    AGRect Moved(AGRect r, double by) const;
    // Where the page starts relative to the visible rectangle's start, in
    // pages (negative: the content moved on towards larger coordinates).
    // False when the tiles cannot serve: the visible length is not the
    // page's (a zoom), the jump is more than two pages, or a length or a
    // start is not a number.
    bool PagesOff(AGRect const& page, AGRect const& visible, double* pages) const;
};

// The tiles (previous, current, next) turned by one page: forward, the next
// page becomes the current one; back, the previous one does. The tile on the
// far side is left empty for the caller to render.
template <class Tiles>
void AGScrollTilesTurn(Tiles& tiles, bool forward)
{
    int const from = forward ? 1 : -1;
    tiles[1 - from] = std::move(tiles[1]);
    tiles[1] = std::move(tiles[1 + from]);
}
