// The mixer's cases that need no second thread: loop passes cross-faded at
// the loop point, a document without the real-time flag (one pool copy,
// edits heard at the next block) and the document preferences' master
// volume hooks.

#include "tests/engine/audio/AudioSourceFixtures.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"
#include "engine/preferences/QVDocPrefs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace TrackReaderFixtures;

namespace {

TEST(AudioCallbackTest, LoopPassesCrossFadeAtTheLoopPoint)
{
    MixDocument mix;
    mix.Prepare(256);
    QVObjectAtomic* player = nullptr;
    QVObjectSequence* const sequence = mix.AddSequence(mix.Sound(Dc(0.25), 4.0), 4.0, &player);
    // A window [1.75, 2.25] well inside the sound: a loop of constant sound
    // stays constant when the passes' fades are complementary.
    ASSERT_TRUE(sequence->LowSetUserTimeAndSpan(2.0, 0.5, false));
    ASSERT_TRUE(player->LowSetUserTimeAndSpan(2.24, 0.0, false));
    player->SetUserLoop(1);
    player->SetUserPlay(1);
    AKIdlingCenter::sShared.DoGlobalIdling();
    mix.Pull();  // born fade
    ASSERT_TRUE(player->GetRTCurrState().looping);
    bool wrapped = false;
    for (int i = 0; i < 6; ++i) {
        QXSampleBuffer<double>* const block = mix.Pull();
        for (unsigned long long f = 0; f < block->FrameCount(); ++f)
            ASSERT_NEAR(At(block, 0, f), 0.25, 1e-3) << "block " << i << " frame " << f;
        wrapped = wrapped || player->GetUserTime() < 2.0;
    }
    EXPECT_TRUE(wrapped);
    EXPECT_GE(player->GetUserTime(), 1.75);
}

TEST(AudioCallbackTest, APlayerWithADyingAndABornRecordMovesOnOneBlockOnly)
{
    // A player removed and put back before its record died holds two
    // records in its sequence: its time must still move by one block. A
    // player heard at the dying record is carried on by the born one; one
    // whose dying record was never heard starts afresh, fading in.
    struct Case {
        char const* name;
        bool heard;
    };
    for (Case const& c : {Case{"handed over", true}, Case{"never heard", false}}) {
        SCOPED_TRACE(c.name);
        MixDocument mix;
        mix.Prepare(256);
        QVObjectAtomic* player = nullptr;
        QVObjectSequence* const sequence = mix.AddSequence(mix.Sound(Dc(0.25), 4.0), 4.0, &player);
        ASSERT_TRUE(player->LowSetUserTimeAndSpan(1.0, player->GetUserSpan(), false));
        player->SetUserPlay(1);
        QVAudioPool sequencePool;
        sequence->GetSetupedAudioPool(&sequencePool);
        sequencePool.life = kQVAudioPoolLife;
        QVAudioPool dying;
        player->GetSetupedAudioPool(&dying);
        dying.life = kQVAudioPoolDying;
        QVAudioPool born = dying;
        born.life = kQVAudioPoolBorn;
        // As the synchronisation marks them.
        dying.unheard = !c.heard;
        dying.handsOver = c.heard;
        born.takesOver = c.heard;
        double const dt = 0.01;
        // A first pass of no duration takes in the time the user gave.
        sequencePool.subPools = {born};
        sequencePool.subPools[0].takesOver = false;
        mix.source->GetCallback().UpdateSequenceSubsRTState(sequencePool, 0.0, false);
        ASSERT_NEAR(player->GetUserTime(), 1.0, 1e-9);

        sequencePool.subPools = {dying, born};
        mix.source->GetCallback().UpdateSequenceSubsRTState(sequencePool, dt, false);
        EXPECT_NEAR(player->GetUserTime(), 1.0 + dt, 1e-9);
        // Carried on, the state goes on from the previous block's; afresh,
        // the block fades in.
        EXPECT_EQ(player->GetRTPrevState().active, c.heard);
    }
}

TEST(AudioCallbackTest, AMultiPlayerMixesItsSubsLoopingInItsWindow)
{
    MixDocument mix;
    mix.Prepare(256);
    QVObjectSequence* const sequence = mix.AddSequence(mix.Sound(Dc(0.25), 4.0), 4.0, nullptr);
    QVObjectPlayable* multi = nullptr;
    ASSERT_EQ(mix.handler->DoEasyNewCursor(&multi, AKString(), 2, 2.0, sequence, kAKLinkModeLastChildren), 0);
    mix.document->SynchronizeAllAndNotifyGandlerListeners();
    ASSERT_EQ(multi->GetFLSubPlayables().Count(), 2u);
    multi->SetUserPlay(1);
    AKIdlingCenter::sShared.DoGlobalIdling();
    double peak = 0.0;
    for (int i = 0; i < 20; ++i) {
        QXSampleBuffer<double>* const block = mix.Pull();
        for (unsigned long long f = 0; f < block->FrameCount(); ++f)
            peak = std::max(peak, std::fabs(At(block, 0, f)));
    }
    // Both subs sound, each at most the sound's level.
    EXPECT_GT(peak, 0.3);
    EXPECT_LE(peak, 0.5 + 1e-6);
    EXPECT_TRUE(multi->GetRTInfo().rtSounding);
    for (QVObjectPlayable* sub : multi->GetFLSubPlayables()) {
        EXPECT_TRUE(sub->GetRTInfo().rtSounding);
        EXPECT_TRUE(sub->GetRTCurrState().looping);
    }
    EXPECT_TRUE(sequence->GetRTInfo().rtSounding);
}

TEST(AudioCallbackTest, WithoutTheRealTimeFlagAnEditIsHeardAtTheNextBlock)
{
    MixDocument mix(0);
    ASSERT_FALSE(mix.source->IsDoubleBuffered());
    mix.Prepare(256);
    QVObjectAtomic* player = nullptr;
    QVObjectSequence* const sequence = mix.AddSequence(mix.Sound(Dc(0.25), 4.0), 4.0, &player);
    ASSERT_TRUE(player->LowSetUserTimeAndSpan(1.0, 0.0, false));
    player->SetUserPlay(1);
    QXSampleBuffer<double>* block = mix.Pull();
    // Past the born fade (0.005 s, 240 frames, by default).
    EXPECT_NEAR(At(block, 0, 250), 0.25, 1e-6);
    EXPECT_EQ(mix.source->GetLivePool().pools.at(0).life, static_cast<unsigned int>(kQVAudioPoolLife));
    mix.DeleteObject(sequence);
    block = mix.Pull();
    EXPECT_NEAR(At(block, 0, 255), 0.0, 0.001);
    EXPECT_TRUE(mix.Pull()->IsAlmostZero(kQVSampleRangeAll, 0.0));
}

TEST(AudioCallbackTest, TheDocumentPreferencesCarryTheMasterVolume)
{
    MixDocument mix;
    QVDocPrefs* const prefs = mix.document->GetDocPrefs();
    ASSERT_TRUE(prefs->GrabMasterVolume(-6.0));
    prefs->ApplySomePrefsToDocument();
    EXPECT_EQ(mix.source->GetMasterVolume(), -6.0);
    EXPECT_NEAR(mix.source->GetCallback().GetTargetMasterGain(), std::pow(10.0, -0.3), 1e-9);
    EXPECT_FALSE(prefs->GrabSomePrefsFromDocument());
    ASSERT_TRUE(mix.source->SetMasterVolume(-3.0));
    EXPECT_TRUE(prefs->GrabSomePrefsFromDocument());
    EXPECT_EQ(prefs->GetAudioMasterVolume(), -3.0);
}

}  // namespace
