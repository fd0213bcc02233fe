#pragma once

// QVObjectTrackPrefs: the global preferences a track reads, gathered in one
// place.

#include "engine/preferences/QVPrefs.h"
#include "engine/preferences/QVRealTimePrefs.h"

struct QVObjectTrackPrefs {
    // "Sequence.TreatExtraIntv": edits may reach beyond the track's end.
    static bool TreatExtraIntv() { return QVPrefs::sShared.GetSequenceTreatExtraIntv(); }
    // "Sequence.EditableTrackName": the track's name can be edited in place.
    static bool EditableTrackName() { return QVPrefs::sShared.GetSequenceEditableTrackName(); }
    // "Engine.ZoneFadeDuration", seconds; also read by the blocks that read
    // the track, hence the published copy.
    static double ZoneFadeDuration() { return QVRealTimePrefs::sShared.engineZoneFadeDuration.Get(); }
    // "Route.DefaultMixFurtherIn" and "Route.DefaultFillFurtherOut".
    static bool DefaultMixFurtherIn() { return QVPrefs::sShared.GetRouteDefaultMixFurtherIn(); }
    static bool DefaultFillFurtherOut() { return QVPrefs::sShared.GetRouteDefaultFillFurtherOut(); }
};
