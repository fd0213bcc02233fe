#pragma once

// CPanelCrsMapDrag: what a drag on the pad map does to the subs of one
// multi-player. A touch that lands on a handle grabs that sub; each motion
// sets the grabbed sub's speed and volume from the touch position (the
// handle's centre follows the pointer, whatever point of it was grabbed).
// A drag begun with exactly Alt held moves every other sub too: their
// speeds by the ratio of the grabbed sub's speed now to its speed at the
// grab, their volumes by the same ratio of distances to -Vmin (+48 dB), so
// a sub at the grabbed one's volume moves with it exactly. Releasing keeps
// the values; an abort (Escape) puts back every value the drag changed,
// bit for bit.
//
// The subs are written through their user setters on every motion, with
// no command: nothing here is undoable. A change of the multi-player's
// sub list (a sub added, removed or moved by any command) ends the drag at
// the values reached, and the drag touches no sub after it. The drag holds
// the multi-player and the subs by their node IDs and sets them through
// player links, so one taken out of the tree meanwhile is never touched.
//
// Message thread only; no toolkit and no OpenGL.

#include "docview/players/CPanelCrsMapRange.h"
#include "foundation/geometry/AGRect.h"
#include "engine/objects/QVObjectLink.h"
#include "tree/nodes/AKNodeID.h"
#include "widgets/events/LKeyEvent.h"

#include <vector>

class AKTree;
class QVObjectCursor;
class QVObjectPlayable;

class CPanelCrsMapDrag
{
public:
    explicit CPanelCrsMapDrag(CPanelCrsMapRange const& range) : fRange(range) {}

    // Down at p (pad coordinates) over the handles of the last drawing, in
    // sub order: grabs the first sub whose handle contains p. False, and
    // nothing changes, when p misses every handle or the handles do not
    // match the multi-player's subs any more.
    bool Begin(QVObjectCursor* multi, std::vector<AGRect> const& handles, AGPoint const& p, LKeyModifier modifiers);
    // A motion to p on a pad of that size. False (nothing set) without a
    // grabbed sub, or when the sub list changed since the grab (the drag is
    // then dropped).
    bool Move(AGPoint const& p, AGSize const& size);
    // Release: the values stay.
    void End() { Clear(); }
    // Escape: every sub the drag may have moved gets its values of the grab
    // back, then the drag ends. False when there was nothing to put back.
    bool Abort();
    // The sub list changed: the drag ends where it stands.
    void Drop() { Clear(); }
    // Drops the drag when the multi-player's sub list changed since the
    // grab; true when it did.
    bool DropIfSubsChanged();

    bool IsDragging() const { return fGrabbedID != kAKNullNodeID; }
    bool IsTogether() const { return fTogether; }
    // The grabbed sub now in the tree, or null.
    QVObjectPlayable* GetGrabbed() const;

private:
    struct Saved {
        AKNodeID sub;
        double speed;
        double volume;
    };

    void Clear();
    bool SubsChanged() const;
    // Sets the sub's speed and volume when it is in the tree.
    void SetSub(AKNodeID sub, double speed, double volume) const;

    CPanelCrsMapRange fRange;
    QVObjectLink<QVObjectCursor> fMulti;
    unsigned int fSubLinksStamp = 0;
    bool fTogether = false;
    AKNodeID fGrabbedID = kAKNullNodeID;
    AGPoint fOffset = {0.0, 0.0};
    // The grabbed sub's values at the grab, as the engine held them.
    double fStartSpeed = 0.0;
    double fStartVolume = 0.0;
    // Every sub's values at the grab (together drags only), in sub order.
    std::vector<Saved> fSaved;
};
