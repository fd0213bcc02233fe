#pragma once

// QVRealTimePrefs: the global preferences that a block of the audio path
// reads, as the shared preferences last published them. The preferences
// themselves are plain fields that the message thread rewrites at any time
// (the preferences dialog edits the live object, "Cancel" copies a whole
// snapshot back), while the audio thread, a bounce worker or a host pulling
// blocks renders: those threads read these copies instead. Each value is
// rewritten whole (AKRelaxedValue): a block may see a new value beside an
// old one, never a half-written one, and reading takes no lock, allocates
// nothing and never waits.
//
// The shared preferences publish them at their start and after every
// change (QVPrefs::CheckSettings and the setters that skip it). The user
// operations that a block runs (the presets recall sets speeds, spans and
// times) read their limits here too, on every thread.

#include "foundation/system/AKRelaxedValue.h"

class QVPrefs;

struct QVRealTimePrefs {
    // Takes every value below from the preferences.
    void Publish(QVPrefs const& prefs);

    // Transport and speed limits of the players.
    AKRelaxedValue<double> playerSpeedMax;
    AKRelaxedValue<double> playerSpeedSubxMax;
    AKRelaxedValue<double> playerRwdFwdSpeed;
    AKRelaxedValue<double> playerRwdFwdGainAttenuation;
    AKRelaxedValue<bool> playerMultiAutoPlayWhenScrub;
    AKRelaxedValue<bool> playerMultiSpanConfinedInSel;
    AKRelaxedValue<double> playerMultiMinSpanDuration;
    AKRelaxedValue<bool> sequenceFullSeqInLoopMode;
    // The presets recall's shortest step.
    AKRelaxedValue<double> presetSchedulMinPeriod;
    // The mixing path's quality and fades, in seconds.
    AKRelaxedValue<unsigned int> engineResamplingQuality;
    AKRelaxedValue<double> engineBornFadeDuration;
    AKRelaxedValue<double> engineSpanFadeDuration;
    AKRelaxedValue<double> engineZoneFadeDuration;
    AKRelaxedValue<double> engineOlapsysFadeDuration;

    static QVRealTimePrefs sShared;
};
