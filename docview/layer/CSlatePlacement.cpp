#include "docview/layer/CSlatePlacement.h"

#include "docview/host/CRenderer.h"
#include "docview/layer/CLayerSlates.h"
#include "docview/layer/CSlate.h"
#include "graphics/geometry/AGGeometry.h"
#include "widgets/geometry/LGeoPlace.h"
#include "widgets/slates/LSlatePlacementRoom.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// The layer's zoom; 1 before it has one.
double Zoom(CLayerSlates const& layer) { return layer.GetLayerPlace().zoom > 0.0 ? layer.GetLayerPlace().zoom : 1.0; }

// The part of the view where upright slates are seen whole.
AGRect TurnedView(CLayerSlates const& layer)
{
    return LSlatePlacementTurnedView(layer.GetCurrentViewedBounds(), layer.GetLayerPlace().rotation);
}

// Whether the view may zoom: not in master mode, nor with a layer kept at
// its zoom.
bool CanZoomOut(CLayerSlates const& layer)
{
    LRenderer const* const renderer = layer.GetRenderer();
    return !(renderer != nullptr && renderer->GetConstraints().IsMasterModeOn()) &&
           layer.GetLayerConstraint().zoomMode < 2;
}

}  // namespace

AGRect CSlatePlacement::FrameOf(LSlate const& slate)
{
    LGeoPlace const& place = slate.GetSlatePlace();
    AGSize const half = LSlatePlacementFrameHalf(AGSize{place.anchor.x, place.anchor.y}, place.zoom, place.rotation);
    return AGRect{place.origin.x - half.width, place.origin.y - half.height, place.origin.x + half.width,
                  place.origin.y + half.height};
}

void CSlatePlacement::MakeRoomBelowGrownSlate(LSlate const* grown, AGRect const& before)
{
    // Only a registered slate counts: one being made has no place yet.
    bool known = false;
    for (CSlateCursor const* slate : fLayer->GetPlayerSlates())
        known = known || slate == grown;
    for (CSlateSequence const* slate : fLayer->GetSequenceSlates())
        known = known || slate == grown;
    if (!known)
        return;
    struct Pusher {
        AGRect was;
        AGRect now;
    };
    std::vector<Pusher> pushers{{before, FrameOf(*grown)}};
    bool movedAny = false;
    while (!pushers.empty()) {
        Pusher const p = pushers.back();
        pushers.pop_back();
        if (!(p.now.y1 < p.was.y1))
            continue;
        for (unsigned int i = 0; i < fLayer->GetSlateCount(); ++i) {
            LSlate* const slate = fLayer->GetSlate(i);
            if (slate == nullptr || slate == grown)
                continue;
            AGRect const f = FrameOf(*slate);
            // Below the pusher as it was, and covered by it as it is now.
            if (!(f.y2 <= p.was.y1 + 1e-9) || !AGGeometry::AreRectsOverlapping(f, p.now))
                continue;
            // As far down as the pusher went, so that it keeps its distance.
            double const drop = p.now.y1 - p.was.y1;
            AGPoint const origin = slate->GetSlatePlace().origin;
            slate->SetSlateOrigin(AGPoint{origin.x, origin.y + drop});
            movedAny = true;
            pushers.push_back(Pusher{f, FrameOf(*slate)});
        }
    }
    if (movedAny)
        fLayer->MarkSlatesBox();
}

LSlatePlacementRoom CSlatePlacement::RoomBeside(std::vector<CSlateObject*> const& placing) const
{
    LSlatePlacementRoom room;
    room.view = TurnedView(*fLayer);
    room.gap = kCLayerNewSlateGap / Zoom(*fLayer);
    room.area = AGRect{0.0, 0.0, kLGeoLayerSize, kLGeoLayerSize};
    for (unsigned int i = 0; i < fLayer->GetSlateCount(); ++i) {
        LSlate const* slate = fLayer->GetSlate(i);
        if (slate != nullptr && std::find(placing.begin(), placing.end(), slate) == placing.end())
            room.others.push_back(FrameOf(*slate));
    }
    return room;
}

std::vector<AGRect> CSlatePlacement::ControlFramesOnLayer() const
{
    std::vector<AGRect> controls;
    fRenderer->Layers().GatherControlWindowFrames(&controls);
    std::vector<AGRect> frames;
    for (AGRect const& frame : controls)
        frames.push_back(WindowFrameOnLayer(frame));
    return frames;
}

