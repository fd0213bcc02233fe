#pragma once

// LDrawHelpers: the selection marks of selected panels and the pair of side
// arrows of numeric boxes and popup menus. Each draws on a copy of the
// given context.

#include "foundation/geometry/AGRect.h"

class AGLContext;
class AGLPath;
class LPanel;

class LDrawHelpers
{
public:
    // Blue (0, 80, 255) at alpha 80, and opaque blue (0, 20, 255).
    static constexpr AGColor kSelectedFillColor = AGColor(0x50ff5000u);
    static constexpr AGColor kSelectedStrokeColor = AGColor(0xffff1400u);
    static constexpr AGSize kHelpArrowSize = AGSize{5.0, 4.0};

    // The rectangle (the panel's local bounds for kAGNullRect) inset by 1,
    // filled; a panel shown small gets a stronger fill (alpha up to 120).
    static void DrawPanelSelectedFilled(AGLContext const& context, LPanel const* panel, AGRect const& r);
    // The same rectangle outlined, width 1.5.
    static void DrawPanelSelectedStroked(AGLContext const& context, LPanel const* panel, AGRect const& r);

    // Two arrows pointing away from r: below and above it when vertical
    // (inside then ignored), left and right of it otherwise, within its
    // edges when inside. arrow is the caller's cache of the arrow's shape,
    // filled on first use.
    static void DrawSideArrows(AGLContext const& context, AGRect const& r, AGColor color, bool vertical, bool inside,
                               AGLPath* arrow);

    // The transform that fits the path's bounding box into the box, axis by
    // axis, then turns it by the angle about the box's centre; all zero for
    // a path without width or height.
    static AGAffineTransform GetArrowTransform(AGRect const& pathBounds, AGRect const& box, double angle);
};
