#pragma once

// Where a new slate lands on the layer of slates. Its frame (the box it
// covers on the layer, its scale and turn applied) goes as near the wished
// centre as can be while it keeps a gap from every other slate's frame and
// lies inside the layer's area. A slate made from the menu or by a drop
// takes a place wholly in the part of the layer in view when the view has
// one; a copy takes the nearest place beside what it copies, in view or
// not. New slates never pile up on those there are; the view then moves to
// show them (LSlatePlacementRevealCentre). An empty view (not known yet)
// only keeps the slates apart.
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
    // Where slates may stand (the layer's square); an empty rectangle:
    // anywhere.
    AGRect area = kAGNullRect;
    // Whether a free place in view goes before a nearer one out of it.
    bool preferView = true;
};

// The centre for a frame of that half size (half width, half height).
AGPoint LSlatePlacementFindCentre(AGPoint const& wish, AGSize const& half, LSlatePlacementRoom const& room);

// Whether the frame of that centre and half size covers one of the others
// (closer than the gap).
bool LSlatePlacementCoversOther(AGPoint const& centre, AGSize const& half, LSlatePlacementRoom const& room);

// The centre the view moves to so that the box (the frames of new slates)
// lies whole in it, the gap from its edges, and clear of `room.others`
// (what stands over the view, such as its buttons, as the view now stands):
// the view's own centre when the box is seen so already, else the least
// move. A box larger than the view shows its upper left part, where the
// first slate's name is. The view's centre when there is no view.
AGPoint LSlatePlacementRevealCentre(AGRect const& box, LSlatePlacementRoom const& room);

// The part of a box (the frames of new slates) that the view shows when
// the box is larger than the view (its size less the gap at each edge): a
// rectangle of at most that size inside the box, its upper left corner on
// that of the lead frame (the first slate's, where its name is) as far as
// the box lets it, so that the view shows the lead slate and those beside
// and below it, never an empty corner of the box. The box itself when it
// fits.
AGRect LSlatePlacementRevealPart(AGRect const& box, AGRect const& lead, AGRect const& view, double gap);

// The part of a turned view where upright slates are seen whole: the
// largest rectangle of the view's proportions, upright on the layer and
// centred as the view is, that lies inside the viewed bounds turned by the
// rotation. The viewed bounds themselves when unturned.
AGRect LSlatePlacementTurnedView(AGRect const& viewed, double rotation);

// The half size of the box a slate's frame covers on the layer: its half
// size scaled and turned.
AGSize LSlatePlacementFrameHalf(AGSize const& halfSize, double scale, double rotation);
