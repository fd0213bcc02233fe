#pragma once

// The commands a track's gestures end in: what is dropped on a track at the
// insert hilite's time (a track part, a sound, a custom player, a player)
// and the record of a marker drag as one undoable "Move Marker" step. Each
// runs its command through the view's commands it is given (a track panel
// gives those of its renderer). Each answers whether its command ran (status
// 0); none runs without a document or when what the drag names is gone.
// Every command is one undoable step whose result reaches the panels as a
// command result.

#include "widgets/dragdrop/LDragSource.h"

class CViewCommands;
class QVObjectTrack;

// A track part of another (or the same) sequence copied into the track's
// sequence at the time: the "SubIDs" tracks over the source sequence's
// span [time - span / 2, time + span / 2], always a copy. Nothing without
// the source sequence, a span above 0 and some track.
bool CTrackDropTrackPart(CViewCommands commands, LDragSource const& drag, QVObjectTrack* track, double time);
// The track re-initialised with the sound of provider "ID" ("#<ID>").
bool CTrackDropSound(CViewCommands commands, LDragSource const& drag, QVObjectTrack* track);
// The custom player of "ID" added to the track's sequence at the time.
bool CTrackDropModel(CViewCommands commands, LDragSource const& drag, QVObjectTrack* track, double time);
// The dragged player or object associated with the track's sequence, at
// the time, copied or moved.
bool CTrackDropObject(CViewCommands commands, LDragSource const& drag, QVObjectTrack* track, double time, bool copy);
// The marker drag's change of the track recorded as "Move Marker" (merged
// with the history's last state of the track).
bool CTrackRecordMarkerMove(CViewCommands commands, QVObjectTrack* track);

// The drag tip's label of a drop on a track: "Copy and Insert", "Replace
// by", "Add", "Copy" or "Move"; empty for another type.
AKString CTrackDropLabel(AKString const& type, bool copy);
