#pragma once

// Where a new slate lands on the layer of slates. Its frame (the box it
// covers on the layer, its scale and turn applied) goes as near the wished
// centre as can be while it lies wholly in the part of the layer in view
// and keeps a gap from every other slate's frame. When the view has no such
// room, the nearest place clear of the others is taken, even out of view:
// new slates never pile up on those there are. An empty view (not known
// yet) only keeps the slates apart.
//
// Layer units, y upwards. Pure geometry: no panel is touched.

#include "foundation/geometry/AGRect.h"

#include <vector>

struct LSlatePlacementRoom {
    // The layer's viewed bounds; an empty rectangle: no view.
    AGRect view;
    // The frames of the slates already on the layer.
    std::vector<AGRect> others;
    // Kept between frames, and between a frame and the view's edges.
    double gap;
};

// The centre for a frame of that half size (half width, half height).
AGPoint LSlatePlacementFindCentre(AGPoint const& wish, AGSize const& half, LSlatePlacementRoom const& room);

// Whether the frame of that centre and half size covers one of the others
// (closer than the gap).
bool LSlatePlacementCoversOther(AGPoint const& centre, AGSize const& half, LSlatePlacementRoom const& room);

// The half size of the box a slate's frame covers on the layer: its half
// size scaled and turned.
AGSize LSlatePlacementFrameHalf(AGSize const& halfSize, double scale, double rotation);
