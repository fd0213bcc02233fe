#pragma once

// The commands a track's gestures end in: what is dropped on a track at the
// insert hilite's time (a track part, a sound, a custom player, a player)
// and the record of a marker drag as one undoable "Move Marker" step. Each
// builds its command parameter through the view's command facade and runs
// it through a command sink: the shared command handler by default, a spy
// in tests. Each answers whether its command ran (status 0); none runs when
// what the drag names is gone. Every command is one undoable step whose result
// reaches the panels as a command result.

#include "widgets/dragdrop/LDragSource.h"

class QVDocument;
class QVGandlerParam;
class QVObjectTrack;

class CTrackCommandSink
{
public:
    virtual ~CTrackCommandSink() = default;
    // Runs the command of that ID (the kQVCmdID_ values of the commands
    // below) on the shared command handler; its status.
    virtual int RunTrackCommand(int commandID, QVGandlerParam& param);
    // The sink of the shared command handler.
    static CTrackCommandSink& Shared();
};

// A track part of another (or the same) sequence copied into the track's
// sequence at the time: the "SubIDs" tracks over the source sequence's
// span [time - span / 2, time + span / 2], always a copy. Nothing without
// the source sequence, a span above 0 and some track.
bool CTrackDropTrackPart(CTrackCommandSink& sink, QVDocument* document, LDragSource const& drag, QVObjectTrack* track,
                         double time);
// The track re-initialised with the sound of provider "ID" ("#<ID>").
bool CTrackDropSound(CTrackCommandSink& sink, QVDocument* document, LDragSource const& drag, QVObjectTrack* track);
// The custom player of "ID" added to the track's sequence at the time.
bool CTrackDropModel(CTrackCommandSink& sink, QVDocument* document, LDragSource const& drag, QVObjectTrack* track,
                     double time);
// The dragged player or object associated with the track's sequence, at
// the time, copied or moved.
bool CTrackDropObject(CTrackCommandSink& sink, QVDocument* document, LDragSource const& drag, QVObjectTrack* track,
                      double time, bool copy);
// The marker drag's change of the track recorded as "Move Marker" (merged
// with the history's last state of the track).
bool CTrackRecordMarkerMove(CTrackCommandSink& sink, QVDocument* document, QVObjectTrack* track);

// The drag tip's label of a drop on a track: "Copy and Insert", "Replace
// by", "Add", "Copy" or "Move"; empty for another type.
AKString CTrackDropLabel(AKString const& type, bool copy);
