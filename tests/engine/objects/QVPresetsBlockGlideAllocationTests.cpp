// The glide a recall runs on the audio thread steps through the presets
// without allocating.

#include "tests/support/AllocationProbe.h"
#include "engine/objects/QVPresetsBlock.h"
#include "tests/engine/objects/PresetsBlockFixture.h"
#include "tests/engine/objects/SequenceTestEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using PresetsBlockFixture::PresetsFixture;

// The glide: linear, no more often than the minimum period, on the
// preset's exact values in the block after progress reaches 1, a stopped
// player's time at once, a playing player's time left alone, and no
// allocation on the block side.
TEST_F(PresetsFixture, GlideStepsNoFasterThanThePeriodAndEndsOnTheTargets)
{
    QVPrefs::sShared.SetPresetSchedulMinPeriod(0.05);
    SavePreset(0);
    second->SetUserVolume(-6.0);
    ASSERT_TRUE(Block().DoPresetSave(1));
    second->SetUserVolume(0.0);
    second->SetUserPlay(1);
    second->LowSetUserTimeAndSpan(3.0, 0.0, false);
    // The second player plays: its recall moves only its level.
    Block().SetRecallDuration(2.0);
    ASSERT_TRUE(Block().DoPresetRecall(0, nullptr));
    ASSERT_EQ(Block().GetRecallIndex(), 0);

    double const dt = 0.01;
    std::vector<int> changeBlocks;
    std::vector<double> volumes;
    changeBlocks.reserve(400);
    volumes.reserve(400);
    double lastVolume = first->GetUserVolume();
    int block = 0;
    {
        AllocationProbe probe;
        for (; block < 400 && Block().GetRecallIndex() >= 0; ++block) {
            Block().DoSchedul(dt);
            if (block == 0) {
                EXPECT_EQ(first->GetUserTime(), 7.0) << "a stopped player's time jumps at the start";
            }
            if (first->GetUserVolume() != lastVolume) {
                lastVolume = first->GetUserVolume();
                changeBlocks.push_back(block);
                volumes.push_back(lastVolume);
            }
        }
        EXPECT_EQ(AllocationProbe::Count(), 0u);
    }
    // 200 blocks of progress, then the block that applies the targets.
    EXPECT_EQ(block, 201);
    EXPECT_EQ(first->GetUserVolume(), -12.0);
    EXPECT_EQ(first->GetUserPanora(), 0.5);
    EXPECT_EQ(cursor->GetUserSpeedSubx(), 2.0);
    EXPECT_EQ(cursor->GetUserFadio(), 0.25);
    EXPECT_EQ(second->GetUserTime(), 3.0);
    EXPECT_EQ(second->GetUserVolume(), 0.0) << "preset 0 holds the second player at 0 dB";

    ASSERT_GE(changeBlocks.size(), 30u);
    // Steps at least 5 blocks apart, except the last one that lands on the targets.
    for (size_t i = 1; i + 1 < changeBlocks.size(); ++i)
        EXPECT_GE(changeBlocks[i] - changeBlocks[i - 1], 5) << i;
    EXPECT_EQ(changeBlocks.back(), 200);
    // Linear: each step sits on the line from 0 dB to -12 dB.
    for (size_t i = 0; i + 1 < changeBlocks.size(); ++i)
        EXPECT_NEAR(volumes[i], -12.0 * changeBlocks[i] * dt / 2.0, 1e-9) << i;
    // Nothing runs afterwards.
    first->SetUserVolume(-3.0);
    Block().DoSchedul(dt);
    EXPECT_EQ(first->GetUserVolume(), -3.0);
}

}  // namespace
