#pragma once

// QVAtomicBlockPlan: what a single player's record does with the player in
// one block, worked out once from the player's two real-time states (the
// previous block's and this one's) and the record's life, so that the
// block written into a buffer and the block added into a sum follow the
// same plan.
//
// A player renders once a block. A record that died unheard (it never
// reached a block) or that handed its player over to a born record (the
// player moved while it played: to another sequence, into or out of a
// multi-player, back again by an undo) renders nothing; the born record
// that took the player over carries it on without a fade: the overlap step
// smooths the junction from what the old place left in the tail to what
// the new place reads, at the steady level.
//
// Where one of the two places mixes its own gains (QVSequenceMixesOwnGains)
// the old chain's gains and plug-ins are not the new chain's: the pair
// cross-fades (QVPlanHandOver). The record the block reaches first renders
// the player's block once, by the born record's plan, and keeps it in a
// kept block of the working memory; each record gives it to its own chain,
// faded out at the old place and in at the new one over the block. With no
// kept block free the pair does as above.
//
// Block thread; plain values, no allocation.

#include "engine/audio/QVAudioPool.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/objects/QVPlayableRTState.h"

struct QVAtomicBlockPlan {
    // The record leaves the player to another record, or to no one.
    bool skip = false;
    // The player reports sound: it played in the previous block or plays now.
    bool sounding = false;
    // The tracks are read and the overlap tail kept: heard at the block's
    // start or at its end.
    bool render = false;
    // Whole-player fades: born (afresh), starting or unmuted; dying, stopping or muted.
    bool fadeIn = false;
    bool fadeOut = false;
    // The junction with the kept tail is smoothed: active and playing in the previous block.
    bool smooth = false;
    // Tracks fade with their own records' life where the player does not:
    // not in a player carried on from another record, whose tracks are all new.
    bool trackBornFades = false;
    bool trackDeadFades = false;
};

inline QVAtomicBlockPlan QVPlanAtomicBlock(QVAudioPool const& pool, QVPlayableRTState const& previous,
                                           QVPlayableRTState const& current)
{
    QVAtomicBlockPlan plan;
    if (pool.IsSilentDying()) {
        plan.skip = true;
        return plan;
    }
    bool const pP = previous.playing, pA = previous.active;
    bool const cP = current.playing, cA = current.active;
    bool const bornAfresh = pool.life == kQVAudioPoolBorn && !pool.TakesOver();
    plan.sounding = pP || cP;
    // Only a block heard at its start or at its end renders: a player that
    // plays unheard (scrubbing still, muted, at speed 0) and then stops, or
    // that starts unheard, stays silent.
    plan.render = (pP && pA) || (cP && cA);
    plan.fadeIn = bornAfresh || !pP || (!pA && cA);
    plan.fadeOut = pool.life == kQVAudioPoolDying || (pP && !cP) || (pA && !cA);
    plan.smooth = pA && pP;
    plan.trackBornFades = !plan.fadeIn && !pool.TakesOver();
    plan.trackDeadFades = !plan.fadeOut;
    return plan;
}

// A sequence mixes its own gains when it, or one of its players, carries a
// plug-in: each level applies its own gain, then its own plug-in.
inline bool QVSequenceMixesOwnGains(QVObjectSequence const& sequence)
{
    return sequence.GetPluginInstance() != nullptr || sequence.GetFLPluginCount() > 0;
}

inline bool QVSequenceMixesOwnGains(QVObjectPoolable const* object)
{
    return object != nullptr && object->IsKindOfT<QVObjectSequence>() &&
           QVSequenceMixesOwnGains(*static_cast<QVObjectSequence const*>(object));
}

struct QVHandOverPlan {
    // The record gives the player's block to its chain with a fade.
    bool crossFade = false;
    // Reached first: renders the block and keeps it for the other record;
    // else takes the block kept in `slot`.
    bool first = false;
    unsigned int slot = 0;
    // In at the new place (the born record), out at the old one.
    bool fadeIn = false;
};

inline QVHandOverPlan QVPlanHandOver(QVAudioPool const& pool)
{
    QVHandOverPlan plan;
    bool const pair = (pool.life == kQVAudioPoolDying && pool.handsOver) || pool.TakesOver();
    if (!pair || !pool.crossFades)
        return plan;
    unsigned int const word = pool.handOver.load(std::memory_order_relaxed);
    if (word == kQVHandOverDeclined)
        return plan;
    plan.crossFade = true;
    plan.fadeIn = pool.life == kQVAudioPoolBorn;
    plan.first = word != kQVHandOverKept;
    plan.slot = plan.first ? 0 : pool.handOverSlot.load(std::memory_order_relaxed);
    return plan;
}
