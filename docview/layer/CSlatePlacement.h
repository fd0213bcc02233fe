#pragma once

// CSlatePlacement: where the slates of the layer of slates stand when they
// are made, come back or grow. New slates of a command go where they cover
// no other slate or control over the view, inside the layer's area,
// together or beside what they copy (in its arrangement, or together when
// that arrangement finds no room); slates the history brings back keep
// their places unless another took them; a slate that grows pushes those
// below it down; the view then moves to show what was placed, and zooms
// out when a command's slates are more than it shows whole. A view moved
// to show placed slates always shows some of them. The geometry itself is
// LSlatePlacementRoom's; this asks the layer and the renderer for the
// slates, the view and the command's place.
//
// Every door that makes slates (open, paste, duplicate, a drop, New
// Sequences With Sounds, undo and redo) passes here: the layer calls
// PlaceNewSlates once per change of the tree, while the renderer still
// holds that command's paste mode and place, and a slate calls
// MakeRoomBelowGrownSlate as it grows. Nothing else sets the place of a new
// slate. Message thread only.

#include "foundation/geometry/AGRect.h"

#include <vector>

class CLayerSlates;
class CRenderer;
class CSlateObject;
class LSlate;
struct LSlatePlacementRoom;

class CSlatePlacement
{
public:
    CSlatePlacement(CLayerSlates* layer, CRenderer* renderer) : fLayer(layer), fRenderer(renderer) {}

    // The frame a slate covers on the layer (its scale and turn applied).
    static AGRect FrameOf(LSlate const& slate);

    // Places the slates a change of the tree made (those of a command, the
    // history's, or a general refresh's, which keep their stored places),
    // then moves the view to show them.
    void PlaceNewSlates(std::vector<CSlateObject*> const& created);

    // A slate of the layer grew from that frame: the slates below it that it
    // now covers move down, keeping their distance from it, and push those
    // below them in turn. Slates beside or above stay.
    void MakeRoomBelowGrownSlate(LSlate const* grown, AGRect const& before);

private:
    // The room in view at the layer's zoom, inside the layer's area, with
    // the frames of the layer's slates other than `placing` as others.
    LSlatePlacementRoom RoomBeside(std::vector<CSlateObject*> const& placing) const;
    // The frames on the layer of the controls over the view.
    std::vector<AGRect> ControlFramesOnLayer() const;
    // A rectangle of the window as the box it covers on the layer.
    AGRect WindowFrameOnLayer(AGRect const& frame) const;
    // Zooms the view out as far as the slates of one command need to stand
    // in it together; whether the zoom changed.
    bool ZoomOutToHold(std::vector<CSlateObject*> const& placing);
    void PlaceRestoredSlates(std::vector<CSlateObject*> const& restored, std::vector<CSlateObject*> const& created);
    void PlaceTogether(std::vector<CSlateObject*> const& placing, int mode, LSlatePlacementRoom* room);
    // Whether the copies could keep their originals' arrangement; none is
    // placed when not.
    bool PlaceCopies(std::vector<CSlateObject*> const& placing, LSlatePlacementRoom* room);
    // Moves the view to show the placed slates whole; with zoomOut it zooms
    // out as far as it needs to.
    void RevealPlacedSlates(std::vector<CSlateObject*> const& placed, std::vector<AGRect> const& controls,
                            bool zoomOut);

    CLayerSlates* fLayer;
    CRenderer* fRenderer;
};