AGRect CSlatePlacement::WindowFrameOnLayer(AGRect const& frame) const
{
    AGPoint const corners[] = {{frame.x1, frame.y1}, {frame.x2, frame.y1}, {frame.x1, frame.y2}, {frame.x2, frame.y2}};
    AGRect box = kAGNullRect;
    for (size_t i = 0; i < 4; ++i) {
        AGPoint const p = fLayer->ConvertCoordinatesFromWindow(corners[i]);
        box = i == 0
                  ? AGRect{p.x, p.y, p.x, p.y}
                  : AGRect{std::min(box.x1, p.x), std::min(box.y1, p.y), std::max(box.x2, p.x), std::max(box.y2, p.y)};
    }
    return box;
}

// New slates of a command (new sequences, dropped sounds or players,
// pasted or duplicated ones) and those that came without a stored place are
// put where they cover no other slate or control, inside the layer's area:
// the slates of a drop or of the menu together, at the command's place (the
// view's centre, or the drop point), in view when it has room; copies
// beside what they copy, in the arrangement of what they copy when one
// move of them all finds it free, else together as the slates of a command
// are, beside the first one's original. The view then moves to show them.
// Slates made by a general refresh (a document opening, while its view
// still takes its size) keep their stored places, or the layer centre.
void CSlatePlacement::PlaceNewSlates(std::vector<CSlateObject*> const& created)
{
    int const mode = fRenderer != nullptr ? fRenderer->GetPasteMode() : kCRendererPasteNone;
    bool const ofCommand = mode == kCRendererPasteNewFromSounds || mode == kCRendererPasteDropPosition;
    bool const copies = mode == kCRendererPastePaste || mode == kCRendererPasteDuplicate;
    std::vector<CSlateObject*> placing;
    std::vector<CSlateObject*> restored;
    for (CSlateObject* slate : created) {
        if (ofCommand || copies || !slate->WasPositionStored())
            placing.push_back(slate);
        else
            restored.push_back(slate);
    }
    PlaceRestoredSlates(restored, created);
    if (placing.empty())
        return;
    LSlatePlacementRoom room = RoomBeside(placing);
    // The buttons and drawers over the view would hide part of a slate.
    std::vector<AGRect> const controlFrames = ControlFramesOnLayer();
    room.others.insert(room.others.end(), controlFrames.begin(), controlFrames.end());
    if (!copies || !PlaceCopies(placing, &room)) {
        // More slates than the view holds at its zoom: it zooms out first,
        // so that their columns are laid out for what it then shows.
        if ((ofCommand || copies) && ZoomOutToHold(placing)) {
            room = RoomBeside(placing);
            std::vector<AGRect> const zoomedControls = ControlFramesOnLayer();
            room.others.insert(room.others.end(), zoomedControls.begin(), zoomedControls.end());
        }
        PlaceTogether(placing, mode, &room);
    }
    fLayer->MarkSlatesBox();
    RevealPlacedSlates(placing, ControlFramesOnLayer(), true);
}

// The view's zoom falls, by tenths down to the layer's least, until the
// slates' cells (the largest one's size), in columns as tall as the view
// then holds, fit in it with their gaps; whether it changed.
bool CSlatePlacement::ZoomOutToHold(std::vector<CSlateObject*> const& placing)
{
    if (!CanZoomOut(*fLayer) || !fLayer->IsNavigationAllowed())
        return false;
    AGRect const view = TurnedView(*fLayer);
    double const zoom = Zoom(*fLayer);
    // The view in window units, which a zoom leaves as they are.
    double const width = (view.x2 - view.x1) * zoom;
    double const height = (view.y2 - view.y1) * zoom;
    if (!(width > 0.0) || !(height > 0.0))
        return false;
    AGSize cell{0.0, 0.0};
    for (CSlateObject const* slate : placing) {
        AGRect const frame = FrameOf(*slate);
        cell = AGSize{std::max(cell.width, frame.x2 - frame.x1), std::max(cell.height, frame.y2 - frame.y1)};
    }
    double const count = static_cast<double>(placing.size());
    auto const holds = [&](double z) {
        double const gap = kCLayerNewSlateGap / z;
        double const w = width / z - 2.0 * gap;
        double const h = height / z - 2.0 * gap;
        double const rows = std::floor((h + gap) / (cell.height + gap));
        if (!(rows >= 1.0) || !(cell.width <= w))
            return false;
        double const columns = std::ceil(count / rows);
        return columns * (cell.width + gap) - gap <= w;
    };
    double wanted = zoom;
    while (!holds(wanted) && wanted > kLGeoZoomMin)
        wanted = std::max(kLGeoZoomMin, wanted * 0.9);
    return wanted < zoom && fLayer->SetLayerZoomCoeff(wanted);
}

