// The experimental transforms as edits of a track: each is one edit
// bracket around the transform of its editing copy.

#include "engine/tracks/QVObjectTrack.h"

#include "engine/tracks/QVObjectTrackPrefs.h"
#include "engine/tracks/QVTrackZxper.h"

// Runs one transform on the editing zones between TrackZonesModifyStart and LowEditEnd. The return
// value is whatever LowEditEnd answers. result may be null; otherwise it gets the range the
// transform reported, or the null interval when nothing changed, even if the transform wrote to
// range.
bool QVObjectTrack::LowZxper(ZxperTransform transform, AKTimeIntv part, AKTimeIntv* result, AKDictionary const& options)
{
    AKTimeIntv range = kAKNullTimeIntv;
    QVTrackZoneArray* const zones = TrackZonesModifyStart();
    bool const changed = transform(zones, part, options, QVObjectTrackPrefs::TreatExtraIntv(), &range);
    if (result != nullptr)
        *result = changed ? range : kAKNullTimeIntv;
    // Reached whether or not the transform changed anything, so the bracket opened by
    // TrackZonesModifyStart is closed on both outcomes.
    return LowEditEnd(changed);
}

bool QVObjectTrack::DoTrackPartZxperScale(AKTimeIntv part, AKTimeIntv* result, AKDictionary const& options)
{
    return LowZxper(&QVTrackZxperScale, part, result, options);
}

bool QVObjectTrack::DoTrackPartZxperRepeat(AKTimeIntv part, AKTimeIntv* result, AKDictionary const& options)
{
    return LowZxper(&QVTrackZxperRepeat, part, result, options);
}

bool QVObjectTrack::DoTrackPartZxperMingle(AKTimeIntv part, AKTimeIntv* result, AKDictionary const& options)
{
    return LowZxper(&QVTrackZxperMingle, part, result, options);
}

bool QVObjectTrack::DoTrackPartZxperStretch(AKTimeIntv part, AKTimeIntv* result, AKDictionary const& options)
{
    return LowZxper(&QVTrackZxperStretch, part, result, options);
}
