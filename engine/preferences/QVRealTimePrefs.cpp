/*
 * Holds the shared copies of the preferences that rendering reads, and refills them from the
 * getters of a QVPrefs. Data flows one way: nothing here writes back to the preferences or checks
 * a range.
 */
#include "engine/preferences/QVRealTimePrefs.h"

#include "engine/preferences/QVPrefs.h"

// Constant-initialised (zeros) before any other code runs; the shared
// preferences publish their defaults as they are built.
QVRealTimePrefs QVRealTimePrefs::sShared;

// Nothing marks the set as complete, so a reader can't tell a finished pass from one under way. A
// field added to the structure needs its line here, or the shared copy keeps its initial zero.
void QVRealTimePrefs::Publish(QVPrefs const& prefs)
{
    playerSpeedMax = prefs.GetPlayerSpeedMax();
    playerSpeedSubxMax = prefs.GetPlayerSpeedSubxMax();
    playerRwdFwdSpeed = prefs.GetPlayerRwdFwdSpeed();
    playerRwdFwdGainAttenuation = prefs.GetPlayerRwdFwdGainAttenuation();
    playerMultiAutoPlayWhenScrub = prefs.GetPlayerMultiAutoPlayWhenScrub();
    playerMultiSpanConfinedInSel = prefs.GetPlayerMultiSpanConfinedInSel();
    playerMultiMinSpanDuration = prefs.GetPlayerMultiMinSpanDuration();
    sequenceFullSeqInLoopMode = prefs.GetSequenceFullSeqInLoopMode();
    presetSchedulMinPeriod = prefs.GetPresetSchedulMinPeriod();
    engineResamplingQuality = prefs.GetEngineResamplingQuality();
    engineBornFadeDuration = prefs.GetEngineBornFadeDuration();
    engineSpanFadeDuration = prefs.GetEngineSpanFadeDuration();
    engineZoneFadeDuration = prefs.GetEngineZoneFadeDuration();
    engineOlapsysFadeDuration = prefs.GetEngineOlapsysFadeDuration();
}
