/*
 * Acts on and reads one playable through the control table, looking the playable up again on each
 * call. Refresh reports a value only when the stamp moved since the last one.
 */
#include "engine/objects/QVPlayerLink.h"

bool QVPlayerLink::Act(double value) const
{
    QVObjectPlayable* const playable = Find();
    return playable != nullptr && QVPlayerControlAct(*playable, mControl, value);
}

bool QVPlayerLink::Refresh(double* value)
{
    QVPlayerControlInfo const& info = QVPlayerControlGetInfo(mControl);
    QVObjectPlayable const* const playable = Find();
    if (playable == nullptr || info.read == nullptr)
        return false;
    // The stamp first: a write that the read half misses moves it again.
    unsigned int const stamp = QVPlayerControlGetStamp(*playable, mControl);
    if (stamp == mStamp)
        return false;
    mStamp = stamp;
    *value = info.read(*playable);
    return true;
}

bool QVPlayerLink::Read(double* value) const
{
    QVPlayerControlInfo const& info = QVPlayerControlGetInfo(mControl);
    QVObjectPlayable const* const playable = Find();
    // mStamp is left alone, so a Read does not use up the change the next Refresh reports.
    if (playable == nullptr || info.read == nullptr)
        return false;
    *value = info.read(*playable);
    return true;
}
