/*
 * Pairs each edited track with its earlier zones by equal positions in two arrays, which Keep()
 * grows together and End() reads to restore a refused batch.
 */
#include "engine/handler/internal/QVTrackPartBatch.h"

#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"
#include "engine/objects/QVPlayableConstants.h"

void QVTrackPartBatch::Keep(QVObjectTrack* track)
{
    // A repeated edit of a track must not add zones again, or the positions of the two arrays
    // would drift apart.
    if (mKeptTracks.PushUniqueItem(track))
        mKeptZones.push_back(track->GetTrackZones());
}

int QVTrackPartBatch::End()
{
    if (mRefused == nullptr)
        return 0;
    for (QVObjectTrack* track : mChanged) {
        unsigned int const index = mKeptTracks.FindItemIndex(track);
        if (index < mKeptZones.size())
            track->InitWithTrackZones(mKeptZones[index]);
    }
    mChanged.Clear();
    return AKLogError(kQVErrorGandlerWrongOption,
                      "Wrong result: track <%s> would hold times beyond the playable %.0lf seconds or no number",
                      mRefused->GetFLDynamicName(false, nullptr).c_str(), kQVPlayableTimeFar);
}
