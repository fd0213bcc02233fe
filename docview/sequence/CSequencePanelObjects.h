#pragma once

// Which objects the panel of a sequence slate shows: one track combo per
// track, one player panel per attached player and, inside a multi-player's
// panel, one strip per sub. The panels are built from these lists, and the
// slate of a panel not built yet answers from them whether its content will
// hold a panel of an object: one rule for both.

#include "engine/objects/QVObjectSequence.h"
#include "tree/nodes/AKNodeID.h"

class QVObjectPlayable;

// The tracks of the panel's combos, in order.
QVObjectTrackArray const& CSeqPanelTracksShown(QVObjectSequence const& sequence);
// The players of the panel's player panels, in order.
QVObjectPlayableArray const& CSeqPanelPlayersShown(QVObjectSequence const& sequence);
// The subs a player's panel shows a strip for (a multi-player's); null for
// a player without subs.
QVObjectPlayableArray const* CCrsPanelSubsShown(QVObjectPlayable const& player);
// Whether the sequence's panel shows a panel for the object of that ID
// inside it (a track, an attached player or a sub of one); false for the
// null ID.
bool CSeqPanelShowsObject(QVObjectSequence const& sequence, AKNodeID id);
