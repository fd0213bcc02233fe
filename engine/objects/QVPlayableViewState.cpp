/*
 * Gives a view its copy of a playable's state, refreshed only when the state stamp has moved, and
 * answers whether a playable is running and how fast. The speed is part of the copy; the running
 * test is not, since it may also depend on the owning multi-player.
 */
#include "engine/objects/QVPlayableViewState.h"

namespace {

bool IsRunningSelf(QVObjectPlayable const& p)
{
    return p.IsUserPlay() || p.IsUserRewind() || p.IsUserForward() || p.IsUserScrub();
}

}  // namespace

bool QVPlayableViewIsRunning(QVObjectPlayable const& playable)
{
    if (IsRunningSelf(playable))
        return true;
    if (!QVPlayableKindIsSub(playable.GetKind()))
        return false;
    // The owner is asked for its own flags only, so the search goes up one level; a sub without an
    // owner counts as not running.
    QVObjectPlayable const* const owner = playable.GetFLOwningCursor();
    return owner != nullptr && IsRunningSelf(*owner);
}

double QVPlayableViewMotionSpeed(QVObjectPlayable const& playable)
{
    // Scrubbing wins over rewinding, and rewinding over forwarding. The winding speed carries no
    // direction of its own: 4 gives -4 in rewind and 4 in forward. In normal play a speed of 1
    // with a wander of 0.02 gives 1.02.
    if (playable.IsUserScrub())
        return playable.GetScrubSpeed();
    if (playable.IsUserRewind())
        return -playable.GetRwdFwdSpeed();
    if (playable.IsUserForward())
        return playable.GetRwdFwdSpeed();
    return playable.GetUserSpeed() + playable.GetWowOffset();
}

void QVPlayableViewState::ReadValues(QVObjectPlayable const& playable, QVPlayableViewValues* out)
{
    out->play = playable.IsUserPlay();
    out->rewind = playable.IsUserRewind();
    out->forward = playable.IsUserForward();
    out->scrub = playable.IsUserScrub();
    out->loop = playable.IsUserLoop();
    out->mute = playable.IsUserMute();
    out->solo = playable.IsUserSolo();
    out->active = playable.IsRActive();
    out->volume = playable.GetUserVolume();
    out->speed = playable.GetUserSpeed();
    out->motionSpeed = QVPlayableViewMotionSpeed(playable);
    out->span = playable.GetUserSpan();
    out->speedSubx = playable.GetUserSpeedSubx();
    out->fadio = playable.GetUserFadio();
    out->panora = playable.GetUserPanora();
    out->phase = playable.GetUserPhase();
    out->speedWow = playable.GetUserSpeedWow();
}

bool QVPlayableViewState::Update(QVObjectPlayable const& playable)
{
    unsigned int const stamp = playable.GetStateStamp();
    if (stamp == mStamp)
        return false;
    mStamp = stamp;
    ReadValues(playable, &mValues);
    return true;
}