// Slates the history brings back (an undone delete, a redone command) keep
// their stored places unless another slate took it since: then they go to
// the nearest free place. The view then moves to show them whole unless
// one of them is seen whole already.
void CSlatePlacement::PlaceRestoredSlates(std::vector<CSlateObject*> const& restored,
                                          std::vector<CSlateObject*> const& created)
{
    if (restored.empty() || fRenderer == nullptr)
        return;
    // Only the slates there were count: those brought back together keep
    // the arrangement they had.
    LSlatePlacementRoom room = RoomBeside(created);
    room.preferView = false;
    size_t const there = room.others.size();
    for (CSlateObject const* slate : restored)
        room.others.push_back(FrameOf(*slate));
    bool seen = false;
    for (size_t k = 0; k < restored.size(); ++k) {
        CSlateObject* const slate = restored[k];
        AGRect const frame = FrameOf(*slate);
        bool covers = false;
        for (size_t i = 0; i < there && !covers; ++i)
            covers = AGGeometry::AreRectsOverlapping(frame, room.others[i]);
        if (covers) {
            // Clear of the others brought back too, not of its own place.
            LSlatePlacementRoom apart = room;
            apart.others.erase(apart.others.begin() + static_cast<std::ptrdiff_t>(there + k));
            AGSize const half{(frame.x2 - frame.x1) * 0.5, (frame.y2 - frame.y1) * 0.5};
            slate->SetSlateCentre(LSlatePlacementFindCentre(slate->GetSlatePlace().origin, half, apart));
            room.others[there + k] = FrameOf(*slate);
        }
        AGRect const now = room.others[there + k];
        seen = seen || (slate->IsVisible() && now.x1 >= room.view.x1 && now.x2 <= room.view.x2 &&
                        now.y1 >= room.view.y1 && now.y2 <= room.view.y2);
    }
    fLayer->MarkSlatesBox();
    // The view stays where one of them is seen whole (an undone delete of
    // many slates, some of them in view), else it goes to them.
    if (seen)
        return;
    RevealPlacedSlates(restored, ControlFramesOnLayer(), false);
}

