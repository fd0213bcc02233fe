#pragma once

// The edits one track-part command makes on its tracks, as a whole. Each
// track's zones are kept before its first edit; when a track refuses its
// edit because the result would lie beyond the playable limits, the tracks
// already edited get their zones back and the command fails, so that no
// command leaves some tracks edited and others not.
//
// Main thread only.

#include "engine/handler/QVTreeHandler.h"
#include "engine/tracks/QVObjectTrack.h"

#include <vector>

class QVTrackPartBatch
{
public:
    QVTrackPartBatch() = default;
    QVTrackPartBatch(QVTrackPartBatch const&) = delete;
    QVTrackPartBatch& operator=(QVTrackPartBatch const&) = delete;

    // Runs the edit (a callable taking the track and returning whether it
    // changed it) unless a track has already refused; true when the track
    // changed.
    template <class Edit>
    bool Run(QVObjectTrack* track, Edit edit)
    {
        if (mRefused != nullptr || track == nullptr)
            return false;
        Keep(track);
        bool const changed = edit(track);
        if (track->IsLastEditBeyondLimit()) {
            mRefused = track;
            return false;
        }
        if (changed)
            mChanged.PushUniqueItem(track);
        return changed;
    }

    // The tracks changed, once each, in the order of their first change.
    QVObjectTrackArray const& Changed() const { return mChanged; }
    // 0 when no track refused; else the changed tracks are put back, the
    // refusal is logged and its code returned.
    int End();

private:
    void Keep(QVObjectTrack* track);

    QVObjectTrackArray mKeptTracks;
    std::vector<QVTrackZoneArray> mKeptZones;
    QVObjectTrackArray mChanged;
    QVObjectTrack* mRefused = nullptr;
};
