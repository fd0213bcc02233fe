#pragma once

// The commands run by drops on the layer of slates and on slates, for the
// document of a renderer through the shared command handler. Each answers
// whether its command ran (status 0); none runs when what the drag names is
// gone.

#include "foundation/geometry/AGRect.h"
#include "widgets/dragdrop/LDragSource.h"

class CRenderer;
class QVObjectPoolable;

// The dragged object of a "Cluster", "Cursor", "Atomic" or "Track" drag
// associated with the target (null: the document's empty layer).
bool CDropAssociateObject(CRenderer* renderer, LDragSource const& drag, QVObjectPoolable* target, bool cluster,
                          bool copy);
// A new sequence with the tracks of "SubIDs" over the dragged sequence's
// [time - span / 2, time + span / 2]; only with the sequence of "ID", a span
// above 0 and at least one track.
bool CDropTrackParts(CRenderer* renderer, LDragSource const& drag, QVObjectPoolable* target, bool copy);
// The custom or built-in player model of "ID" pasted (into the target).
bool CDropPasteModel(CRenderer* renderer, LDragSource const& drag, QVObjectPoolable* target);
// A new sequence with the sound of provider "ID" ("#<ID>"), without dialog.
bool CDropNewSequenceWithSound(CRenderer* renderer, LDragSource const& drag, QVObjectPoolable* target);
// A new track with the sound of provider "ID" added to the target sequence.
bool CDropAddTrackWithSound(CRenderer* renderer, LDragSource const& drag, QVObjectPoolable* target);
// New sequences with the system files of "FilePaths", without dialog.
bool CDropNewSequencesWithFiles(CRenderer* renderer, LDragSource const& drag);
