/*
 * Reads the sub-tracks, sub-players and subs of multi-players straight from the engine objects.
 * The ID search goes through the same three accessors that supply the lists, so changing what one
 * of them returns changes the search's answer too.
 */
#include "docview/sequence/CSequencePanelObjects.h"

#include "engine/objects/QVObjectCursor.h"
#include "engine/tracks/QVObjectTrack.h"

QVObjectTrackArray const& CSeqPanelTracksShown(QVObjectSequence const& sequence) { return sequence.GetFLSubTracks(); }

QVObjectPlayableArray const& CSeqPanelPlayersShown(QVObjectSequence const& sequence)
{
    return sequence.GetFLSubPlayers();
}

QVObjectPlayableArray const* CCrsPanelSubsShown(QVObjectPlayable const& player)
{
    // The cast yields null for a player that is not a QVObjectCursor; a cursor without subs gives
    // an empty array instead, so callers can tell the two apart.
    auto const* multi = dynamic_cast<QVObjectCursor const*>(&player);
    return multi != nullptr ? &multi->GetFLSubAtomics() : nullptr;
}

bool CSeqPanelShowsObject(QVObjectSequence const& sequence, AKNodeID id)
{
    if (id <= kAKNullNodeID)
        return false;
    for (QVObjectTrack const* track : CSeqPanelTracksShown(sequence))
        if (track != nullptr && track->GetID() == id)
            return true;
    for (QVObjectPlayable const* player : CSeqPanelPlayersShown(sequence)) {
        if (player == nullptr)
            continue;
        if (player->GetID() == id)
            return true;
        // The search goes one level deep: subs of a sub are not looked at.
        if (QVObjectPlayableArray const* subs = CCrsPanelSubsShown(*player))
            for (QVObjectPlayable const* sub : *subs)
                if (sub != nullptr && sub->GetID() == id)
                    return true;
    }
    return false;
}