// The slates of one command stand in cells of the largest one's size:
// columns as tall as the view holds (taller when the layer's area holds no
// more of them across), side by side, filled top to bottom.
void CSlatePlacement::PlaceTogether(std::vector<CSlateObject*> const& placing, int mode, LSlatePlacementRoom* room)
{
    bool const ofCommand = mode == kCRendererPasteNewFromSounds || mode == kCRendererPasteDropPosition;
    double const zoom = Zoom(*fLayer);
    std::vector<AGSize> halves;
    AGSize cell{0.0, 0.0};
    for (CSlateObject const* slate : placing) {
        AGRect const frame = FrameOf(*slate);
        halves.push_back(AGSize{(frame.x2 - frame.x1) * 0.5, (frame.y2 - frame.y1) * 0.5});
        cell = AGSize{std::max(cell.width, frame.x2 - frame.x1), std::max(cell.height, frame.y2 - frame.y1)};
    }
    size_t const count = placing.size();
    size_t rows = count;
    double const usable = room->view.y2 - room->view.y1 - 2.0 * room->gap;
    if (usable > 0.0 && cell.height > 0.0)
        rows =
            std::min(count, std::max<size_t>(1, static_cast<size_t>((usable + room->gap) / (cell.height + room->gap))));
    // Columns side by side as the view holds them, as many as the layer's
    // area holds across: past its edge the slates would be held at it, all
    // stacked there.
    AGRect const& area = room->area;
    if (area.x2 > area.x1 && cell.width > 0.0) {
        double const across = std::floor((area.x2 - area.x1 - room->gap) / (cell.width + room->gap));
        size_t const most = static_cast<size_t>(std::max(1.0, across));
        if ((count + rows - 1) / rows > most)
            rows = (count + most - 1) / most;
    }
    size_t const columns = (count + rows - 1) / rows;
    AGSize const block{static_cast<double>(columns) * (cell.width + room->gap) - room->gap,
                       static_cast<double>(rows) * (cell.height + room->gap) - room->gap};

    // The block's top left corner: the first slate centred on a drop point
    // (or, beside the pointer, its left edge just left of it), else the
    // block centred on the command's place or the first slate's own.
    AGPoint const place = ofCommand ? fRenderer->GetPasteReference() : placing.front()->GetSlatePlace().origin;
    AGPoint corner{place.x - block.width * 0.5, place.y + block.height * 0.5};
    if (mode == kCRendererPasteDropPosition) {
        bool const beside = fRenderer->IsPasteReferenceBesidePointer();
        corner = AGPoint{beside ? place.x - kCLayerDropLeftOfPointer / zoom : place.x - halves.front().width,
                         place.y + halves.front().height};
    }
    // The cells' centres relative to the block's top left corner.
    std::vector<AGPoint> cells;
    for (size_t k = 0; k < count; ++k) {
        double const column = static_cast<double>(k / rows);
        double const row = static_cast<double>(k % rows);
        cells.push_back(AGPoint{column * (cell.width + room->gap) + halves[k].width,
                                -row * (cell.height + room->gap) - halves[k].height});
    }
    auto const inView = [&](std::vector<AGPoint> const& centres) {
        AGRect const& v = room->view;
        if (!(v.x2 > v.x1) || !(v.y2 > v.y1))
            return true;
        for (size_t k = 0; k < count; ++k) {
            if (centres[k].x - halves[k].width < v.x1 + room->gap - 1e-6 ||
                centres[k].x + halves[k].width > v.x2 - room->gap + 1e-6 ||
                centres[k].y - halves[k].height < v.y1 + room->gap - 1e-6 ||
                centres[k].y + halves[k].height > v.y2 - room->gap + 1e-6)
                return false;
        }
        return true;
    };
    // The whole block goes to the nearest free place: the group stands
    // together, its cells clear of every other slate.
    AGSize const blockHalf{block.width * 0.5, block.height * 0.5};
    AGPoint const blockCentre =
        LSlatePlacementFindCentre(AGPoint{corner.x + blockHalf.width, corner.y - blockHalf.height}, blockHalf, *room);
    std::vector<AGPoint> centres;
    for (AGPoint const& c : cells)
        centres.push_back(AGPoint{blockCentre.x - blockHalf.width + c.x, blockCentre.y + blockHalf.height + c.y});
    // Without room in view for the block, each slate may still find room
    // there on its own: its cell, moved as the first one had to be, or the
    // nearest free place. The first that finds none in view ends the try:
    // the slates then keep the block's places (a command of thousands
    // searched for each, over thousands, held the window for seconds).
    if (!inView(centres)) {
        LSlatePlacementRoom single = *room;
        std::vector<AGPoint> apart;
        AGPoint shift{0.0, 0.0};
        for (size_t k = 0; k < count; ++k) {
            AGPoint const wish{corner.x + cells[k].x + shift.x, corner.y + cells[k].y + shift.y};
            AGPoint const centre = LSlatePlacementFindCentre(wish, halves[k], single);
            if (k == 0)
                shift = AGPoint{centre.x - wish.x, centre.y - wish.y};
            apart.push_back(centre);
            AGRect const frame{centre.x - halves[k].width, centre.y - halves[k].height, centre.x + halves[k].width,
                               centre.y + halves[k].height};
            AGRect const& v = room->view;
            if (v.x2 > v.x1 && v.y2 > v.y1 &&
                (frame.x1 < v.x1 + room->gap - 1e-6 || frame.x2 > v.x2 - room->gap + 1e-6 ||
                 frame.y1 < v.y1 + room->gap - 1e-6 || frame.y2 > v.y2 - room->gap + 1e-6))
                break;
            single.others.push_back(frame);
        }
        if (apart.size() == count && inView(apart))
            centres = apart;
    }
    for (size_t k = 0; k < count; ++k) {
        placing[k]->SetSlateCentre(centres[k]);
        room->others.push_back(FrameOf(*placing[k]));
    }
}

// Pasted and duplicated slates start where their originals stand (a paste
// into a view moved since the copy, as far moved): the first goes to the
// nearest free place beside its original, in view or not, and the others
// move as it did, so that the copies keep the arrangement of what they
// copy (as close to one another as their originals, kept the gap from the
// other slates). When that leaves one of them on another slate, on another
// copy or past the layer's area, none is placed (false): each one moved on
// its own to the nearest free place would scatter them over the layer.
bool CSlatePlacement::PlaceCopies(std::vector<CSlateObject*> const& placing, LSlatePlacementRoom* room)
{
    LSlatePlacementRoom free = *room;
    free.preferView = false;
    LSlatePlacementRoom copies{kAGNullRect, {}, 0.0};
    AGPoint shift{0.0, 0.0};
    std::vector<AGPoint> centres;
    for (size_t k = 0; k < placing.size(); ++k) {
        AGRect const frame = FrameOf(*placing[k]);
        AGSize const half{(frame.x2 - frame.x1) * 0.5, (frame.y2 - frame.y1) * 0.5};
        AGPoint const origin = placing[k]->GetSlatePlace().origin;
        AGPoint const wish{origin.x + shift.x, origin.y + shift.y};
        AGPoint centre = wish;
        if (k == 0) {
            centre = LSlatePlacementFindCentre(wish, half, free);
            shift = AGPoint{centre.x - wish.x, centre.y - wish.y};
        }
        AGRect const at{centre.x - half.width, centre.y - half.height, centre.x + half.width, centre.y + half.height};
        AGRect const& area = free.area;
        bool const inside =
            at.x1 >= area.x1 - 1e-6 && at.x2 <= area.x2 + 1e-6 && at.y1 >= area.y1 - 1e-6 && at.y2 <= area.y2 + 1e-6;
        if (!inside || LSlatePlacementCoversOther(centre, half, free) ||
            LSlatePlacementCoversOther(centre, half, copies))
            return false;
        centres.push_back(centre);
        copies.others.push_back(at);
    }
    for (size_t k = 0; k < placing.size(); ++k) {
        placing[k]->SetSlateCentre(centres[k]);
        room->others.push_back(FrameOf(*placing[k]));
    }
    return true;
}

