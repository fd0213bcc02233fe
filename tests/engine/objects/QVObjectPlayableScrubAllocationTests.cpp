// Scrub mode: the scrubber a player owns takes the times it is given, and
// its step on the audio thread allocates nothing.

#include "tests/support/AllocationProbe.h"
#include "tests/engine/objects/QVObjectPlayableTestClasses.h"
#include "tests/engine/objects/PlayableEnvironmentRegistered.h"
#include "engine/objects/QVPlayableScrubber.h"

#include <gtest/gtest.h>

namespace {

TEST(QVObjectPlayable, ScrubModeOwnsAScrubberThatTakesTheTimes)
{
    QVPrefs const saved = QVPrefs::sShared;
    QVPrefs::sShared.SetPlayerScratchEnabled(true);
    QVPrefs::sShared.SetPlayerScratchAlgoMode(1);

    // A standalone single player scratches: the scrubber follows.
    PlayTestPtr<PlayTestAtomic> const player = NewPlayTest<PlayTestAtomic>();
    player->MakeStandalone();
    player->LowSetUserTimeAndSpan(4.0, 0.0, false);
    ASSERT_TRUE(player->SetUserScrubMode(1));
    ASSERT_NE(player->GetScrubber(), nullptr);
    EXPECT_TRUE(player->IsScrubFollow());
    EXPECT_EQ(player->GetScrubSpeed(), 0.0);

    // With the follow flag the scrubber moves the time, block by block.
    EXPECT_TRUE(player->LowSetUserTimeAndSpan(5.0, 0.0, false));
    EXPECT_EQ(player->GetUserTime(), 4.0);
    bool stop = true;
    unsigned int const stamp = player->GetStateStamp();
    {
        AllocationProbe probe;
        EXPECT_TRUE(player->RTAdvanceScrubber(256.0 / 44100.0, &stop));
    }
    EXPECT_EQ(AllocationProbe::Count(), 0u);
    EXPECT_FALSE(stop);
    EXPECT_NEAR(player->GetScrubSpeed(), 16.2, 0.05);
    EXPECT_EQ(player->GetStateStamp(), stamp + 1);

    // Off: no scrubber, no speed, no follow.
    EXPECT_TRUE(player->SetUserScrubMode(0));
    EXPECT_EQ(player->GetScrubber(), nullptr);
    EXPECT_EQ(player->GetScrubSpeed(), 0.0);
    EXPECT_FALSE(player->IsScrubFollow());
    EXPECT_FALSE(player->RTAdvanceScrubber(0.01, &stop));
    EXPECT_FALSE(stop);

    // A multi-player never scratches: its time jumps to the target.
    PlayTestPtr<PlayTestCursor> const cursor = NewPlayTest<PlayTestCursor>();
    ASSERT_TRUE(cursor->SetUserScrubMode(1));
    EXPECT_FALSE(cursor->IsScrubFollow());
    EXPECT_TRUE(cursor->LowSetUserTimeAndSpan(7.0, cursor->GetUserSpan(), false));
    EXPECT_EQ(cursor->GetUserTime(), 7.0);
    EXPECT_FALSE(cursor->IsTimeSet());
    QVPrefs::sShared = saved;
}

}  // namespace
