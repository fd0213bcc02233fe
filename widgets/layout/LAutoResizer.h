#pragma once

// LAutoResizer: lays out child panels designed for a reference size inside
// a container of another size, by anchoring each child to edges or by
// scaling it. A value made for one layout pass. Coordinates grow to the
// right and upwards.

#include "foundation/geometry/AGRect.h"

class LPanel;

// Anchor flags of one placement.
constexpr unsigned int kLAutoResizeLeft = 0x1;      // keeps its distance to the left edge
constexpr unsigned int kLAutoResizeTop = 0x2;       // keeps its distance to the top edge
constexpr unsigned int kLAutoResizeRight = 0x4;     // to the right edge (with left: stretches)
constexpr unsigned int kLAutoResizeBottom = 0x8;    // to the bottom edge (with top: stretches)
constexpr unsigned int kLAutoResizeHCenter = 0x10;  // centred when not anchored right
constexpr unsigned int kLAutoResizeVCenter = 0x20;  // centred when not anchored at the top
// Any scaling bit selects scaling: the anchors are then ignored.
constexpr unsigned int kLAutoResizeScaleH = 0x100;
constexpr unsigned int kLAutoResizeScaleV = 0x200;
constexpr unsigned int kLAutoResizeScaleMask = 0x700;
// All three: both axes scale by the root mean square of the two factors.
constexpr unsigned int kLAutoResizeScaleUniform = 0x700;

// Resizer option: children that end up outside the container are hidden.
constexpr unsigned int kLAutoResizerHideOutside = 0x1000;
// How far outside the container a child may reach and stay shown.
constexpr double kLAutoResizerOutsideTolerance = 2.0;

class LSeparator;

class LAutoResizer
{
public:
    LAutoResizer() = default;
    LAutoResizer(AGRect const& reference, AGRect const& current, unsigned int options)
        : fReference(reference), fCurrent(current), fOptions(options)
    {}

    // The place in the current container of r, laid out in the reference
    // one. Width and height never go below 0. Scaling needs a reference of
    // positive width and height.
    AGRect Bind(AGRect const& r, unsigned int flags) const;
    AGRect Bind(double x, double y, double width, double height, unsigned int flags) const;

    // The panel takes Bind(r, flags); with kLAutoResizerHideOutside it is
    // shown only while it lies within the container grown by 2 on every
    // side. Nothing for a null panel.
    void SetBounds(LPanel* panel, AGRect const& r, unsigned int flags) const;
    void SetBounds(LPanel* panel, double x, double y, double width, double height, unsigned int flags) const;
    // The separator becomes a strip along the given edges of the container
    // (its SetPlaceInBounds on the current bounds). Nothing for a null one.
    void SetBounds(LSeparator* separator, unsigned int edges) const;

private:
    AGRect fReference = kAGNullRect;
    AGRect fCurrent = kAGNullRect;
    unsigned int fOptions = 0;
};