// The view moves the least that shows the placed slates whole, clear of
// the controls over it; a group larger than the view shows the first
// slate and those beside and below it, never a part of the group's box
// where none of them stands. With zoomOut (the slates of one
// command), a group the view cannot show so at its zoom makes it zoom out,
// as far as the layer lets it, until every slate is seen whole.
void CSlatePlacement::RevealPlacedSlates(std::vector<CSlateObject*> const& placed, std::vector<AGRect> const& controls,
                                         bool zoomOut)
{
    AGRect box = kAGNullRect;
    std::vector<AGRect> shown;
    for (CSlateObject const* slate : placed) {
        if (slate == nullptr || !slate->IsVisible())
            continue;
        AGRect const f = FrameOf(*slate);
        box = !shown.empty() ? AGRect{std::min(box.x1, f.x1), std::min(box.y1, f.y1), std::max(box.x2, f.x2),
                                      std::max(box.y2, f.y2)}
                             : f;
        shown.push_back(f);
    }
    if (shown.empty() || !fLayer->IsNavigationAllowed())
        return;
    std::vector<AGRect> frames = controls;
    // Each step zooms out by a tenth at least; from the largest zoom to the
    // smallest takes fewer steps than this.
    for (int step = 0; step < 40; ++step) {
        LSlatePlacementRoom room{TurnedView(*fLayer), frames, kCLayerNewSlateGap / Zoom(*fLayer)};
        AGRect const part = LSlatePlacementRevealPart(box, shown.front(), room.view, room.gap);
        AGPoint const centre = LSlatePlacementRevealCentre(part, room);
        AGPoint const now{(room.view.x1 + room.view.x2) * 0.5, (room.view.y1 + room.view.y2) * 0.5};
        // The view moves at once: the slates of the command are there in
        // the frame that shows them.
        if (centre != now)
            fLayer->SetLayerCenter(AGPoint{fLayer->GetLayerPlace().anchor.x + centre.x - now.x,
                                           fLayer->GetLayerPlace().anchor.y + centre.y - now.y});
        if (!zoomOut || !CanZoomOut(*fLayer))
            return;
        frames = ControlFramesOnLayer();
        AGRect const v = TurnedView(*fLayer);
        // No view yet (a window still taking its size): nothing to fit.
        if (!(v.x2 > v.x1) || !(v.y2 > v.y1))
            return;
        double const gap = kCLayerNewSlateGap / Zoom(*fLayer);
        bool const whole = box.x1 >= v.x1 + gap - 1e-6 && box.x2 <= v.x2 - gap + 1e-6 && box.y1 >= v.y1 + gap - 1e-6 &&
                           box.y2 <= v.y2 - gap + 1e-6;
        bool const clear = std::none_of(shown.begin(), shown.end(), [&](AGRect const& slate) {
            return std::any_of(frames.begin(), frames.end(),
                               [&](AGRect const& frame) { return AGGeometry::AreRectsOverlapping(frame, slate); });
        });
        double const zoom = Zoom(*fLayer);
        if ((whole && clear) || !(zoom > kLGeoZoomMin))
            return;
        // At least as far as the box then fits the view with its gaps.
        double const fit =
            std::min((v.x2 - v.x1) / (box.x2 - box.x1 + 2.0 * gap), (v.y2 - v.y1) / (box.y2 - box.y1 + 2.0 * gap));
        if (!fLayer->SetLayerZoomCoeff(std::max(kLGeoZoomMin, zoom * std::min(0.9, fit))))
            return;
        frames = ControlFramesOnLayer();
    }
}
