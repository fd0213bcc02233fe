// The real-time steps fed from real playables: the parameters a user set
// reach the block, the preferences of the steps are read, and a player in a
// sequence with a span runs inside the sequence's window.

#include "tests/engine/objects/QVObjectPlayableTestClasses.h"
#include "tests/engine/objects/PlayableEnvironmentRegistered.h"
#include "engine/objects/QVPlayableRTStateInputs.h"
#include "engine/preferences/QVRealTimePrefs.h"

#include <gtest/gtest.h>

namespace {

TEST(QVPlayableRTStateInputs, UserParametersReachTheBlock)
{
    PlayTestPtr<PlayTestAtomic> const owned = NewPlayTest<PlayTestAtomic>();  // outlives the sequence
    PlayTestPtr<PlayTestSequence> const sequence = NewPlayTest<PlayTestSequence>();
    PlayTestAtomic* const player = owned.get();
    sequence->AddPlayer(player);
    // Centre 20 and span 4 give the window [18, 22] checked below.
    ASSERT_TRUE(sequence->LowSetUserTimeAndSpan(20.0, 4.0, false));
    ASSERT_TRUE(sequence->SetUserGain(0.5));
    ASSERT_TRUE(sequence->SetUserPanora(-0.5));

    ASSERT_TRUE(player->SetUserPlay(1));
    player->SetUserLoop(1);  // may already be on by preference
    ASSERT_TRUE(player->SetUserSpeed(2.0));
    ASSERT_TRUE(player->SetUserGain(0.8));
    ASSERT_TRUE(player->SetUserPanora(0.25));
    ASSERT_TRUE(player->SetUserFadio(0.5));
    ASSERT_TRUE(player->SetUserSpeedSubx(1.5));
    // 21.5 lies inside that window, close enough to its end that the block computed below has to
    // wrap.
    ASSERT_TRUE(player->LowSetUserTimeAndSpan(21.5, 0.0, false));

    QVPlayableRTInputs const in = QVReadPlayableRTInputs(*player);
    EXPECT_EQ(in.kind, player->GetKind());
    EXPECT_TRUE(in.rActive);
    EXPECT_TRUE(in.play);
    EXPECT_TRUE(in.loop);
    EXPECT_FALSE(in.rewind || in.forward || in.scrub);
    EXPECT_DOUBLE_EQ(in.speed, 2.0);
    EXPECT_DOUBLE_EQ(in.gain, 0.8);
    EXPECT_DOUBLE_EQ(in.panora, 0.25);
    EXPECT_DOUBLE_EQ(in.fadio, 0.5);
    EXPECT_DOUBLE_EQ(in.speedSubx, 1.5);
    EXPECT_DOUBLE_EQ(in.time, 21.5);

    QVPlayableRTPrefs const prefs = QVReadPlayableRTPrefs(QVRealTimePrefs::sShared);
    // The full interval [0, 100] is offered as well, but a span that is not zero wins over it: 20
    // - 2 = 18 and 20 + 2 = 22.
    QVPlayableRTState const seq =
        QVComputeSequenceRTState(QVReadPlayableRTInputs(*sequence), prefs, AKTimeIntv{0.0, 100.0});
    EXPECT_DOUBLE_EQ(seq.subsBeg, 18.0);
    EXPECT_DOUBLE_EQ(seq.subsEnd, 22.0);

    // The previous state must count as playing. Otherwise the block would be a start, with the
    // rule for entering the interval applied to its time.
    QVPlayableRTState previous = kQVNullPlayableRTState;
    previous.playing = true;
    // Half a second at speed 2 moves the player by 1: 21.5 + 1 = 22.5 passes 22, and taking off
    // the window's length of 4 leaves 18.5.
    QVPlayableRTState const s = QVComputeAtomicRTState(in, prefs, seq, previous, 0.5);
    EXPECT_TRUE(s.active && s.playing && s.looping);
    EXPECT_DOUBLE_EQ(s.speed, 2.0);  // a sequence does not scale its players
    // Gains multiply (0.5 * 0.8 = 0.4), while the pans on the next line add (-0.5 + 0.25 = -0.25).
    EXPECT_DOUBLE_EQ(s.totalGain, 0.4);
    EXPECT_DOUBLE_EQ(s.pan, -0.25);
    EXPECT_DOUBLE_EQ(s.fade, 0.0);       // a sequence does not fade its players
    EXPECT_NEAR(s.timeEnd, 18.5, 1e-9);  // 21.5 + 1 wraps in [18, 22]

    // Muting alone turns rActive off, though the player is still set to play.
    ASSERT_TRUE(player->SetUserMute(1));
    EXPECT_FALSE(QVReadPlayableRTInputs(*player).rActive);
    ASSERT_TRUE(player->SetUserRewind(1));
    QVPlayableRTInputs const rewinding = QVReadPlayableRTInputs(*player);
    EXPECT_TRUE(rewinding.rewind);
    EXPECT_DOUBLE_EQ(rewinding.rwdFwdSpeed, player->GetRwdFwdSpeed());
}

TEST(QVPlayableRTStateInputs, StepPreferencesAreRead)
{
    // A local copy takes the changes, and a local QVRealTimePrefs publishes them below, so the
    // shared preferences that the other test reads are not written here.
    QVPrefs prefs = QVPrefs::sShared;
    prefs.SetPlayerRwdFwdGainAttenuation(0.25);
    // Flags are inverted rather than set to a fixed value, so each one differs from its starting
    // value whatever that was. A reader that returned the old value would fail.
    prefs.SetPlayerMultiAutoPlayWhenScrub(!prefs.GetPlayerMultiAutoPlayWhenScrub());
    prefs.SetPlayerMultiSpanConfinedInSel(!prefs.GetPlayerMultiSpanConfinedInSel());
    prefs.SetSequenceFullSeqInLoopMode(!prefs.GetSequenceFullSeqInLoopMode());
    QVRealTimePrefs published;
    published.Publish(prefs);
    QVPlayableRTPrefs const out = QVReadPlayableRTPrefs(published);
    // Compared with the getter and not with 0.25, so the check holds for whatever value the setter
    // really stored.
    EXPECT_DOUBLE_EQ(out.rwdFwdGainAttenuation, prefs.GetPlayerRwdFwdGainAttenuation());
    EXPECT_EQ(out.multiAutoPlayWhenScrub, prefs.GetPlayerMultiAutoPlayWhenScrub());
    EXPECT_EQ(out.multiSpanConfinedInSel, prefs.GetPlayerMultiSpanConfinedInSel());
    EXPECT_EQ(out.fullSeqInLoopMode, prefs.GetSequenceFullSeqInLoopMode());
}

}  // namespace
