/*
 * Delegates the duration sum to the zone array and checks parts against the track's own interval.
 */
#include "engine/tracks/QVTrackZxperZoneOps.h"

#include "engine/tracks/QVTrackZoneArray.h"

double QVZxperDurationAfterScaledCopies(double duration, uint32_t count, double coeff)
{
    return QVTrackZoneArray::ComputeDurationAfterInsertZonesScaled(duration, count, coeff, true);
}

bool QVZxperCheckPart(QVTrackZoneArray const& zones, AKTimeIntv part, bool allowExtend)
{
    // The negated comparison also refuses reversed or NaN bounds.
    if (!(part.beg < part.end) || zones.IsEmpty())
        return false;
    AKTimeIntv const track = zones.GetTimeIntv();
    // On a track of [0, 10], [8, 10] passes but [8, 11] needs allowExtend.
    return allowExtend || !(part.beg < track.beg || part.end > track.end);
}
