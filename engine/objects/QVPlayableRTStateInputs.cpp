/*
 * Takes the snapshot a block is computed from: one function reads a playable's user parameters,
 * the other the real-time preferences, each value fetched once into a plain struct returned by
 * value. The class steps take these structs instead of the playable, so a parameter changed
 * halfway through a block cannot give two answers within it.
 */
#include "engine/objects/QVPlayableRTStateInputs.h"

#include "engine/objects/QVObjectPlayable.h"
#include "engine/preferences/QVRealTimePrefs.h"

QVPlayableRTInputs QVReadPlayableRTInputs(QVObjectPlayable const& playable)
{
    QVPlayableRTInputs in;
    in.kind = playable.GetKind();
    in.rActive = playable.IsRActive();
    in.play = playable.IsUserPlay();
    in.rewind = playable.IsUserRewind();
    in.forward = playable.IsUserForward();
    in.scrub = playable.IsUserScrub();
    in.loop = playable.IsUserLoop();
    in.scrubFollow = playable.IsScrubFollow();
    in.gain = playable.GetUserGain();
    in.panora = playable.GetUserPanora();
    in.fadio = playable.GetUserFadio();
    in.speed = playable.GetUserSpeed();
    in.speedSubx = playable.GetUserSpeedSubx();
    in.time = playable.GetUserTime();
    in.span = playable.GetUserSpan();
    // The scrub and winding speeds are copied whether or not their mode is on, so the flags copied
    // above decide which of them applies.
    in.scrubSpeed = playable.GetScrubSpeed();
    in.rwdFwdSpeed = playable.GetRwdFwdSpeed();
    in.wowOffset = playable.GetWowOffset();
    return in;
}

QVPlayableRTPrefs QVReadPlayableRTPrefs(QVRealTimePrefs const& prefs)
{
    QVPlayableRTPrefs out;
    out.rwdFwdGainAttenuation = prefs.playerRwdFwdGainAttenuation.Get();
    out.multiAutoPlayWhenScrub = prefs.playerMultiAutoPlayWhenScrub.Get();
    out.multiSpanConfinedInSel = prefs.playerMultiSpanConfinedInSel.Get();
    out.fullSeqInLoopMode = prefs.sequenceFullSeqInLoopMode.Get();
    return out;
}
