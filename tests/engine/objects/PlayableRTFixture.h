#pragma once

// A real sequence of a single player and a multi-player of two subs, and
// the audio path's pass down it, for the tests of the real-time state
// computed through the playables.

#include "tests/engine/objects/SequenceTestFixtures.h"

#include <gtest/gtest.h>

namespace PlayableRTFixture {

// A sequence holding a single player and a multi-player of two subs.
inline AKDictionary MixDocument()
{
    return SeqDocument(
        {SeqNode("sequenc", "S",
                 {SeqNode("atomic", "Solo"),
                  SeqNode("cursor", "Crowd", {SeqNode("atomic", nullptr), SeqNode("atomic", nullptr)})})});
}

// One block of the audio path down the pool tree: the sequence, its
// players, then the subs of each multi-player, each with its parent's state.
inline void ComputeBlock(QVObjectSequence* sequence, double dt, bool reset)
{
    QVPlayableRTState const seq = sequence->ComputeRTCurrState(kQVNullPlayableRTState, dt, reset);
    QVObjectPlayableArray const& players = sequence->GetFLSubPlayers();
    for (unsigned int i = 0; i < players.Count(); ++i) {
        QVObjectPlayable* const player = players[i];
        QVPlayableRTState const state = player->ComputeRTCurrState(seq, dt, reset);
        QVObjectPlayableArray const& subs = player->GetFLSubPlayables();
        for (unsigned int j = 0; j < subs.Count(); ++j)
            subs[j]->ComputeRTCurrState(state, dt, reset);
    }
}

class QVObjectPlayableRT : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVPrefs::sShared.SetupDefaults();
        ASSERT_TRUE(mDoc.Load(MixDocument()));
        mSequence = mDoc.Sequence(0);
        ASSERT_EQ(mSequence->GetFLSubPlayers().Count(), 2u);
        mSolo = mSequence->GetFLSubPlayers()[0];
        mCrowd = mSequence->GetFLSubPlayers()[1];
        ASSERT_EQ(mCrowd->GetFLSubPlayables().Count(), 2u);
        // The sequence offers the window [0, 10] to its players.
        ASSERT_TRUE(mSequence->LowSetUserTimeAndSpan(5.0, 10.0, false));
        ASSERT_TRUE(mSolo->SetUserSpeed(1.0) || mSolo->GetUserSpeed() == 1.0);
        ASSERT_TRUE(mCrowd->SetUserSpeed(1.0) || mCrowd->GetUserSpeed() == 1.0);
    }

    SeqDoc mDoc;
    QVObjectSequence* mSequence = nullptr;
    QVObjectPlayable* mSolo = nullptr;
    QVObjectPlayable* mCrowd = nullptr;
};

}  // namespace PlayableRTFixture
