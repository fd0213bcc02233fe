#pragma once

// The commands a track panel runs: a direct edit of its track recorded as
// one undoable step, and the drops it takes (a track part, a sound, a
// custom player, a player). Each runs on the renderer's document through
// the shared command handler and answers whether the command ran (status
// 0); none runs when what the drag names is gone.

#include "foundation/text/AKString.h"
#include "widgets/dragdrop/LDragSource.h"

class CRenderer;
class QVObjectPoolable;
class QVObjectSequence;
class QVObjectTrack;

// Records the edit of the object as an undoable step of that command ID and
// name; overrideHistory lets it replace the previous step of the same
// selection. The command's status.
int CTrackTellObjectWasRevised(CRenderer* renderer, QVObjectPoolable* object, int commandID, AKString const& name,
                               bool overrideHistory);

// The tracks of "SubIDs" of the sequence of "ID", over its time selection
// [time - span / 2, time + span / 2], copied into the target sequence at the
// time. Only with a target that has a node, the dragged sequence, a span
// above 0 and at least one track.
bool CTrackDropTrackPart(CRenderer* renderer, LDragSource const& drag, QVObjectSequence* target, double time);
// The track initialised again with the sound of provider "ID" ("#<ID>").
bool CTrackDropReinitWithSound(CRenderer* renderer, LDragSource const& drag, QVObjectTrack* track);
// The custom player of "ID" pasted into the sequence at the time.
bool CTrackDropPasteModel(CRenderer* renderer, LDragSource const& drag, QVObjectSequence* target, double time);
// The dragged player associated with the sequence at the time, moved or
// copied.
bool CTrackDropAssociateObject(CRenderer* renderer, LDragSource const& drag, QVObjectSequence* target, bool copy,
                               double time);
