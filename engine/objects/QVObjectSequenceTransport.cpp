// A sequence has no head of its own to move: begin, end, the phases and
// the starter's going back go to each of its players.

#include "engine/objects/QVObjectSequence.h"

namespace {

// True when the operation changed one of the players; every player is asked.
template <class Operation>
bool ForEachPlayer(QVObjectPlayableArray const& players, Operation operation)
{
    bool changed = false;
    for (QVObjectPlayable* player : players)
        changed = operation(player) || changed;
    return changed;
}

}  // namespace

bool QVObjectSequence::DoUserToBegin()
{
    return ForEachPlayer(mPlayers, [](QVObjectPlayable* player) { return player->DoUserToBegin(); });
}

bool QVObjectSequence::DoUserToEnd()
{
    return ForEachPlayer(mPlayers, [](QVObjectPlayable* player) { return player->DoUserToEnd(); });
}

bool QVObjectSequence::DoUserPeekPhases()
{
    return ForEachPlayer(mPlayers, [](QVObjectPlayable* player) { return player->DoUserPeekPhases(); });
}

bool QVObjectSequence::DoUserPokePhases()
{
    return ForEachPlayer(mPlayers, [](QVObjectPlayable* player) { return player->DoUserPokePhases(); });
}

bool QVObjectSequence::IsSmartPlaying() const
{
    for (QVObjectPlayable const* player : mPlayers)
        if (player->IsSmartPlaying())
            return true;
    return false;
}

void QVObjectSequence::KeepSmartPlayStartTime()
{
    for (QVObjectPlayable* player : mPlayers)
        player->KeepSmartPlayStartTime();
}

void QVObjectSequence::DoSmartPlayBack()
{
    for (QVObjectPlayable* player : mPlayers)
        player->DoSmartPlayBack();
}
